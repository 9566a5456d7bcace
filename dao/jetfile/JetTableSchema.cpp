#include "dao/jetfile/JetTableSchema.h"

#include <algorithm>

#include "dao/jetfile/ColumnValue.h"

namespace dao::jetfile {

namespace {

// The column properties the engine keeps, with the DAO type of their values.
struct KeptProperty {
  const char* name;
  int daoType;
};
constexpr KeptProperty kKeptProperties[] = {
    {"Format", store::type::Text},         {"Caption", store::type::Text},        {"Description", store::type::Text},
    {"InputMask", store::type::Text},      {"DecimalPlaces", store::type::Byte},  {"ValidationRule", store::type::Text},
    {"ValidationText", store::type::Text},
};

constexpr int kPrimaryKey = 1, kRelationship = 2;

// The file's column types that are DAO's own codes; the numeric type is DAO's Decimal.
int daoTypeOf(int type) {
  switch (type) {
    case coltype::Boolean: case coltype::Byte: case coltype::Integer: case coltype::Long: case coltype::Currency:
    case coltype::Single: case coltype::Double: case coltype::DateTime: case coltype::Binary: case coltype::Text:
    case coltype::Ole: case coltype::Memo: case coltype::Guid:
      return type;
    case coltype::Numeric:
      return store::type::Decimal;
    default:
      return 0;
  }
}

bool truthOf(const PropertyValue& value) {
  return std::any_of(value.bytes.begin(), value.bytes.end(), [](uint8_t b) { return b != 0; });
}

class Describer {
public:
  Describer(const JetPages& pages, const CatalogEntry& entry, const TableDefinition& table, const ComplexColumns* complexColumns)
      : pages_(pages), entry_(entry), table_(table), complexColumns_(complexColumns) {}

  TableSchema Describe() {
    schema_.definition.name = entry_.name;
    if (entry_.IsSystemObject()) schema_.definition.attributes |= store::tableattr::SystemObject;
    for (size_t i = 0; i < table_.columns.size(); ++i) addField(static_cast<int>(i));
    for (const LogicalIndex& index : table_.indexes) addIndex(index);
    return std::move(schema_);
  }

private:
  void addField(int at) {
    const ColumnDefinition& column = table_.columns[static_cast<size_t>(at)];
    store::FieldDef field;
    field.name = column.name;
    field.type = daoTypeOf(column.type);
    if (column.type == coltype::Complex) field.type = complexType(column, field.properties);
    if (field.type == 0) {
      schema_.skipped.push_back(column.name + (column.type == coltype::Complex
                                                    ? " (an ACE complex column: attachments, a multi-valued list or a version history)"
                                                    : " (column type " + std::to_string(column.type) + ")"));
      return;
    }
    // Jet 4 and ACE keep text as UCS-2, so the stored size is twice the characters DAO counts.
    if (field.type == store::type::Text) field.size = pages_.Jet3() ? column.size : column.size / 2;
    if (field.type == store::type::Binary) field.size = column.size;
    field.attributes = column.fixed ? store::fieldattr::FixedField : store::fieldattr::VariableField;
    if (column.autoNumber && field.type == store::type::Long) field.attributes |= store::fieldattr::AutoIncrField;
    addProperties(column, field);
    schema_.definition.fields.push_back(std::move(field));
    schema_.columns.push_back(at);
  }

  int complexType(const ColumnDefinition& column, std::vector<store::PropertyDef>& properties) const {
    if (!complexColumns_) return 0;
    auto kind = complexColumns_->Find(entry_.name, column.name);
    if (!kind) return 0;
    properties.push_back({"ComplexColumn", store::type::Text,
                          kind->description + ", kept in hidden tables of the file that this engine does not read: the value is always Null"});
    return kind->daoType;
  }

  void addProperties(const ColumnDefinition& column, store::FieldDef& field) const {
    const PropertySet* set = entry_.Properties(1, column.name);
    if (!set) return;
    auto value = [&](const char* name) -> const PropertyValue* {
      auto found = set->values.find(name);
      return found == set->values.end() ? nullptr : &found->second;
    };
    if (const PropertyValue* v = value("Required")) field.required = truthOf(*v);
    if (const PropertyValue* v = value("AllowZeroLength")) field.allowZeroLength = truthOf(*v);
    if (const PropertyValue* v = value("DefaultValue")) field.defaultValue = PropertyText(pages_, *v);
    std::vector<store::PropertyDef> kept;
    for (const KeptProperty& property : kKeptProperties)
      if (const PropertyValue* v = value(property.name)) kept.push_back({property.name, property.daoType, PropertyText(pages_, *v)});
    if (const PropertyValue* v = value("AppendOnly"); v && field.type == store::type::Memo)
      kept.push_back({"AppendOnly", store::type::Boolean, truthOf(*v) ? "True" : "False"});
    field.properties.insert(field.properties.begin(), kept.begin(), kept.end());
  }

  void addIndex(const LogicalIndex& index) {
    if (index.kind == kRelationship) return;
    const RealIndex& real = table_.realIndexes[static_cast<size_t>(index.realIndex)];
    store::IndexDef def;
    def.name = index.name;
    def.primary = index.kind == kPrimaryKey;
    def.unique = (real.flags & indexflag::Unique) != 0;
    def.ignoreNulls = (real.flags & indexflag::IgnoreNulls) != 0;
    def.required = (real.flags & indexflag::Required) != 0;
    bool complete = !real.columns.empty();
    for (const IndexColumn& key : real.columns) {
      // Complex columns hold keys into hidden tables: an index over one is no index of values.
      auto field = std::find(schema_.columns.begin(), schema_.columns.end(), key.column);
      complete = complete && field != schema_.columns.end() && table_.columns[static_cast<size_t>(key.column)].type != coltype::Complex;
      if (!complete) break;
      def.fields.push_back({table_.columns[static_cast<size_t>(key.column)].name, key.descending});
    }
    if (complete) schema_.definition.indexes.push_back(std::move(def));
    else schema_.skipped.push_back("index " + index.name + " (over a column left out)");
  }

  const JetPages& pages_;
  const CatalogEntry& entry_;
  const TableDefinition& table_;
  const ComplexColumns* complexColumns_;
  TableSchema schema_;
};

}  // namespace

TableSchema DescribeTable(const JetPages& pages, const CatalogEntry& entry, const TableDefinition& table,
                          const ComplexColumns* complexColumns) {
  return Describer(pages, entry, table, complexColumns).Describe();
}

}  // namespace dao::jetfile
