/*
 * Draws and runs a scrolling grid of cells on a Qt scroll area, with fixed leading rows and
 * columns, a current cell and a line editor laid over that cell. Keys, clicks and the wheel move
 * the cell through MoveCurrent, which asks SelectCell, stores the open editor's text and scrolls
 * the new cell into view. Painting, hit testing and editor placement share rowTop and colLeft, so
 * they agree on where a cell lies. Changes of shape or size go through ClampPosition, which
 * restores the ranges that geometry relies on. TStringGrid supplies the text from cells_, which
 * grows as cells are first touched.
 */
#include "platform/ui/Grids.h"

#include <QAbstractScrollArea>
#include <QApplication>
#include <QFontMetrics>
#include <QLineEdit>
#include <QPainter>
#include <QScrollBar>
#include <QStyle>
#include <algorithm>
#include <cctype>

#include "platform/classes/Filer.h"
#include "platform/ui/Guard.h"

const TEnumInfo& TypeInfoOf(TGridOption) {
  static const TEnumInfo info("TGridOption",
                              {"goFixedVertLine", "goFixedHorzLine", "goVertLine", "goHorzLine", "goRangeSelect",
                               "goDrawFocusSelected", "goRowSizing", "goColSizing", "goRowMoving", "goColMoving",
                               "goEditing", "goTabs", "goRowSelect", "goAlwaysShowEditor", "goThumbTracking"});
  return info;
}

const TEnumInfo& TypeInfoOf(TScrollStyle) {
  static const TEnumInfo info("TScrollStyle", {"ssNone", "ssHorizontal", "ssVertical", "ssBoth"});
  return info;
}

void TCustomGrid::DeclarePublished(TPublished<TCustomGrid>& p) {
  p.Property("TabStop", &TWinControl::TabStop, &TWinControl::SetTabStop).Default(true);
}

TCustomGrid::TCustomGrid(TComponent* owner) : TCustomControl(owner, new QAbstractScrollArea) {
  InitColor(clWindow, false);
  QAbstractScrollArea* scroll = area();
  scroll->setFocusPolicy(Qt::StrongFocus);
  scroll->viewport()->setAutoFillBackground(false);
  WatchWidget(scroll->viewport());
  // The editor is a child of the viewport, so the client coordinates that CellRect returns serve
  // directly as its geometry.
  editor_ = new QLineEdit(scroll->viewport());
  editor_->setFrame(false);
  editor_->hide();
  WatchWidget(editor_);
  // Qt emits textEdited for the user's typing but not for setText, so filling the editor from a
  // cell does not mark it as modified.
  QObject::connect(editor_, &QLineEdit::textEdited, editor_, [this] {
    editorModified_ = true;
    ui::Guarded(this, [this] { EditorChanged(); });
  });
  // actionTriggered arrives when the slider position is already the new one but the bar's value is
  // not yet, hence sliderPosition and not value.
  QObject::connect(scroll->verticalScrollBar(), &QScrollBar::actionTriggered, scroll, [this](int action) {
    if (!updatingBars_) ui::Guarded(this, [&] { VerticalScrollAction(action, area()->verticalScrollBar()->sliderPosition()); });
  });
  QObject::connect(scroll->horizontalScrollBar(), &QScrollBar::actionTriggered, scroll, [this](int action) {
    if (!updatingBars_) ui::Guarded(this, [&] { horizontalScrollAction(action, area()->horizontalScrollBar()->sliderPosition()); });
  });
  // One width per column, which colLeft and VisibleColCount index without a check. It must be
  // filled before the setters below, because they reach that code through ClampPosition.
  colWidths_.assign(static_cast<size_t>(colCount_), defaultColWidth_);
  SetTabStop(true);
  SetBorderStyle(TBorderStyle::bsSingle);
  SetScrollBars(TScrollStyle::ssBoth);
  ColorChanged();
  SetBounds(0, 0, 320, 120);
}

TCustomGrid::~TCustomGrid() { Destroying(); }

// The cast holds because the constructor hands a QAbstractScrollArea to the base class.
QAbstractScrollArea* TCustomGrid::area() const { return static_cast<QAbstractScrollArea*>(Widget()); }

QWidget* TCustomGrid::ClientWidget() const { return area()->viewport(); }

// ---- Shape ------------------------------------------------------------------------------------

void TCustomGrid::SetColCount(int value) {
  value = std::max(1, value);
  // Keeps at least one column that is not fixed: with 2 fixed columns, a new count of 2 leaves 1
  // fixed, and a count of 0 becomes 1 column with none fixed.
  if (value <= fixedCols_) fixedCols_ = value - 1;
  colCount_ = value;
  // Columns that remain keep their widths; added ones get the default.
  colWidths_.resize(static_cast<size_t>(value), defaultColWidth_);
  ClampPosition();
}

