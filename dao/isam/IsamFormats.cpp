/*
 * Holds the fixed table of formats and looks a connect type up in it. Several entries share one
 * opener, and an opener is handed the request but not the entry it was found by, so it can tell
 * dBASE III from dBASE IV only by the request's connect text.
 */
#include "dao/isam/IsamFormats.h"

#include "dao/isam/dbase/DbaseFolder.h"
#include "dao/isam/excel/ExcelWorkbook.h"
#include "dao/isam/paradox/ParadoxFolder.h"
#include "dao/isam/text/TextFolder.h"
#include "dao/store/Schema.h"

namespace dao::isam {

const std::vector<IsamFormat>& IsamFormats() {
  // Built on the first call and const from then on, so the pointers FindIsamFormat returns into it
  // stay valid while the program runs.
  static const std::vector<IsamFormat> formats = {
      {"dBASE III", "Xbase", SourceKind::Folder, "*.dbf", true, &dbase::OpenDbaseFolder},
      {"dBASE IV", "Xbase", SourceKind::Folder, "*.dbf", true, &dbase::OpenDbaseFolder},
      {"dBASE 5.0", "Xbase", SourceKind::Folder, "*.dbf", true, &dbase::OpenDbaseFolder},
      {"Excel 8.0", "Excel", SourceKind::File, "*.xls;*.xlsx", true, &OpenExcelWorkbook},
      {"Excel 12.0 Xml", "Excel", SourceKind::File, "*.xlsx;*.xls", false, &OpenExcelWorkbook},
      {"Paradox 3.X", "Paradox", SourceKind::Folder, "*.db", true, &paradox::OpenParadoxFolder},
      {"Paradox 4.X", "Paradox", SourceKind::Folder, "*.db", true, &paradox::OpenParadoxFolder},
      {"Paradox 5.X", "Paradox", SourceKind::Folder, "*.db", true, &paradox::OpenParadoxFolder},
      {"Paradox 7.X", "Paradox", SourceKind::Folder, "*.db", false, &paradox::OpenParadoxFolder},
      {"Text", "Text", SourceKind::Folder, "*.txt;*.csv;*.tab;*.asc", true, &OpenTextFolder},
  };
  return formats;
}

// The whole name has to match: "Excel 8.0" finds its entry, "Excel" alone gives nullptr.
const IsamFormat* FindIsamFormat(const std::string& connectType) {
  for (const IsamFormat& format : IsamFormats())
    if (store::SameName(format.name, connectType)) return &format;
  return nullptr;
}

}  // namespace dao::isam
