#pragma once
// A range of a sheet (the sheet's used range, or a named range) served as a read-only table.
// The first row names the columns unless the connect text says HDR=No (then F1, F2, ...); each
// column's type is the kind most of its first eight values have, as Jet decides it, and a value of
// another kind reads as Null; with IMEX=1 a column of mixed kinds is Text and every value reads as
// its text. Changes are refused (3027), as the workbook is opened read-only.

#include <memory>
#include <string>
#include <vector>

#include "dao/isam/excel/Workbook.h"
#include "dao/store/ForeignTable.h"
#include "dao/store/Schema.h"

namespace dao::isam {

struct SheetTableOptions {
  bool header = true;       // HDR
  bool mixedAsText = false; // IMEX=1
};

// Jet's limits for a sheet's table: the rows it scans for a column's type, the columns it takes.
constexpr int kTypeGuessRows = 8, kMaxSheetTableColumns = 255;

class SheetTable : public store::ForeignTable {
public:
  SheetTable(const Sheet& sheet, const CellRange& range, const SheetTableOptions& options);

  store::TableDef Definition(const std::string& name) const;

  int64_t EstimatedRows() override { return static_cast<int64_t>(rows_.size()); }
  std::unique_ptr<store::ForeignCursor> Scan() override;
  std::unique_ptr<store::ForeignCursor> Find(int64_t rowId) override;

private:
  class Cursor;
  struct Column {
    std::string name;
    int type = 0;
    bool asText = false;  // every value read as its text (IMEX=1 on mixed kinds)
  };
  store::ForeignValue value(const Cell& cell, const Column& column) const;

  std::vector<Column> columns_;
  std::vector<std::vector<Cell>> rows_;  // dense over the table's columns; shorter rows end in Nulls
};

}  // namespace dao::isam
