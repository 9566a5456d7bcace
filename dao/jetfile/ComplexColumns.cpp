/*
 * Works out what each complex column of a file holds and keeps the answers in a map. The
 * constructor collects the rows of MSysComplexColumns, turns their object numbers into names
 * through the catalogue, and lets the template's name decide the kind. Everything is read in the
 * constructor, so Find only looks in the map and no longer needs the file.
 */
#include "dao/jetfile/ComplexColumns.h"

#include <algorithm>
#include <cctype>
#include <functional>
#include <vector>

#include "dao/store/Schema.h"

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

std::optional<ComplexKind> kindOfTemplate(const std::string& name) {
  for (const TemplateKind& kind : kKinds)
    if (name == kind.templateName) return ComplexKind{kind.daoType, kind.description};
  if (name.starts_with(kVersionHistoryTemplate)) return ComplexKind{store::type::ComplexMemo, "the version history of an append-only memo"};
  return std::nullopt;
}

// The constructor and Find both build their keys here, so names match without regard to the case
// of ASCII letters. The newline keeps the two names apart: without it AB with C and A with BC
// would share a key.
std::string key(const std::string& table, const std::string& column) {
  std::string text = table + '\n' + column;
  std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::toupper(c); });
  return text;
}

// Calls `row` with the named columns of each record of a system table; nothing when it is absent.
void forEachRow(const JetPageFile& file, const char* name, const std::vector<std::string>& columns,
                const std::function<void(const std::vector<store::ForeignValue>&)>& row) {
  if (!file.FindTable(name)) return;
  auto table = file.OpenTable(name);
  std::vector<int> places;
  for (const std::string& column : columns) {
    const int at = table->Definition().FindColumn(column);
    // Value takes a position among the table's Columns(), not the index in the definition, so the
    // index is translated first. One missing column ends the whole read with no rows rather than
    // rows with gaps.
    auto found = std::find(table->Columns().begin(), table->Columns().end(), at);
    if (at < 0 || found == table->Columns().end()) return;
    places.push_back(static_cast<int>(found - table->Columns().begin()));
  }
  // One buffer serves every row, so a callback must copy what it wants to keep.
  std::vector<store::ForeignValue> picked(places.size());
  for (auto rows = table->Scan(); rows->Next();) {
    for (size_t i = 0; i < places.size(); ++i) picked[i] = rows->Value(places[i]);
    row(picked);
  }
}

const std::string* textOf(const store::ForeignValue& value) { return std::get_if<std::string>(&value); }
const int64_t* numberOf(const store::ForeignValue& value) { return std::get_if<int64_t>(&value); }

}  // namespace

ComplexColumns::ComplexColumns(const JetPageFile& file) {
  struct Column {
    std::string name;
    int64_t table, templateTable;
  };
  std::vector<Column> columns;
  forEachRow(file, "MSysComplexColumns", {"ColumnName", "ConceptualTableID", "ComplexTypeObjectID"}, [&](const auto& v) {
    // A Null or a value of another type makes get_if give a null pointer, and such a row is
    // skipped.
    if (textOf(v[0]) && numberOf(v[1]) && numberOf(v[2])) columns.push_back({*textOf(v[0]), *numberOf(v[1]), *numberOf(v[2])});
  });
  if (columns.empty()) return;
  std::map<int64_t, std::string> objectNames;
  for (const CatalogEntry& entry : file.Catalog()) objectNames[entry.id] = entry.name;
  for (const Column& column : columns) {
    auto table = objectNames.find(column.table), templateTable = objectNames.find(column.templateTable);
    // A row naming an object the catalogue lacks is passed over, and so is a template of no known
    // name; Find then gives nullopt for that column.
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
