#pragma once
// Moves the contents of a Jet or ACE file into a native store: the table definitions at once,
// each table's records when they are asked for (or all of them, for a copy).

#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "dao/jetfile/MdbTable.h"
#include "dao/store/NativeStore.h"

namespace dao::jetfile {

class Mirror {
public:
  explicit Mirror(std::unique_ptr<MdbFile> file);

  // How the tables are made. The read-only mirror keeps the complex columns of an ACE file (as
  // fields whose value is Null), and lists a table whose definition is damaged by its name alone,
  // without fields, so that it is not missing from TableDefs (LoadRecords refuses it). A copy into
  // a native database, which cannot hold complex columns, leaves them out, and leaves a damaged
  // table out.
  enum class Purpose { ReadOnlyMirror, Copy };
  // Creates every user table of the file, without records, and records the file's version.
  // What the store cannot hold (a complex column left out) is added to `notCopied`, and so is a
  // table whose definition is damaged (mdbtools cannot read it, or the store refuses what it read).
  void CreateTables(store::NativeStore& store, Purpose purpose, std::vector<std::string>& notCopied);
  // Copies the records of a table created above, the first time it is asked for; returns how many
  // were copied (0 for a name that is no such table, or one already copied). Raises DamagedTable
  // for a table whose definition is damaged.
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
  const MdbFile& File() const { return *file_; }

private:
  MdbTable* find(const std::string& name) const;
  bool isUserTable(const std::string& name) const;

  std::unique_ptr<MdbFile> file_;
  std::vector<std::unique_ptr<MdbTable>> tables_;
  std::set<std::string> loaded_;  // names in upper case
  struct Damaged {
    std::string name, description;
  };
  std::map<std::string, Damaged> damaged_;  // by name in upper case
};

}  // namespace dao::jetfile
