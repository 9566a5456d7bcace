#include "dao/store/TableCache.h"

#include <cctype>

namespace dao::store {

namespace {

// Names match as SameName compares them.
std::string key(const std::string& name) {
  std::string folded = name;
  for (char& c : folded) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return folded;
}

}  // namespace

TableCache::Stamp TableCache::stamp() {
  // Another connection's commit moves data_version; this connection's changes of definitions
  // write the system tables (total changes) and its commits move the file's version, which the
  // statement just run has made current: no second statement for the schema version.
  CachedStatement read = connection_.Cached("PRAGMA data_version");
  const int64_t foreign = read->Step() ? read->Int(0) : 0;
  return {sqlite3_total_changes64(connection_.Handle()), connection_.Rollbacks(), foreign, connection_.SeenVersion()};
}

void TableCache::refresh() {
  if (deferring_ > 0 && stamp_[kOwnChanges] == sqlite3_total_changes64(connection_.Handle()) &&
      stamp_[kRollbacks] == connection_.Rollbacks() && stamp_[kSeenVersion] == connection_.SeenVersion()) {
    return;
  }
  Stamp now = stamp();
  if (now == stamp_) return;
  tables_.clear();
  derived_.reset();
  ++generation_;
  stamp_ = now;
}

const TableDef* TableCache::Find(const std::string& name) {
  refresh();
  auto found = tables_.find(key(name));
  return found == tables_.end() ? nullptr : &found->second;
}

void TableCache::Keep(const TableDef& table) {
  if (stamp() == stamp_) tables_[key(table.name)] = table;
}

}  // namespace dao::store
