#pragma once
// TCustomGrid: a grid of cells drawn by the layer, the base of TStringGrid and TDBGrid; and
// TStringGrid, a grid of texts.
//
// Cells. ColCount columns by RowCount rows; the first FixedCols columns and FixedRows rows are
// fixed (titles: drawn raised in clBtnFace, never scrolled, never current). Columns have their own
// widths (ColWidths, DefaultColWidth for new ones), rows one height (DefaultRowHeight); grid lines
// of GridLineWidth pixels lie right of and below each cell. TopRow and LeftCol are the first
// scrolled row and column in view; Col and Row the current cell, which the grid keeps in view.
//
// Keys. Arrows move the current cell, Page Up/Down by a page, Home/End to the first/last column
// (with Ctrl: to the first/last cell), Tab/Shift+Tab to the next/previous cell when goTabs is
// on. With goEditing, typing a character, F2 or Enter opens the in-place editor on the current
// cell; Enter closes it keeping the text, Escape closes it discarding it; moving to another cell
// keeps it.
//
// Mouse. A click makes the cell under it current; with goColSizing, dragging the edge of a
// column in a fixed row changes its width.

#include <string>
#include <vector>

#include "platform/ui/Controls.h"
#include "platform/ui/Panels.h"

class QAbstractScrollArea;
class QLineEdit;

enum class TGridOption {
  goFixedVertLine,
  goFixedHorzLine,
  goVertLine,
  goHorzLine,
  goRangeSelect,
  goDrawFocusSelected,
  goRowSizing,
  goColSizing,
  goRowMoving,
  goColMoving,
  goEditing,
  goTabs,
  goRowSelect,
  goAlwaysShowEditor,
  goThumbTracking
};
const TEnumInfo& TypeInfoOf(TGridOption);
using TGridOptions = TSet<TGridOption>;

enum class TScrollStyle { ssNone, ssHorizontal, ssVertical, ssBoth };
const TEnumInfo& TypeInfoOf(TScrollStyle);

enum class TGridDrawStateItem { gdSelected, gdFocused, gdFixed };
using TGridDrawState = TSet<TGridDrawStateItem>;

// (Sender, ACol, ARow, CanSelect)
using TSelectCellEvent = TEvent<TObject*, int, int, bool&>;
// (Sender, ACol, ARow, Value)
using TGetEditEvent = TEvent<TObject*, int, int, std::string&>;
using TSetEditEvent = TEvent<TObject*, int, int, const std::string&>;

struct TGridCoord {
  int x = 0;  // column
  int y = 0;  // row
  bool operator==(const TGridCoord&) const = default;
};

class TCustomGrid : public TCustomControl {
  ZEDA_CLASS(TCustomGrid, TCustomControl)

public:
  explicit TCustomGrid(TComponent* owner);
  ~TCustomGrid() override;

  // ---- Shape ------------------------------------------------------------------------------
  int ColCount() const { return colCount_; }
  void SetColCount(int value);  // at least 1; more than FixedCols
  int RowCount() const { return rowCount_; }
  void SetRowCount(int value);  // at least 1; more than FixedRows
  int FixedCols() const { return fixedCols_; }
  void SetFixedCols(int value);  // EInvalidOperation unless below ColCount
  int FixedRows() const { return fixedRows_; }
  void SetFixedRows(int value);  // EInvalidOperation unless below RowCount
  int DefaultColWidth() const { return defaultColWidth_; }
  void SetDefaultColWidth(int value);  // sets every column to it
  int DefaultRowHeight() const { return defaultRowHeight_; }
  void SetDefaultRowHeight(int value);
  int ColWidths(int col) const;  // EListError outside 0 .. ColCount() - 1
  void SetColWidths(int col, int width);
  int GridLineWidth() const { return gridLineWidth_; }
  void SetGridLineWidth(int value);
  TGridOptions Options() const { return options_; }
  void SetOptions(TGridOptions value);
  TScrollStyle ScrollBars() const { return scrollBars_; }
  void SetScrollBars(TScrollStyle value);
  TBorderStyle BorderStyle() const { return borderStyle_; }
  void SetBorderStyle(TBorderStyle value);

  // ---- Position ---------------------------------------------------------------------------
  int Col() const { return col_; }
  void SetCol(int value) { MoveCurrent(value, row_); }
  int Row() const { return row_; }
  void SetRow(int value) { MoveCurrent(col_, value); }
  int TopRow() const { return topRow_; }
  void SetTopRow(int value);
  int LeftCol() const { return leftCol_; }
  void SetLeftCol(int value);
  // The scrolled rows and columns that fit wholly in the client area (at least 1).
  int VisibleRowCount() const;
  int VisibleColCount() const;
  // Makes a cell current when SelectCell allows it (and it is not fixed), scrolling it into view.
  // True when it is current afterwards.
  bool MoveCurrent(int col, int row);

  // ---- Geometry ---------------------------------------------------------------------------
  // A cell's rectangle in client coordinates (without its grid lines); empty when out of view.
  TRect CellRect(int col, int row) const;
  // The cell under a client point; -1 parts where there is none.
  TGridCoord MouseCoord(int x, int y) const;
  int ClientWidth() const override;
  int ClientHeight() const override;

  // ---- In-place editor --------------------------------------------------------------------
  bool EditorMode() const;
  // Opens (true) or closes (false, keeping the text) the editor on the current cell.
  void SetEditorMode(bool value);
  // The editor's text while it is open.
  std::string EditorText() const;

  // The text a cell shows.
  virtual std::string CellText(int /*col*/, int /*row*/) const { return {}; }

