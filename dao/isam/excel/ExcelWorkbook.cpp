/*
 * Opens an Excel file as a set of read-only tables. The leading bytes select a reader, the reader
 * delivers the whole workbook in memory, and each sheet and named range then becomes a SheetTable
 * with its definition. SheetTable copies the cells it needs, so the workbook can be dropped when
 * the function returns.
 */
#include "dao/isam/excel/ExcelWorkbook.h"

#include <fstream>

#include "dao/isam/IsamErrors.h"
#include "dao/isam/excel/SheetTable.h"
#include "dao/isam/excel/XlsReader.h"
#include "dao/isam/excel/XlsxReader.h"
#include "dao/store/NativeStore.h"
#include "platform/os/Files.h"

namespace dao::isam {

namespace {

enum class WorkbookKind { Xls, Xlsx, Unknown };

// Goes by content, so the file's extension plays no part. A file that is shorter than a signature
// or cannot be opened yields fewer bytes, matches neither and is Unknown.
WorkbookKind kindOf(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  char head[8] = {};
  in.read(head, sizeof head);
  std::string_view bytes(head, static_cast<size_t>(in.gcount()));
  if (bytes == std::string_view("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8)) return WorkbookKind::Xls;
  if (bytes.substr(0, 4) == std::string_view("PK\x03\x04", 4)) return WorkbookKind::Xlsx;
  return WorkbookKind::Unknown;
}

// A missing setting takes the default, but a present one that is not Yes, True or 1 counts as no.
bool yes(const std::optional<std::string>& value, bool otherwise) {
  if (!value) return otherwise;
  return store::SameName(*value, "Yes") || store::SameName(*value, "True") || *value == "1";
}

}  // namespace

IsamSource OpenExcelWorkbook(const IsamRequest& request) {
  const std::string shown = request.path.empty() ? request.connect.Value("DATABASE").value_or("") : request.path;
  const std::string path = os::NativePath(shown);
  if (shown.empty() || !os::FileExists(path)) FailFileNotFound(shown);
  Workbook workbook;
  switch (kindOf(path)) {
    case WorkbookKind::Xls: workbook = ReadXls(path, shown); break;
    case WorkbookKind::Xlsx: workbook = ReadXlsx(path, shown); break;
    default: FailNotExpectedFormat(shown, "it is neither an Excel 97-2003 workbook nor an .xlsx archive");
  }
  SheetTableOptions options;
  options.header = yes(request.connect.Value("HDR"), true);
  options.mixedAsText = request.connect.Value("IMEX").value_or("") == "1";

  IsamSource source;
  auto add = [&](const std::string& name, const Sheet& sheet, const CellRange& range) {
    if (!store::IsValidObjectName(name)) return;  // a name DAO cannot give a table
    // The first table of a name wins. Sheets are added before named ranges, so a sheet keeps its
    // name when a range has the same one.
    for (const IsamTable& table : source.tables)
      if (store::SameName(table.definition.name, name)) return;
    auto table = std::make_unique<SheetTable>(sheet, range, options);
    // The definition must be taken before the table is moved into the source.
    store::TableDef definition = table->Definition(name);
    source.tables.push_back({std::move(definition), std::move(table)});
  };
  for (const Sheet& sheet : workbook.sheets) add(sheet.name + "$", sheet, UsedRange(sheet));
  for (const NamedRange& named : workbook.names) add(named.name, workbook.sheets[static_cast<size_t>(named.sheet)], named.range);
  return source;
}

}  // namespace dao::isam
