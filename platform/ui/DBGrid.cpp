/*
 * Shows a dataset's visible fields as grid columns and the data link's buffered records as rows,
 * and turns scrolling, keys and typed text into dataset calls. The nested Link passes dataset
 * events on to layout(), which rebuilds columns and sizes, or to syncRows(), which follows the row
 * count and the current record. User actions go the other way: they move or change the dataset,
 * and the grid's row is then taken from the link's active record. fields_ holds the columns'
 * fields, and emptying it makes layout() measure the widths of the fields it finds. laying_ keeps
 * that pass from being re-entered.
 */
#include "platform/ui/DBGrid.h"

#include <QAbstractSlider>
#include <QApplication>
#include <QFontMetrics>
#include <QPainter>
#include <QPolygon>
#include <QWidget>
#include <algorithm>
#include <cctype>

#include "platform/classes/ExceptionHandler.h"
#include "platform/db/DataLink.h"
#include "platform/db/DataSet.h"
#include "platform/db/DataSource.h"
#include "platform/db/Field.h"
#include "platform/os/MessageBox.h"

const TEnumInfo& TypeInfoOf(TDBGridOption) {
  // The names stand in the enumerators' declaration order, since nothing else here ties a name to
  // its option.
  static const TEnumInfo info("TDBGridOption",
                              {"dgEditing", "dgAlwaysShowEditor", "dgTitles", "dgIndicator", "dgColumnResize",
                               "dgColLines", "dgRowLines", "dgTabs", "dgRowSelect", "dgAlwaysShowSelection",
                               "dgConfirmDelete", "dgCancelOnExit", "dgMultiSelect"});
  return info;
}

// What the grid hears from its data source.
class TDBGrid::Link : public TDataLink {
public:
  explicit Link(TDBGrid& grid) : grid_(grid) {}

protected:
  void ActiveChanged() override { grid_.layout(); }
  // Labels, widths or visibility of fields changed: the columns are measured again.
  void LayoutChanged() override {
    // With the list emptied, layout() sees a change even when the field objects are the same ones
    // as before.
    grid_.fields_.clear();
    grid_.layout();
  }
  void DataSetChanged() override { grid_.syncRows(); }
  void DataSetScrolled(int) override { grid_.syncRows(); }
  void EditingChanged() override { grid_.Invalidate(); }
  void RecordChanged(TField* field) override {
    // An editor without typed text is closed so that it does not go on showing the old value;
    // typed text stays. A null field counts as touching the selected one.
    if (grid_.EditorMode() && !grid_.EditorModified() && (!field || field == grid_.SelectedField())) {
      grid_.DiscardEditor();
    }
    grid_.Invalidate();
  }
  // The dataset wants the record's values: the editor's text goes into its field.
  void UpdateData() override {
    TField* field = grid_.SelectedField();
    if (!field || !grid_.EditorMode() || !grid_.EditorModified()) return;
    // If SetText throws, MarkEditorSaved() is not reached and the text still counts as modified.
    field->SetText(grid_.EditorText());
    grid_.MarkEditorSaved();
  }
  // Nulling the caller's pointer reports the request as taken; it stays set when the field has no
  // column here or the grid cannot take the focus.
  void FocusControl(TField** field) override {
    int column = grid_.fieldColumn(*field);
    if (column < 0 || !grid_.CanFocus()) return;
    grid_.SetFocus();
    grid_.SetCol(column);
    *field = nullptr;
  }

private:
  TDBGrid& grid_;
};

void TDBGrid::DeclarePublished(TPublished<TDBGrid>& p) {
  ui::PublishColor(p, false);
  p.Property("DataSource", &TDBGrid::DataSource, &TDBGrid::SetDataSource);
  ui::PublishFont(p);
  p.Property("Options", &TDBGrid::Options, &TDBGrid::SetOptions).Default(kDefaultOptions);
  p.Property("ReadOnly", &TDBGrid::ReadOnly, &TDBGrid::SetReadOnly).Default(false);
  p.Property("TitleFont", [](TDBGrid& grid) -> TFont& { return grid.TitleFont(); }, &TDBGrid::SetTitleFont);
}

TDBGrid::TDBGrid(TComponent* owner) : TCustomGrid(owner), link_(std::make_unique<Link>(*this)) {
  titleFont_.OnChange = [this] {
    fields_.clear();  // the titles' widths change: measure again
    layout();
  };
  applyGridOptions();
  SetBounds(0, 0, 320, 120);
  layout();
}

