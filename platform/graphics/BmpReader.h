#pragma once
// Our reader of Windows bitmap files: core (OS/2 1.x), OS/2 2.x, info, V2 to V5 headers; 1, 2, 4,
// 8, 16, 24 and 32 bits a pixel; RLE4 and RLE8; bit fields with or without alpha; bottom-up and
// top-down rows; palettes shorter or longer than the pixel depth asks for.
//
// Every size is checked before anything is allocated; a file that is truncated, larger than
// kMaxBitmapPixels, or inconsistent (a run or a colour index outside the picture or its palette,
// counts that do not fit the file) raises EInvalidGraphic.

#include <QImage>
#include <string_view>

// The largest picture a decoder allocates (256 MB of 32-bit pixels).
inline constexpr int64_t kMaxBitmapPixels = int64_t{1} << 26;

struct DecodedBitmap {
  QImage image;  // Format_RGB32, or Format_ARGB32 when the file has an alpha mask
  int bitsPerPixel = 0;
  size_t pixelsAt = 0;   // where the pixels start in the bytes
  size_t pixelsEnd = 0;  // just past them (an icon's mask follows there)
};

// The bytes of a bitmap file (starting "BM").
DecodedBitmap DecodeBitmapFile(std::string_view bytes);
// A device-independent bitmap without the file header, as the clipboard carries it: the pixels
// follow the header, its masks and its palette.
DecodedBitmap DecodeDib(std::string_view bytes);