void TCustomGrid::SetRowCount(int value) {
  value = std::max(1, value);
  if (value <= fixedRows_) fixedRows_ = value - 1;
  rowCount_ = value;
  ClampPosition();
}

// Unlike SetColCount, which adjusts the fixed count, this refuses a value that does not fit. To
// raise both, set the column count first.
void TCustomGrid::SetFixedCols(int value) {
  if (value < 0 || value >= colCount_) throw EInvalidOperation("Fixed column count must be less than column count");
  fixedCols_ = value;
  ClampPosition();
}

void TCustomGrid::SetFixedRows(int value) {
  if (value < 0 || value >= rowCount_) throw EInvalidOperation("Fixed row count must be less than row count");
  fixedRows_ = value;
  ClampPosition();
}

// Brings the current cell and the scroll position back into range after a change of shape or size.
// With 5 rows, 1 fixed and row_ at 4, a new count of 3 clamps row_ to 2. The cell moves here
// without SelectCell being asked or CurrentChanged being called.
void TCustomGrid::ClampPosition() {
  col_ = std::clamp(col_, std::min(fixedCols_, colCount_ - 1), colCount_ - 1);
  row_ = std::clamp(row_, std::min(fixedRows_, rowCount_ - 1), rowCount_ - 1);
  topRow_ = std::clamp(topRow_, fixedRows_, std::max(fixedRows_, rowCount_ - 1));
  leftCol_ = std::clamp(leftCol_, fixedCols_, std::max(fixedCols_, colCount_ - 1));
  // Needs the clamped values above, since it indexes colWidths_ with col_. An open editor is
  // placed afterwards, when the scroll position is settled.
  scrollIntoView();
  UpdateScrollBars();
  placeEditor();
  Invalidate();
}

// Overwrites the width of every column, so individual widths must be set after the default.
void TCustomGrid::SetDefaultColWidth(int value) {
  defaultColWidth_ = std::max(0, value);
  std::fill(colWidths_.begin(), colWidths_.end(), defaultColWidth_);
  ColWidthsChanged();
  ClampPosition();
}

void TCustomGrid::SetDefaultRowHeight(int value) {
  // A height of at least 1 keeps the row pitch above zero even without grid lines; MouseCoord and
  // RowsThatFit divide by it.
  defaultRowHeight_ = std::max(1, value);
  ClampPosition();
}

int TCustomGrid::ColWidths(int col) const {
  if (col < 0 || col >= colCount_) throw EListError("Grid index out of range (" + std::to_string(col) + ")");
  return colWidths_[static_cast<size_t>(col)];
}

void TCustomGrid::SetColWidths(int col, int width) {
  if (col < 0 || col >= colCount_) throw EListError("Grid index out of range (" + std::to_string(col) + ")");
  // A width of 0 is allowed and leaves the column in the count, but with no area for its text.
  colWidths_[static_cast<size_t>(col)] = std::max(0, width);
  ColWidthsChanged();
  UpdateScrollBars();
  placeEditor();
  Invalidate();
}

void TCustomGrid::SetGridLineWidth(int value) {
  gridLineWidth_ = std::max(0, value);
  ClampPosition();
}

void TCustomGrid::SetOptions(TGridOptions value) {
  options_ = value;
  // Losing goEditing closes an open editor, and text the user changed is still stored in the cell.
  if (!value.Contains(TGridOption::goEditing)) closeEditor(true);
  Invalidate();
}

void TCustomGrid::SetScrollBars(TScrollStyle value) {
  scrollBars_ = value;
  bool vertical = value == TScrollStyle::ssVertical || value == TScrollStyle::ssBoth;
  bool horizontal = value == TScrollStyle::ssHorizontal || value == TScrollStyle::ssBoth;
  // Always on or always off: the client area then does not depend on what is in view.
  area()->setVerticalScrollBarPolicy(vertical ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff);
  area()->setHorizontalScrollBarPolicy(horizontal ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff);
  ClampPosition();
}

void TCustomGrid::SetBorderStyle(TBorderStyle value) {
  borderStyle_ = value;
  area()->setFrameStyle(value == TBorderStyle::bsSingle ? QFrame::StyledPanel | QFrame::Sunken : QFrame::NoFrame);
  ClampPosition();
}

// A new size changes how many rows and columns fit, so the scroll position and the bars' ranges
// are worked out again.
void TCustomGrid::BoundsChanged() {
  TCustomControl::BoundsChanged();
  ClampPosition();
}

void TCustomGrid::FontChanged() {
  TCustomControl::FontChanged();
  // Paint draws cell text with the widget's font, so the editor takes the same one.
  editor_->setFont(Widget()->font());
}

