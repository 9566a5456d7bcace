#pragma once
// The PackBits step of the TIFF converter: decodes the picture's PackBits strips and writes the
// rows that the row keep table selects, decompressed but otherwise unchanged (rowBytes each, top
// row first, no header), into an intermediate file in the temporary folder.

#include <memory>

#include "components/picture/BlockDecoder.h"
#include "components/picture/Stretch.h"

class TFileStream;
class TStream;

namespace tiffconv {

// Size of each of the step's three buffers: compressed strips, one strip's decoded bytes, and
// kept rows waiting to be written.
inline constexpr size_t kPackBitsBufferSize = 200001;

// Reads the strips of `conversion` (strip tables, rowBytes, height, row keep table) from `tiff`.
// Strips are loaded in batches of whole strips and decoded one by one, each on its own: a strip's
// packets must end exactly at its end. `intermediate` receives the intermediate file (made by
// CreateTempBitmapFile, open for reading and writing) as soon as it exists, so the caller can
// read it back and delete it whatever the outcome; it stays null when no file could be made.
//
// False when a strip does not fit the input buffer, a packet reaches past its strip, a strip
// decodes to more than the row buffer holds, the strips hold fewer rows than the picture, or a
// write stores fewer bytes than asked (this one shows "Cannot write to disk! Temp drive may be
// full?!").
bool DecompressPackBits(const Conversion& conversion, TStream& tiff, std::unique_ptr<TFileStream>& intermediate);

// PackBits tiles, for the blocks step: the same packets, decoded on demand row by row (a packet
// may run on into the next row). NextRow fails when a packet claims bytes past the tile's data
// or the data ends before the row.
std::unique_ptr<BlockDecoder> MakePackBitsDecoder();

}  // namespace tiffconv