TDBGrid::~TDBGrid() {
  Destroying();
  // Both ways back into the grid are cut while its members still exist: the font's handler
  // captures this, and the link's notices reach layout() and syncRows() through grid_.
  titleFont_.OnChange = nullptr;
  link_->SetDataSource(nullptr);
}

// ---- Properties -------------------------------------------------------------------------------

TDataSource* TDBGrid::DataSource() const { return link_->DataSource(); }

void TDBGrid::SetDataSource(TDataSource* source) {
  // Asks to be told when the source goes away; ComponentNotice() then detaches the link, which
  // would otherwise keep a dangling pointer.
  if (source) source->FreeNotification(this);
  link_->SetDataSource(source);
  layout();
}

void TDBGrid::ComponentNotice(TComponent* component, TOperation operation) {
  TCustomGrid::ComponentNotice(component, operation);
  if (operation == TOperation::opRemove && component == link_->DataSource()) SetDataSource(nullptr);
}

TDataSet* TDBGrid::dataSet() const { return link_->DataSet(); }

bool TDBGrid::active() const { return link_->Active(); }

void TDBGrid::SetOptions(TDBGridOptions value) {
  options_ = value;
  applyGridOptions();
  layout();
}

void TDBGrid::SetReadOnly(bool value) {
  readOnly_ = value;
  // canChangeRecords() keeps new editors from opening, but one that is already open has to be
  // closed here.
  if (value) DiscardEditor();
}

void TDBGrid::applyGridOptions() {
  // The grid options that the dataset options stand for.
  static constexpr std::pair<TDBGridOption, TGridOption> kMap[] = {
      {TDBGridOption::dgEditing, TGridOption::goEditing},
      {TDBGridOption::dgAlwaysShowEditor, TGridOption::goAlwaysShowEditor},
      {TDBGridOption::dgColumnResize, TGridOption::goColSizing},
      {TDBGridOption::dgColLines, TGridOption::goVertLine},
      {TDBGridOption::dgColLines, TGridOption::goFixedVertLine},
      {TDBGridOption::dgRowLines, TGridOption::goHorzLine},
      {TDBGridOption::dgRowLines, TGridOption::goFixedHorzLine},
      {TDBGridOption::dgTabs, TGridOption::goTabs},
      {TDBGridOption::dgRowSelect, TGridOption::goRowSelect},
  };
  // The set starts empty, so a grid option missing from the table is cleared, even if it was set
  // on the base class before. dgTitles and dgIndicator have no entry because layout() turns them
  // into fixed rows and columns.
  TGridOptions grid;
  for (const auto& [dbOption, gridOption] : kMap) {
    if (options_.Contains(dbOption)) grid.Include(gridOption);
  }
  TCustomGrid::SetOptions(grid);
}

TField* TDBGrid::Fields(int index) const {
  if (index < 0 || index >= FieldCount()) throw EListError("Grid index out of range (" + std::to_string(index) + ")");
  return fields_[static_cast<size_t>(index)];
}

// Gives a grid column, not a field index: with the indicator shown, the first field is in column
// 1. A field without a column gives -1.
int TDBGrid::fieldColumn(const TField* field) const {
  auto at = std::find(fields_.begin(), fields_.end(), field);
  return at == fields_.end() ? -1 : static_cast<int>(at - fields_.begin()) + FixedCols();
}

// The reverse of fieldColumn(); null for the indicator column and for the filler column of a grid
// without fields.
TField* TDBGrid::fieldAt(int col) const {
  int index = col - FixedCols();
  return index >= 0 && index < FieldCount() ? fields_[static_cast<size_t>(index)] : nullptr;
}

TField* TDBGrid::SelectedField() const { return fieldAt(Col()); }

int TDBGrid::SelectedIndex() const { return Col() - FixedCols(); }

void TDBGrid::SetSelectedIndex(int index) { SetCol(index + FixedCols()); }

int TDBGrid::DataRowCount() const { return link_->BufferCount(); }

TGridIndicator TDBGrid::IndicatorAt(int dataRow) const {
  if (!active() || dataRow != link_->ActiveRecord()) return TGridIndicator::giNone;
  switch (dataSet()->State()) {
    case TDataSetState::dsEdit:
      return TGridIndicator::giEdit;
    case TDataSetState::dsInsert:
      return TGridIndicator::giInsert;
    default:
      return TGridIndicator::giCurrent;
  }
}

// ---- Layout -----------------------------------------------------------------------------------