// ---- Geometry ---------------------------------------------------------------------------------

namespace {

int scrollBarExtent(const QWidget& widget) { return widget.style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, &widget); }

}  // namespace

// Worked out from the control's own width instead of the viewport's, which Qt may not have laid
// out while the widget is hidden. With a width of 320, a frame of 1 and a vertical bar of 16, it
// is 320 - 2 - 16 = 302.
int TCustomGrid::ClientWidth() const {
  int frame = borderStyle_ == TBorderStyle::bsSingle ? area()->frameWidth() : 0;
  bool bar = scrollBars_ == TScrollStyle::ssVertical || scrollBars_ == TScrollStyle::ssBoth;
  return std::max(0, Width() - 2 * frame - (bar ? scrollBarExtent(*area()) : 0));
}

int TCustomGrid::ClientHeight() const {
  int frame = borderStyle_ == TBorderStyle::bsSingle ? area()->frameWidth() : 0;
  bool bar = scrollBars_ == TScrollStyle::ssHorizontal || scrollBars_ == TScrollStyle::ssBoth;
  return std::max(0, Height() - 2 * frame - (bar ? scrollBarExtent(*area()) : 0));
}

int TCustomGrid::rowTop(int row) const {
  int pitch = defaultRowHeight_ + gridLineWidth_;
  if (row < fixedRows_) return row * pitch;
  if (row < topRow_) return -1;
  return (fixedRows_ + row - topRow_) * pitch;
}

int TCustomGrid::colLeft(int col) const {
  int x = 0;
  for (int c = 0; c < fixedCols_; ++c) {
    if (c == col) return x;
    x += colWidths_[static_cast<size_t>(c)] + gridLineWidth_;
  }
  if (col < leftCol_) return -1;
  for (int c = leftCol_; c < col; ++c) x += colWidths_[static_cast<size_t>(c)] + gridLineWidth_;
  return x;
}

// Empty for a cell that does not exist or starts outside the client area. A cell cut off at the
// right or bottom edge still gets its full rectangle, and the grid line beside it is not included.
TRect TCustomGrid::CellRect(int col, int row) const {
  if (col < 0 || col >= colCount_ || row < 0 || row >= rowCount_) return {};
  int x = colLeft(col);
  int y = rowTop(row);
  if (x < 0 || y < 0 || x >= ClientWidth() || y >= ClientHeight()) return {};
  return {x, y, x + colWidths_[static_cast<size_t>(col)], y + defaultRowHeight_};
}

// Resolves each axis on its own and leaves -1 where there is no cell, so a point below the last
// row can still have a column. At pitch 25, with one fixed row and topRow_ 4, y = 60 is slot 2,
// which is row 4 + 2 - 1 = 5. A grid line counts as part of the cell before it.
TGridCoord TCustomGrid::MouseCoord(int x, int y) const {
  TGridCoord cell{-1, -1};
  int pitch = defaultRowHeight_ + gridLineWidth_;
  if (y >= 0 && y < ClientHeight()) {
    int slot = y / pitch;
    int row = slot < fixedRows_ ? slot : topRow_ + slot - fixedRows_;
    if (row < rowCount_) cell.y = row;
  }
  if (x >= 0 && x < ClientWidth()) {
    for (int c = 0; c < colCount_; ++c) {
      // Columns scrolled out must be skipped, since colLeft gives -1 for them and the test below
      // would match points near the left edge.
      if (c >= fixedCols_ && c < leftCol_) continue;
      int left = colLeft(c);
      if (x >= left && x < left + colWidths_[static_cast<size_t>(c)] + gridLineWidth_) {
        cell.x = c;
        break;
      }
    }
  }
  return cell;
}

// Counts whole rows below the fixed ones: a client height of 102 at pitch 25 with one fixed row
// gives 77 / 25 = 3. The minimum of 1 keeps paging and scrolling moving in a very low grid.
int TCustomGrid::RowsThatFit() const {
  int pitch = defaultRowHeight_ + gridLineWidth_;
  return std::max(1, (ClientHeight() - fixedRows_ * pitch) / pitch);
}

int TCustomGrid::VisibleRowCount() const { return std::max(1, std::min(RowsThatFit(), rowCount_ - fixedRows_)); }

int TCustomGrid::VisibleColCount() const {
  int free = ClientWidth() - colLeft(fixedCols_ < colCount_ ? leftCol_ : 0);
  int count = 0;
  for (int c = leftCol_; c < colCount_; ++c) {
    free -= colWidths_[static_cast<size_t>(c)] + gridLineWidth_;
    if (free < 0) break;
    ++count;
  }
  return std::max(1, count);
}

// ---- Position and scrolling -------------------------------------------------------------------

