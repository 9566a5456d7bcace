/*
 * Serves a rectangle of sheet cells as a table. The constructor does the main work: it copies the
 * cells into rows_, names the columns and settles a type for each from its first values. After
 * that nothing changes; Definition describes the columns, and Scan and Find hand out cursors that
 * convert a cell through value() when it is asked for. Cursors refer to the table's own rows, so
 * the table must outlive them.
 */
#include "dao/isam/excel/SheetTable.h"

#include <algorithm>
#include <charconv>
#include <map>
#include <set>

#include "dao/isam/FieldNames.h"
#include "dao/sql/DateText.h"
#include "dao/sql/Storage.h"
#include "dao/sql/TextCollation.h"

namespace dao::isam {

namespace {

namespace type = store::type;

constexpr int kTextSize = 255;

std::string numberText(double number) {
  char buffer[64];
  auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, number);
  return ec == std::errc() ? std::string(buffer, end) : std::string();
}

std::string cellText(const Cell& cell) {
  switch (cell.kind) {
    case Cell::Kind::Text: return cell.text;
    case Cell::Kind::Boolean: return cell.number != 0 ? "True" : "False";
    case Cell::Kind::Date: return jetsql::FormatStorageDate(cell.number);
    case Cell::Kind::Number:
    case Cell::Kind::Currency: return numberText(cell.number);
    default: return {};
  }
}

int typeOfKind(Cell::Kind kind) {
  switch (kind) {
    case Cell::Kind::Number: return type::Double;
    case Cell::Kind::Currency: return type::Currency;
    case Cell::Kind::Date: return type::Date;
    case Cell::Kind::Boolean: return type::Boolean;
    default: return type::Text;
  }
}

}  // namespace

// Covers the rows from first up to, but not including, last. Next must have returned true before
// RowId or Value is used, since current_ is set there. Row ids are positions plus one, which Find
// undoes.
class SheetTable::Cursor : public store::ForeignCursor {
public:
  Cursor(const SheetTable& table, size_t first, size_t last) : table_(table), next_(first), last_(last) {}
  bool Next() override {
    if (next_ >= last_) return false;
    current_ = next_++;
    return true;
  }
  int64_t RowId() const override { return static_cast<int64_t>(current_) + 1; }
  store::ForeignValue Value(int column) override {
    const auto& row = table_.rows_[current_];
    // Rows end at their last stored cell, so a column beyond that is Null. The constructor keeps
    // rows no wider than the table, so this test also guards the index into columns_.
    if (column < 0 || static_cast<size_t>(column) >= row.size()) return std::monostate{};
    return table_.value(row[column], table_.columns_[column]);
  }

private:
  const SheetTable& table_;
  size_t next_, last_, current_ = 0;
};

