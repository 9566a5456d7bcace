#pragma once
// Table and index definitions as DAO sees them, and the SQLite DDL that stores them. CREATE TABLE,
// CREATE INDEX and SELECT ... INTO report what they create in these terms, so the engine can keep
// the DAO facts (type codes, sizes, required, defaults, index options) in its own system tables;
// the engine's TableDefs.Append and CreateIndex use the same DDL functions.

#include <string>
#include <vector>

namespace jetsql {

struct FieldDef {
  std::string name;
  int daoType = 10;
  int size = 0;                // Text and Binary: characters or bytes; otherwise the type's size
  bool required = false;       // NOT NULL
  bool autoIncrement = false;  // COUNTER / AUTOINCREMENT
  std::string defaultValue;    // the DEFAULT clause as written in Jet SQL; empty for none
  std::string sqliteDefault;   // the same as a SQLite expression giving the storage form
};

struct IndexColumn {
  std::string name;
  bool descending = false;
  bool text = false;  // a Text or Memo column, whose keys Jet compares in its own text order
};

struct IndexDef {
  std::string name;
  std::vector<IndexColumn> columns;
  bool primary = false;
  bool unique = false;
  bool required = false;     // DISALLOW NULL (a primary key is required too)
  bool ignoreNulls = false;  // IGNORE NULL: rows with a Null key are left out of the index
};

struct ForeignKeyDef {
  std::string name;
  std::vector<std::string> columns;
  std::string referencedTable;
  std::vector<std::string> referencedColumns;  // empty: the referenced table's primary key
  bool cascadeUpdate = false;                  // ON UPDATE CASCADE
  bool cascadeDelete = false;                  // ON DELETE CASCADE
};

struct TableDef {
  std::string name;
  std::vector<FieldDef> fields;
  std::vector<IndexDef> indexes;
  std::vector<ForeignKeyDef> foreignKeys;
};

// The SQLite name of index `index` of table `table`: "table.index". Jet index names are unique
// per table (every table may have a "PrimaryKey"), SQLite's per database; neither kind of Jet
// name can hold a ".", so the pair is unambiguous.
std::string SqliteIndexName(const std::string& table, const std::string& index);

// "CREATE TABLE ..." followed by one "CREATE INDEX" per index and the triggers that keep
// required index keys non-Null. Foreign keys are left to the engine, which keeps them as
// relations. The first auto-increment field becomes the table's INTEGER
// PRIMARY KEY AUTOINCREMENT (the rowid), whatever the Jet primary key is.
std::vector<std::string> CreateTableSql(const TableDef& table);
// "CREATE [UNIQUE] INDEX ..." and, for a primary or DISALLOW NULL index, its two triggers that
// refuse a Null key; for a primary or unique one, the two that refuse a key equal to another in
// Jet's text order but not in the index's NOCASE (see dao/sql/TextCollation.h).
std::vector<std::string> CreateIndexSql(const std::string& table, const IndexDef& index);
// Sets each column's `text` from the table's fields.
void MarkTextColumns(IndexDef& index, const std::vector<FieldDef>& fields);
// "DROP TRIGGER IF EXISTS ..." for each trigger CreateIndexSql may have made for the SQLite index.
std::vector<std::string> DropIndexTriggersSql(const std::string& sqliteIndex);
// The column as it appears in CREATE TABLE and ALTER TABLE ADD COLUMN.
std::string ColumnSql(const FieldDef& field);

}  // namespace jetsql