bool TCustomGrid::SelectCell(int col, int row) {
  // Starts as true, so a grid without a handler allows the move.
  bool canSelect = true;
  OnSelectCell(this, col, row, canSelect);
  return canSelect;
}

// Moves the current cell if the target exists, is not fixed and SelectCell agrees; otherwise
// nothing changes and the result is false.
bool TCustomGrid::MoveCurrent(int col, int row) {
  if (col < fixedCols_ || col >= colCount_ || row < fixedRows_ || row >= rowCount_) return false;
  // Choosing the current cell again does not ask SelectCell and leaves an open editor open, but
  // brings the cell back into view.
  if (col == col_ && row == row_) {
    scrollIntoView();
    return true;
  }
  if (!SelectCell(col, row)) return false;
  // Must come before col_ and row_ change, because closeEditor stores the text at the position
  // they hold.
  closeEditor(true);
  col_ = col;
  row_ = row;
  scrollIntoView();
  CurrentChanged();
  Invalidate();
  // SetEditorMode applies CanEditShow itself, so without goEditing this opens nothing.
  if (options_.Contains(TGridOption::goAlwaysShowEditor)) SetEditorMode(true);
  return true;
}

// Sets the position without SelectCell, CurrentChanged or scrolling, and unlike MoveCurrent it
// accepts fixed cells. An open editor moves along and keeps its text.
void TCustomGrid::PlaceCurrent(int col, int row) {
  col_ = std::clamp(col, 0, colCount_ - 1);
  row_ = std::clamp(row, 0, rowCount_ - 1);
  placeEditor();
  Invalidate();
}

void TCustomGrid::scrollIntoView() {
  // A current cell may lie in a fixed row or column (see PlaceCurrent); those do not scroll, so
  // there is nothing to do for them.
  if (row_ >= fixedRows_) {
    if (row_ < topRow_) SetTopRow(row_);
    else if (row_ >= topRow_ + VisibleRowCount()) SetTopRow(row_ - VisibleRowCount() + 1);
  }
  if (col_ >= fixedCols_) {
    if (col_ < leftCol_) {
      SetLeftCol(col_);
    } else {
      // Widths differ, so the view moves one column at a time until the right edge fits. The test
      // against col_ ends the loop for a column wider than the client area, which then stands
      // leftmost.
      while (leftCol_ < col_ && colLeft(col_) + colWidths_[static_cast<size_t>(col_)] > ClientWidth()) {
        SetLeftCol(leftCol_ + 1);
      }
    }
  }
}

void TCustomGrid::SetTopRow(int value) {
  // The last top row still fills the page: 10 rows with 1 fixed and 3 visible allow at most 7,
  // showing 7 to 9.
  int last = std::max(fixedRows_, rowCount_ - VisibleRowCount());
  value = std::clamp(value, fixedRows_, last);
  if (value == topRow_) return;
  topRow_ = value;
  placeEditor();
  UpdateScrollBars();
  Invalidate();
  // Called last, so a handler finds the editor and the bars already matching the new position.
  TopLeftChanged();
}

void TCustomGrid::SetLeftCol(int value) {
  // Columns may scroll until the last one stands leftmost, since with differing widths there is no
  // fixed count for a full page.
  value = std::clamp(value, fixedCols_, std::max(fixedCols_, colCount_ - 1));
  if (value == leftCol_) return;
  leftCol_ = value;
  placeEditor();
  UpdateScrollBars();
  Invalidate();
  TopLeftChanged();
}

void TCustomGrid::SetVerticalScrollBar(int minimum, int maximum, int page, int value) {
  QScrollBar* bar = area()->verticalScrollBar();
  // While this is set, the handlers connected in the constructor ignore the bars, so the grid does
  // not react to its own updates.
  updatingBars_ = true;
  bar->setRange(minimum, std::max(minimum, maximum));
  bar->setPageStep(std::max(1, page));
  bar->setSingleStep(1);
  bar->setValue(value);
  updatingBars_ = false;
}

void TCustomGrid::UpdateVerticalScrollBar() {
  // The bar counts from the first row that is not fixed. With 10 rows, 1 fixed and 3 visible, its
  // range is 0 to 6, and top row 7 stands at 6.
  SetVerticalScrollBar(0, rowCount_ - fixedRows_ - VisibleRowCount(), VisibleRowCount(), topRow_ - fixedRows_);
}

void TCustomGrid::UpdateScrollBars() {
  UpdateVerticalScrollBar();
  QScrollBar* bar = area()->horizontalScrollBar();
  updatingBars_ = true;
  bar->setRange(0, std::max(0, colCount_ - fixedCols_ - 1));
  bar->setPageStep(VisibleColCount());
  bar->setValue(leftCol_ - fixedCols_);
  updatingBars_ = false;
}

