#pragma once
// Texts of a Jet file as UTF-8: Jet 3 keeps them in the file's code page, Jet 4 and ACE in UCS-2
// (UTF-16 little-endian, surrogate pairs included), or in the compressed form a text value may
// take: the marker FF FE, then runs of one-byte characters (Latin-1) and of two-byte ones, each
// zero byte switching from one kind of run to the other.

#include <cstdint>
#include <span>
#include <string>

namespace dao::jetfile {

// UTF-16LE bytes as UTF-8; an unpaired surrogate becomes U+FFFD, a last odd byte is dropped.
std::string Utf16ToUtf8(std::span<const uint8_t> bytes);

// A Jet 4 text value, compressed or not.
std::string Jet4Text(std::span<const uint8_t> bytes);

// A Jet 3 text in `codePage` (1252 when 0). Code pages other than 1252 go through iconv; a byte it
// cannot convert becomes U+FFFD.
std::string Jet3Text(std::span<const uint8_t> bytes, int codePage);

}  // namespace dao::jetfile