// Rebuilds the columns from the dataset's fields and the rows from the rows that fit.
void TDBGrid::layout() {
  // The size setters below can call back into the grid; while laying_ is set, a nested layout or
  // row sync returns at once instead of working with half-set sizes.
  if (laying_ || !link_) return;
  laying_ = true;
  std::vector<TField*> fields;
  if (active()) {
    for (int i = 0; i < dataSet()->FieldCount(); ++i) {
      TField* field = dataSet()->Fields().Fields(i);
      if (field->Visible()) fields.push_back(field);
    }
  }
  // Compares the field pointers and their order. When both are unchanged the widths are left
  // alone, so a column the user has resized keeps its width through this pass.
  bool changed = fields != fields_;
  fields_ = std::move(fields);
  int fixedCols = options_.Contains(TDBGridOption::dgIndicator) ? 1 : 0;
  int fixedRows = options_.Contains(TDBGridOption::dgTitles) ? 1 : 0;
  // One data column and one data row remain even without fields or records: an empty grid with
  // indicator and titles is 2 by 2.
  SetColCount(fixedCols + std::max(1, FieldCount()));
  SetFixedCols(fixedCols);
  SetRowCount(fixedRows + std::max(1, link_->BufferCount()));
  SetFixedRows(fixedRows);
  QFontMetrics text(Widget()->font());
  QFontMetrics titles(ui::ToQFont(titleFont_));
  SetDefaultRowHeight(std::max(text.height(), titles.height()) + 3);
  if (changed) columnWidths();
  laying_ = false;
  // The row height set above decides how many rows fit, so this comes after it. laying_ is cleared
  // first because syncRows() ignores the link's notices while it is set.
  link_->SetBufferCount(RowsThatFit());
  syncRows();
}

void TDBGrid::columnWidths() {
  QFontMetrics text(Widget()->font());
  QFontMetrics titles(ui::ToQFont(titleFont_));
  if (FixedCols() > 0) SetColWidths(0, kIndicatorWidth);
  for (int i = 0; i < FieldCount(); ++i) {
    TField* field = fields_[static_cast<size_t>(i)];
    // The 4 extra pixels match the 2 that DrawCell() leaves free on either side of the text. With
    // DisplayWidth 10 and a '0' 7 pixels wide, the width is 10 * 7 + 4 = 74; a title 90 pixels
    // wide raises it to 94.
    int width = field->DisplayWidth() * text.horizontalAdvance('0') + 4;
    if (options_.Contains(TDBGridOption::dgTitles)) {
      width = std::max(width, titles.horizontalAdvance(QString::fromStdString(field->DisplayLabel())) + 4);
    }
    SetColWidths(FixedCols() + i, width);
  }
  if (FieldCount() == 0) SetColWidths(FixedCols(), DefaultColWidth());
}

// Brings the rows and the current row in line with the data link after the dataset changed.
void TDBGrid::syncRows() {
  // Nothing is lost by returning here, as layout() calls this method itself once the sizes are
  // set.
  if (laying_) return;
  int rows = FixedRows() + std::max(1, link_->BufferCount());
  if (rows != RowCount()) SetRowCount(rows);
  // ActiveRecord counts from the first buffered row: with titles shown, active record 4 is grid
  // row 5. A negative value, or no open dataset, gives the first data row.
  int current = FixedRows() + (active() ? std::max(0, link_->ActiveRecord()) : 0);
  // The editor's text belongs to the row being left, so it must not stay open over another record.
  if (current != Row() && EditorMode() && !options_.Contains(TDBGridOption::dgAlwaysShowEditor)) DiscardEditor();
  // An untouched editor also closes once the record is no longer being edited, whatever
  // dgAlwaysShowEditor says.
  if (EditorMode() && active() && !link_->Editing() && !EditorModified()) DiscardEditor();
  PlaceCurrent(std::max(Col(), FixedCols()), current);
  UpdateVerticalScrollBar();
  Invalidate();
}

void TDBGrid::BoundsChanged() {
  TCustomGrid::BoundsChanged();
  // A grid of another height has room for another number of records. During layout() this is
  // skipped, because layout() asks for the rows itself at its end.
  if (link_ && !laying_) link_->SetBufferCount(RowsThatFit());
}

void TDBGrid::FontChanged() {
  TCustomGrid::FontChanged();
  if (link_) {
    fields_.clear();  // widths depend on the font: measure again
    layout();
  }
}

// ---- Scroll bar -------------------------------------------------------------------------------

