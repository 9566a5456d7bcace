#pragma once
// The JPEG decoder of the TIFF converter (compression 7), on libjpeg.

#include <cstdint>
#include <memory>
#include <vector>

#include "components/picture/BlockDecoder.h"

namespace tiffconv {

// How JPEG blocks are stored and what their decoded rows hold.
enum class JpegColours {
  kGrey,   // one component, rows of grey values
  kYCbCr,  // three components stored as YCbCr, rows of red, green, blue
  kRgb,    // three components stored as red, green, blue
  kCmyk,   // four components, rows of cyan, magenta, yellow, black
};

// Every block is a JPEG datastream of 8-bit samples, possibly without the tables that `tables`
// (the JPEGTables field: a datastream of tables only; empty when absent) supplies. A block whose
// frame does not have the row width, at least the rows, or the components of `colours` is
// refused, and so is a datastream the JPEG library only warns about (data that ends early,
// corrupt entropy data).
std::unique_ptr<BlockDecoder> MakeJpegDecoder(std::vector<uint8_t> tables, JpegColours colours);

}  // namespace tiffconv
