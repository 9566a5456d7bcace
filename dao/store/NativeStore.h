#pragma once
// The native store: an Access-type database of this engine is one SQLite file (WAL mode). User
// tables are ordinary SQLite tables; what SQLite has no place for (DAO types, sizes, attributes,
// required flags, default value texts, properties, index options, query definitions, the
// collating order, the database password) lives in system tables of the same file, named MSys*,
// which DAO lists as system objects. docs/native-database.md describes the layout.
//
// Every schema change is one transaction. Failures are raised as DaoFailure with DAO's number;
// the automation objects add the source and record them in the engine's error log.

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "dao/store/DaoFailure.h"
#include "dao/store/ForeignTables.h"
#include "dao/store/Schema.h"
#include "dao/store/Sqlite.h"
#include "dao/store/TableCache.h"
#include "dao/store/TablesInUse.h"
#include "platform/rtl/Exceptions.h"

namespace dao::store {

[[noreturn]] void Fail(int number, std::initializer_list<std::string> inserts = {});

struct OpenOptions {
  bool readOnly = false;
  bool exclusive = false;
  std::string password;  // the database password given in the connect text
};

class NativeStore {
public:
  // A new database file: 3204 when the file exists, 3044 when its folder does not.
  static std::unique_ptr<NativeStore> Create(const std::string& path, int collatingOrder,
                                             const std::string& password = {});
  // An existing one: 3024 when missing, 3343 when the file is not a database of this engine,
  // 3031 for a wrong database password, 3045 when it is held exclusively elsewhere.
  static std::unique_ptr<NativeStore> Open(const std::string& path, const OpenOptions& options);

  const std::string& Path() const { return connection_->Path(); }
  bool ReadOnly() const { return readOnly_ && designRefusal_.empty(); }
  bool DesignReadOnly() const { return readOnly_; }
  // Whether the rows of `table` take changes: the store's and, for a foreign table, the table's say.
  bool TakesRowChanges(const std::string& table) { return !ReadOnly() && foreignTables_.TakesChanges(table); }
  // Raises 3027 when the design cannot change (with the reason where the store gives one).
  void RequireDesignWritable();
  Connection& Sql() { return *connection_; }
  // The tables this connection's open recordsets read; the schema changes below refuse them.
  TablesInUse& InUse() { return inUse_; }
  // The definitions read on this connection, and what is kept with them.
  TableCache& Definitions() { return tableCache_; }
  int CollatingOrder();
  std::string Version();  // "4.0"

  // Turns this store into the read-only mirror of a file in another format: from now on every
  // change is refused (3027), and `loader` runs each time a table's definition is asked for, before
  // it is handed out, so it can fill the table through the connection the first time.
  using TableLoader = std::function<void(Connection&, const std::string& table)>;
  void ServeReadOnly(TableLoader loader);
  // After ServeReadOnly: the rows of the foreign tables take changes again (recordsets, INSERT,
  // UPDATE and DELETE, transactions), which the tables write to their file; the design stays
  // refused, with 3027 and `designRefusal` after DAO's text.
  void AllowRowChanges(std::string designRefusal);
  // True while every change is refused; false for a store whose foreign tables take row changes.
  // DesignReadOnly() is true for such a store too: tables, fields, indexes, relations and
  // make-table queries are refused.

  // Every table, system tables included, in creation order.
  std::vector<TableDef> Tables();
  std::optional<TableDef> FindTable(const std::string& name);