SheetTable::SheetTable(const Sheet& sheet, const CellRange& range, const SheetTableOptions& options) {
  // An empty range has width 0, yet the table still gets one column, as the loop below runs at
  // least once. A range over all 16384 columns is cut to 255.
  const int width = range.lastRow < range.firstRow ? 0 : std::min(range.lastColumn - range.firstColumn + 1, kMaxSheetTableColumns);
  std::vector<Cell> header(static_cast<size_t>(std::max(width, 1)));
  int firstData = range.firstRow + (options.header ? 1 : 0);
  // Sized from the range and not from the rows present, so a blank row inside it stays as a row of
  // Nulls and keeps its row id. For rows 0 to 9 with a header, firstData is 1 and nine rows
  // remain.
  if (range.lastRow >= firstData) rows_.resize(static_cast<size_t>(range.lastRow - firstData + 1));
  for (const SheetRow& row : sheet.rows) {
    if (row.row < range.firstRow || row.row > range.lastRow) continue;
    std::vector<Cell>* target = row.row < firstData ? &header : &rows_[static_cast<size_t>(row.row - firstData)];
    for (const auto& [column, cell] : row.cells) {
      int at = column - range.firstColumn;
      if (at < 0 || at >= width) continue;
      // Grows a row only as far as its cells reach; skipped positions become Empty cells. Cells in
      // columns 0 and 3 give a row of four.
      if (target->size() <= static_cast<size_t>(at)) target->resize(static_cast<size_t>(at) + 1);
      (*target)[static_cast<size_t>(at)] = cell;
    }
  }
  std::set<std::string> taken;
  for (int c = 0; c < std::max(width, 1); ++c) {
    Column column;
    column.name = MakeFieldName(options.header ? cellText(header[static_cast<size_t>(c)]) : "", static_cast<size_t>(c), taken);
    std::map<Cell::Kind, int> counts;
    bool longText = false;
    // Only filled cells count towards the eight, so the scan passes over blanks and may go well
    // beyond the eighth row. The test for long texts looks at the same cells only.
    for (size_t r = 0, scanned = 0; r < rows_.size() && scanned < kTypeGuessRows; ++r) {
      if (static_cast<size_t>(c) >= rows_[r].size() || rows_[r][c].kind == Cell::Kind::Empty) continue;
      ++scanned;
      ++counts[rows_[r][c].kind];
      longText |= rows_[r][c].kind == Cell::Kind::Text && jetsql::CodePointCount(rows_[r][c].text) > kTextSize;
    }
    // The kind most values have; a tie, or no values at all, gives Text.
    Cell::Kind kind = Cell::Kind::Text;
    int most = 0;
    bool tie = false;
    for (const auto& [k, n] : counts) {
      // A higher count clears an earlier tie: counts of 2, 2 and 4 settle on the last kind. Five
      // numbers and three texts give Double, while four of each give Text.
      if (n > most) kind = k, most = n, tie = false;
      else if (n == most) tie = true;
    }
    if (tie) kind = Cell::Kind::Text;
    // Takes effect only if the scanned values are of more than one kind; a uniform column keeps
    // its own type even with IMEX=1.
    column.asText = options.mixedAsText && counts.size() > 1;
    column.type = column.asText ? type::Text : typeOfKind(kind);
    if (column.type == type::Text && longText) column.type = type::Memo;
    columns_.push_back(std::move(column));
  }
}

// A cell whose kind does not suit the column reads as Null instead of being converted, so the text
// "12" in a Double column is Null. Number and Currency are the exception and stand in for each
// other. A currency amount that cannot be scaled and a date that cannot be stored are Null as
// well.
store::ForeignValue SheetTable::value(const Cell& cell, const Column& column) const {
  if (cell.kind == Cell::Kind::Empty) return std::monostate{};
  if (column.asText) return cellText(cell);
  switch (column.type) {
    case type::Double:
      if (cell.kind == Cell::Kind::Number || cell.kind == Cell::Kind::Currency) return cell.number;
      break;
    case type::Currency:
      if (cell.kind == Cell::Kind::Number || cell.kind == Cell::Kind::Currency)
        if (auto scaled = jetsql::CurrencyFromDouble(cell.number)) return *scaled;
      break;
    case type::Date:
      if (cell.kind == Cell::Kind::Date && jetsql::IsStorableDate(cell.number)) return jetsql::FormatStorageDate(cell.number);
      break;
    case type::Boolean:
      if (cell.kind == Cell::Kind::Boolean) return int64_t(cell.number != 0 ? -1 : 0);
      break;
    default:
      if (cell.kind == Cell::Kind::Text) return cell.text;
      break;
  }
  return std::monostate{};
}

store::TableDef SheetTable::Definition(const std::string& name) const {
  store::TableDef table;
  table.name = name;
  for (const Column& column : columns_) {
    store::FieldDef field;
    field.name = column.name;
    field.type = column.type;
    field.size = column.type == type::Text ? kTextSize : 0;
    field.attributes = store::fieldattr::VariableField;
    field.allowZeroLength = column.type == type::Text || column.type == type::Memo;
    table.fields.push_back(std::move(field));
  }
  return table;
}

std::unique_ptr<store::ForeignCursor> SheetTable::Scan() { return std::make_unique<Cursor>(*this, 0, rows_.size()); }

std::unique_ptr<store::ForeignCursor> SheetTable::Find(int64_t rowId) {
  // An id outside the table gives a cursor without rows. The test for ids below 1 comes first
  // because a negative id would turn into a huge size_t.
  if (rowId < 1 || static_cast<size_t>(rowId) > rows_.size()) return std::make_unique<Cursor>(*this, 0, 0);
  return std::make_unique<Cursor>(*this, static_cast<size_t>(rowId - 1), static_cast<size_t>(rowId));
}

}  // namespace dao::isam