  TSelectCellEvent OnSelectCell;
  TNotifyEvent OnTopLeftChanged;

protected:
  // Draws one cell. The default fills it (fixed cells raised in clBtnFace, the current cell in
  // clHighlight while the grid has the focus) and writes CellText.
  virtual void DrawCell(QPainter& painter, int col, int row, const QRect& rect, TGridDrawState state);
  // Whether the cell may become current. Default: OnSelectCell's answer.
  virtual bool SelectCell(int col, int row);
  // The current cell changed (after Col/Row moved).
  virtual void CurrentChanged() {}
  virtual void TopLeftChanged() { OnTopLeftChanged(this); }
  virtual void ColWidthsChanged() {}
  // The editor: whether it may open on the current cell, the text it starts with, and where its
  // text goes when it closes keeping it.
  virtual bool CanEditShow() const;
  virtual std::string GetEditText(int col, int row) { return CellText(col, row); }
  virtual void SetEditText(int /*col*/, int /*row*/, const std::string& /*value*/) {}
  // The user changed the editor's text.
  virtual void EditorChanged() {}
  // Closes the editor without keeping its text.
  void DiscardEditor();
  // The editor's text has been taken (it counts as unchanged from now on).
  void MarkEditorSaved() { editorModified_ = false; }
  // The scrolled rows that fit in the client area under the fixed ones (at least 1), however
  // many rows the grid has.
  int RowsThatFit() const;
  // Opens the editor, its text replaced by `text`.
  void ShowEditorWith(const std::string& text);
  bool EditorModified() const { return editorModified_; }

  // Scrolling. The defaults scroll the rows; a grid whose rows are a window onto something
  // larger (TDBGrid) takes the vertical bar over: VerticalScrollAction gets the user's action
  // (a QAbstractSlider::SliderAction) and the slider position, UpdateVerticalScrollBar sets the
  // bar from the grid's state through SetVerticalScrollBar.
  virtual void VerticalScrollAction(int action, int position);
  virtual void UpdateVerticalScrollBar();
  void SetVerticalScrollBar(int minimum, int maximum, int page, int value);
  void UpdateScrollBars();

  // The rows/columns moved by keys: a grid whose rows are records moves the records instead.
  virtual void MoveRows(int distance);
  virtual void MoveToEdgeRow(bool last);

  void KeyDown(uint16_t& key, TShiftState shift) override;
  void KeyPress(char& key) override;
  bool WantsKey(uint16_t key, TShiftState shift) const override;
  bool WantsCharacters() const override { return options_.Contains(TGridOption::goEditing); }
  void MouseDown(TMouseButton button, TShiftState shift, int x, int y) override;
  void MouseMove(TShiftState shift, int x, int y) override;
  void MouseUp(TMouseButton button, TShiftState shift, int x, int y) override;
  void MouseWheel(int notches, TShiftState shift) override;
  void Paint(QPainter& painter) override;
  void BoundsChanged() override;
  void FontChanged() override;
  QWidget* ClientWidget() const override;
  // Sets Col/Row without checks or events (for grids that follow something else).
  void PlaceCurrent(int col, int row);
  // Keeps the current cell in view after a change of shape.
  void ClampPosition();

private:
  static void DeclarePublished(TPublished<TCustomGrid>& p);

  QAbstractScrollArea* area() const;
  int rowTop(int row) const;
  int colLeft(int col) const;
  void scrollIntoView();
  void placeEditor(bool open = false);
  void closeEditor(bool keep);
  void moveByTab(bool forward);
  int colAtBoundary(int x, int y) const;
  void horizontalScrollAction(int action, int position);
  void drawGridLines(QPainter& painter, int col, int row, const QRect& cell);
  void defineColWidths(TFiler& filer);
  void DefineProperties(TFiler& filer) override;

  int colCount_ = 5;
  int rowCount_ = 5;
  int fixedCols_ = 1;
  int fixedRows_ = 1;
  int defaultColWidth_ = 64;
  int defaultRowHeight_ = 24;
  std::vector<int> colWidths_;
  int gridLineWidth_ = 1;
  TGridOptions options_{TGridOption::goFixedVertLine, TGridOption::goFixedHorzLine, TGridOption::goVertLine,
                        TGridOption::goHorzLine, TGridOption::goRangeSelect};
  TScrollStyle scrollBars_ = TScrollStyle::ssBoth;
  TBorderStyle borderStyle_ = TBorderStyle::bsSingle;
  int col_ = 1;
  int row_ = 1;
  int topRow_ = 1;
  int leftCol_ = 1;
  QLineEdit* editor_ = nullptr;
  bool editorModified_ = false;
  bool updatingBars_ = false;
  int sizingCol_ = -1;  // the column being resized by the mouse
  int sizingStart_ = 0;
};

// A grid of texts: Cells(col, row), editable with goEditing.
class TStringGrid : public TCustomGrid {
  ZEDA_CLASS(TStringGrid, TCustomGrid)

public:
  explicit TStringGrid(TComponent* owner);

  // EListError outside the grid.
  const std::string& Cells(int col, int row) const;
  void SetCells(int col, int row, const std::string& value);

  TGetEditEvent OnGetEditText;
  TSetEditEvent OnSetEditText;

  std::string CellText(int col, int row) const override { return Cells(col, row); }

protected:
  std::string GetEditText(int col, int row) override;
  void SetEditText(int col, int row, const std::string& value) override;

private:
  static void DeclarePublished(TPublished<TStringGrid>& p);
  size_t indexOf(int col, int row) const;

  // Texts by (col, row), grown as the grid grows; a cell never written is empty.
  mutable std::vector<std::vector<std::string>> cells_;
};
