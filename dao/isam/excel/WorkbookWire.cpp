#include "dao/isam/excel/WorkbookWire.h"

#include <cstdint>
#include <cstring>

namespace dao::isam {

namespace {

constexpr char kWorkbook = 'W', kFailure = 'F';

class Writer {
public:
  void Number(uint64_t value) { bytes_.append(reinterpret_cast<const char*>(&value), sizeof value); }
  void Real(double value) {
    uint64_t raw;
    std::memcpy(&raw, &value, sizeof raw);
    Number(raw);
  }
  void Text(const std::string& text) {
    Number(text.size());
    bytes_ += text;
  }
  void Tag(char tag) { bytes_ += tag; }
  std::string Take() { return std::move(bytes_); }

private:
  std::string bytes_;
};

class Reader {
public:
  explicit Reader(std::string_view bytes) : bytes_(bytes) {}
  bool Number(uint64_t& value) {
    if (bytes_.size() - at_ < sizeof value) return false;
    std::memcpy(&value, bytes_.data() + at_, sizeof value);
    at_ += sizeof value;
    return true;
  }
  bool Real(double& value) {
    uint64_t raw;
    if (!Number(raw)) return false;
    std::memcpy(&value, &raw, sizeof value);
    return true;
  }
  bool Text(std::string& text) {
    uint64_t size;
    if (!Number(size) || size > bytes_.size() - at_) return false;
    text.assign(bytes_.substr(at_, size));
    at_ += size;
    return true;
  }
  bool Tag(char& tag) {
    if (at_ >= bytes_.size()) return false;
    tag = bytes_[at_++];
    return true;
  }
  // A count of items that each take at least `least` more bytes.
  bool Count(uint64_t& count, size_t least) { return Number(count) && count <= (bytes_.size() - at_) / least; }
  bool AtEnd() const { return at_ == bytes_.size(); }

private:
  std::string_view bytes_;
  size_t at_ = 0;
};

bool readCell(Reader& in, std::pair<int, Cell>& cell) {
  uint64_t column, kind;
  if (!in.Number(column) || !in.Number(kind) || column >= kMaxSheetColumns || kind > uint64_t(Cell::Kind::Text)) return false;
  cell.first = static_cast<int>(column);
  cell.second.kind = static_cast<Cell::Kind>(kind);
  return in.Real(cell.second.number) && in.Text(cell.second.text);
}

bool readSheet(Reader& in, Sheet& sheet) {
  uint64_t rows;
  if (!in.Text(sheet.name) || !in.Count(rows, 16)) return false;
  sheet.rows.resize(rows);
  for (SheetRow& row : sheet.rows) {
    uint64_t index, cells;
    if (!in.Number(index) || index >= kMaxSheetRows || !in.Count(cells, 32)) return false;
    row.row = static_cast<int>(index);
    row.cells.resize(cells);
    for (auto& cell : row.cells)
      if (!readCell(in, cell)) return false;
  }
  return true;
}

}  // namespace

std::string EncodeWorkbook(const Workbook& workbook) {
  Writer out;
  out.Tag(kWorkbook);
  out.Number(workbook.sheets.size());
  for (const Sheet& sheet : workbook.sheets) {
    out.Text(sheet.name);
    out.Number(sheet.rows.size());
    for (const SheetRow& row : sheet.rows) {
      out.Number(static_cast<uint64_t>(row.row));
      out.Number(row.cells.size());
      for (const auto& [column, cell] : row.cells) {
        out.Number(static_cast<uint64_t>(column));
        out.Number(static_cast<uint64_t>(cell.kind));
        out.Real(cell.number);
        out.Text(cell.text);
      }
    }
  }
  return out.Take();
}

std::string EncodeFailure(const std::string& reason) {
  Writer out;
  out.Tag(kFailure);
  out.Text(reason);
  return out.Take();
}

std::optional<std::variant<Workbook, std::string>> DecodeWorkbook(std::string_view bytes) {
  Reader in(bytes);
  char tag;
  if (!in.Tag(tag)) return std::nullopt;
  if (tag == kFailure) {
    std::string reason;
    if (!in.Text(reason) || !in.AtEnd()) return std::nullopt;
    return reason;
  }
  uint64_t sheets;
  if (tag != kWorkbook || !in.Count(sheets, 16)) return std::nullopt;
  Workbook workbook;
  workbook.sheets.resize(sheets);
  for (Sheet& sheet : workbook.sheets)
    if (!readSheet(in, sheet)) return std::nullopt;
  if (!in.AtEnd()) return std::nullopt;
  return workbook;
}

}  // namespace dao::isam
