/*
 * Expands PackBits run-length data in two ways. For a whole picture, strips are read in batches
 * into one buffer, decoded one at a time into a second, and the rows marked in the keep table go
 * through a buffered writer to a new temporary file, so height scaling happens here while columns
 * stay at full width. For a single block already in memory, a pull decoder hands out one row per
 * call and remembers its place inside a packet between calls. The two paths share no state, and
 * both report malformed data by returning false.
 */
#include "components/picture/TIFF_RLE.h"

#include <algorithm>
#include <cstring>
#include <exception>
#include <vector>

#include "components/picture/TIFtoBMP.h"
#include "platform/rtl/Streams.h"

namespace tiffconv {
namespace {

// Decodes the packets of input[begin, end) into `out`, which holds kPackBitsBufferSize bytes.
// False when a packet claims bytes past `end` or the result would not fit `out`.
bool DecodeStrip(const uint8_t* input, size_t begin, size_t end, uint8_t* out, size_t& decoded) {
  decoded = 0;
  size_t at = begin;
  while (at < end) {
    // The sign picks the packet kind: 0x02 copies the next 3 bytes, while 0xFE reads as -2 and
    // repeats the next byte 1 + 2 = 3 times.
    int control = static_cast<int8_t>(input[at++]);
    if (control == -128) continue;  // no operation
    if (control >= 0) {
      size_t count = static_cast<size_t>(control) + 1;
      if (end - at < count || kPackBitsBufferSize - decoded < count) return false;
      std::memcpy(out + decoded, input + at, count);
      at += count;
      decoded += count;
    } else {
      size_t count = static_cast<size_t>(1 - control);
      if (at >= end || kPackBitsBufferSize - decoded < count) return false;
      std::memset(out + decoded, input[at++], count);
      decoded += count;
    }
  }
  return true;
}

class PackBitsStep {
public:
  PackBitsStep(const Conversion& c, TStream& tiff, TStream& out)
      : c_(c), tiff_(tiff), writer_(out, c.rowBytes, kPackBitsBufferSize), input_(kPackBitsBufferSize), rows_(kPackBitsBufferSize) {}

  bool Run() {
    const size_t strips = c_.stripOffsets.size();
    // Byte counts are looked up by strip number, so a shorter table is refused; surplus entries
    // are ignored.
    if (c_.stripByteCounts.size() < strips) return false;
    for (size_t next = 0; next < strips;) {
      size_t first = next;
      if (!LoadBatch(next) || next == first) return false;  // a strip too big for the buffer
      if (!DecodeBatch(first, next)) return false;
    }
    // Rows still gathered in the writer reach the file only through this flush, which is skipped
    // when the strips gave too few rows.
    return rowsDecoded_ >= c_.height && writer_.Flush();
  }

private:
  // Loads whole strips from `next` on while they fit the input buffer; advances `next`.
  bool LoadBatch(size_t& next) {
    size_t loaded = 0;
    for (; next < c_.stripOffsets.size(); ++next) {
      size_t count = c_.stripByteCounts[next];
      if (loaded + count >= kPackBitsBufferSize) break;
      if (!ReadAt(tiff_, c_.stripOffsets[next], input_.data() + loaded, count)) return false;
      // Control bytes are reversed too, so this has to come before decoding.
      if (c_.reversedBits) ReverseBits(input_.data() + loaded, count);
      loaded += count;
    }
    return true;
  }

  bool DecodeBatch(size_t first, size_t end) {
    size_t stripStart = 0;
    for (size_t strip = first; strip < end; ++strip) {
      size_t stripEnd = stripStart + c_.stripByteCounts[strip];
      size_t decoded = 0;
      if (!DecodeStrip(input_.data(), stripStart, stripEnd, rows_.data(), decoded)) return false;
      uint64_t firstRow = rowsDecoded_;
      // With 100-byte rows, 250 decoded bytes count as 2 rows, and the next strip starts on a
      // fresh row.
      rowsDecoded_ += decoded / c_.rowBytes;  // bytes of an incomplete last row are dropped
      // Every strip decodes to the start of the same buffer, so its rows must be written before
      // the next one overwrites them.
      if (!WriteKeptRows(firstRow)) return false;
      stripStart = stripEnd;
    }
    return true;
  }

  // Rows past the picture's height are decoded but never written.
  bool WriteKeptRows(uint64_t firstRow) {
    for (uint64_t r = firstRow; r < rowsDecoded_ && r < c_.height; ++r) {
      if (c_.rowKeep[r] && !writer_.Append(rows_.data() + (r - firstRow) * c_.rowBytes)) return false;
    }
    return true;
  }

  const Conversion& c_;
  TStream& tiff_;
  KeptRowWriter writer_;
  std::vector<uint8_t> input_;
  std::vector<uint8_t> rows_;
  uint64_t rowsDecoded_ = 0;
};

class PackBitsDecoder : public BlockDecoder {
public:
  // Keeps only the pointer, so the data must outlive the NextRow calls. Clearing the remainder
  // stops a packet of an earlier block running on into this one.
  bool Start(const uint8_t* data, size_t size, uint32_t rowBytes, uint32_t) override {
    data_ = data;
    size_ = size;
    at_ = 0;
    left_ = 0;
    rowBytes_ = rowBytes;
    return true;
  }

  bool NextRow(uint8_t* row) override {
    for (size_t filled = 0; filled < rowBytes_;) {
      if (left_ == 0 && !NextPacket()) return false;
      // A packet may cross rows: with 4-byte rows, a run of 6 fills one row and leaves 2 bytes for
      // the next call.
      const size_t count = std::min(left_, rowBytes_ - filled);
      if (literal_) {
        if (size_ - at_ < count) return false;
        std::memcpy(row + filled, data_ + at_, count);
        at_ += count;
      } else {
        std::memset(row + filled, repeated_, count);
      }
      filled += count;
      left_ -= count;
    }
    return true;
  }

private:
  bool NextPacket() {
    while (at_ < size_) {
      const int control = static_cast<int8_t>(data_[at_++]);
      if (control == -128) continue;  // no operation
      literal_ = control >= 0;
      left_ = literal_ ? static_cast<size_t>(control) + 1 : static_cast<size_t>(1 - control);
      if (literal_) return true;
      if (at_ == size_) return false;
      repeated_ = data_[at_++];
      return true;
    }
    return false;
  }

  const uint8_t* data_ = nullptr;
  size_t size_ = 0, at_ = 0;
  size_t left_ = 0;  // bytes of the current packet still to come
  bool literal_ = false;
  uint8_t repeated_ = 0;
  size_t rowBytes_ = 0;
};

}  // namespace

std::unique_ptr<BlockDecoder> MakePackBitsDecoder() { return std::make_unique<PackBitsDecoder>(); }

bool DecompressPackBits(const Conversion& conversion, TStream& tiff, std::unique_ptr<TFileStream>& intermediate) {
  // Once the file is made, a false result still leaves it, perhaps partly written, with the
  // caller.
  intermediate = CreateTempBitmapFile(kTiffPathBufferSize - 1);
  if (!intermediate) return false;
  try {
    return PackBitsStep(conversion, tiff, *intermediate).Run();
  } catch (const std::exception&) {  // no memory for the buffers
    return false;
  }
}

}  // namespace tiffconv
