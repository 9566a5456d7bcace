#include "dao/jetfile/LongValueWriter.h"

#include <cstring>
#include <unordered_set>

#include "dao/jetfile/DataPageImage.h"
#include "dao/jetfile/LittleEndian.h"

namespace dao::jetfile {

namespace {

constexpr uint32_t kOneRow = 0x40000000u, kKindMask = 0xC0000000u, kInRow = 0x80000000u;
constexpr uint8_t kLongValueMark[4] = {'L', 'V', 'A', 'L'};
constexpr size_t kPointerSize = 4;

std::vector<uint8_t> pointerBytes(uint32_t page, int slot) {
  return {static_cast<uint8_t>(slot), static_cast<uint8_t>(page), static_cast<uint8_t>(page >> 8), static_cast<uint8_t>(page >> 16)};
}

bool isLongValuePage(const PageBytes& page) { return page[0] == 0x01 && std::memcmp(page.data() + 4, kLongValueMark, 4) == 0; }

std::string header(uint32_t word, uint32_t page, int slot) {
  std::string out(12, '\0');
  std::memcpy(out.data(), &word, 4);
  const std::vector<uint8_t> pointer = pointerBytes(page, slot);
  std::memcpy(out.data() + 4, pointer.data(), 4);
  return out;
}

}  // namespace

LongValueWriter::LongValueWriter(PageWriter& writer, std::string table) : writer_(writer), table_(std::move(table)) {}

std::pair<uint32_t, int> LongValueWriter::placeRow(std::vector<uint8_t> row) {
  const JetPages& pages = writer_.Pages();
  if (lastPage_ != 0 && lastPage_ < writer_.PageCount()) {
    Page bytes = pages.Read(lastPage_, table_);
    if (isLongValuePage(*bytes)) {
      DataPageImage image(DataPage(pages, lastPage_, bytes, table_));
      if (image.Holds(row.size() + 2)) {
        image.Slots().push_back({0, std::move(row)});
        writer_.Put(lastPage_, image.Pack());
        return {lastPage_, static_cast<int>(image.Slots().size()) - 1};
      }
    }
  }
  DataPageImage marked(pages.PageSize(), Le32(kLongValueMark));
  marked.Slots().push_back({0, std::move(row)});
  lastPage_ = writer_.Append(marked.Pack());
  return {lastPage_, 0};
}

std::string LongValueWriter::Store(std::span<const uint8_t> bytes) {
  const size_t rowLimit = writer_.Pages().PageSize() - 14 - 2;
  const auto length = static_cast<uint32_t>(bytes.size());
  if (bytes.size() <= rowLimit) {
    auto [page, slot] = placeRow(std::vector<uint8_t>(bytes.begin(), bytes.end()));
    return header(length | kOneRow, page, slot);
  }
  // A chain, written from its end so each row can name the next.
  const size_t perRow = rowLimit - kPointerSize;
  std::pair<uint32_t, int> next{0, 0};
  for (size_t end = bytes.size(); end > 0;) {
    const size_t start = (end - 1) / perRow * perRow;
    std::vector<uint8_t> row = next.first == 0 ? std::vector<uint8_t>(kPointerSize, 0) : pointerBytes(next.first, next.second);
    row.insert(row.end(), bytes.begin() + static_cast<std::ptrdiff_t>(start), bytes.begin() + static_cast<std::ptrdiff_t>(end));
    next = placeRow(std::move(row));
    end = start;
  }
  return header(length, next.first, next.second);
}

void LongValueWriter::Free(std::span<const uint8_t> rowHeader) {
  if (rowHeader.size() < 12) return;
  const uint32_t word = Le32(rowHeader.data());
  if ((word & kKindMask) == kInRow || (word & kKindMask) == kKindMask) return;
  const JetPages& pages = writer_.Pages();
  RowPointer at = PointerAt(rowHeader.data() + 4);
  std::unordered_set<uint64_t> visited;
  while (at.page != 0 && at.page < writer_.PageCount() && visited.insert(uint64_t{at.page} << 8 | static_cast<unsigned>(at.row)).second) {
    Page bytes = pages.Read(at.page, table_);
    if (!isLongValuePage(*bytes)) return;  // not ours to change
    DataPageImage image(DataPage(pages, at.page, bytes, table_));
    if (static_cast<size_t>(at.row) >= image.Slots().size()) return;
    SlotImage& slot = image.Slots()[static_cast<size_t>(at.row)];
    const RowPointer next = (word & kOneRow) == 0 && slot.bytes.size() >= kPointerSize ? PointerAt(slot.bytes.data()) : RowPointer{};
    slot = {rowflag::Deleted, {}};
    writer_.Put(at.page, image.Pack());
    at = next;
  }
}

}  // namespace dao::jetfile
