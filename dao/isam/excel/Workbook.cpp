/*
 * Works out cell positions: the rectangle that a sheet's filled cells span, and the 0-based
 * positions behind references written as text.
 */
#include "dao/isam/excel/Workbook.h"

#include <algorithm>
#include <cctype>
#include <string_view>

namespace dao::isam {

CellRange UsedRange(const Sheet& sheet) {
  // Starts inside out, with the first positions past the sheet's limits and the last ones at -1,
  // so the first filled cell sets all four. If lastRow is still -1 there was none, and the default
  // empty range is returned in place of these start values.
  CellRange range{kMaxSheetRows, kMaxSheetColumns, -1, -1};
  for (const SheetRow& row : sheet.rows)
    for (const auto& [column, cell] : row.cells) {
      if (cell.kind == Cell::Kind::Empty) continue;
      range.firstRow = std::min(range.firstRow, row.row);
      range.lastRow = std::max(range.lastRow, row.row);
      range.firstColumn = std::min(range.firstColumn, column);
      range.lastColumn = std::max(range.lastColumn, column);
    }
  if (range.lastRow < 0) return CellRange{};
  return range;
}

bool ParseCellReference(std::string_view reference, int& row, int& column) {
  size_t at = 0;
  if (at < reference.size() && reference[at] == '$') ++at;
  int64_t letters = 0;
  size_t start = at;
  // Letters count in base 26 with A as 1: "AB" is 1 * 26 + 2 = 28, hence column 27. The limits of
  // three letters and eight digits keep the sums small; a surplus character is left over and fails
  // the checks below.
  while (at < reference.size() && std::isalpha(static_cast<unsigned char>(reference[at])) && at - start < 3)
    letters = letters * 26 + (std::toupper(static_cast<unsigned char>(reference[at++])) - 'A' + 1);
  if (at == start) return false;
  if (at < reference.size() && reference[at] == '$') ++at;
  int64_t digits = 0;
  start = at;
  while (at < reference.size() && std::isdigit(static_cast<unsigned char>(reference[at])) && at - start < 8)
    digits = digits * 10 + (reference[at++] - '0');
  if (at == start || at != reference.size()) return false;
  if (letters > kMaxSheetColumns || digits < 1 || digits > kMaxSheetRows) return false;
  column = static_cast<int>(letters - 1);
  row = static_cast<int>(digits - 1);
  return true;
}

bool ParseCellRange(std::string_view reference, CellRange& range) {
  size_t colon = reference.find(':');
  std::string_view first = reference.substr(0, colon);
  std::string_view last = colon == std::string_view::npos ? first : reference.substr(colon + 1);
  // On failure the range may already hold the first corner, so it is meaningful only after true.
  if (!ParseCellReference(first, range.firstRow, range.firstColumn) ||
      !ParseCellReference(last, range.lastRow, range.lastColumn))
    return false;
  // Corners may come in any order: "C10:A1" becomes rows 0 to 9 and columns 0 to 2.
  if (range.lastRow < range.firstRow) std::swap(range.lastRow, range.firstRow);
  if (range.lastColumn < range.firstColumn) std::swap(range.lastColumn, range.firstColumn);
  return true;
}

}  // namespace dao::isam
