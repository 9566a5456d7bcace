/*
 * Builds a lookup from table and column name to the kind of a complex column, once, in the
 * constructor; Find then only searches that map. The rows of MSysComplexColumns carry object
 * numbers, so a second pass over MSysObjects turns the numbers of the table and of its template
 * into names, and the template's name picks the kind. Both passes go through forEachRow, which
 * reads a system table with MdbTable and passes no ComplexColumns, since that object is still
 * being built.
 */
#include "dao/jetfile/ComplexColumns.h"

#include <algorithm>
#include <cctype>
#include <functional>
#include <vector>

#include "dao/jetfile/MdbTable.h"

namespace dao::jetfile {

namespace {

struct TemplateKind {
  const char* templateName;
  int daoType;
  const char* description;
};
constexpr TemplateKind kKinds[] = {
    {"MSysComplexType_Attachment", store::type::Attachment, "attachments"},
    {"MSysComplexType_UnsignedByte", store::type::ComplexByte, "a multi-valued list of Byte values"},
    {"MSysComplexType_Short", store::type::ComplexInteger, "a multi-valued list of Integer values"},
    {"MSysComplexType_Long", store::type::ComplexLong, "a multi-valued list of Long values"},
    {"MSysComplexType_IEEESingle", store::type::ComplexSingle, "a multi-valued list of Single values"},
    {"MSysComplexType_IEEEDouble", store::type::ComplexDouble, "a multi-valued list of Double values"},
    {"MSysComplexType_GUID", store::type::ComplexGuid, "a multi-valued list of GUID values"},
    {"MSysComplexType_Decimal", store::type::ComplexDecimal, "a multi-valued list of Decimal values"},
    {"MSysComplexType_Text", store::type::ComplexText, "a multi-valued list of Text values"},
};
// Each append-only memo has a template of its own, named with a number after this.
constexpr std::string_view kVersionHistoryTemplate = "MSysComplexTypeVH_";

// The fixed templates must match in full and in case, while a version history matches by prefix:
// "MSysComplexTypeVH_7" gives ComplexMemo. An unknown name gives nullopt, the constructor then
// stores nothing, and Find reports the column as not described.
std::optional<ComplexKind> kindOfTemplate(const std::string& name) {
  for (const TemplateKind& kind : kKinds)
    if (name == kind.templateName) return ComplexKind{kind.daoType, kind.description};
  if (name.starts_with(kVersionHistoryTemplate)) return ComplexKind{store::type::ComplexMemo, "the version history of an append-only memo"};
  return std::nullopt;
}

// The newline keeps pairs apart that would otherwise run together: "AB" with "C" and "A" with "BC"
// give different keys. The lambda takes unsigned char because toupper is undefined for negative
// values.
std::string key(const std::string& table, const std::string& column) {
  std::string text = table + '\n' + column;
  std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::toupper(c); });
  return text;
}

// Calls `row` with the named columns of each record of a system table; nothing when it is absent.
void forEachRow(const MdbFile& file, const char* table, const std::vector<std::string>& columns,
                const std::function<void(const std::vector<Variant>&)>& row) {
  MdbCatalogEntry* entry = file.FindTable(table);
  if (!entry) return;
  MdbTable reader(file, entry);
  std::vector<size_t> places;
  for (const std::string& column : columns) {
    const auto& fields = reader.Definition().fields;
    auto found = std::find_if(fields.begin(), fields.end(), [&](const store::FieldDef& f) { return store::SameName(f.name, column); });
    // A missing column ends the read before any row is delivered, just as a missing table does.
    if (found == fields.end()) return;
    places.push_back(static_cast<size_t>(found - fields.begin()));
  }
  // One vector serves all the records, so a callback must copy what it wants to keep. Its order is
  // that of `columns`, not of the table.
  std::vector<Variant> picked(places.size());
  reader.ForEachRecord([&](const std::vector<Variant>& values) {
    for (size_t i = 0; i < places.size(); ++i) picked[i] = values[places[i]];
    row(picked);
  });
}

}  // namespace

ComplexColumns::ComplexColumns(const MdbFile& file) {
  struct Column {
    std::string name;
    int64_t table, templateTable;
  };
  std::vector<Column> columns;
  forEachRow(file, "MSysComplexColumns", {"ColumnName", "ConceptualTableID", "ComplexTypeObjectID"}, [&](const std::vector<Variant>& v) {
    if (!v[0].IsEmptyOrNull() && v[1].IsNumeric() && v[2].IsNumeric()) columns.push_back({v[0].AsString(), v[1].AsInt64(), v[2].AsInt64()});
  });
  if (columns.empty()) return;
  std::map<int64_t, std::string> objectNames;
  forEachRow(file, "MSysObjects", {"Id", "Name"}, [&](const std::vector<Variant>& v) {
    if (v[0].IsNumeric() && !v[1].IsEmptyOrNull()) objectNames[v[0].AsInt64()] = v[1].AsString();
  });
  for (const Column& column : columns) {
    auto table = objectNames.find(column.table), templateTable = objectNames.find(column.templateTable);
    // A row whose table or template number has no name in MSysObjects is passed over; the other
    // columns still get their kinds.
    if (table == objectNames.end() || templateTable == objectNames.end()) continue;
    if (auto kind = kindOfTemplate(templateTable->second)) kinds_[key(table->second, column.name)] = *kind;
  }
}

std::optional<ComplexKind> ComplexColumns::Find(const std::string& table, const std::string& column) const {
  auto found = kinds_.find(key(table, column));
  if (found == kinds_.end()) return std::nullopt;
  return found->second;
}

}  // namespace dao::jetfile
