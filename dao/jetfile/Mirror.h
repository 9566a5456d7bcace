#pragma once
// Puts the contents of a Jet or ACE file into a native store: each table of the file becomes a
// foreign table served from the file's pages (no record is copied), or, for a copy into a native
// database, a table of the store filled from those pages. The saved queries and relations are
// rebuilt from the file's system tables, read from the same pages (SavedQueries.h, FileRelations.h).

#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "dao/jetfile/JetPageFile.h"
#include "dao/jetfile/JetTableSchema.h"
#include "dao/store/NativeStore.h"

namespace dao::jetfile {

class Mirror {
public:
  explicit Mirror(std::unique_ptr<JetPageFile> pages);

  // How the tables are made. The read-only mirror serves every table from the pages, keeps the
  // complex columns of an ACE file (as fields whose value is Null), serves the file's own system
  // tables whose names the store does not use for its own (MSysObjects, MSysACEs, ...) as system
  // objects, and lists a table whose definition is damaged by its name alone, without fields, so
  // that it is not missing from TableDefs (LoadRecords refuses it). A copy into a native database,
  // which cannot hold complex columns, leaves them out, and leaves a damaged table out.
  enum class Purpose { ReadOnlyMirror, Copy };
  // Creates every user table of the file and records the file's version. What the store cannot
  // hold (a complex column left out) is added to `notCopied`, and so is a damaged table.
  void CreateTables(store::NativeStore& store, Purpose purpose, std::vector<std::string>& notCopied);
  // For a copy: copies the records of a table created above into the store; returns how many
  // (0 for a name that is no such table, or a table served from the pages). Raises the table's
  // 3343 for a damaged table, whatever the purpose.
  int64_t LoadRecords(store::Connection& connection, const std::string& table);
  // Saves the file's queries in the store and returns how many had their SQL rebuilt. A query
  // without SQL is saved by name with an empty text when `keepUnrebuilt` (opening it then fails
  // with DAO's error for an invalid statement), else left out; either way it is named in
  // `notCopied`.
  int SaveQueries(store::NativeStore& store, bool keepUnrebuilt, std::vector<std::string>& notCopied);
  // Carries the file's relations into the store and returns how many arrived. The read-only
  // mirror lists every one as the file keeps it. A copy makes each between tables it holds as a
  // relation of the native database, enforced where the file enforces it; one it cannot make (a
  // table left out, records that already break it) is named in `notCopied`.
  int SaveRelations(store::NativeStore& store, Purpose purpose, std::vector<std::string>& notCopied);

private:
  bool isUserTable(const std::string& name) const;
  void createTable(store::NativeStore& store, Purpose purpose, const CatalogEntry& entry, const ComplexColumns* complexColumns,
                   std::vector<std::string>& notCopied);

  std::unique_ptr<JetPageFile> pages_;
  struct Copied {
    TableDefinition table;
    TableSchema schema;
  };
  std::map<std::string, Copied> toCopy_;    // by name in upper case
  std::map<std::string, std::string> damaged_;  // the 3343 text, by name in upper case
};

}  // namespace dao::jetfile
