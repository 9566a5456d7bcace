#pragma once
// A workbook as its readers hand it over (XlsxReader.h, XlsReader.h): the cells of each sheet and
// the workbook's named ranges. Only what a table needs is kept: a cell's value and whether its
// number is shown as a date or an amount of money.

#include <cstdint>
#include <string>
#include <vector>

namespace dao::isam {

struct Cell {
  enum class Kind { Empty, Number, Currency, Date, Boolean, Text };
  Kind kind = Kind::Empty;
  double number = 0;  // Number, Currency, Boolean (1 or 0); Date as an OLE date
  std::string text;   // Text, in UTF-8
};

// A sheet's cells, row by row; rows and cells in each row ascending, 0-based positions.
struct SheetRow {
  int row = 0;
  std::vector<std::pair<int, Cell>> cells;  // by column
};

struct Sheet {
  std::string name;
  std::vector<SheetRow> rows;
};

struct CellRange {
  int firstRow = 0, firstColumn = 0, lastRow = -1, lastColumn = -1;  // inclusive; lastRow < firstRow: empty
};

struct NamedRange {
  std::string name;
  int sheet = 0;  // position in Workbook::sheets
  CellRange range;
};

struct Workbook {
  std::vector<Sheet> sheets;
  std::vector<NamedRange> names;
};

// The range a sheet's cells fill, from the first filled row and column to the last.
CellRange UsedRange(const Sheet& sheet);

// The first and the last cell of a reference like "$A$1:$C$10" or "B2" (letters A to XFD, rows 1
// to 1048576); false for anything else.
bool ParseCellRange(std::string_view reference, CellRange& range);
// "C10" -> row 9, column 2.
bool ParseCellReference(std::string_view reference, int& row, int& column);

constexpr int kMaxSheetRows = 1048576, kMaxSheetColumns = 16384;

}  // namespace dao::isam