// Turns a bar position back into a row, the reverse of UpdateVerticalScrollBar; SetTopRow limits
// the result.
void TCustomGrid::VerticalScrollAction(int, int position) { SetTopRow(fixedRows_ + position); }

void TCustomGrid::horizontalScrollAction(int, int position) { SetLeftCol(fixedCols_ + position); }

void TCustomGrid::MoveRows(int distance) {
  // Clamping makes a page past the end land on the last row, where MoveCurrent alone would refuse:
  // row 8 of 10 plus 3 becomes 9.
  MoveCurrent(col_, std::clamp(row_ + distance, fixedRows_, rowCount_ - 1));
}

void TCustomGrid::MoveToEdgeRow(bool last) { MoveCurrent(col_, last ? rowCount_ - 1 : fixedRows_); }

// Steps through the cells that are not fixed, row by row. With 5 columns and 1 fixed, Tab in
// column 4 of row 2 goes to column 1 of row 3. Past the first or last such cell it does nothing.
void TCustomGrid::moveByTab(bool forward) {
  int col = col_ + (forward ? 1 : -1);
  int row = row_;
  if (col >= colCount_) {
    col = fixedCols_;
    ++row;
  } else if (col < fixedCols_) {
    col = colCount_ - 1;
    --row;
  }
  if (row >= fixedRows_ && row < rowCount_) MoveCurrent(col, row);
}

// ---- Keys -------------------------------------------------------------------------------------

bool TCustomGrid::WantsKey(uint16_t key, TShiftState) const {
  // Names the keys the grid wants for itself that a form's DialogKey would otherwise use to move
  // the focus or click a button.
  switch (key) {
    case VK_TAB:
      return options_.Contains(TGridOption::goTabs);
    case VK_RETURN:
      return options_.Contains(TGridOption::goEditing);
    case VK_ESCAPE:
      return EditorMode();
    default:
      return false;
  }
}

void TCustomGrid::KeyDown(uint16_t& key, TShiftState shift) {
  // The inherited handling comes first, and the grid acts on whatever it leaves in key.
  TCustomControl::KeyDown(key, shift);
  bool ctrl = shift.Contains(TShiftStateItem::ssCtrl);
  bool editing = EditorMode();
  // While the editor is open, the keys that move within a text are the editor's.
  if (editing && !ctrl && (key == VK_LEFT || key == VK_RIGHT || key == VK_HOME || key == VK_END)) return;
  // Stays non-zero for a key the switch deals with, even if the move was refused; the default
  // branch clears it so that other keys pass on unchanged.
  uint16_t handled = key;
  switch (key) {
    case VK_UP:
      MoveRows(-1);
      break;
    case VK_DOWN:
      MoveRows(1);
      break;
    case VK_PRIOR:
      MoveRows(-VisibleRowCount());
      break;
    case VK_NEXT:
      MoveRows(VisibleRowCount());
      break;
    case VK_LEFT:
      MoveCurrent(col_ - 1, row_);
      break;
    case VK_RIGHT:
      MoveCurrent(col_ + 1, row_);
      break;
    case VK_HOME:
      // Ctrl adds a move to the edge row before the move within the row. These are two separate
      // moves, so SelectCell may be asked twice.
      if (ctrl) MoveToEdgeRow(false);
      MoveCurrent(fixedCols_, row_);
      break;
    case VK_END:
      if (ctrl) MoveToEdgeRow(true);
      MoveCurrent(colCount_ - 1, row_);
      break;
    case VK_TAB:
      // Returning here leaves key as it is, so Tab remains available to others.
      if (!options_.Contains(TGridOption::goTabs)) return;
      moveByTab(!shift.Contains(TShiftStateItem::ssShift));
      break;
    case VK_F2:
      SetEditorMode(!editing);
      break;
    case VK_RETURN:
      // Enter opens the editor, or closes it and stores changed text; Escape below closes it
      // without storing.
      SetEditorMode(!editing);
      break;
    case VK_ESCAPE:
      if (!editing) return;
      DiscardEditor();
      break;
    default:
      handled = 0;
      break;
  }
  if (handled) key = 0;
}

void TCustomGrid::KeyPress(char& key) {
  TCustomControl::KeyPress(key);
  // std::isprint is undefined for negative values, which a plain char above 127 can have, hence
  // the cast.
  unsigned char c = static_cast<unsigned char>(key);
  if (key == 0 || EditorMode() || !std::isprint(c) || !CanEditShow()) return;
  // Typing a printable character on a cell opens the editor with that character in place of the
  // old text. Clearing key afterwards keeps it from being used a second time.
  ShowEditorWith(std::string(1, key));
  key = 0;
}

// ---- Mouse ------------------------------------------------------------------------------------

