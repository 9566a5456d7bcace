#include "dao/isam/excel/XlsReader.h"

#include <fcntl.h>
#include <freexl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <optional>
#include <variant>

#include "dao/isam/IsamErrors.h"
#include "dao/isam/excel/WorkbookWire.h"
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

// The workbook as FreeXL reads it, or the reason it cannot.
std::variant<Workbook, std::string> readWithFreeXl(const std::string& path) {
  Handle handle;
  if (freexl_open(path.c_str(), &handle.xls) != FREEXL_OK) return std::string("FreeXL cannot read it as an Excel 97-2003 workbook");
  unsigned int count = 0;
  if (freexl_get_info(handle.xls, FREEXL_BIFF_SHEET_COUNT, &count) != FREEXL_OK)
    return std::string("its list of sheets cannot be read");
  Workbook workbook;
  for (unsigned int index = 0; index < count && index <= 0xFFFF; ++index) {
    const char* name = nullptr;
    unsigned int rows = 0;
    unsigned short columns = 0;
    if (freexl_get_worksheet_name(handle.xls, static_cast<unsigned short>(index), &name) != FREEXL_OK ||
        freexl_select_active_worksheet(handle.xls, static_cast<unsigned short>(index)) != FREEXL_OK ||
        freexl_worksheet_dimensions(handle.xls, &rows, &columns) != FREEXL_OK)
      return "sheet " + std::to_string(index + 1) + " cannot be read";
    Sheet sheet;
    sheet.name = name ? name : "";
    for (unsigned int row = 0; row < rows && row < kMaxSheetRows; ++row) {
      SheetRow cells{static_cast<int>(row), {}};
      for (unsigned short column = 0; column < columns; ++column) {
        FreeXL_CellValue value{};
        if (freexl_get_cell_value(handle.xls, row, column, &value) != FREEXL_OK)
          return "sheet " + sheet.name + ": a cell cannot be read";
        Cell cell = cellOf(value);
        if (cell.kind != Cell::Kind::Empty) cells.cells.emplace_back(column, std::move(cell));
      }
      if (!cells.cells.empty()) sheet.rows.push_back(std::move(cells));
    }
    workbook.sheets.push_back(std::move(sheet));
  }
  return workbook;
}

bool writeAll(int fd, const std::string& bytes) {
  for (size_t done = 0; done < bytes.size();) {
    ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    done += static_cast<size_t>(n);
  }
  return true;
}

[[noreturn]] void runChild(const std::string& path, int out) {
  int status = 1;
  try {
    auto result = readWithFreeXl(path);
    std::string message = std::holds_alternative<Workbook>(result) ? EncodeWorkbook(std::get<Workbook>(result))
                                                                   : EncodeFailure(std::get<std::string>(result));
    status = writeAll(out, message) ? 0 : 1;
  } catch (...) {
  }
  ::_exit(status);  // no destructors, handlers or buffers of the parent's run in the child
}

int64_t nowMs() {
  timespec now{};
  ::clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<int64_t>(now.tv_sec) * 1000 + now.tv_nsec / 1000000;
}

// What the child wrote until it closed its end, or nullopt when the time ran out.
std::optional<std::string> readUntilClosed(int fd, int64_t deadlineMs) {
  std::string bytes;
  char buffer[1 << 16];
  for (;;) {
    int64_t left = deadlineMs - nowMs();
    if (left <= 0) return std::nullopt;
    pollfd p{fd, POLLIN, 0};
    int ready = ::poll(&p, 1, static_cast<int>(std::min<int64_t>(left, 1000)));
    if (ready < 0 && errno != EINTR) return bytes;
    if (ready <= 0) continue;
    ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return bytes;
    bytes.append(buffer, static_cast<size_t>(n));
  }
}

}  // namespace

Workbook ReadXls(const std::string& path, const std::string& shown) {
  int pipeFds[2];
  if (::pipe2(pipeFds, O_CLOEXEC) != 0) FailNotExpectedFormat(shown, "no pipe for its reader: " + std::string(std::strerror(errno)));
  const pid_t child = ::fork();
  if (child < 0) {
    ::close(pipeFds[0]), ::close(pipeFds[1]);
    FailNotExpectedFormat(shown, "no process for its reader: " + std::string(std::strerror(errno)));
  }
  if (child == 0) {
    ::close(pipeFds[0]);
    runChild(path, pipeFds[1]);
  }
  ::close(pipeFds[1]);
  std::optional<std::string> message = readUntilClosed(pipeFds[0], nowMs() + int64_t(kXlsReadSeconds) * 1000);
  ::close(pipeFds[0]);
  if (!message) ::kill(child, SIGKILL);
  int status = 0;
  while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
  }
  if (!message) FailNotExpectedFormat(shown, "its reader did not finish in " + std::to_string(kXlsReadSeconds) + " seconds");
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
    FailNotExpectedFormat(shown, "FreeXL failed on it (its reading process ended by signal " +
                                     std::to_string(WIFSIGNALED(status) ? WTERMSIG(status) : 0) + ")");
  auto decoded = DecodeWorkbook(*message);
  if (!decoded) FailNotExpectedFormat(shown, "its reading process handed back no workbook");
  if (std::holds_alternative<std::string>(*decoded)) FailNotExpectedFormat(shown, std::get<std::string>(*decoded));
  return std::move(std::get<Workbook>(*decoded));
}

}  // namespace dao::isam
