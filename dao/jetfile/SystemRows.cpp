#include "dao/jetfile/SystemRows.h"

#include <algorithm>

#include "dao/jetfile/MdbTable.h"

namespace dao::jetfile {

namespace {

bool isIntegerType(int type) {
  return type == store::type::Byte || type == store::type::Integer || type == store::type::Long;
}

}  // namespace

std::optional<std::vector<std::vector<Variant>>> ReadSystemRows(const MdbFile& file, const std::string& table,
                                                                 const SystemColumns& columns) {
  MdbCatalogEntry* entry = file.FindTable(table);
  if (!entry) return std::nullopt;
  MdbTable reader(file, entry);
  const auto& fields = reader.Definition().fields;
  std::vector<size_t> at;
  for (const std::string& name : columns.names) {
    auto found = std::find_if(fields.begin(), fields.end(), [&](const store::FieldDef& f) { return f.name == name; });
    if (found == fields.end()) return std::nullopt;
    const bool mustBeInteger = std::find(columns.numbers.begin(), columns.numbers.end(), name) != columns.numbers.end();
    if (mustBeInteger && !isIntegerType(found->type)) file.FailDamagedTable(entry->object_name);
    at.push_back(static_cast<size_t>(found - fields.begin()));
  }
  std::vector<std::vector<Variant>> rows;
  reader.ForEachRecord([&](const std::vector<Variant>& values) {
    std::vector<Variant> row;
    row.reserve(at.size());
    for (size_t i : at) row.push_back(values[i]);
    rows.push_back(std::move(row));
  });
  return rows;
}

}  // namespace dao::jetfile
