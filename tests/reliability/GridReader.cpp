// The soak's reader: a form with a grid on the Items table, paged through from first to last
// record again and again while the workers change the records. Every row the grid shows is
// checked against the rule of ItemsTable.h; a row that breaks it is reported as "torn <texts>".
// At the end "read <rows> torn <count>" sums up; a DAO error while paging is "refused read
// <number>" (a record deleted under the grid), anything else "failed read <message>".

#include <QApplication>
#include <chrono>
#include <cstdlib>

#include "Workers.h"

#include "WorkerSession.h"
#include "platform/db/DataSource.h"
#include "platform/db/Field.h"
#include "platform/rtl/Exceptions.h"
#include "platform/ui/DBGrid.h"
#include "platform/ui/Forms.h"
#include "platform/ui/QtPlatform.h"

namespace reliability {

namespace {

class GridReader {
public:
  explicit GridReader(TZedaTable& table) {
    form_.SetBounds(0, 0, 600, 400);
    grid_ = new TDBGrid(&form_);
    grid_->SetParent(&form_);
    grid_->SetBounds(0, 0, 600, 400);
    source_.SetDataSet(&table);
    grid_->SetDataSource(&source_);
    form_.ShowForm();
    QApplication::processEvents();
    for (const char* name : {"Tag", "Hits", "Twice", "Label"}) columns_.push_back(columnOf(name));
  }

  // Pages through every record once.
  void ReadAll(TZedaTable& table) {
    table.Refresh();
    table.First();
    while (!table.Eof()) {
      checkRows();
      if (table.MoveBy(grid_->DataRowCount()) == 0) break;
    }
    QApplication::processEvents();
  }

  int Rows() const { return rows_; }
  int Torn() const { return torn_; }

private:
  int columnOf(const std::string& name) const {
    for (int i = 0; i < grid_->FieldCount(); ++i)
      if (grid_->Fields(i)->FieldName() == name) return grid_->FixedCols() + i;
    std::abort();
  }

  void checkRows() {
    for (int row = grid_->FixedRows(); row < grid_->FixedRows() + grid_->DataRowCount(); ++row) {
      const std::string tag = grid_->CellText(columns_[0], row);
      if (tag.empty()) continue;
      const std::string hits = grid_->CellText(columns_[1], row);
      const std::string twice = grid_->CellText(columns_[2], row);
      const std::string label = grid_->CellText(columns_[3], row);
      ++rows_;
      if (!Consistent(std::atoi(hits.c_str()), std::atoi(twice.c_str()), label)) {
        ++torn_;
        Report("torn " + tag + " " + hits + " " + twice + " " + label);
      }
    }
  }

  TForm form_{nullptr};
  TDBGrid* grid_ = nullptr;
  TDataSource source_{nullptr};
  std::vector<int> columns_;
  int rows_ = 0;
  int torn_ = 0;
};

}  // namespace

int RunGridReader(const std::string& databasePath, int seconds) {
  ui::EnsureQt();
  WorkerSession session(databasePath);
  GridReader reader(session.Table());
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
  while (std::chrono::steady_clock::now() < end) {
    try {
      reader.ReadAll(session.Table());
    } catch (const Exception& error) {
      const int number = DaoNumberOf(error);
      Report(number ? "refused read " + std::to_string(number) : "failed read " + FailureText(error));
    }
  }
  Report("read " + std::to_string(reader.Rows()) + " torn " + std::to_string(reader.Torn()));
  return 0;
}

}  // namespace reliability