int TCustomGrid::colAtBoundary(int x, int y) const {
  if (!options_.Contains(TGridOption::goColSizing) || y < 0 || y >= rowTop(fixedRows_)) return -1;
  for (int c = 0; c < colCount_; ++c) {
    int left = colLeft(c);
    if (left < 0) continue;
    int right = left + colWidths_[static_cast<size_t>(c)];
    // The boundary can be caught within 2 pixels on either side: a column 64 wide at the left edge
    // answers for x from 62 to 66.
    if (x >= right - 2 && x <= right + 2) return c;
  }
  return -1;
}

void TCustomGrid::MouseDown(TMouseButton button, TShiftState shift, int x, int y) {
  TCustomControl::MouseDown(button, shift, x, y);
  if (button != TMouseButton::mbLeft) return;
  if (CanFocus() && !Focused()) SetFocus();
  // A press on a column boundary starts a resize and leaves the current cell alone.
  sizingCol_ = colAtBoundary(x, y);
  if (sizingCol_ >= 0) {
    // The left edge is kept for the whole drag, and MouseMove takes the width from it: an edge at
    // 65 and the mouse at 165 give 100.
    sizingStart_ = colLeft(sizingCol_);
    return;
  }
  TGridCoord cell = MouseCoord(x, y);
  // MouseCoord's -1 is below any fixed count, so a click outside the cells moves nothing, and
  // neither does one on a fixed cell.
  if (cell.x >= fixedCols_ && cell.y >= fixedRows_) MoveCurrent(cell.x, cell.y);
}

void TCustomGrid::MouseMove(TShiftState shift, int x, int y) {
  TCustomControl::MouseMove(shift, x, y);
  if (sizingCol_ >= 0) {
    // At least 1 pixel remains, so dragging does not reduce a column to nothing.
    SetColWidths(sizingCol_, std::max(1, x - sizingStart_));
    return;
  }
  ClientWidget()->setCursor(colAtBoundary(x, y) >= 0 ? Qt::SplitHCursor : Qt::ArrowCursor);
}

void TCustomGrid::MouseUp(TMouseButton button, TShiftState shift, int x, int y) {
  TCustomControl::MouseUp(button, shift, x, y);
  sizingCol_ = -1;
}

// The wheel moves the current row, one per notch, and the view follows only when needed. Positive
// notches go towards the first row.
void TCustomGrid::MouseWheel(int notches, TShiftState) { MoveRows(-notches); }

// ---- Painting ---------------------------------------------------------------------------------

void TCustomGrid::Paint(QPainter& painter) {
  // The constructor turned off the viewport's own background filling, so the area beyond the last
  // cell must be filled here.
  painter.fillRect(QRect(0, 0, ClientWidth(), ClientHeight()), ui::ToQColor(Color()));
  painter.setFont(Widget()->font());
  int height = ClientHeight();
  int width = ClientWidth();
  for (int row = 0; row < rowCount_; ++row) {
    int y = rowTop(row);
    // Rows scrolled out above are skipped, but the first row past the bottom ends the loop, since
    // those after it lie lower still. Columns work the same way.
    if (y < 0) continue;
    if (y >= height) break;
    for (int col = 0; col < colCount_; ++col) {
      int x = colLeft(col);
      if (x < 0) continue;
      if (x >= width) break;
      TGridDrawState state;
      if (col < fixedCols_ || row < fixedRows_) state.Include(TGridDrawStateItem::gdFixed);
      // With goRowSelect the whole current row counts as selected, apart from its fixed cells.
      bool current = row == row_ && (col == col_ || options_.Contains(TGridOption::goRowSelect));
      if (current && !state.Contains(TGridDrawStateItem::gdFixed)) {
        state.Include(TGridDrawStateItem::gdSelected);
        // The editor is a widget of its own, so the grid also counts as focused while the editor
        // has the focus.
        if (Focused() || (editor_->isVisible() && editor_->hasFocus())) state.Include(TGridDrawStateItem::gdFocused);
      }
      QRect cell(x, y, colWidths_[static_cast<size_t>(col)], defaultRowHeight_);
      DrawCell(painter, col, row, cell, state);
      drawGridLines(painter, col, row, cell);
    }
  }
}

void TCustomGrid::drawGridLines(QPainter& painter, int col, int row, const QRect& cell) {
  if (gridLineWidth_ == 0) return;
  bool fixed = col < fixedCols_ || row < fixedRows_;
  QColor color = ui::ToQColor(fixed ? clWindowFrame : clBtnFace);
  bool vertical = options_.Contains(fixed ? TGridOption::goFixedVertLine : TGridOption::goVertLine);
  bool horizontal = options_.Contains(fixed ? TGridOption::goFixedHorzLine : TGridOption::goHorzLine);
  // QRect::right() is the last pixel inside, so the line starts one further: a cell at 65 with
  // width 64 ends at 128, its line is at 129 and the next cell starts at 130. The extra height
  // covers the corner where the lines meet.
  if (vertical) painter.fillRect(QRect(cell.right() + 1, cell.top(), gridLineWidth_, cell.height() + gridLineWidth_), color);
  if (horizontal) painter.fillRect(QRect(cell.left(), cell.bottom() + 1, cell.width() + gridLineWidth_, gridLineWidth_), color);
}

