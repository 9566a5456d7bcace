#include "components/picture/CompressedRows.h"

#include <algorithm>
#include <cstring>
#include <exception>
#include <vector>

#include "components/picture/TIFtoBMP.h"
#include "platform/rtl/Streams.h"

namespace tiffconv {
namespace {

class CopyDecoder : public BlockDecoder {
public:
  bool Start(const uint8_t* data, size_t size, uint32_t rowBytes, uint32_t) override {
    data_ = data;
    left_ = size;
    rowBytes_ = rowBytes;
    return true;
  }
  bool NextRow(uint8_t* row) override {
    if (left_ < rowBytes_) return false;
    std::memcpy(row, data_, rowBytes_);
    data_ += rowBytes_;
    left_ -= rowBytes_;
    return true;
  }

private:
  const uint8_t* data_ = nullptr;
  size_t left_ = 0;
  uint32_t rowBytes_ = 0;
};

// Sums each byte with the one `N` bytes before, the running sums held in registers (a sum read
// back from the row would wait for its own store at every byte).
template <size_t N>
void AccumulateBytes(uint8_t* row, size_t bytes) {
  uint8_t sum[N];
  std::memcpy(sum, row, N);
  for (size_t i = N; i + N <= bytes; i += N)
    for (size_t k = 0; k < N; ++k) row[i + k] = sum[k] = static_cast<uint8_t>(sum[k] + row[i + k]);
}

void AccumulateBytes(uint8_t* row, size_t bytes, size_t stride) {
  switch (stride) {
    case 1: return AccumulateBytes<1>(row, bytes);
    case 2: return AccumulateBytes<2>(row, bytes);
    case 3: return AccumulateBytes<3>(row, bytes);
    case 4: return AccumulateBytes<4>(row, bytes);
    default:
      for (size_t i = stride; i < bytes; ++i) row[i] = static_cast<uint8_t>(row[i] + row[i - stride]);
  }
}

// Predictor 2: every sample after a row's first pixel was stored as its difference from the same
// sample of the pixel before, modulo its size (8 or 16 bits, in the file's byte order).
class HorizontalPredictor {
public:
  explicit HorizontalPredictor(const Conversion& c)
      : on_(c.tags.predictor == 2 && UsesPredictor(c.tags.compression)),
        sampleBytes_(c.tags.bitsPerSample / 8),
        pixelBytes_(c.rowBytes / c.width),
        bigEndian_(c.bigEndian) {}

  void Undo(uint8_t* row, size_t bytes) const {
    if (!on_) return;
    if (sampleBytes_ == 1) return AccumulateBytes(row, bytes, pixelBytes_);
    const int high = bigEndian_ ? 0 : 1;
    for (size_t i = pixelBytes_; i + 1 < bytes; i += 2) {
      uint8_t* now = row + i;
      const uint8_t* before = now - pixelBytes_;
      unsigned sum = (now[high] << 8 | now[1 - high]) + (before[high] << 8 | before[1 - high]);
      now[high] = static_cast<uint8_t>(sum >> 8);
      now[1 - high] = static_cast<uint8_t>(sum);
    }
  }

private:
  bool on_;
  size_t sampleBytes_;
  size_t pixelBytes_;
  bool bigEndian_;
};

class BlockStep {
public:
  BlockStep(const Conversion& c, TStream& tiff, BlockDecoder& decoder, TStream& out)
      : c_(c), grid_(c.blocks), tiff_(tiff), decoder_(decoder), predictor_(c), writer_(out, c.rowBytes, kKeptRowBufferSize),
        rows_(size_t{grid_.across > 1 ? std::min(grid_.rows, c.height) : 1} * grid_.across * grid_.rowBytes) {}

  bool Run() {
    for (uint32_t b = 0; b < grid_.down; ++b) {
      const uint32_t top = b * grid_.rows;
      const uint32_t rows = std::min(grid_.rows, c_.height - top);
      const uint32_t needed = RowsNeeded(top, rows);
      if (needed == 0) continue;
      if (!(grid_.across == 1 ? CopyStrip(b, top, rows, needed) : CopyBand(b, top, rows, needed))) return false;
    }
    return writer_.Flush();
  }

private:
  // Rows from the top of the band down to its last kept row.
  uint32_t RowsNeeded(uint32_t top, uint32_t rows) const {
    for (uint32_t r = rows; r > 0; --r)
      if (c_.rowKeep[top + r - 1]) return r;
    return 0;
  }

  // A strip's rows go out one by one as they are decoded.
  bool CopyStrip(uint32_t strip, uint32_t top, uint32_t rows, uint32_t needed) {
    if (!StartBlock(strip, rows)) return false;
    for (uint32_t r = 0; r < needed; ++r) {
      const bool kept = c_.rowKeep[top + r];
      if (!NextRow(rows_.data(), kept)) return false;
      if (kept && !writer_.Append(rows_.data())) return false;
    }
    return true;
  }

  // A band's tiles are decoded side by side into whole picture rows first.
  bool CopyBand(uint32_t band, uint32_t top, uint32_t rows, uint32_t needed) {
    const size_t bandRowBytes = size_t{grid_.across} * grid_.rowBytes;
    for (uint32_t t = 0; t < grid_.across; ++t) {
      if (!StartBlock(size_t{band} * grid_.across + t, rows)) return false;
      for (uint32_t r = 0; r < needed; ++r)
        if (!NextRow(rows_.data() + r * bandRowBytes + size_t{t} * grid_.rowBytes, c_.rowKeep[top + r])) return false;
    }
    for (uint32_t r = 0; r < needed; ++r)
      if (c_.rowKeep[top + r] && !writer_.Append(rows_.data() + r * bandRowBytes)) return false;
    return true;
  }

  bool StartBlock(size_t index, uint32_t rows) {
    compressed_.resize(c_.stripByteCounts[index]);
    if (!ReadAt(tiff_, c_.stripOffsets[index], compressed_.data(), compressed_.size())) return false;
    if (c_.reversedBits) ReverseBits(compressed_.data(), compressed_.size());
    return decoder_.Start(compressed_.data(), compressed_.size(), grid_.rowBytes, rows);
  }

  // Rows are independent for the predictor, so only kept rows need it undone.
  bool NextRow(uint8_t* row, bool kept) {
    if (!decoder_.NextRow(row)) return false;
    if (kept) predictor_.Undo(row, grid_.rowBytes);
    return true;
  }

  const Conversion& c_;
  const BlockGrid& grid_;
  TStream& tiff_;
  BlockDecoder& decoder_;
  HorizontalPredictor predictor_;
  KeptRowWriter writer_;
  std::vector<uint8_t> rows_;  // a strip's row, or a band of tiles: rows x (across x rowBytes)
  std::vector<uint8_t> compressed_;
};

}  // namespace

bool UsesPredictor(uint32_t compression) {
  return compression == kLzw || compression == kDeflate || compression == kOldDeflate;
}

std::unique_ptr<BlockDecoder> MakeCopyDecoder() { return std::make_unique<CopyDecoder>(); }

bool DecompressBlocks(const Conversion& conversion, TStream& tiff, BlockDecoder& decoder,
                      std::unique_ptr<TFileStream>& intermediate) {
  intermediate = CreateTempBitmapFile(kTiffPathBufferSize - 1);
  if (!intermediate) return false;
  try {
    return BlockStep(conversion, tiff, decoder, *intermediate).Run();
  } catch (const std::exception&) {  // no memory for the buffers
    return false;
  }
}

}  // namespace tiffconv
