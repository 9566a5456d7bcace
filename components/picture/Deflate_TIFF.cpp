#include "components/picture/Deflate_TIFF.h"

#include <libdeflate.h>
#include <zlib.h>

#include <cstring>
#include <limits>
#include <new>
#include <vector>

namespace tiffconv {
namespace {

// Blocks that decode to at most this many bytes are first inflated whole by libdeflate, several
// times faster than zlib; zlib streams the others row by row, and every block libdeflate cannot
// finish within its rows (damage, or more data than the rows), so that such a block is read only
// as far as its rows need, exactly as if zlib alone read it.
constexpr uint64_t kWholeBlockBytes = uint64_t{4} << 20;

class DeflateDecoder : public BlockDecoder {
public:
  DeflateDecoder() : whole_(libdeflate_alloc_decompressor()) {
    if (!whole_ || inflateInit(&stream_) != Z_OK) {
      if (whole_) libdeflate_free_decompressor(whole_);
      throw std::bad_alloc();
    }
  }
  ~DeflateDecoder() override {
    inflateEnd(&stream_);
    libdeflate_free_decompressor(whole_);
  }
  DeflateDecoder(const DeflateDecoder&) = delete;
  DeflateDecoder& operator=(const DeflateDecoder&) = delete;

  bool Start(const uint8_t* data, size_t size, uint32_t rowBytes, uint32_t rows) override {
    rowBytes_ = rowBytes;
    if (InflateWhole(data, size, uint64_t{rows} * rowBytes)) return true;
    if (size > std::numeric_limits<uInt>::max() || inflateReset(&stream_) != Z_OK) return false;
    stream_.next_in = const_cast<Bytef*>(data);  // zlib's interface is not const; it only reads
    stream_.avail_in = static_cast<uInt>(size);
    return true;
  }

  bool NextRow(uint8_t* row) override {
    if (inflated_) {
      if (block_.size() - taken_ < rowBytes_) return false;
      std::memcpy(row, block_.data() + taken_, rowBytes_);
      taken_ += rowBytes_;
      return true;
    }
    stream_.next_out = row;
    stream_.avail_out = rowBytes_;
    while (stream_.avail_out > 0) {
      int result = inflate(&stream_, Z_NO_FLUSH);
      if (result == Z_STREAM_END) return stream_.avail_out == 0;
      if (result != Z_OK) return false;  // damage, or the input ran out before the row was complete
    }
    return true;
  }

private:
  // The whole block at once; a stream that ends early keeps the rows it holds.
  bool InflateWhole(const uint8_t* data, size_t size, uint64_t bytes) {
    inflated_ = false;
    if (bytes > kWholeBlockBytes) return false;
    block_.resize(bytes);
    size_t decoded = 0;
    if (libdeflate_zlib_decompress(whole_, data, size, block_.data(), block_.size(), &decoded) != LIBDEFLATE_SUCCESS)
      return false;
    block_.resize(decoded);
    taken_ = 0;
    inflated_ = true;
    return true;
  }

  libdeflate_decompressor* whole_;
  z_stream stream_{};
  std::vector<uint8_t> block_;  // a block libdeflate inflated whole
  size_t taken_ = 0;
  bool inflated_ = false;
  uint32_t rowBytes_ = 0;
};

}  // namespace

std::unique_ptr<BlockDecoder> MakeDeflateDecoder() { return std::make_unique<DeflateDecoder>(); }

}  // namespace tiffconv