void TCustomGrid::DrawCell(QPainter& painter, int col, int row, const QRect& rect, TGridDrawState state) {
  TColor text = TextColor();
  if (state.Contains(TGridDrawStateItem::gdFixed)) {
    painter.fillRect(rect, ui::ToQColor(clBtnFace));
    ui::DrawFrame3D(painter, rect, clBtnHighlight, clBtnShadow, 1);
  } else if (state.Contains(TGridDrawStateItem::gdFocused)) {
    painter.fillRect(rect, ui::ToQColor(clHighlight));
    text = clHighlightText;
  } else {
    painter.fillRect(rect, ui::ToQColor(Color()));
  }
  painter.setPen(ui::ToQColor(text));
  painter.drawText(rect.adjusted(2, 0, -2, 0), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                   QString::fromStdString(CellText(col, row)));
}

// ---- In-place editor --------------------------------------------------------------------------

bool TCustomGrid::CanEditShow() const {
  // Row selection rules out editing, and so does a current cell in a fixed row or column.
  return options_.Contains(TGridOption::goEditing) && !options_.Contains(TGridOption::goRowSelect) &&
         col_ >= fixedCols_ && row_ >= fixedRows_;
}

// isVisibleTo ignores whether the grid itself is on screen, so an editor opened on a hidden form
// counts as open; isVisible would say no.
bool TCustomGrid::EditorMode() const { return editor_->isVisibleTo(area()); }

std::string TCustomGrid::EditorText() const { return editor_->text().toStdString(); }

void TCustomGrid::SetEditorMode(bool value) {
  if (!value) {
    closeEditor(true);
    return;
  }
  if (EditorMode() || !CanEditShow()) return;
  editor_->setText(QString::fromStdString(GetEditText(col_, row_)));
  // Cleared after filling the editor, so closing it without typing does not call SetEditText.
  editorModified_ = false;
  placeEditor(true);
  // With everything selected, the first character typed replaces the old text.
  editor_->selectAll();
}

void TCustomGrid::ShowEditorWith(const std::string& text) {
  if (!CanEditShow()) return;
  editor_->setText(QString::fromStdString(text));
  // Puts the cursor after the text with nothing selected, so the next character is appended to it.
  editor_->end(false);
  editorModified_ = true;
  placeEditor(true);
  // setText emits no textEdited, so the flag above and this call do what the connected handler
  // does for typing.
  EditorChanged();
}

// Without `open` it just moves an editor that is already showing, so code that changes the
// geometry can call it without opening one.
void TCustomGrid::placeEditor(bool open) {
  if (!editor_ || (!open && !EditorMode())) return;
  TRect cell = CellRect(col_, row_);
  if (cell.Width() <= 0) {
    editor_->hide();
    return;
  }
  editor_->setGeometry(cell.left, cell.top, cell.Width(), cell.Height());
  editor_->show();
  if (Focused() || Widget()->isActiveWindow()) editor_->setFocus(Qt::OtherFocusReason);
}

// Closes the editor, storing its text if `keep` is set and the user changed it; does nothing when
// it is closed.
void TCustomGrid::closeEditor(bool keep) {
  if (!EditorMode()) return;
  std::string text = EditorText();
  bool modified = editorModified_;
  editorModified_ = false;
  // Read before hiding, because a hidden widget loses the focus; it then goes back to the grid.
  bool hadFocus = editor_->hasFocus();
  editor_->hide();
  if (hadFocus) Widget()->setFocus(Qt::OtherFocusReason);
  // Comes after the flag is cleared and the editor hidden, so a handler that closes the editor
  // again finds nothing left to do and the text is stored once.
  if (keep && modified) SetEditText(col_, row_, text);
  Invalidate();
}

void TCustomGrid::DiscardEditor() { closeEditor(false); }

// ---- Stored column widths ---------------------------------------------------------------------

void TCustomGrid::DefineProperties(TFiler& filer) {
  TCustomControl::DefineProperties(filer);
  defineColWidths(filer);
}

