// CREATE TABLE, CREATE INDEX, DROP and ALTER TABLE, written with Schema.h's DDL and reported as
// a SchemaChange for the engine's own catalogue.

#include <algorithm>

#include "dao/sql/DaoErrors.h"
#include "dao/sql/SqlText.h"
#include "dao/sql/TextCollation.h"
#include "dao/sql/Translator.h"

namespace jetsql {
namespace {

// Builds the index behind a PRIMARY KEY or UNIQUE clause. Both kinds are unique, but only a
// primary key is also marked required. Columns are ascending, and their text flag is left unset
// for the caller to deal with.
IndexDef KeyIndex(std::string name, const std::vector<std::string>& columns, bool primary) {
  IndexDef index;
  index.name = std::move(name);
  for (const auto& c : columns) index.columns.push_back({c, false});
  index.primary = primary;
  index.unique = true;
  index.required = primary;
  return index;
}

// An unnamed constraint still needs an index name, so `number` supplies one. In CREATE TABLE it is
// one more than the indexes gathered so far: with one inline key already there, an unnamed UNIQUE
// becomes "Index2", while an unnamed primary key is "PrimaryKey" whatever the number.
IndexDef ConstraintIndex(const ConstraintDef& c, size_t number) {
  const bool primary = c.kind == ConstraintDef::Kind::PrimaryKey;
  std::string name = c.name;
  if (name.empty()) name = primary ? "PrimaryKey" : "Index" + std::to_string(number);
  return KeyIndex(std::move(name), c.columns, primary);
}

// Filled by position, so the order here must follow the members of ForeignKeyDef. CreateTable
// builds the same list for an inline REFERENCES.
ForeignKeyDef ForeignKey(const ConstraintDef& c) {
  return {c.name, c.columns, c.referencesTable, c.referencesColumns, c.cascadeUpdate, c.cascadeDelete};
}

// Stops at the first column that matches no field of the table; an empty list passes.
void CheckColumns(const TableDef& table, const std::vector<IndexColumn>& columns) {
  for (const auto& column : columns) {
    const bool known = std::any_of(table.fields.begin(), table.fields.end(),
                                   [&](const FieldDef& f) { return NamesEqual(f.name, column.name); });
    if (!known) ThrowUnknownName(column.name);
  }
}

}  // namespace

// Shared by CreateTable and by ALTER TABLE's ADD COLUMN, so both derive a column in the same way.
// A primary key column is required even without NOT NULL.
FieldDef Translator::Field(const ColumnDef& column) {
  FieldDef field;
  field.name = column.name;
  field.daoType = column.daoType;
  field.size = column.size;
  field.required = column.notNull || column.primaryKey;
  field.autoIncrement = column.autoIncrement;
  if (column.defaultValue) {
    // A default is a constant: names in it would be parameters nobody supplies.
    Translator constant(catalog_, source_, UnknownNames::AreErrors, 1);
    // The default is kept twice: as written, and as SQL in the column's storage form. For a
    // currency column, 1.5 stays "1.5" here and becomes 15000 below.
    field.defaultValue = column.defaultText;
    field.sqliteDefault = Coerce(constant.ValueOf(*column.defaultValue, Scope{}), column.daoType);
  }
  return field;
}

Translation Translator::CreateTable(const CreateTableStatement& s) {
  if (catalog_.FindTable(s.table)) ThrowTableExists(s.table);
  Translation t;
  t.queryType = kDdlQuery;
  t.schema.action = SchemaChange::Action::CreateTable;
  // A reference into the result, so the definition reported to the engine is the very one the SQL
  // is written from.
  TableDef& table = t.schema.table;
  table.name = s.table;
  for (const auto& column : s.columns) {
    table.fields.push_back(Field(column));
    if (column.primaryKey || column.unique) {
      std::string name = column.constraintName;
      // An unnamed UNIQUE column gives its index the column's own name.
      if (name.empty()) name = column.primaryKey ? "PrimaryKey" : column.name;
      table.indexes.push_back(KeyIndex(std::move(name), {column.name}, column.primaryKey));
    }
    // An empty table name means the column has no REFERENCES clause.
    if (!column.referencesTable.empty())
      table.foreignKeys.push_back({column.constraintName, {column.name}, column.referencesTable, column.referencesColumns,
                                   column.cascadeUpdate, column.cascadeDelete});
  }
  for (const auto& constraint : s.constraints) {
    if (constraint.kind == ConstraintDef::Kind::ForeignKey) {
      table.foreignKeys.push_back(ForeignKey(constraint));
      continue;
    }
    table.indexes.push_back(ConstraintIndex(constraint, table.indexes.size() + 1));
  }
  // Runs only once all fields and constraints are gathered, since a table constraint may name any
  // column.
  for (const auto& index : table.indexes) {
    CheckColumns(table, index.columns);
    if (!index.primary) continue;
    for (auto& field : table.fields) {
      // PRIMARY KEY (a, b) makes both a and b required here; `|=` keeps a NOT NULL set earlier.
      // This must come before CreateTableSql, which reads the finished fields.
      for (const auto& column : index.columns) field.required |= NamesEqual(field.name, column.name);
    }
  }
  t.statements = CreateTableSql(table);
  return t;
}

Translation Translator::CreateIndex(const CreateIndexStatement& s) {
  const TableInfo table = ExistingTable(s.table);
  IndexDef index;
  index.name = s.name;
  for (const auto& c : s.columns) {
    const auto it = std::find_if(table.columns.begin(), table.columns.end(),
                                 [&](const ColumnInfo& info) { return NamesEqual(info.name, c.name); });
    if (it == table.columns.end()) ThrowUnknownName(c.name);
    // Takes the catalogue's spelling of the name, not the statement's, and records whether the
    // column holds text.
    index.columns.push_back({it->name, c.descending, IsTextType(it->daoType)});
  }
  index.primary = s.primary;
  // PRIMARY implies both UNIQUE and DISALLOW NULL, even when neither is written.
  index.unique = s.unique || s.primary;
  index.required = s.disallowNull || s.primary;
  index.ignoreNulls = s.ignoreNull;
  Translation t;
  t.queryType = kDdlQuery;
  t.schema.action = SchemaChange::Action::CreateIndex;
  t.schema.table.name = table.name;
  t.schema.table.indexes.push_back(index);
  t.statements = CreateIndexSql(table.name, index);
  return t;
}

Translation Translator::Drop(const DropStatement& s) {
  Translation t;
  t.queryType = kDdlQuery;
  // In DROP INDEX, `name` is the index and `table` its owner; in DROP TABLE, `name` is the table
  // itself.
  const auto table = catalog_.FindTable(s.index ? s.table : s.name);
  if (!table) ThrowNoSuchTable(s.index ? s.table : s.name);
  t.schema.table.name = table->name;
  if (!s.index) {
    t.schema.action = SchemaChange::Action::DropTable;
    t.statements.push_back("DROP TABLE " + QuoteName(table->name));
    return t;
  }
  t.schema.action = SchemaChange::Action::DropIndex;
  // The engine is told the index name as the statement gives it, while SQLite's own name for it is
  // derived from table and index together.
  t.schema.name = s.name;
  const std::string index = SqliteIndexName(table->name, s.name);
  t.statements = {"DROP INDEX " + QuoteName(index)};
  // An index may come with triggers, found by its SQLite name, so they are dropped along with it.
  for (std::string& drop : DropIndexTriggersSql(index)) t.statements.push_back(std::move(drop));
  return t;
}

Translation Translator::Alter(const AlterTableStatement& s) {
  const TableInfo table = ExistingTable(s.table);
  Translation t;
  t.queryType = kDdlQuery;
  t.schema.table.name = table.name;
  const std::string head = "ALTER TABLE " + QuoteName(table.name);
  using Action = AlterTableStatement::Action;
  switch (s.action) {
    case Action::AddColumn: {
      // SQLite adds neither an auto-increment column nor a key inline.
      if (s.column.autoIncrement) ThrowDaoError(kNotSupported);
      FieldDef field = Field(s.column);
      t.schema.action = SchemaChange::Action::AddColumn;
      t.statements.push_back(head + " ADD COLUMN " + ColumnSql(field));
      // The index statements must follow ADD COLUMN, because the index refers to the new column.
      if (s.column.primaryKey || s.column.unique) {
        IndexDef index = KeyIndex(s.column.constraintName.empty() ? (s.column.primaryKey ? "PrimaryKey" : s.column.name)
                                                                  : s.column.constraintName,
                                  {s.column.name}, s.column.primaryKey);
        // `table` was read before the column existed, so the new field itself is passed. Both
        // `index` and `field` are moved into the result only after their last use here.
        MarkTextColumns(index, {field});
        for (auto& sql : CreateIndexSql(table.name, index)) t.statements.push_back(std::move(sql));
        t.schema.table.indexes.push_back(std::move(index));
      }
      t.schema.table.fields.push_back(std::move(field));
      return t;
    }
    case Action::DropColumn: {
      const auto it = std::find_if(table.columns.begin(), table.columns.end(),
                                   [&](const ColumnInfo& c) { return NamesEqual(c.name, s.name); });
      // A missing column is reported as an item not found, unlike in CreateIndex, where it is an
      // unknown name.
      if (it == table.columns.end()) ThrowDaoError(kItemNotFound);
      t.schema.action = SchemaChange::Action::DropColumn;
      t.schema.name = it->name;
      t.statements.push_back(head + " DROP COLUMN " + QuoteName(it->name));
      return t;
    }
    case Action::AddConstraint: {
      // Returns with no SQL statements at all; the engine acts on the schema change alone.
      if (s.constraint.kind == ConstraintDef::Kind::ForeignKey) {
        // The engine makes the relation: it checks the rows and writes its own triggers.
        t.schema.action = SchemaChange::Action::AddForeignKey;
        t.schema.table.foreignKeys.push_back(ForeignKey(s.constraint));
        return t;
      }
      IndexDef index = ConstraintIndex(s.constraint, 1);
      // ConstraintIndex knows only column names, so the text flags are filled in from the
      // catalogue before the SQL is written.
      for (IndexColumn& column : index.columns) {
        const auto it = std::find_if(table.columns.begin(), table.columns.end(),
                                     [&](const ColumnInfo& info) { return NamesEqual(info.name, column.name); });
        column.text = it != table.columns.end() && IsTextType(it->daoType);
      }
      // A key added later is reported as a plain index creation, with the primary flag carried in
      // the index itself.
      t.schema.action = SchemaChange::Action::CreateIndex;
      t.statements = CreateIndexSql(table.name, index);
      t.schema.table.indexes.push_back(std::move(index));
      return t;
    }
    case Action::DropConstraint: {
      t.schema.action = SchemaChange::Action::DropConstraint;
      t.schema.name = s.name;
      // Uses the same name derivation as Drop, so a constraint's index is found by the
      // constraint's name.
      const std::string index = SqliteIndexName(table.name, s.name);
      t.statements = {"DROP INDEX " + QuoteName(index)};
      for (std::string& drop : DropIndexTriggersSql(index)) t.statements.push_back(std::move(drop));
      return t;
    }
  }
  return t;
}

}  // namespace jetsql