void TDBGrid::UpdateVerticalScrollBar() {
  if (!link_ || !active()) {
    SetVerticalScrollBar(0, 0, 1, 0);
    return;
  }
  TDataSet* data = dataSet();
  int count = data->RecordCount();
  int recNo = data->RecNo();
  // Record numbers count from 1 and the bar from 0: record 12 of 50 gives the range 0 to 49 and
  // position 11. Without a count or a record number, three positions stand in; Bof is asked first,
  // so an empty dataset at both ends shows 0.
  if (count > 0 && recNo > 0) {
    SetVerticalScrollBar(0, count - 1, std::max(1, link_->BufferCount()), recNo - 1);
  } else {
    SetVerticalScrollBar(0, 2, 1, data->Bof() ? 0 : data->Eof() ? 2 : 1);
  }
}

void TDBGrid::VerticalScrollAction(int action, int position) {
  if (!active()) return;
  TDataSet* data = dataSet();
  int page = std::max(1, link_->BufferCount());
  switch (action) {
    case QAbstractSlider::SliderSingleStepAdd:
      data->Next();
      break;
    case QAbstractSlider::SliderSingleStepSub:
      data->Prior();
      break;
    case QAbstractSlider::SliderPageStepAdd:
      data->MoveBy(page);
      break;
    case QAbstractSlider::SliderPageStepSub:
      data->MoveBy(-page);
      break;
    case QAbstractSlider::SliderToMinimum:
      data->First();
      break;
    case QAbstractSlider::SliderToMaximum:
      data->Last();
      break;
    case QAbstractSlider::SliderMove:
      if (data->RecordCount() > 0) {
        // Undoes the shift made in UpdateVerticalScrollBar(): position 11 goes to record 12. On
        // the three-position bar, position 1 moves nothing.
        data->SetRecNo(position + 1);
      } else if (position == 0) {
        data->First();
      } else if (position == 2) {
        data->Last();
      }
      break;
    default:
      break;
  }
  // Puts the thumb back where the dataset really is, for instance after a drag to the middle
  // position or a step that was stopped at an end.
  UpdateVerticalScrollBar();
}

// ---- Moving -----------------------------------------------------------------------------------

bool TDBGrid::canChangeRecords() const {
  // The shared gate for opening the editor, inserting, appending and deleting: the grid's option
  // and ReadOnly, the link and the dataset must all allow changes.
  return active() && options_.Contains(TDBGridOption::dgEditing) && !readOnly_ && !link_->ReadOnly() &&
         dataSet()->CanModify();
}

void TDBGrid::MoveRows(int distance) {
  if (!active() || distance == 0) return;
  TDataSet* data = dataSet();
  // A new record nobody has typed into is dropped when the user moves up off it, and kept
  // (not appended again) when the user moves down.
  if (data->State() == TDataSetState::dsInsert && !data->Modified() && !EditorModified()) {
    if (distance < 0) cancelEdit();
    return;
  }
  data->MoveBy(distance);
  // Only a single step down can append; a page step that reaches the end just stops there.
  if (distance == 1 && data->Eof() && canChangeRecords()) data->Append();
}

void TDBGrid::MoveToEdgeRow(bool last) {
  if (!active()) return;
  if (last) {
    dataSet()->Last();
  } else {
    dataSet()->First();
  }
}

// Moves the dataset first and accepts the cell only if the active record then lies on the asked
// row. With titles shown and active record 1, a click on row 5 means record 4, so the dataset
// moves by 3.
bool TDBGrid::SelectCell(int col, int row) {
  if (!TCustomGrid::SelectCell(col, row)) return false;
  // Without an open dataset there is no record to move to, so just the column can change.
  if (!active()) return row == Row();
  int targetRecord = row - FixedRows();
  // Refuses the filler row of an empty dataset: its record 0 is not below a RecordCount of 0.
  if (targetRecord >= link_->RecordCount()) return false;
  int distance = targetRecord - link_->ActiveRecord();
  if (distance != 0) dataSet()->MoveBy(distance);
  return FixedRows() + link_->ActiveRecord() == row;
}

// ---- Editing ----------------------------------------------------------------------------------

bool TDBGrid::CanEditShow() const {
  TField* field = SelectedField();
  return TCustomGrid::CanEditShow() && canChangeRecords() && field && !field->IsBlob() && field->CanModify();
}

std::string TDBGrid::GetEditText(int col, int) {
  TField* field = fieldAt(col);
  return field && active() ? field->Text() : std::string();
}

