#pragma once
// The decompression step of LZW, Deflate and JPEG pictures and of every tiled picture: decodes
// the blocks (strips or tiles) that hold kept rows, undoes the horizontal predictor, and writes
// the kept rows (rowBytes each, top row first, no header) into an intermediate file in the
// temporary folder, as the PackBits step does for PackBits strips.

#include <memory>

#include "components/picture/BlockDecoder.h"
#include "components/picture/Stretch.h"

class TFileStream;
class TStream;

namespace tiffconv {

// Buffer of kept rows on their way to the intermediate file.
inline constexpr size_t kKeptRowBufferSize = 200001;
// A band of tiles (one row of tiles, decoded before its rows are written) may take this much
// memory; a tile grid that needs more is too big to process.
inline constexpr uint64_t kMaxBandBytes = uint64_t{64} << 20;

// Whether the compression's rows were stored through the Predictor field (LZW and Deflate).
bool UsesPredictor(uint32_t compression);

// Copies the stored rows of an uncompressed block as they are.
std::unique_ptr<BlockDecoder> MakeCopyDecoder();

// Reads the blocks of `conversion` (block tables and grid, rowBytes, height, row keep table,
// predictor, FillOrder) from `tiff` through `decoder`. Blocks without a kept row are never read,
// and a block is decoded only down to its last kept row. The grid must cover the picture and the
// tables hold an entry per block, each inside `tiff` (the converter checks both). `intermediate`
// receives the intermediate file (made by CreateTempBitmapFile) as soon as it exists, so the
// caller can read it back and delete it whatever the outcome.
//
// False when a block is damaged or ends before its rows, or a write stores fewer bytes than asked
// (this one shows "Cannot write to disk! Temp drive may be full?!").
bool DecompressBlocks(const Conversion& conversion, TStream& tiff, BlockDecoder& decoder,
                      std::unique_ptr<TFileStream>& intermediate);

}  // namespace tiffconv
