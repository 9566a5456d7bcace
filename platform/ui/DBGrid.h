#pragma once
// TDBGrid: a grid that shows and edits the records of a dataset through a data source.
//
// Columns are the dataset's visible fields in field order, titled with their display labels in
// TitleFont and as wide as their display widths (DisplayWidth digits of the grid's font, or the
// title when that is wider). An indicator column in front marks the current record: an arrow while
// browsing, an I-beam while it is edited, a star while it is a new record.
//
// Rows are the data link's rows, a window onto the dataset's buffer window as tall as the rows
// that fit; the grid never walks the dataset. The vertical scroll bar follows RecNo out of
// RecordCount (three positions — start, middle, end — for a dataset that cannot count); moving
// it moves the dataset.
//
// Keys. Up and Down move one record (Down on the last record appends one when the grid may edit;
// leaving a new record that nobody changed drops it), Page Up/Down a page, Ctrl+Home/Ctrl+End to
// the first/last record, Left/Right/Home/End/Tab between columns. Typing a character puts the
// dataset into edit state and opens the in-place editor with it; the editor's text goes into the
// field when the cell is left, and the record is posted when the row is left or Enter is pressed.
// Escape cancels the edit (or the new record). Insert inserts a record; Ctrl+Delete deletes the
// current one after the confirmation "Delete record?" (dgConfirmDelete). With dgCancelOnExit, a
// new record nobody changed is dropped when the grid loses the focus. An error (a text the field
// cannot take, a failing post) goes to the application's exception handler and leaves the
// dataset as it was.

#include <memory>
#include <vector>

#include "platform/ui/Grids.h"

class TDataSet;
class TDataSource;
class TField;

enum class TDBGridOption {
  dgEditing,
  dgAlwaysShowEditor,
  dgTitles,
  dgIndicator,
  dgColumnResize,
  dgColLines,
  dgRowLines,
  dgTabs,
  dgRowSelect,
  dgAlwaysShowSelection,
  dgConfirmDelete,
  dgCancelOnExit,
  dgMultiSelect
};
const TEnumInfo& TypeInfoOf(TDBGridOption);
using TDBGridOptions = TSet<TDBGridOption>;

// What the indicator column shows on a row.
enum class TGridIndicator { giNone, giCurrent, giEdit, giInsert };

class TDBGrid : public TCustomGrid {
  ZEDA_CLASS(TDBGrid, TCustomGrid)

public:
  static constexpr int kIndicatorWidth = 11;
  // The options a new grid has.
  static constexpr TDBGridOptions kDefaultOptions{
      TDBGridOption::dgEditing,      TDBGridOption::dgTitles,  TDBGridOption::dgIndicator,
      TDBGridOption::dgColumnResize, TDBGridOption::dgColLines, TDBGridOption::dgRowLines,
      TDBGridOption::dgTabs,         TDBGridOption::dgConfirmDelete, TDBGridOption::dgCancelOnExit};

  explicit TDBGrid(TComponent* owner);
  ~TDBGrid() override;

  TDataSource* DataSource() const;
  void SetDataSource(TDataSource* source);
  TDBGridOptions Options() const { return options_; }
  void SetOptions(TDBGridOptions value);
  // No editing, whatever the dataset allows.
  bool ReadOnly() const { return readOnly_; }
  void SetReadOnly(bool value);
  TFont& TitleFont() { return titleFont_; }
  void SetTitleFont(const TFont& value) { titleFont_.Assign(value); }

  // The columns' fields, in column order.
  int FieldCount() const { return static_cast<int>(fields_.size()); }
  TField* Fields(int index) const;  // EListError outside 0 .. FieldCount() - 1
  // The field of the current column, or null.
  TField* SelectedField() const;
  int SelectedIndex() const;
  void SetSelectedIndex(int index);
  // The indicator of a data row (0 is the first row under the titles).
  TGridIndicator IndicatorAt(int dataRow) const;
  // The data link's rows: how many the grid asks the dataset for.
  int DataRowCount() const;
  // Titles, and the display texts of the fields in the data rows; empty elsewhere.
  std::string CellText(int col, int row) const override;

protected:
  void DrawCell(QPainter& painter, int col, int row, const QRect& rect, TGridDrawState state) override;
  bool SelectCell(int col, int row) override;
  bool CanEditShow() const override;
  std::string GetEditText(int col, int row) override;
  void SetEditText(int col, int row, const std::string& value) override;
  void VerticalScrollAction(int action, int position) override;
  void UpdateVerticalScrollBar() override;
  void MoveRows(int distance) override;
  void MoveToEdgeRow(bool last) override;
  void KeyDown(uint16_t& key, TShiftState shift) override;
  void KeyPress(char& key) override;
  bool WantsKey(uint16_t key, TShiftState shift) const override;
  void DoExit() override;
  void BoundsChanged() override;
  void FontChanged() override;
  void ComponentNotice(TComponent* component, TOperation operation) override;

private:
  class Link;
  friend class Link;
  static void DeclarePublished(TPublished<TDBGrid>& p);

  TDataSet* dataSet() const;
  bool active() const;
  bool canChangeRecords() const;
  void layout();
  void columnWidths();
  void syncRows();
  void applyGridOptions();
  int fieldColumn(const TField* field) const;
  TField* fieldAt(int col) const;
  void drawIndicator(QPainter& painter, const QRect& rect, TGridIndicator indicator);
  void confirmDelete();
  void editOrPost();
  void cancelEdit();

  std::unique_ptr<Link> link_;
  TDBGridOptions options_ = kDefaultOptions;
  bool readOnly_ = false;
  TFont titleFont_;
  std::vector<TField*> fields_;
  bool laying_ = false;
};