void TDBGrid::SetEditText(int col, int, const std::string& value) {
  TField* field = fieldAt(col);
  if (!field || !active()) return;
  // The dataset has to be in edit state before the field takes a text; if Edit() refuses, the text
  // is not stored.
  if (!link_->Editing() && !link_->Edit()) return;
  field->SetText(value);
}

bool TDBGrid::WantsKey(uint16_t key, TShiftState shift) const {
  // Escape is claimed while there is an editor or an edited record to cancel; otherwise the grid
  // does not ask for it.
  if (key == VK_ESCAPE) return EditorMode() || (active() && IsEditState(dataSet()->State()));
  return TCustomGrid::WantsKey(key, shift);
}

// The record keys call TCustomControl directly, passing over TCustomGrid's own handling. A key set
// to 0 by that call counts as dealt with, and the record action is skipped.
void TDBGrid::KeyDown(uint16_t& key, TShiftState shift) {
  bool ctrl = shift.Contains(TShiftStateItem::ssCtrl);
  uint16_t original = key;
  switch (key) {
    case VK_RETURN:
      TCustomControl::KeyDown(key, shift);
      if (key) editOrPost();
      break;
    case VK_ESCAPE:
      TCustomControl::KeyDown(key, shift);
      if (key) cancelEdit();
      break;
    case VK_INSERT:
      TCustomControl::KeyDown(key, shift);
      if (key && !ctrl && canChangeRecords()) dataSet()->Insert();
      break;
    case VK_DELETE:
      if (!ctrl) {
        TCustomGrid::KeyDown(key, shift);
        return;
      }
      TCustomControl::KeyDown(key, shift);
      if (key && canChangeRecords() && !dataSet()->IsEmpty()) confirmDelete();
      break;
    default:
      TCustomGrid::KeyDown(key, shift);
      return;
  }
  // Marks the key as used. If a handler replaced it with another key, the replacement is left in
  // place.
  if (key == original) key = 0;
}

void TDBGrid::KeyPress(char& key) {
  TCustomControl::KeyPress(key);
  // std::isprint is undefined for negative values, which a plain char can hold for bytes above
  // 127.
  unsigned char c = static_cast<unsigned char>(key);
  if (key == 0 || EditorMode() || !std::isprint(c) || !CanEditShow()) return;
  if (link_->Edit()) ShowEditorWith(std::string(1, key));
  // The character is used up even when Edit() refuses, so it is not handled again further on.
  key = 0;
}

// Enter: posts a record being edited (with the editor's text), or opens the editor.
void TDBGrid::editOrPost() {
  if (!active()) return;
  TDataSet* data = dataSet();
  if (IsEditState(data->State())) {
    // Post comes before DiscardEditor(): the editor's text reaches its field through
    // Link::UpdateData(), and closing the editor first would lose it. If Post throws, the editor
    // is left open.
    data->Post();
    DiscardEditor();
  } else {
    SetEditorMode(!EditorMode());
  }
}

void TDBGrid::cancelEdit() {
  // The reverse order of editOrPost(): the editor goes first, so none of its text is left to be
  // written to the field while the dataset cancels.
  DiscardEditor();
  if (active() && IsEditState(dataSet()->State())) dataSet()->Cancel();
}

void TDBGrid::confirmDelete() {
  if (options_.Contains(TDBGridOption::dgConfirmDelete) &&
      os::MessageBox("Delete record?", "Confirm", os::MB_OKCANCEL | os::MB_ICONQUESTION) != os::IDOK) {
    return;
  }
  DiscardEditor();
  dataSet()->Delete();
}

void TDBGrid::DoExit() {
  QWidget* focus = QApplication::focusWidget();
  // Focus that went to a child widget of the grid has not left it, so the new record is kept.
  bool inside = focus && Widget()->isAncestorOf(focus);
  if (!inside && options_.Contains(TDBGridOption::dgCancelOnExit) && active() &&
      dataSet()->State() == TDataSetState::dsInsert && !dataSet()->Modified() && !EditorModified()) {
    cancelEdit();
  }
  TCustomGrid::DoExit();
}

// ---- Painting ---------------------------------------------------------------------------------