  // A new table and, in the same transaction, the relations its DDL declared (they name it as
  // their foreign table).
  void CreateTable(const TableDef& table, const std::vector<RelationDef>& relations = {});
  // A table of the mirror of an ACE file, whose fields may also be complex columns: the mirror
  // keeps them so that they are seen, and their columns hold only Nulls.
  void CreateMirroredTable(const TableDef& table);
  // A table whose rows `rows` keeps outside SQLite (ForeignTable.h), served to the connection as a
  // virtual table (ForeignTables.h): its DAO definition (fields, properties, indexes) goes into
  // the system tables as a native table's does, and every statement, recordset, seek and tool of
  // the engine reads and changes it as one. Only on a store of a private database (Create with
  // an empty path, as the mirror of a file in another format is): a file would keep the
  // definition of a table it does not hold. Its indexes are DAO's description of what `rows`
  // keeps; they order table-type recordsets and Seek, and `rows` answers for their uniqueness.
  // Altering such a table (fields, indexes, enforced relations) is refused with 3027.
  // A table `mirrored` from a file of another format may also have complex fields (their columns
  // hold only Nulls) and be a system object of that file (listed with the table attribute
  // SystemObject).
  void CreateForeignTable(const TableDef& table, std::unique_ptr<ForeignTable> rows, bool mirrored = false);
  // From now on every change of the schema (tables, fields, indexes, properties, relations,
  // queries, the password) is refused with 3027, while the rows of foreign tables may still
  // change: the store of a source in another format, whose tables are its files and which keeps
  // nothing else. ReadOnly() stays false.
  void RefuseSchemaChanges() { schemaFixed_ = true; }
  // A table of another database (a folder of text files, a workbook) that a statement names by
  // that database's connect text: [Text;DATABASE=C:\data].[orders#csv].
  struct ExternalTable {
    TableDef definition;
    std::unique_ptr<ForeignTable> rows;
  };
  // Opens such a table; raises the DAO error of a database it cannot open (3170 for a connect
  // type the engine lacks, 3044 for a missing folder, ...); nullopt when it has no such table.
  using ExternalTableOpener =
      std::function<std::optional<ExternalTable>(const std::string& connect, const std::string& table)>;
  // Set by the engine on each store it opens (ExternalTables.cpp); without one no such table is found.
  void OpenExternalTablesWith(ExternalTableOpener opener) { externalOpener_ = std::move(opener); }
  // The definition of table `table` of the database `connect` names, under the name it is served
  // by to this connection: a foreign table of the temporary schema, opened the first time a
  // statement names it (or again, when a rollback undid its creation) and kept while the store is
  // open, so its rows are the file's as it was then. Nothing is written to the system tables.
  // The name it is served by holds a '.', which no DAO name does.
  std::optional<TableDef> ExternalTableDefinition(const std::string& connect, const std::string& table);
  // Linked tables (LinkedTables.cpp): a table of this database whose rows another database keeps
  // (a text folder, a workbook, another native database or a Jet file), named by that database's
  // connect text and the table's name there. The link is a row of MSysTables with the attribute
  // AttachedTable, its connect text and source table in MSysLinks, and the source's fields as
  // they were when it was linked (or refreshed) in MSysColumns; the rows stay in the other
  // database. FindTable of a link opens the source through the external-table opener the first
  // time and serves it, under the link's name, as a foreign table of the temporary schema while
  // the store is open. Tables lists links with their connect texts without opening them.
  //
  // Stores the link `link` (name, connect, sourceTableName). The connect text is stored without
  // its PWD, so no password is kept in the clear: a link to a database with a password is served
  // with it while this store is open, and opens without it later (that database's 3031). The
  // source is opened first, so a link that cannot be served is not made: the opener's errors
  // (3170 an unknown type, 3044 a missing folder, 3024 a missing file), 3078 for a table the
  // source lacks, 3010 for a name in use, 3125 for a name DAO refuses.
  void CreateLink(const TableDef& link);
  // Reads the source again: the link's fields become the source's as they are now, and its rows
  // are read afresh. 3219 for a table that is no link.
  void RefreshLink(const std::string& name);
  bool IsLink(const std::string& name);
  // True when `name` is a table served by CreateForeignTable.
  bool IsForeignTable(const std::string& name) { return foreignTables_.Has(name); }
  // Records the DAO facts of a table that a statement has just created in SQLite (make-table).
  void AdoptTable(const TableDef& table);
  void DropTable(const std::string& name);
  void RenameTable(const std::string& from, const std::string& to);
  void AddField(const std::string& table, const FieldDef& field);
  void DropField(const std::string& table, const std::string& field);
  void CreateIndex(const std::string& table, const IndexDef& index);
  void DropIndex(const std::string& table, const std::string& index);
  // Sets a property of a table (field empty) or of a field; creates it when missing.
  void SetProperty(const std::string& table, const std::string& field, const PropertyDef& property);
  void SetFieldRequired(const std::string& table, const std::string& field, bool required);
  void SetFieldDefault(const std::string& table, const std::string& field, const std::string& defaultValue);

