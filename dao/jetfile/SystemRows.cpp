/*
 * Turns a catalog entry into plain rows: the definition is read, the wanted names are resolved to
 * column positions, and a scan over those columns fills one vector of variants per row. readRows
 * does this work and throws on damage; ReadSystemRows sorts the outcome into rows, nullopt or a
 * refusal of the whole file.
 */
#include "dao/jetfile/SystemRows.h"

#include <algorithm>
#include <variant>

#include "dao/jetfile/ColumnValue.h"
#include "dao/jetfile/JetDamage.h"

namespace dao::jetfile {

namespace {

bool isIntegerType(int type) { return type == coltype::Byte || type == coltype::Integer || type == coltype::Long; }

Variant variantOf(const store::ForeignValue& value) {
  if (const auto* n = std::get_if<int64_t>(&value)) return Variant(*n);
  if (const auto* d = std::get_if<double>(&value)) return Variant(*d);
  if (const auto* t = std::get_if<std::string>(&value)) return Variant(*t);
  // The tables read here hold no binary column the engine asks for; such a value reads as Null.
  return Variant::Null();
}

std::vector<std::vector<Variant>> readRows(const JetPageFile& file, const CatalogEntry& entry, const SystemColumns& columns,
                                           bool& lacksColumn) {
  if (!entry.damage.empty()) throw JetDamage(entry.damage);
  const JetPages& pages = file.Pages();
  TableDefinition definition = ReadTableDefinition(pages, entry.definitionPage, entry.name);
  std::vector<int> at;
  // The positions are gathered in the order of columns.names, and the cursor's values are asked
  // for by their place in this list, so a row comes out in the caller's order, whatever the
  // table's own is.
  for (const std::string& name : columns.names) {
    const int column = definition.FindColumn(name);
    if (column < 0) {
      // The flag tells this case apart from a table without rows, since both give back an empty
      // vector.
      lacksColumn = true;
      return {};
    }
    const int type = definition.columns[static_cast<size_t>(column)].type;
    const bool mustBeInteger = std::find(columns.numbers.begin(), columns.numbers.end(), name) != columns.numbers.end();
    // The type is judged from the definition, so a wrong one is refused even when the table is
    // empty.
    if ((mustBeInteger && !isIntegerType(type)) || !IsServedColumnType(type)) FailJetDamage(pages.DisplayPath(), entry.name);
    at.push_back(column);
  }
  JetForeignTable table(pages, std::move(definition), at);
  std::vector<std::vector<Variant>> rows;
  for (auto cursor = table.Scan(); cursor->Next();) {
    std::vector<Variant> row;
    row.reserve(at.size());
    for (size_t i = 0; i < at.size(); ++i) row.push_back(variantOf(cursor->Value(static_cast<int>(i))));
    rows.push_back(std::move(row));
  }
  return rows;
}

}  // namespace

std::optional<std::vector<std::vector<Variant>>> ReadSystemRows(const JetPageFile& file, const std::string& table,
                                                                 const SystemColumns& columns) {
  const CatalogEntry* entry = file.FindTable(table);
  if (!entry) return std::nullopt;
  bool lacksColumn = false;
  try {
    auto rows = readRows(file, *entry, columns, lacksColumn);
    if (lacksColumn) return std::nullopt;
    return rows;
  } catch (const PageBeyondEnd&) {
    file.Pages().Fail();  // a cut file: the file's damage, not the table's
  }
}

}  // namespace dao::jetfile
