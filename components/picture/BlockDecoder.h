#pragma once
// What the decoders of compressed strips and tiles ("blocks") offer the step that writes the
// converter's intermediate file (LZW_TIFF, Deflate_TIFF, JPEG_TIFF, the PackBits tiles of
// TIFF_RLE, the uncompressed tiles of CompressedRows). A decoder
// decodes one block at a time into whole rows, on demand, so a block's rows are never held all at
// once and decoding stops when the rows needed are out.

#include <cstddef>
#include <cstdint>

namespace tiffconv {

class BlockDecoder {
public:
  virtual ~BlockDecoder() = default;

  // Starts a block: `data` (`size` bytes, kept alive and unchanged by the caller until the next
  // Start) holds the compressed bytes of `rows` rows of `rowBytes` bytes each. False when the
  // block cannot be decoded at all (a damaged or mismatched header).
  virtual bool Start(const uint8_t* data, size_t size, uint32_t rowBytes, uint32_t rows) = 0;

  // Decodes the next row of the block into `row` (rowBytes bytes). False when the data ends before
  // the row is complete or is damaged; `row` is then undefined. The caller asks for at most
  // `rows` rows per block.
  virtual bool NextRow(uint8_t* row) = 0;
};

}  // namespace tiffconv
