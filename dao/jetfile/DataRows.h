#pragma once
// The rows of a data page and the values of a row.
//
// A data page (type 1) starts with a header (the table's definition page, the row count) and a
// table of row offsets; rows are stored from the end of the page towards the header, so a row
// ends where the one before it starts. An offset's top bits say what the slot holds: 0x4000 alone
// a pointer to the row's new place after it grew (the row lies there, flagged 0x8000); both bits
// a deleted row. A table's rows are the slots without 0x4000, in page order, a moved row where it
// now lies (the order mdbtools' programs print them in).
//
// A row holds its column count, the fixed columns, the variable ones, a table of their offsets
// (Jet 4: two bytes each; Jet 3: one byte each, with a jump table adding 256 for the columns past
// each 256-byte boundary) and the null mask (one bit a column, set when the value is there; a
// Yes/No value is its bit). Every offset is checked against the row before it is used.

#include <cstdint>
#include <optional>
#include <vector>

#include "dao/jetfile/JetPages.h"
#include "dao/jetfile/TableDefinition.h"

namespace dao::jetfile {

struct RowBounds {
  uint32_t start = 0, end = 0;  // within the page, end exclusive
  bool live = false;            // a row of the table: not deleted, not a pointer to a moved row
  bool pointer = false;         // the slot points to where its row now lies (the first 4 bytes)
};

// The rows of a page, which must be a data page. Raises 3343 naming `table` and the page when its
// offset table does not fit the page or a row's bounds lie outside it or out of order.
class DataPage {
public:
  DataPage(const JetPages& pages, uint32_t number, Page page, const std::string& table);
  // True when `page` is a data page of the table whose definition starts at `definitionPage`.
  static bool BelongsTo(const PageBytes& page, uint32_t definitionPage);

  uint32_t Number() const { return number_; }
  const PageBytes& Bytes() const { return *page_; }
  int RowCount() const { return static_cast<int>(rows_.size()); }
  const RowBounds& Row(int row) const { return rows_[static_cast<size_t>(row)]; }
  // The bytes of slot `row` whatever its flags (a long value's or a usage map's row), or nothing
  // when the page has no such slot.
  std::optional<RowBounds> Slot(int row) const;

private:
  uint32_t number_;
  Page page_;
  std::vector<RowBounds> rows_;
};

// Where one value of a row lies in its page; a null value has no bytes. A Yes/No value is never
// null: `truth` gives it.
struct FieldSpan {
  bool null = true;
  bool truth = false;
  uint32_t start = 0, length = 0;
};

// The values of the row at `bounds` of `page`, one per column of `table` in its order. False when
// the row's own counts or offsets do not fit it.
bool CrackRow(const TableDefinition& table, bool jet3, const PageBytes& page, const RowBounds& bounds, std::vector<FieldSpan>& fields);

}  // namespace dao::jetfile
