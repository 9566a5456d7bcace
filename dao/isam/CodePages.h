#pragma once
// The code pages that files of the ISAM formats are written in, turned into and out of UTF-8, the
// engine's text. Windows Latin 1 (1252) is Jet's "ANSI", DOS Latin US (437) its "OEM"; DOS Latin 1
// (850), ISO Latin 1 (28591), UTF-8 (65001) and UTF-16 little-endian (1200) are also read.

#include <optional>
#include <string>
#include <string_view>

namespace dao::isam {

constexpr int kWindowsLatin1 = 1252, kDosLatinUs = 437, kDosLatin1 = 850, kIsoLatin1 = 28591, kUtf8 = 65001,
              kUtf16 = 1200;

bool IsKnownCodePage(int codePage);

// Text in `codePage` as UTF-8. Every byte of a single-byte code page reads as a character; a
// malformed UTF-8 or UTF-16 sequence reads as U+FFFD. An unknown code page reads as Latin 1.
std::string DecodeToUtf8(std::string_view bytes, int codePage);

// UTF-8 text in `codePage`; nullopt when the text is not UTF-8 or holds a character the code page
// has no byte for (a writer refuses such a value rather than store another one).
std::optional<std::string> EncodeFromUtf8(std::string_view text, int codePage);

}  // namespace dao::isam
