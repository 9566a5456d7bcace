#pragma once
// Reads the rows of a keyset by row id. Rows are read ahead in windows while the keyset runs in
// row-id order (one range scan instead of a lookup per row); after a jump (a search, a bookmark)
// only the row itself is read, and the windows grow while the reads go on in order; a first read
// of the first record reads a window at once. The window is dropped at once when this connection
// changes the database or rolls changes back, and when another connection has committed, which the
// connection checks at most once per interval (store::Connection::RecentForeignVersion), as a read
// cache with a short page timeout would: asking SQLite on every visit would cost more than the
// visit itself.

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "dao/recordset/RecordSource.h"
#include "dao/store/Sqlite.h"

namespace dao::recordset {

class RowReader {
public:
  RowReader(store::Connection& connection, const RecordSource& source);

  // The values of the row in `slot` of `keys`; nullptr when the row no longer exists.
  const std::vector<Variant>* Read(const std::vector<int64_t>& keys, int64_t slot);
  // The column list of the reader's statements (", a, b") and one row read from a statement that
  // selects them from its column `first` on: other reads that fetch rows (a keyset read, a search)
  // hand them over with Keep and KeepFirst.
  static std::string ColumnList(const RecordSource& source);
  static std::vector<Variant> ReadRow(store::Statement& s, int first, const RecordSource& source);
  // Takes the values of the first records, read with the keyset, as the first window.
  void KeepFirst(std::vector<std::vector<Variant>> rows);

  // Forgets what was read ahead (after this recordset changed a row).
  void Invalidate() { windowStart_ = -1; }
  // The column list of this reader's statements (", a, b"), for a search that reads the row it
  // finds in the same step; Keep then takes that row as read, from the statement's column `first`.
  const std::string& Columns();
  void Keep(int64_t slot, store::Statement& s, int first);

private:
  bool databaseChanged();
  void writeStatements();
  void fillWindow(const std::vector<int64_t>& keys, int64_t slot);

  // The statements come from the connection's cache for each use, so that the next recordset on
  // the same table (a detail following its master) finds them prepared.
  store::Connection& connection_;
  const RecordSource& source_;
  std::string columns_;
  std::string pointSql_;
  std::string rangeSql_;
  int64_t dataVersion_ = -1;
  int64_t ownChanges_ = -1;
  int64_t windowStart_ = -1;
  int64_t windowSize_ = 0;  // grows while the reads go on from one window to the next
  std::vector<std::optional<std::vector<Variant>>> window_;
};

}  // namespace dao::recordset
