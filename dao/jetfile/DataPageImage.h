#pragma once
// A data page of a Jet 4 file taken apart into its slots, changed, and laid out again.
//
// Jet gives a row no length of its own: a row ends where the one in the slot before it starts.
// So a row cannot shrink or grow where it lies without moving its neighbours, and a changed page
// is laid out afresh: the rows in the order of their slots from the end of the page towards the
// header, the offsets and the free-space count written again. A slot keeps its number (which
// index entries and pointers to moved rows name) and its flags; a deleted row keeps no bytes.

#include <cstdint>
#include <optional>
#include <vector>

#include "dao/jetfile/DataRows.h"

namespace dao::jetfile {

namespace rowflag {
constexpr uint16_t Pointer = 0x4000;   // the slot holds a pointer to where its row now lies
constexpr uint16_t MovedHere = 0x8000;  // the row came here from the slot that points to it
constexpr uint16_t Deleted = 0xC000;    // both: the row is deleted
}  // namespace rowflag

struct SlotImage {
  uint16_t flags = 0;
  std::vector<uint8_t> bytes;
};

class DataPageImage {
public:
  // A new, empty data page of the table whose definition starts at `definitionPage`.
  DataPageImage(uint32_t pageSize, uint32_t definitionPage);
  // The slots of `page` as it is.
  explicit DataPageImage(const DataPage& page);

  std::vector<SlotImage>& Slots() { return slots_; }
  const std::vector<SlotImage>& Slots() const { return slots_; }
  // Whether the page would hold its rows with `extra` more bytes (a new row and its offset).
  bool Holds(size_t extra = 0) const;
  // The page's bytes; only when Holds().
  PageBytes Pack() const;

private:
  PageBytes header_;  // the 12 bytes before the row count
  uint32_t pageSize_;
  std::vector<SlotImage> slots_;
};

// The most slots a page has: a row's identity keeps its slot in one byte.
constexpr size_t kMostSlots = 255;

}  // namespace dao::jetfile
