/*
 * Takes a data page apart into slots and builds its bytes again. A caller makes an image, from a
 * page or empty, changes Slots(), asks Holds() and then calls Pack(), which works out the offsets
 * and the free-space count from the slots and takes the rest of the header from the kept copy.
 */
#include "dao/jetfile/DataPageImage.h"

#include <algorithm>
#include <cstring>

#include "dao/jetfile/LittleEndian.h"

namespace dao::jetfile {

namespace {

constexpr size_t kHeaderSize = 12, kCountAt = 12, kOffsetsAt = 14;
constexpr uint16_t kFlagMask = 0xC000;

void putLe16(PageBytes& page, size_t at, uint32_t value) {
  page[at] = static_cast<uint8_t>(value);
  page[at + 1] = static_cast<uint8_t>(value >> 8);
}

}  // namespace

DataPageImage::DataPageImage(uint32_t pageSize, uint32_t definitionPage) : header_(kHeaderSize, 0), pageSize_(pageSize) {
  header_[0] = 0x01;
  header_[1] = 0x01;
  std::memcpy(header_.data() + 4, &definitionPage, 4);
}

DataPageImage::DataPageImage(const DataPage& page)
    : header_(page.Bytes().begin(), page.Bytes().begin() + kHeaderSize), pageSize_(static_cast<uint32_t>(page.Bytes().size())) {
  for (int i = 0; i < page.RowCount(); ++i) {
    const RowBounds& row = page.Row(i);
    SlotImage slot;
    slot.flags = static_cast<uint16_t>(Le16(page.Bytes().data() + kOffsetsAt + 2 * i) & kFlagMask);
    // A deleted slot stays in the list with no bytes, since dropping it would renumber the slots
    // after it.
    if (slot.flags != rowflag::Deleted) slot.bytes.assign(page.Bytes().begin() + row.start, page.Bytes().begin() + row.end);
    slots_.push_back(std::move(slot));
  }
}

bool DataPageImage::Holds(size_t extra) const {
  size_t used = kOffsetsAt + 2 * slots_.size() + extra;
  for (const SlotImage& slot : slots_) used += slot.bytes.size();
  return used <= pageSize_ && slots_.size() <= kMostSlots;
}

PageBytes DataPageImage::Pack() const {
  PageBytes page(pageSize_, 0);
  std::memcpy(page.data(), header_.data(), kHeaderSize);
  putLe16(page, kCountAt, static_cast<uint32_t>(slots_.size()));
  size_t start = pageSize_;
  for (size_t i = 0; i < slots_.size(); ++i) {
    // Two rows of 100 and 50 bytes in a 4096-byte page start at 3996 and 3946, leaving 3946 - 18 =
    // 3928 bytes free.
    start -= slots_[i].bytes.size();
    std::copy(slots_[i].bytes.begin(), slots_[i].bytes.end(), page.begin() + static_cast<std::ptrdiff_t>(start));
    putLe16(page, kOffsetsAt + 2 * i, static_cast<uint32_t>(start) | slots_[i].flags);
  }
  putLe16(page, 2, static_cast<uint32_t>(start - (kOffsetsAt + 2 * slots_.size())));
  return page;
}

}  // namespace dao::jetfile
