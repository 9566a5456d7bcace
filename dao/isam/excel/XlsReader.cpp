#include "dao/isam/excel/XlsReader.h"

#include <freexl.h>

#include <memory>

#include "dao/isam/IsamErrors.h"
#include "dao/sql/DateText.h"

namespace dao::isam {

namespace {

struct Handle {
  const void* xls = nullptr;
  ~Handle() {
    if (xls) freexl_close(xls);
  }
};

Cell cellOf(const FreeXL_CellValue& value) {
  Cell cell;
  switch (value.type) {
    case FREEXL_CELL_INT:
      cell.kind = Cell::Kind::Number, cell.number = value.value.int_value;
      break;
    case FREEXL_CELL_DOUBLE:
      cell.kind = Cell::Kind::Number, cell.number = value.value.double_value;
      break;
    case FREEXL_CELL_TEXT:
    case FREEXL_CELL_SST_TEXT:
      if (value.value.text_value) cell.kind = Cell::Kind::Text, cell.text = value.value.text_value;
      break;
    case FREEXL_CELL_DATE:
    case FREEXL_CELL_DATETIME:
    case FREEXL_CELL_TIME: {
      // FreeXL writes dates as "YYYY-MM-DD[ HH:MM:SS]" and times alone as "HH:MM:SS".
      std::string text = value.value.text_value ? value.value.text_value : "";
      if (value.type == FREEXL_CELL_TIME) text = "1899-12-30 " + text;
      if (auto date = jetsql::ParseStorageDate(text)) cell.kind = Cell::Kind::Date, cell.number = *date;
      break;
    }
    default:
      break;
  }
  return cell;
}

}  // namespace

Workbook ReadXls(const std::string& path, const std::string& shown) {
  Handle handle;
  if (freexl_open(path.c_str(), &handle.xls) != FREEXL_OK)
    FailNotExpectedFormat(shown, "FreeXL cannot read it as an Excel 97-2003 workbook");
  unsigned int count = 0;
  if (freexl_get_info(handle.xls, FREEXL_BIFF_SHEET_COUNT, &count) != FREEXL_OK)
    FailNotExpectedFormat(shown, "its list of sheets cannot be read");
  Workbook workbook;
  for (unsigned int index = 0; index < count && index <= 0xFFFF; ++index) {
    const char* name = nullptr;
    unsigned int rows = 0;
    unsigned short columns = 0;
    if (freexl_get_worksheet_name(handle.xls, static_cast<unsigned short>(index), &name) != FREEXL_OK ||
        freexl_select_active_worksheet(handle.xls, static_cast<unsigned short>(index)) != FREEXL_OK ||
        freexl_worksheet_dimensions(handle.xls, &rows, &columns) != FREEXL_OK)
      FailNotExpectedFormat(shown, "sheet " + std::to_string(index + 1) + " cannot be read");
    Sheet sheet;
    sheet.name = name ? name : "";
    for (unsigned int row = 0; row < rows && row < kMaxSheetRows; ++row) {
      SheetRow cells{static_cast<int>(row), {}};
      for (unsigned short column = 0; column < columns; ++column) {
        FreeXL_CellValue value{};
        if (freexl_get_cell_value(handle.xls, row, column, &value) != FREEXL_OK)
          FailNotExpectedFormat(shown, "sheet " + sheet.name + ": a cell cannot be read");
        Cell cell = cellOf(value);
        if (cell.kind != Cell::Kind::Empty) cells.cells.emplace_back(column, std::move(cell));
      }
      if (!cells.cells.empty()) sheet.rows.push_back(std::move(cells));
    }
    workbook.sheets.push_back(std::move(sheet));
  }
  return workbook;
}

}  // namespace dao::isam
