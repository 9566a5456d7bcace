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
  // Forgets what was read ahead (after this recordset changed a row).
  void Invalidate() { windowStart_ = -1; }

  // Other reads that fetch whole rows (a keyset read, a search) select the reader's column list
  // (", a, b") after the row id, read each row from column `first` on as the reader would, and
  // hand the rows over: the values of the first records read with the keyset (KeepFirst), or the
  // one record a search found (Keep).
  static std::string ColumnList(const RecordSource& source);
  static std::vector<Variant> ReadRow(store::Statement& s, int first, const RecordSource& source);
  // The same into `row`, whose storage is reused.
  static void ReadRowInto(std::vector<Variant>& row, store::Statement& s, int first, const RecordSource& source);
  const std::string& Columns();  // ColumnList of this reader's source, written once
  void KeepFirst(std::vector<std::vector<Variant>> rows);
  void Keep(int64_t slot, store::Statement& s, int first);

private:
  // A row of the window; the rows' storage is kept from one window to the next, so that a scan
  // allocates nothing per row.
  struct WindowRow {
    std::vector<Variant> values;
    bool present = false;  // the row exists (another connection may have deleted it)
  };

  bool databaseChanged();
  void startWindow(int64_t slot, size_t rows);
  void takeRow(WindowRow& row, store::Statement& s, int first);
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
  std::vector<WindowRow> window_;
};

}  // namespace dao::recordset
