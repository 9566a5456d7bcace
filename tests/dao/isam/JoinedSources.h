#pragma once
// What the tests of tables of other databases share: the text file, workbook and databases they
// join, and the rows of a statement as text.

#include <filesystem>
#include <string>

#include "DaoTestEnvironment.h"
#include "PythonFiles.h"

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

// A native database orders.mdb with Orders (Id, Who, Qty: 1 Ann 2, 2 Cid 5, 3 Bob 1), open as db_;
// the folder text with people.csv and rates.xlsx; another native database stock.mdb with Stock
// (Who, Items: Ann 7), closed, with the database password `stockPassword` when one is given.
class JoinedSourcesTest : public DaoTest {
protected:
  void MakeSources(const std::string& stockPassword = "") {
    std::filesystem::create_directory(Path("text"));
    ASSERT_TRUE(RunPython(Path("text"), std::string(kPeopleCsv) + kRatesXlsx));
    ws_ = Get(Engine(), "Workspaces", {0});
    const std::string locale = ";LANGID=0x0409;CP=1252;COUNTRY=0";
    Variant other = Call(ws_, "CreateDatabase",
                         {Path("stock.mdb"), locale + (stockPassword.empty() ? "" : ";PWD=" + stockPassword)});
    Call(other, "Execute", {"CREATE TABLE Stock (Who TEXT(20), Items LONG)"});
    Call(other, "Execute", {"INSERT INTO Stock VALUES ('Ann', 7)"});
    Call(other, "Close");
    db_ = Call(ws_, "CreateDatabase", {Path("orders.mdb"), locale});
    Call(db_, "Execute", {"CREATE TABLE Orders (Id LONG, Who TEXT(20), Qty LONG)"});
    for (const char* row : {"1, 'Ann', 2", "2, 'Cid', 5", "3, 'Bob', 1"})
      Call(db_, "Execute", {std::string("INSERT INTO Orders VALUES (") + row + ")"});
  }
  std::string Rows(const std::string& sql) { return RowsOf(db_, sql); }
  Variant ws_, db_;
};
