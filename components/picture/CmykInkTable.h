#pragma once
// The colour of each combination of cyan, magenta and yellow ink printed on white paper, as the
// CMYK row conversion reads it.
//
// The table has 18 x 18 x 18 grid points: ink level k (0..17) stands for the 8-bit ink value
// 15 x k. Entry (c, m, y) starts at byte c x 972 + m x 54 + y x 3 and holds red, green and blue.
// Black ink is not part of the table; it darkens the looked-up colour afterwards.
//
// Eight entries are fixed calibration colours (levels -> red, green, blue):
//   (0,0,0) -> 255,255,255   paper          (17,17,0)  -> 70,55,138   cyan + magenta
//   (17,0,0) -> 0,185,240    cyan           (17,17,17) -> 59,53,66    all three inks
//   (0,17,0) -> 233,32,136   magenta        (8,8,8)    -> 140,124,121 half-tone grey
//   (0,0,17) -> 255,241,40   yellow         (1,0,0)    -> 238,248,252 light cyan
// The other entries come from a subtractive print model calibrated on them; CmykInkTable.cpp
// describes the model, and docs/tiff-converter.md how its parameters were fitted.

#include <array>
#include <cstddef>
#include <cstdint>

namespace tiffconv {

inline constexpr int kInkLevels = 18;
inline constexpr size_t kCmykInkTableSize = kInkLevels * kInkLevels * kInkLevels * 3;  // 17,496

// Byte position of the entry for the given ink levels.
constexpr size_t InkEntry(int cyan, int magenta, int yellow) {
  return static_cast<size_t>(cyan * 972 + magenta * 54 + yellow * 3);
}

// Built at compile time; lives in the program's read-only data.
extern const std::array<uint8_t, kCmykInkTableSize> kCmykInkTable;

}  // namespace tiffconv
