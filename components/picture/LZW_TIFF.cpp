#include "components/picture/LZW_TIFF.h"

#include <array>
#include <cstring>

namespace tiffconv {
namespace {

constexpr uint32_t kClearCode = 256;
constexpr uint32_t kEndCode = 257;
constexpr uint32_t kFirstFree = 258;
constexpr uint32_t kTableSize = 4096;  // codes of 12 bits at most
constexpr int kMinWidth = 9;
constexpr int kMaxWidth = 12;
constexpr uint32_t kNoCode = UINT32_MAX;

class LzwDecoder : public BlockDecoder {
public:
  LzwDecoder() {
    for (uint32_t c = 0; c < 256; ++c) table_[c] = {0, 1, static_cast<uint8_t>(c), static_cast<uint8_t>(c)};
  }

  bool Start(const uint8_t* data, size_t size, uint32_t rowBytes, uint32_t) override {
    // The old LZW of early writers, least significant bit first, starts with a clear code that
    // reads 0x00 0x01 here (the new one 0x80): it is not read.
    if (size >= 2 && data[0] == 0 && (data[1] & 1)) return false;
    data_ = data;
    size_ = size;
    at_ = 0;
    bits_ = 0;
    bitCount_ = 0;
    rowBytes_ = rowBytes;
    pendingAt_ = pendingEnd_ = 0;
    Clear();
    return true;
  }

  bool NextRow(uint8_t* row) override {
    size_t filled = std::min<size_t>(pendingEnd_ - pendingAt_, rowBytes_);
    std::memcpy(row, pending_.data() + pendingAt_, filled);
    pendingAt_ += filled;
    while (filled < rowBytes_) {
      uint32_t code = ReadCode();
      if (code == kClearCode) {
        Clear();
        continue;
      }
      if (code == kEndCode || code == kNoCode || !Extend(code)) return false;
      filled += Emit(code, row + filled, rowBytes_ - filled);
    }
    return true;
  }

private:
  struct Entry {
    uint16_t prefix;  // the code of the string without its last byte
    uint16_t length;
    uint8_t last;
    uint8_t first;
  };

  void Clear() {
    next_ = kFirstFree;
    width_ = kMinWidth;
    previous_ = kNoCode;
  }

  // The next code of width_ bits, or kNoCode when the data ends first.
  uint32_t ReadCode() {
    while (bitCount_ < width_) {
      if (at_ == size_) return kNoCode;
      bits_ = bits_ << 8 | data_[at_++];
      bitCount_ += 8;
    }
    bitCount_ -= width_;
    return static_cast<uint32_t>(bits_ >> bitCount_) & ((1u << width_) - 1);
  }

  // Adds the entry that `code` implies: the previous string plus the first byte of code's string
  // (of the previous string itself when code is the entry being made). False for a code the
  // table cannot hold yet.
  bool Extend(uint32_t code) {
    if (previous_ == kNoCode) {  // right after a clear: only a literal can come
      previous_ = code;
      return code < 256;
    }
    if (code > next_) return false;  // a full table makes every 12-bit code valid
    if (next_ < kTableSize) {
      const Entry& before = table_[previous_];
      uint8_t last = code == next_ ? before.first : table_[code].first;
      table_[next_] = {static_cast<uint16_t>(previous_), static_cast<uint16_t>(before.length + 1), last, before.first};
      ++next_;
      // The width grows one code early, as TIFF's encoders write it.
      if (next_ >= (1u << width_) - 1 && width_ < kMaxWidth) ++width_;
    }
    previous_ = code;
    return true;
  }

  // Writes code's string: into `out` as far as `room` allows, the rest into the pending buffer for
  // the next row. Returns the bytes written into `out`.
  size_t Emit(uint32_t code, uint8_t* out, size_t room) {
    const size_t length = table_[code].length;
    uint8_t* target = length <= room ? out : pending_.data();
    for (size_t i = length; i-- > 0; code = table_[code].prefix) target[i] = table_[code].last;
    if (target == out) return length;
    std::memcpy(out, pending_.data(), room);
    pendingAt_ = room;
    pendingEnd_ = length;
    return room;
  }

  std::array<Entry, kTableSize> table_{};
  std::array<uint8_t, kTableSize> pending_{};  // the end of a string that did not fit its row
  size_t pendingAt_ = 0, pendingEnd_ = 0;
  const uint8_t* data_ = nullptr;
  size_t size_ = 0, at_ = 0;
  uint64_t bits_ = 0;
  int bitCount_ = 0;
  uint32_t rowBytes_ = 0;
  uint32_t next_ = kFirstFree;
  int width_ = kMinWidth;
  uint32_t previous_ = kNoCode;
};

}  // namespace

std::unique_ptr<BlockDecoder> MakeLzwDecoder() { return std::make_unique<LzwDecoder>(); }

}  // namespace tiffconv
