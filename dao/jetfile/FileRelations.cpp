/*
 * Builds the relations from the rows of MSysRelationships, where one relation is spread over a row
 * for each field pair. The first pass creates a relation at the first row that names it and
 * gathers its pairs aside with their positions; the second sorts the pairs and moves them into the
 * relation.
 */
#include "dao/jetfile/FileRelations.h"

#include <algorithm>
#include <map>

#include "dao/jetfile/SystemRows.h"

namespace dao::jetfile {

namespace {

// The bits of grbit that are DAO's relation attributes.
constexpr int kKnownAttributes = store::relationattr::Unique | store::relationattr::DontEnforce |
                                 store::relationattr::Inherited | store::relationattr::UpdateCascade |
                                 store::relationattr::DeleteCascade | store::relationattr::Left |
                                 store::relationattr::Right;

std::string text(const Variant& value) { return value.IsNull() ? std::string() : value.AsString(); }

}  // namespace

std::vector<store::RelationDef> ReadFileRelations(const JetPageFile& file) {
  const SystemColumns columns{{"szRelationship", "szObject", "szColumn", "szReferencedObject", "szReferencedColumn",
                               "icolumn", "grbit"},
                              {"icolumn", "grbit"}};
  std::vector<store::RelationDef> relations;
  auto rows = ReadSystemRows(file, "MSysRelationships", columns);
  if (!rows) return relations;
  std::map<std::string, std::vector<std::pair<int, store::RelationField>>> fieldsOf;
  for (const std::vector<Variant>& row : *rows) {
    const std::string name = text(row[0]);
    // A row with a Null or empty name belongs to no relation and is left out.
    if (name.empty()) continue;
    auto known = std::find_if(relations.begin(), relations.end(), [&](const store::RelationDef& r) { return r.name == name; });
    if (known == relations.end()) {
      // The tables and attributes come from the relation's first row; later rows add only a field
      // pair.
      store::RelationDef relation;
      relation.name = name;
      relation.foreignTable = text(row[1]);
      relation.table = text(row[3]);
      relation.attributes = row[6].IsNull() ? 0 : row[6].AsInteger() & kKnownAttributes;
      relations.push_back(std::move(relation));
    }
    const int position = row[5].IsNull() ? 0 : row[5].AsInteger();
    fieldsOf[name].push_back({position, {text(row[4]), text(row[2])}});
  }
  for (store::RelationDef& relation : relations) {
    auto& pairs = fieldsOf[relation.name];
    // Stable, so pairs with the same position, such as several Null ones read as 0, keep the order
    // of their rows.
    std::stable_sort(pairs.begin(), pairs.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    for (auto& [position, pair] : pairs) relation.fields.push_back(std::move(pair));
  }
  return relations;
}

}  // namespace dao::jetfile