void TCustomGrid::defineColWidths(TFiler& filer) {
  // The widths are marked for storing when at least one differs from the default.
  bool custom = std::any_of(colWidths_.begin(), colWidths_.end(), [this](int w) { return w != defaultColWidth_; });
  filer.DefineProperty(
      "ColWidths",
      [this](const FormValue& value) {
        const std::vector<FormValue>& widths = value.AsList();
        // The column count must already be set when the widths are read. A longer list raises an
        // error; a shorter one leaves the remaining columns as they are.
        if (static_cast<int>(widths.size()) > colCount_) {
          throw EReadError("ColWidths has " + std::to_string(widths.size()) + " widths for " + std::to_string(colCount_) + " columns");
        }
        for (size_t i = 0; i < widths.size(); ++i) SetColWidths(static_cast<int>(i), static_cast<int>(widths[i].AsInteger()));
      },
      [this] {
        std::vector<FormValue> widths;
        for (int width : colWidths_) widths.push_back(FormValue::Integer(width));
        return FormValue::List(std::move(widths));
      },
      custom);
}

// ---- TStringGrid ------------------------------------------------------------------------------

void TStringGrid::DeclarePublished(TPublished<TStringGrid>& p) {
  p.Property("BorderStyle", &TCustomGrid::BorderStyle, &TCustomGrid::SetBorderStyle).Default(TBorderStyle::bsSingle);
  ui::PublishColor(p, false);
  // The order of setting matters for several of these: the counts must exceed the fixed counts
  // when those are set, and DefaultColWidth resets widths set before it.
  p.Property("ColCount", &TCustomGrid::ColCount, &TCustomGrid::SetColCount).Default(5);
  p.Property("DefaultColWidth", &TCustomGrid::DefaultColWidth, &TCustomGrid::SetDefaultColWidth).Default(64);
  p.Property("DefaultRowHeight", &TCustomGrid::DefaultRowHeight, &TCustomGrid::SetDefaultRowHeight).Default(24);
  p.Property("FixedCols", &TCustomGrid::FixedCols, &TCustomGrid::SetFixedCols).Default(1);
  p.Property("RowCount", &TCustomGrid::RowCount, &TCustomGrid::SetRowCount).Default(5);
  p.Property("FixedRows", &TCustomGrid::FixedRows, &TCustomGrid::SetFixedRows).Default(1);
  ui::PublishFont(p);
  p.Property("GridLineWidth", &TCustomGrid::GridLineWidth, &TCustomGrid::SetGridLineWidth).Default(1);
  p.Property("Options", &TCustomGrid::Options, &TCustomGrid::SetOptions)
      .Default({TGridOption::goFixedVertLine, TGridOption::goFixedHorzLine, TGridOption::goVertLine,
                TGridOption::goHorzLine, TGridOption::goRangeSelect});
  p.Property("ScrollBars", &TCustomGrid::ScrollBars, &TCustomGrid::SetScrollBars).Default(TScrollStyle::ssBoth);
  p.Property("OnGetEditText", &TStringGrid::OnGetEditText);
  p.Property("OnSelectCell", &TCustomGrid::OnSelectCell);
  p.Property("OnSetEditText", &TStringGrid::OnSetEditText);
  p.Property("OnTopLeftChanged", &TCustomGrid::OnTopLeftChanged);
}

TStringGrid::TStringGrid(TComponent* owner) : TCustomGrid(owner) {}

// Checks the position and makes sure its string exists, growing the storage even for a read.
// Asking for column 3 of row 2 in an empty grid creates three lines and gives the last one four
// empty strings.
size_t TStringGrid::indexOf(int col, int row) const {
  if (col < 0 || col >= ColCount() || row < 0 || row >= RowCount()) {
    throw EListError("Grid index out of range (" + std::to_string(col) + ", " + std::to_string(row) + ")");
  }
  auto r = static_cast<size_t>(row);
  if (cells_.size() <= r) cells_.resize(r + 1);
  auto& line = cells_[r];
  if (line.size() <= static_cast<size_t>(col)) line.resize(static_cast<size_t>(col) + 1);
  return r;
}

const std::string& TStringGrid::Cells(int col, int row) const {
  // Do not keep the reference: touching a column further right in the same row can grow the line
  // and move its strings.
  return cells_[indexOf(col, row)][static_cast<size_t>(col)];
}

void TStringGrid::SetCells(int col, int row, const std::string& value) {
  cells_[indexOf(col, row)][static_cast<size_t>(col)] = value;
  Invalidate();
}

std::string TStringGrid::GetEditText(int col, int row) {
  // A copy, so OnGetEditText can change what the editor shows without changing the cell.
  std::string text = Cells(col, row);
  OnGetEditText(this, col, row, text);
  return text;
}

void TStringGrid::SetEditText(int col, int row, const std::string& value) {
  // Stored before the event, so a handler reading Cells sees the new text.
  SetCells(col, row, value);
  OnSetEditText(this, col, row, value);
}
