#pragma once
// Our writer of Windows bitmap files: a 14-byte file header, a 40-byte info header, no palette,
// bottom-up rows of 24 bits (blue, green, red, padded to 4 bytes) or 32 bits (blue, green, red,
// alpha). A 24-bit file of W x H pixels is 54 + H * ((3W + 3) & ~3) bytes.

#include <QImage>
#include <string>

// `bitsPerPixel` is 24 or 32. A null image gives no bytes at all.
std::string EncodeBitmapFile(const QImage& image, int bitsPerPixel);
// The same without the file header: the clipboard's device-independent bitmap.
std::string EncodeDib(const QImage& image, int bitsPerPixel);
