#pragma once
// PNG and GIF pictures, decoded by Qt's image readers after our own look at their headers.
//
// Before Qt sees the bytes, the picture's size is read from the header (a PNG's IHDR, a GIF's
// logical screen) and refused when it is empty or larger than kMaxBitmapPixels, and a PNG must be
// whole: its chunks must lie inside the bytes up to IEND, so a cut file is refused rather than
// shown with its lower rows missing. A GIF shows its first frame. Anything the reader refuses
// raises EInvalidGraphic ("Invalid PNG image: ...", "Invalid GIF image: ...").

#include <QImage>
#include <string_view>

// Format_ARGB32 or Format_RGB32 pixels of the PNG file `bytes`.
QImage DecodePng(std::string_view bytes);
// The first frame of the GIF file `bytes`, in Format_ARGB32 or Format_RGB32 pixels.
QImage DecodeGif(std::string_view bytes);