std::string TDBGrid::CellText(int col, int row) const {
  TField* field = fieldAt(col);
  if (!field) return {};
  if (row < FixedRows()) return field->DisplayLabel();
  int dataRow = row - FixedRows();
  if (!active() || dataRow >= link_->RecordCount()) return {};
  int current = link_->ActiveRecord();
  // The field gives the text of the link's active record, so the wanted row is made active for a
  // moment. With titles shown, grid row 3 reads record 2.
  link_->SetActiveRecord(dataRow);
  std::string text;
  try {
    text = field->DisplayText();
  } catch (...) {
    // A field whose text cannot be made shows why, rather than stopping the painting.
    text = ExceptionMessage(std::current_exception());
  }
  // Has to be reached on every path, which is why the handler above catches everything; otherwise
  // the link would stay on the painted row instead of the current one.
  link_->SetActiveRecord(current);
  return text;
}

// The shapes are drawn around the cell's center and span at most 7 by 9 pixels (3 to either side,
// 4 up and down), so they fit a column kIndicatorWidth wide with its frame.
void TDBGrid::drawIndicator(QPainter& painter, const QRect& rect, TGridIndicator indicator) {
  QPoint c = rect.center();
  painter.save();
  painter.setRenderHint(QPainter::Antialiasing, false);
  painter.setPen(ui::ToQColor(clWindowText));
  painter.setBrush(ui::ToQColor(clWindowText));
  switch (indicator) {
    case TGridIndicator::giCurrent:
      painter.drawPolygon(QPolygon({QPoint(c.x() - 2, c.y() - 4), QPoint(c.x() + 2, c.y()), QPoint(c.x() - 2, c.y() + 4)}));
      break;
    case TGridIndicator::giEdit:
      painter.drawLine(c.x() - 2, c.y() - 4, c.x() + 2, c.y() - 4);
      painter.drawLine(c.x(), c.y() - 4, c.x(), c.y() + 4);
      painter.drawLine(c.x() - 2, c.y() + 4, c.x() + 2, c.y() + 4);
      break;
    case TGridIndicator::giInsert:
      painter.drawLine(c.x() - 3, c.y(), c.x() + 3, c.y());
      painter.drawLine(c.x(), c.y() - 3, c.x(), c.y() + 3);
      painter.drawLine(c.x() - 2, c.y() - 2, c.x() + 2, c.y() + 2);
      painter.drawLine(c.x() - 2, c.y() + 2, c.x() + 2, c.y() - 2);
      break;
    case TGridIndicator::giNone:
      break;
  }
  painter.restore();
}

void TDBGrid::DrawCell(QPainter& painter, int col, int row, const QRect& rect, TGridDrawState state) {
  bool fixed = state.Contains(TGridDrawStateItem::gdFixed);
  if (fixed) {
    painter.fillRect(rect, ui::ToQColor(clBtnFace));
    ui::DrawFrame3D(painter, rect, clBtnHighlight, clBtnShadow, 1);
  }
  int dataRow = row - FixedRows();
  TField* field = fieldAt(col);
  if (col < FixedCols()) {
    // In the title row dataRow is negative, so the corner cell keeps just its frame.
    if (dataRow >= 0) drawIndicator(painter, rect, IndicatorAt(dataRow));
    return;
  }
  if (row < FixedRows()) {
    if (!field) return;
    painter.setFont(ui::ToQFont(titleFont_));
    painter.setPen(ui::ToQColor(titleFont_.Color()));
    painter.drawText(rect.adjusted(2, 0, -2, 0), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                     QString::fromStdString(CellText(col, row)));
    // The painter goes on to other cells, which would otherwise be drawn in the title font.
    painter.setFont(Widget()->font());
    return;
  }
  // The focused cell is highlighted in any case, a merely selected one only with
  // dgAlwaysShowSelection.
  bool highlighted = state.Contains(TGridDrawStateItem::gdFocused) ||
                     (state.Contains(TGridDrawStateItem::gdSelected) && options_.Contains(TDBGridOption::dgAlwaysShowSelection));
  painter.fillRect(rect, ui::ToQColor(highlighted ? clHighlight : Color()));
  // Filler rows and columns get their background and no text.
  if (!field || !active() || dataRow >= link_->RecordCount()) return;
  TFieldType type = field->DataType();
  bool number = type == TFieldType::ftSmallint || type == TFieldType::ftInteger || type == TFieldType::ftWord ||
                type == TFieldType::ftFloat || type == TFieldType::ftCurrency || type == TFieldType::ftBCD ||
                type == TFieldType::ftAutoInc;
  painter.setPen(ui::ToQColor(highlighted ? clHighlightText : TextColor()));
  painter.drawText(rect.adjusted(2, 0, -2, 0), (number ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter | Qt::TextSingleLine,
                   QString::fromStdString(CellText(col, row)));
}
