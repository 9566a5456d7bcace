#include "components/picture/Deflate_TIFF.h"

#include <zlib.h>

#include <limits>
#include <new>

namespace tiffconv {
namespace {

class DeflateDecoder : public BlockDecoder {
public:
  DeflateDecoder() {
    if (inflateInit(&stream_) != Z_OK) throw std::bad_alloc();
  }
  ~DeflateDecoder() override { inflateEnd(&stream_); }
  DeflateDecoder(const DeflateDecoder&) = delete;
  DeflateDecoder& operator=(const DeflateDecoder&) = delete;

  bool Start(const uint8_t* data, size_t size, uint32_t rowBytes, uint32_t) override {
    if (size > std::numeric_limits<uInt>::max() || inflateReset(&stream_) != Z_OK) return false;
    stream_.next_in = const_cast<Bytef*>(data);  // zlib's interface is not const; it only reads
    stream_.avail_in = static_cast<uInt>(size);
    rowBytes_ = rowBytes;
    return true;
  }

  bool NextRow(uint8_t* row) override {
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
  z_stream stream_{};
  uint32_t rowBytes_ = 0;
};

}  // namespace

std::unique_ptr<BlockDecoder> MakeDeflateDecoder() { return std::make_unique<DeflateDecoder>(); }

}  // namespace tiffconv
