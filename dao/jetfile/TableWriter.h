#pragma once
// The changes of one Jet 4 table's rows, made through a PageWriter inside its transaction: a new
// row on a page of the table with room for it or on a new page (named in the table's page map and
// its map of pages with free space), a deleted row marked as Access marks one (both flags of its
// offset), a changed row laid out again on its page or, when it no longer fits there, moved to
// another with a pointer left in its slot. The definition's row count and next autonumber go with
// each change.
//
// The table's indexes change with its rows (IndexWriter.h): a duplicate key gives 3022 and a Null
// an index disallows 3058. A table that cannot be written (another format, an index whose keys
// this engine cannot make, a relationship's index, a page map that cannot name a new page) is
// refused with 3027 naming the table and the reason; so are values its columns do not take
// (RowWriter.h). A change that fails leaves nothing of itself in the transaction.
// Values are one per column of the definition, in the storage forms of ColumnValue.h.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "dao/jetfile/DataPageImage.h"
#include "dao/jetfile/IndexWriter.h"
#include "dao/jetfile/LongValueWriter.h"
#include "dao/jetfile/PageWriter.h"
#include "dao/jetfile/TableDefinition.h"
#include "dao/store/ForeignTable.h"

namespace dao::jetfile {

class TableWriter {
public:
  // `definition` and `dataPages` (the usage map's pages, increasing) are the table's own, kept
  // up to date by the writer; all must outlive it.
  TableWriter(PageWriter& writer, TableDefinition& definition, std::vector<uint32_t>& dataPages);

  // Why the table cannot be written, or an empty text when it can.
  std::string WhyNotWritable() const;

  // The new row's identity (page * 256 + slot + 1).
  int64_t Insert(std::vector<store::ForeignValue> values);
  // The row with this identity (a slot that points to a moved row: that row). Raises 3167 (record
  // deleted) when there is none.
  void Update(int64_t rowId, const std::vector<store::ForeignValue>& values);
  void Delete(int64_t rowId);

private:
  struct Place {
    uint32_t page = 0;
    int slot = 0;
  };
  struct Located {
    Place home;  // the slot the row's index entries name
    Place lies;  // where its bytes are
    std::vector<uint8_t> row;
  };
  static RowPosition position(Place place) { return {place.page, static_cast<uint8_t>(place.slot)}; }
  Located find(int64_t rowId) const;
  Place homeOf(Place moved) const;
  void change(int64_t rowId, const std::vector<store::ForeignValue>& values);
  void requireWritable() const;
  // Runs `change`; when it fails, the transaction's pages and the table's counts are as before.
  template <typename Change>
  auto whole(Change change);
  // The values of the row whose bytes are `row`, one per column of the definition.
  std::vector<store::ForeignValue> valuesOf(const std::vector<uint8_t>& row) const;
  Place locate(int64_t rowId) const;
  DataPageImage imageOf(uint32_t page) const;
  // Marks the row at `place` deleted; where its slot pointed to a moved row, that row's place.
  std::optional<Place> markDeleted(Place place);
  // Puts `row` with `flags` in a slot of a page with room for it, a new page if none has; the place.
  Place placeRow(std::vector<uint8_t> row, uint16_t flags, uint32_t avoid);
  uint32_t addPage();
  void markInMap(RowPointer map, uint32_t page);
  void changeDefinition(int rowsAdded);
  void numberAutomatically(std::vector<store::ForeignValue>& values);
  // Marks deleted the long values kept outside the row `row` (its bytes).
  void freeLongValues(const std::vector<uint8_t>& row);

  PageWriter& writer_;
  TableDefinition& definition_;
  std::vector<uint32_t>& dataPages_;
  LongValueWriter longValues_;
  IndexWriter indexes_;
};

}  // namespace dao::jetfile
