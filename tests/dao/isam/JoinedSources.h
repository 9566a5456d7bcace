#pragma once
// What the tests of tables of other databases share: the text file and workbook they join with a
// native table, and the rows of a statement as text.

#include <string>

#include "platform/com/Dispatch.h"

// people.csv (Windows Latin 1, a header line) and rates.xlsx with its sheet Rates, written by
// Python's csv module and xlsxwriter (RunPython).
inline constexpr const char* kPeopleCsv = R"(
with open('people.csv', 'w', newline='', encoding='cp1252') as f:
    w = csv.writer(f)
    w.writerow(['Name', 'City'])
    w.writerows([['Ann', 'Köln'], ['Bob', 'Oslo'], ['Cid', 'Rome']])
)";
inline constexpr const char* kRatesXlsx = R"(
import xlsxwriter
wb = xlsxwriter.Workbook('rates.xlsx')
ws = wb.add_worksheet('Rates')
for r, row in enumerate([['City', 'Rate'], ['Köln', 1.5], ['Rome', 2.5], ['Oslo', 4]]):
    ws.write_row(r, 0, row)
wb.close()
)";

// The rows of a snapshot of `sql` on `db`: fields joined by '|', a line per record, Null empty.
inline std::string RowsOf(const Variant& db, const std::string& sql) {
  Variant rs = com::Call(db, "OpenRecordset", {Variant(sql), Variant(4)});
  std::string rows;
  Variant fields = com::Get(rs, "Fields");
  const int count = com::Get(fields, "Count").AsInteger();
  for (; !com::Get(rs, "EOF").AsBoolean(); com::Call(rs, "MoveNext")) {
    for (int i = 0; i < count; ++i) {
      const Variant value = com::Get(com::Get(fields, "Item", {Variant(i)}), "Value");
      if (i) rows += '|';
      if (!value.IsNull()) rows += value.AsString();
    }
    rows += "\n";
  }
  return rows;
}
