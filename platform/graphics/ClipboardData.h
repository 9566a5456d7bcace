#pragma once
// What a graphic hands to the clipboard and takes from it, without touching the system clipboard
// (the windowing layer's TClipboard places and reads these).
//
// Both bitmap formats carry the same data: a device-independent bitmap (info header, colour
// table, pixels), the form a device-dependent bitmap takes when it leaves its device. The null
// handle is empty data.

#include <string>

enum TClipboardFormat : unsigned { CF_TEXT = 1, CF_BITMAP = 2, CF_DIB = 8, CF_UNICODETEXT = 13 };

struct TClipboardData {
  std::string dib;
  bool Null() const { return dib.empty(); }
};

// A palette handle. Bitmaps are saved with 24 or 32 bits a pixel, so they produce no palette (0).
using TPaletteHandle = unsigned;