  // Relations, in the order they were made (NativeRelations.cpp). An enforced relation needs a
  // unique index on the primary fields (3372), gets an index named after it on the foreign fields
  // (unique with dbRelationUnique) and triggers that keep the rows consistent.
  std::vector<RelationDef> Relations();
  std::optional<RelationDef> FindRelation(const std::string& name);
  // 3012 for a name in use, 3366 without fields, 3376 for a missing table, 3265 for a missing
  // field, 3368 for fields of unlike types, 3201 when existing records already break it. A field
  // without a primary name takes the primary key's field at its position (REFERENCES t with no
  // field list); a relation without a name is named after its two tables.
  void CreateRelation(const RelationDef& relation);
  void DropRelation(const std::string& name);
  // A relation of the file a read-only mirror serves, listed as that file keeps it: without the
  // checks, index and triggers of CreateRelation, since nothing in the mirror can change.
  void RecordMirroredRelation(const RelationDef& relation);
  // ALTER TABLE ... DROP CONSTRAINT: a relation of this foreign table, else an index.
  void DropConstraint(const std::string& table, const std::string& name);

  std::vector<QueryDefRecord> Queries();
  std::optional<QueryDefRecord> FindQuery(const std::string& name);
  void SaveQuery(const QueryDefRecord& query);  // creates or replaces
  void DeleteQuery(const std::string& name);

  // Checks the old password, stores a hash of the new one (empty: no password).
  void ChangePassword(const std::string& oldPassword, const std::string& newPassword);

private:
  NativeStore(std::unique_ptr<Connection> connection, bool readOnly);
  void createTable(const TableDef& table, const std::vector<RelationDef>& relations, bool complexAllowed);
  void touchTable(const std::string& name);
  std::string sqlName(const std::string& table);  // the exact SQLite name of a table
  void writeTableRows(const TableDef& table, bool keepSystemObject = false);
  void requireNativeTable(const std::string& table);  // 3027 for a foreign table
  void createIndex(const std::string& table, const IndexDef& index);
  void writeFieldRows(const std::string& table, const FieldDef& field, int ordinal);
  void writeIndexRows(const std::string& table, const IndexDef& index);
  void readShape(TableDef& table);  // fields, indexes and properties of a table named already
  std::vector<FieldDef> readFields(const std::string& table);
  std::vector<IndexDef> readIndexes(const std::string& table);
  std::vector<PropertyDef> readProperties(const std::string& table, const std::string& field);
  void createRelation(RelationDef relation);  // inside a transaction
  void ensureRelationsTable();
  void writeRelationRows(const RelationDef& relation);
  void resolveRelation(RelationDef& relation);
  void requireRelationIndex(const RelationDef& relation);
  void rebuildRelationTriggers(const std::string& table);
  void markForeignIndexes(const std::string& table, std::vector<IndexDef>& indexes);
  // A table, index or field that a relation needs cannot be dropped: 3281 for tables and indexes,
  // 3303 for fields.
  void requireTableUnrelated(const std::string& table);
  void requireIndexUnrelated(const std::string& table, const IndexDef& index);
  void requireFieldUnrelated(const std::string& table, const std::string& field);

  static const char* const kRelationsTableSql;
  std::optional<TableDef> linkedTable(TableDef link);  // `link` as MSysTables lists it
  void readLink(TableDef& link);                       // its connect text and source table
  TableDef serveLink(TableDef link, ExternalTable opened);  // a foreign table under the link's name
  void ensureLinksTable();
  void dropLink(const std::string& name);
  void forgetServedLink(const std::string& name);
  void forgetStaleLink(const std::string& name);  // when `name` is a link served here

  std::unique_ptr<Connection> connection_;
  ForeignTables foreignTables_;
  bool readOnly_;
  bool schemaFixed_ = false;
  std::string designRefusal_;  // set by AllowRowChanges
  TablesInUse inUse_;
  TableCache tableCache_;
  TableLoader loader_;
  ExternalTableOpener externalOpener_;
  std::map<std::string, TableDef> externalTables_;  // by connect text and upper-case table name
  std::map<std::string, TableDef> servedLinks_;     // the links served now, by upper-case name
};

// Names DAO accepts for tables, fields, indexes and queries: 1-64 characters, no leading blank,
// no control characters, none of . ! ` [ ].
bool IsValidObjectName(const std::string& name);

}  // namespace dao::store
