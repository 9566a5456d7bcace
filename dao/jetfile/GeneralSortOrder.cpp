/*
 * Writes a text as the bytes an index key holds, so that comparing keys byte by byte gives the
 * General sort order. AppendTextKey first asks WhyCannotEncodeText whether format and order go
 * together, then decodes the UTF-8 text, looks each character up in the order's table and gathers
 * weights, accent codes and marks for unprintable characters. The weights go straight into the
 * key; the other two follow the end-of-text byte, so they count only between texts of equal
 * weights. What has no known encoding throws UnencodableValue instead of giving a guessed key.
 */
#include "dao/jetfile/GeneralSortOrder.h"

#include <algorithm>
#include <cstdio>

namespace dao::jetfile {

namespace {

// How AppendTextKey treats a character: Ignored adds nothing to the key, Plain adds its weight
// bytes, Accented adds weight bytes and an accent code kept for later, and Unprintable adds no
// weight but a mark with its place in the text. A kind added here needs a case in that switch,
// which has no default.
enum class Kind : uint8_t { Ignored, Plain, Accented, Unprintable };

// A character's place in a sort order: its weight bytes (for an unprintable character, its own
// code instead) and, for an accented letter, its accent code.
struct CharWeight {
  // A place left out of a table would take these defaults and be Ignored, so its character would
  // vanish from keys without an error; keep each table at 256 entries.
  Kind kind = Kind::Ignored;
  // Only the first length entries of bytes reach the key; the rest are zero filling. The tables
  // use lengths of 0, 1, 2 and 4.
  uint8_t length = 0;
  // The General table needs all four, since one character there can weigh as two letters of two
  // bytes each: U+00C6 has 0E 02 0E 21, the weights of A and E in turn. A longer weight would need
  // a larger array.
  uint8_t bytes[4] = {};
  // Zero except for Accented entries, where every code in the tables is above 0x02, the filler for
  // a character without an accent. A code of 0x02 or 0x01 could not be told from that filler or
  // from the end-of-text byte.
  uint8_t accent = 0;
};
// The entry for a character that leaves no trace in a key: two texts that differ only by it get
// the same key.
constexpr CharWeight kIgnored{};

// The weights of characters 0 to 255 in each order, as Access writes them into its keys (in Jet
// 3 indexed by the Windows-1252 byte, in the others by the character's code), transcribed from the
// public description of Jet's index codes in the Jackcess project's data files (Apache-2.0).
constexpr CharWeight kGeneral97[256] = {
    kIgnored, {Kind::Plain, 1, {0x10}, 0}, {Kind::Plain, 1, {0x10}, 0}, {Kind::Plain, 1, {0x10}, 0},  // U+0000
    {Kind::Plain, 1, {0x10}, 0}, {Kind::Plain, 1, {0x10}, 0}, {Kind::Plain, 1, {0x10}, 0}, {Kind::Plain, 1, {0x10}, 0},  // U+0004
    {Kind::Plain, 1, {0x10}, 0}, {Kind::Plain, 1, {0x11}, 0}, {Kind::Plain, 1, {0x10}, 0}, {Kind::Plain, 1, {0x10}, 0},  // U+0008
    {Kind::Plain, 1, {0x10}, 0}, {Kind::Plain, 1, {0x10}, 0}, {Kind::Plain, 1, {0x10}, 0}, {Kind::Plain, 1, {0x10}, 0},  // U+000C
    {Kind::Plain, 1, {0x10}, 0}, {Kind::Plain, 1, {0x10}, 0}, {Kind::Plain, 1, {0x10}, 0}, {Kind::Plain, 1, {0x10}, 0},  // U+0010
    {Kind::Plain, 1, {0x10}, 0}, {Kind::Plain, 1, {0x10}, 0}, {Kind::Plain, 1, {0x10}, 0}, {Kind::Plain, 1, {0x10}, 0},  // U+0014
    {Kind::Plain, 1, {0x10}, 0}, {Kind::Plain, 1, {0x10}, 0}, {Kind::Plain, 1, {0x10}, 0}, {Kind::Plain, 1, {0x10}, 0},  // U+0018
    {Kind::Plain, 1, {0x10}, 0}, {Kind::Plain, 1, {0x10}, 0}, {Kind::Plain, 1, {0x10}, 0}, {Kind::Plain, 1, {0x10}, 0},  // U+001C
    {Kind::Plain, 1, {0x11}, 0}, {Kind::Plain, 1, {0x12}, 0}, {Kind::Plain, 1, {0x13}, 0}, {Kind::Plain, 1, {0x14}, 0},  // U+0020
    {Kind::Plain, 1, {0x15}, 0}, {Kind::Plain, 1, {0x16}, 0}, {Kind::Plain, 1, {0x17}, 0}, {Kind::Plain, 1, {0x18}, 0},  // U+0024
    {Kind::Plain, 1, {0x19}, 0}, {Kind::Plain, 1, {0x1A}, 0}, {Kind::Plain, 1, {0x1B}, 0}, {Kind::Plain, 1, {0x1C}, 0},  // U+0028
    {Kind::Plain, 1, {0x1D}, 0}, {Kind::Plain, 1, {0x1E}, 0}, {Kind::Plain, 1, {0x1F}, 0}, {Kind::Plain, 1, {0x20}, 0},  // U+002C
    {Kind::Plain, 1, {0x56}, 0}, {Kind::Plain, 1, {0x57}, 0}, {Kind::Plain, 1, {0x58}, 0}, {Kind::Plain, 1, {0x59}, 0},  // U+0030
    {Kind::Plain, 1, {0x5A}, 0}, {Kind::Plain, 1, {0x5B}, 0}, {Kind::Plain, 1, {0x5C}, 0}, {Kind::Plain, 1, {0x5D}, 0},  // U+0034
    {Kind::Plain, 1, {0x5E}, 0}, {Kind::Plain, 1, {0x5F}, 0}, {Kind::Plain, 1, {0x21}, 0}, {Kind::Plain, 1, {0x22}, 0},  // U+0038
    {Kind::Plain, 1, {0x23}, 0}, {Kind::Plain, 1, {0x24}, 0}, {Kind::Plain, 1, {0x25}, 0}, {Kind::Plain, 1, {0x26}, 0},  // U+003C
    {Kind::Plain, 1, {0x27}, 0}, {Kind::Plain, 1, {0x60}, 0}, {Kind::Plain, 1, {0x61}, 0}, {Kind::Plain, 1, {0x62}, 0},  // U+0040
    {Kind::Plain, 1, {0x64}, 0}, {Kind::Plain, 1, {0x66}, 0}, {Kind::Plain, 1, {0x67}, 0}, {Kind::Plain, 1, {0x68}, 0},  // U+0044
    {Kind::Plain, 1, {0x69}, 0}, {Kind::Plain, 1, {0x6A}, 0}, {Kind::Plain, 1, {0x6B}, 0}, {Kind::Plain, 1, {0x6C}, 0},  // U+0048
    {Kind::Plain, 1, {0x6D}, 0}, {Kind::Plain, 1, {0x6F}, 0}, {Kind::Plain, 1, {0x70}, 0}, {Kind::Plain, 1, {0x72}, 0},  // U+004C
    {Kind::Plain, 1, {0x73}, 0}, {Kind::Plain, 1, {0x74}, 0}, {Kind::Plain, 1, {0x75}, 0}, {Kind::Plain, 1, {0x76}, 0},  // U+0050
    {Kind::Plain, 1, {0x77}, 0}, {Kind::Plain, 1, {0x78}, 0}, {Kind::Plain, 1, {0x7A}, 0}, {Kind::Plain, 1, {0x7B}, 0},  // U+0054
    {Kind::Plain, 1, {0x7C}, 0}, {Kind::Plain, 1, {0x7D}, 0}, {Kind::Plain, 1, {0x7E}, 0}, {Kind::Plain, 1, {0x28}, 0},  // U+0058
    {Kind::Plain, 1, {0x29}, 0}, {Kind::Plain, 1, {0x2A}, 0}, {Kind::Plain, 1, {0x2B}, 0}, {Kind::Plain, 1, {0x2C}, 0},  // U+005C
    {Kind::Plain, 1, {0x2D}, 0}, {Kind::Plain, 1, {0x60}, 0}, {Kind::Plain, 1, {0x61}, 0}, {Kind::Plain, 1, {0x62}, 0},  // U+0060
    {Kind::Plain, 1, {0x64}, 0}, {Kind::Plain, 1, {0x66}, 0}, {Kind::Plain, 1, {0x67}, 0}, {Kind::Plain, 1, {0x68}, 0},  // U+0064
    {Kind::Plain, 1, {0x69}, 0}, {Kind::Plain, 1, {0x6A}, 0}, {Kind::Plain, 1, {0x6B}, 0}, {Kind::Plain, 1, {0x6C}, 0},  // U+0068
    {Kind::Plain, 1, {0x6D}, 0}, {Kind::Plain, 1, {0x6F}, 0}, {Kind::Plain, 1, {0x70}, 0}, {Kind::Plain, 1, {0x72}, 0},  // U+006C
    {Kind::Plain, 1, {0x73}, 0}, {Kind::Plain, 1, {0x74}, 0}, {Kind::Plain, 1, {0x75}, 0}, {Kind::Plain, 1, {0x76}, 0},  // U+0070
    {Kind::Plain, 1, {0x77}, 0}, {Kind::Plain, 1, {0x78}, 0}, {Kind::Plain, 1, {0x7A}, 0}, {Kind::Plain, 1, {0x7B}, 0},  // U+0074
    {Kind::Plain, 1, {0x7C}, 0}, {Kind::Plain, 1, {0x7D}, 0}, {Kind::Plain, 1, {0x7E}, 0}, {Kind::Plain, 1, {0x2E}, 0},  // U+0078
    {Kind::Plain, 1, {0x2F}, 0}, {Kind::Plain, 1, {0x30}, 0}, {Kind::Plain, 1, {0x31}, 0}, {Kind::Plain, 1, {0x10}, 0},  // U+007C
    {Kind::Plain, 1, {0x10}, 0}, {Kind::Plain, 1, {0x10}, 0}, {Kind::Plain, 1, {0x18}, 0}, {Kind::Plain, 1, {0x32}, 0},  // U+0080
    {Kind::Plain, 1, {0x13}, 0}, {Kind::Plain, 1, {0x33}, 0}, {Kind::Plain, 1, {0x34}, 0}, {Kind::Plain, 1, {0x35}, 0},  // U+0084
    {Kind::Plain, 1, {0x36}, 0}, {Kind::Plain, 1, {0x37}, 0}, {Kind::Accented, 1, {0x76}, 0xA0}, {Kind::Plain, 1, {0x18}, 0},  // U+0088
    {Kind::Plain, 2, {0x72, 0x66}, 0}, {Kind::Plain, 1, {0x10}, 0}, {Kind::Plain, 1, {0x10}, 0}, {Kind::Plain, 1, {0x10}, 0},  // U+008C
    {Kind::Plain, 1, {0x10}, 0}, {Kind::Plain, 1, {0x18}, 0}, {Kind::Plain, 1, {0x18}, 0}, {Kind::Plain, 1, {0x13}, 0},  // U+0090
    {Kind::Plain, 1, {0x13}, 0}, {Kind::Plain, 1, {0x38}, 0}, {Kind::Plain, 1, {0x1E}, 0}, {Kind::Plain, 1, {0x1E}, 0},  // U+0094
    {Kind::Plain, 1, {0x39}, 0}, {Kind::Plain, 1, {0x3A}, 0}, {Kind::Accented, 1, {0x76}, 0xA0}, {Kind::Plain, 1, {0x18}, 0},  // U+0098
    {Kind::Plain, 2, {0x72, 0x66}, 0}, {Kind::Plain, 1, {0x10}, 0}, {Kind::Plain, 1, {0x10}, 0}, {Kind::Accented, 1, {0x7D}, 0x60},  // U+009C
    {Kind::Plain, 1, {0x11}, 0}, {Kind::Plain, 1, {0x3B}, 0}, {Kind::Plain, 1, {0x3C}, 0}, {Kind::Plain, 1, {0x3D}, 0},  // U+00A0
    {Kind::Plain, 1, {0x3E}, 0}, {Kind::Plain, 1, {0x3F}, 0}, {Kind::Plain, 1, {0x40}, 0}, {Kind::Plain, 1, {0x41}, 0},  // U+00A4
    {Kind::Plain, 1, {0x42}, 0}, {Kind::Plain, 1, {0x43}, 0}, {Kind::Plain, 1, {0x44}, 0}, {Kind::Plain, 1, {0x13}, 0},  // U+00A8
    {Kind::Plain, 1, {0x45}, 0}, {Kind::Plain, 1, {0x1E}, 0}, {Kind::Plain, 1, {0x46}, 0}, {Kind::Plain, 1, {0x47}, 0},  // U+00AC
    {Kind::Plain, 1, {0x48}, 0}, {Kind::Plain, 1, {0x49}, 0}, {Kind::Plain, 1, {0x58}, 0}, {Kind::Plain, 1, {0x59}, 0},  // U+00B0
    {Kind::Plain, 1, {0x4A}, 0}, {Kind::Plain, 1, {0x4B}, 0}, {Kind::Plain, 1, {0x4C}, 0}, {Kind::Plain, 1, {0x4D}, 0},  // U+00B4
    {Kind::Plain, 1, {0x4E}, 0}, {Kind::Plain, 1, {0x57}, 0}, {Kind::Plain, 1, {0x4F}, 0}, {Kind::Plain, 1, {0x13}, 0},  // U+00B8
    {Kind::Plain, 1, {0x50}, 0}, {Kind::Plain, 1, {0x51}, 0}, {Kind::Plain, 1, {0x52}, 0}, {Kind::Plain, 1, {0x53}, 0},  // U+00BC
    {Kind::Accented, 1, {0x60}, 0x30}, {Kind::Accented, 1, {0x60}, 0x40}, {Kind::Accented, 1, {0x60}, 0x50}, {Kind::Accented, 1, {0x60}, 0x70},  // U+00C0
    {Kind::Accented, 1, {0x60}, 0x60}, {Kind::Accented, 1, {0x60}, 0x80}, {Kind::Plain, 2, {0x60, 0x66}, 0}, {Kind::Accented, 1, {0x62}, 0x90},  // U+00C4
    {Kind::Accented, 1, {0x66}, 0x30}, {Kind::Accented, 1, {0x66}, 0x40}, {Kind::Accented, 1, {0x66}, 0x50}, {Kind::Accented, 1, {0x66}, 0x60},  // U+00C8
    {Kind::Accented, 1, {0x6A}, 0x30}, {Kind::Accented, 1, {0x6A}, 0x40}, {Kind::Accented, 1, {0x6A}, 0x50}, {Kind::Accented, 1, {0x6A}, 0x60},  // U+00CC
    {Kind::Plain, 1, {0x65}, 0}, {Kind::Accented, 1, {0x70}, 0x70}, {Kind::Accented, 1, {0x72}, 0x30}, {Kind::Accented, 1, {0x72}, 0x40},  // U+00D0
    {Kind::Accented, 1, {0x72}, 0x50}, {Kind::Accented, 1, {0x72}, 0x70}, {Kind::Accented, 1, {0x72}, 0x60}, {Kind::Plain, 1, {0x54}, 0},  // U+00D4
    {Kind::Plain, 1, {0x81}, 0}, {Kind::Accented, 1, {0x78}, 0x30}, {Kind::Accented, 1, {0x78}, 0x40}, {Kind::Accented, 1, {0x78}, 0x50},  // U+00D8
    {Kind::Accented, 1, {0x78}, 0x60}, {Kind::Accented, 1, {0x7D}, 0x40}, {Kind::Plain, 1, {0x7F}, 0}, {Kind::Plain, 2, {0x76, 0x76}, 0},  // U+00DC
    {Kind::Accented, 1, {0x60}, 0x30}, {Kind::Accented, 1, {0x60}, 0x40}, {Kind::Accented, 1, {0x60}, 0x50}, {Kind::Accented, 1, {0x60}, 0x70},  // U+00E0
    {Kind::Accented, 1, {0x60}, 0x60}, {Kind::Accented, 1, {0x60}, 0x80}, {Kind::Plain, 2, {0x60, 0x66}, 0}, {Kind::Accented, 1, {0x62}, 0x90},  // U+00E4
    {Kind::Accented, 1, {0x66}, 0x30}, {Kind::Accented, 1, {0x66}, 0x40}, {Kind::Accented, 1, {0x66}, 0x50}, {Kind::Accented, 1, {0x66}, 0x60},  // U+00E8
    {Kind::Accented, 1, {0x6A}, 0x30}, {Kind::Accented, 1, {0x6A}, 0x40}, {Kind::Accented, 1, {0x6A}, 0x50}, {Kind::Accented, 1, {0x6A}, 0x60},  // U+00EC
    {Kind::Plain, 1, {0x65}, 0}, {Kind::Accented, 1, {0x70}, 0x70}, {Kind::Accented, 1, {0x72}, 0x30}, {Kind::Accented, 1, {0x72}, 0x40},  // U+00F0
    {Kind::Accented, 1, {0x72}, 0x50}, {Kind::Accented, 1, {0x72}, 0x70}, {Kind::Accented, 1, {0x72}, 0x60}, {Kind::Plain, 1, {0x55}, 0},  // U+00F4
    {Kind::Plain, 1, {0x81}, 0}, {Kind::Accented, 1, {0x78}, 0x30}, {Kind::Accented, 1, {0x78}, 0x40}, {Kind::Accented, 1, {0x78}, 0x50},  // U+00F8
    {Kind::Accented, 1, {0x78}, 0x60}, {Kind::Accented, 1, {0x7D}, 0x40}, {Kind::Plain, 1, {0x7F}, 0}, {Kind::Accented, 1, {0x7D}, 0x60},  // U+00FC
};

// A letter and its capital share one weight, so keys do not tell case apart: U+0041 and U+0061 are
// both 4A. The apostrophe U+0027 and the hyphen U+002D are Unprintable here, so they have no part
// in the comparison of weights, and a word with a hyphen sorts right after the same word without
// it. Some characters weigh as two letters: U+00DF has 6B 6B, the weight of S twice.
constexpr CharWeight kGeneralLegacy[256] = {
    kIgnored, {Kind::Unprintable, 1, {0x03}, 0}, {Kind::Unprintable, 1, {0x04}, 0}, {Kind::Unprintable, 1, {0x05}, 0},  // U+0000
    {Kind::Unprintable, 1, {0x06}, 0}, {Kind::Unprintable, 1, {0x07}, 0}, {Kind::Unprintable, 1, {0x08}, 0}, {Kind::Unprintable, 1, {0x09}, 0},  // U+0004
    {Kind::Unprintable, 1, {0x0A}, 0}, {Kind::Plain, 2, {0x08, 0x03}, 0}, {Kind::Plain, 2, {0x08, 0x04}, 0}, {Kind::Plain, 2, {0x08, 0x05}, 0},  // U+0008
    {Kind::Plain, 2, {0x08, 0x06}, 0}, {Kind::Plain, 2, {0x08, 0x07}, 0}, {Kind::Unprintable, 1, {0x0B}, 0}, {Kind::Unprintable, 1, {0x0C}, 0},  // U+000C
    {Kind::Unprintable, 1, {0x0D}, 0}, {Kind::Unprintable, 1, {0x0E}, 0}, {Kind::Unprintable, 1, {0x0F}, 0}, {Kind::Unprintable, 1, {0x10}, 0},  // U+0010
    {Kind::Unprintable, 1, {0x11}, 0}, {Kind::Unprintable, 1, {0x12}, 0}, {Kind::Unprintable, 1, {0x13}, 0}, {Kind::Unprintable, 1, {0x14}, 0},  // U+0014
    {Kind::Unprintable, 1, {0x15}, 0}, {Kind::Unprintable, 1, {0x16}, 0}, {Kind::Unprintable, 1, {0x17}, 0}, {Kind::Unprintable, 1, {0x18}, 0},  // U+0018
    {Kind::Unprintable, 1, {0x19}, 0}, {Kind::Unprintable, 1, {0x1A}, 0}, {Kind::Unprintable, 1, {0x1B}, 0}, {Kind::Unprintable, 1, {0x1C}, 0},  // U+001C
    {Kind::Plain, 1, {0x07}, 0}, {Kind::Plain, 1, {0x09}, 0}, {Kind::Plain, 1, {0x0A}, 0}, {Kind::Plain, 1, {0x0C}, 0},  // U+0020
    {Kind::Plain, 1, {0x0E}, 0}, {Kind::Plain, 1, {0x10}, 0}, {Kind::Plain, 1, {0x12}, 0}, {Kind::Unprintable, 1, {0x80}, 0},  // U+0024
    {Kind::Plain, 1, {0x14}, 0}, {Kind::Plain, 1, {0x16}, 0}, {Kind::Plain, 1, {0x18}, 0}, {Kind::Plain, 1, {0x2C}, 0},  // U+0028
    {Kind::Plain, 1, {0x1A}, 0}, {Kind::Unprintable, 1, {0x82}, 0}, {Kind::Plain, 1, {0x1C}, 0}, {Kind::Plain, 1, {0x1E}, 0},  // U+002C
    {Kind::Plain, 1, {0x36}, 0}, {Kind::Plain, 1, {0x38}, 0}, {Kind::Plain, 1, {0x3A}, 0}, {Kind::Plain, 1, {0x3C}, 0},  // U+0030
    {Kind::Plain, 1, {0x3E}, 0}, {Kind::Plain, 1, {0x40}, 0}, {Kind::Plain, 1, {0x42}, 0}, {Kind::Plain, 1, {0x44}, 0},  // U+0034
    {Kind::Plain, 1, {0x46}, 0}, {Kind::Plain, 1, {0x48}, 0}, {Kind::Plain, 1, {0x20}, 0}, {Kind::Plain, 1, {0x22}, 0},  // U+0038
    {Kind::Plain, 1, {0x2E}, 0}, {Kind::Plain, 1, {0x30}, 0}, {Kind::Plain, 1, {0x32}, 0}, {Kind::Plain, 1, {0x24}, 0},  // U+003C
    {Kind::Plain, 1, {0x26}, 0}, {Kind::Plain, 1, {0x4A}, 0}, {Kind::Plain, 1, {0x4C}, 0}, {Kind::Plain, 1, {0x4D}, 0},  // U+0040
    {Kind::Plain, 1, {0x4F}, 0}, {Kind::Plain, 1, {0x51}, 0}, {Kind::Plain, 1, {0x53}, 0}, {Kind::Plain, 1, {0x55}, 0},  // U+0044
    {Kind::Plain, 1, {0x57}, 0}, {Kind::Plain, 1, {0x59}, 0}, {Kind::Plain, 1, {0x5B}, 0}, {Kind::Plain, 1, {0x5C}, 0},  // U+0048
    {Kind::Plain, 1, {0x5E}, 0}, {Kind::Plain, 1, {0x60}, 0}, {Kind::Plain, 1, {0x62}, 0}, {Kind::Plain, 1, {0x64}, 0},  // U+004C
    {Kind::Plain, 1, {0x66}, 0}, {Kind::Plain, 1, {0x68}, 0}, {Kind::Plain, 1, {0x69}, 0}, {Kind::Plain, 1, {0x6B}, 0},  // U+0050
    {Kind::Plain, 1, {0x6D}, 0}, {Kind::Plain, 1, {0x6F}, 0}, {Kind::Plain, 1, {0x71}, 0}, {Kind::Plain, 1, {0x73}, 0},  // U+0054
    {Kind::Plain, 1, {0x75}, 0}, {Kind::Plain, 1, {0x76}, 0}, {Kind::Plain, 1, {0x78}, 0}, {Kind::Plain, 1, {0x27}, 0},  // U+0058
    {Kind::Plain, 1, {0x29}, 0}, {Kind::Plain, 1, {0x2A}, 0}, {Kind::Plain, 2, {0x2B, 0x02}, 0}, {Kind::Plain, 2, {0x2B, 0x03}, 0},  // U+005C
    {Kind::Plain, 2, {0x2B, 0x07}, 0}, {Kind::Plain, 1, {0x4A}, 0}, {Kind::Plain, 1, {0x4C}, 0}, {Kind::Plain, 1, {0x4D}, 0},  // U+0060
    {Kind::Plain, 1, {0x4F}, 0}, {Kind::Plain, 1, {0x51}, 0}, {Kind::Plain, 1, {0x53}, 0}, {Kind::Plain, 1, {0x55}, 0},  // U+0064
    {Kind::Plain, 1, {0x57}, 0}, {Kind::Plain, 1, {0x59}, 0}, {Kind::Plain, 1, {0x5B}, 0}, {Kind::Plain, 1, {0x5C}, 0},  // U+0068
    {Kind::Plain, 1, {0x5E}, 0}, {Kind::Plain, 1, {0x60}, 0}, {Kind::Plain, 1, {0x62}, 0}, {Kind::Plain, 1, {0x64}, 0},  // U+006C
    {Kind::Plain, 1, {0x66}, 0}, {Kind::Plain, 1, {0x68}, 0}, {Kind::Plain, 1, {0x69}, 0}, {Kind::Plain, 1, {0x6B}, 0},  // U+0070
    {Kind::Plain, 1, {0x6D}, 0}, {Kind::Plain, 1, {0x6F}, 0}, {Kind::Plain, 1, {0x71}, 0}, {Kind::Plain, 1, {0x73}, 0},  // U+0074
    {Kind::Plain, 1, {0x75}, 0}, {Kind::Plain, 1, {0x76}, 0}, {Kind::Plain, 1, {0x78}, 0}, {Kind::Plain, 2, {0x2B, 0x09}, 0},  // U+0078
    {Kind::Plain, 2, {0x2B, 0x0B}, 0}, {Kind::Plain, 2, {0x2B, 0x0D}, 0}, {Kind::Plain, 2, {0x2B, 0x0F}, 0}, {Kind::Unprintable, 1, {0x1D}, 0},  // U+007C
    {Kind::Unprintable, 1, {0x1E}, 0}, {Kind::Unprintable, 1, {0x1F}, 0}, {Kind::Unprintable, 1, {0x20}, 0}, {Kind::Unprintable, 1, {0x21}, 0},  // U+0080
    {Kind::Unprintable, 1, {0x22}, 0}, {Kind::Unprintable, 1, {0x23}, 0}, {Kind::Unprintable, 1, {0x24}, 0}, {Kind::Unprintable, 1, {0x25}, 0},  // U+0084
    {Kind::Unprintable, 1, {0x26}, 0}, {Kind::Unprintable, 1, {0x27}, 0}, {Kind::Unprintable, 1, {0x28}, 0}, {Kind::Unprintable, 1, {0x29}, 0},  // U+0088
    {Kind::Unprintable, 1, {0x2A}, 0}, {Kind::Unprintable, 1, {0x2B}, 0}, {Kind::Unprintable, 1, {0x2C}, 0}, {Kind::Unprintable, 1, {0x2D}, 0},  // U+008C
    {Kind::Unprintable, 1, {0x2E}, 0}, {Kind::Unprintable, 1, {0x2F}, 0}, {Kind::Unprintable, 1, {0x30}, 0}, {Kind::Unprintable, 1, {0x31}, 0},  // U+0090
    {Kind::Unprintable, 1, {0x32}, 0}, {Kind::Unprintable, 1, {0x33}, 0}, {Kind::Unprintable, 1, {0x34}, 0}, {Kind::Unprintable, 1, {0x35}, 0},  // U+0094
    {Kind::Unprintable, 1, {0x36}, 0}, {Kind::Unprintable, 1, {0x37}, 0}, {Kind::Unprintable, 1, {0x38}, 0}, {Kind::Unprintable, 1, {0x39}, 0},  // U+0098
    {Kind::Unprintable, 1, {0x3A}, 0}, {Kind::Unprintable, 1, {0x3B}, 0}, {Kind::Unprintable, 1, {0x3C}, 0}, {Kind::Unprintable, 1, {0x3D}, 0},  // U+009C
    {Kind::Plain, 2, {0x08, 0x02}, 0}, {Kind::Plain, 2, {0x2B, 0x10}, 0}, {Kind::Plain, 2, {0x34, 0xA6}, 0}, {Kind::Plain, 2, {0x34, 0xA7}, 0},  // U+00A0
    {Kind::Plain, 2, {0x34, 0xA8}, 0}, {Kind::Plain, 2, {0x34, 0xA9}, 0}, {Kind::Plain, 2, {0x2B, 0x11}, 0}, {Kind::Plain, 2, {0x34, 0xAA}, 0},  // U+00A4
    {Kind::Plain, 2, {0x2B, 0x12}, 0}, {Kind::Plain, 2, {0x34, 0xAB}, 0}, {Kind::Accented, 1, {0x4A}, 0x03}, {Kind::Plain, 2, {0x33, 0x05}, 0},  // U+00A8
    {Kind::Plain, 2, {0x34, 0xAC}, 0}, {Kind::Unprintable, 1, {0x83}, 0}, {Kind::Plain, 2, {0x34, 0xAD}, 0}, {Kind::Plain, 2, {0x2B, 0x13}, 0},  // U+00AC
    {Kind::Plain, 2, {0x34, 0xAE}, 0}, {Kind::Plain, 2, {0x33, 0x04}, 0}, {Kind::Plain, 1, {0x3A}, 0}, {Kind::Plain, 1, {0x3C}, 0},  // U+00B0
    {Kind::Plain, 2, {0x2B, 0x14}, 0}, {Kind::Plain, 2, {0x34, 0xAF}, 0}, {Kind::Plain, 2, {0x34, 0xB0}, 0}, {Kind::Plain, 2, {0x34, 0xB1}, 0},  // U+00B4
    {Kind::Plain, 2, {0x2B, 0x15}, 0}, {Kind::Plain, 1, {0x38}, 0}, {Kind::Accented, 1, {0x64}, 0x03}, {Kind::Plain, 2, {0x33, 0x07}, 0},  // U+00B8
    {Kind::Plain, 2, {0x37, 0x12}, 0}, {Kind::Plain, 2, {0x37, 0x16}, 0}, {Kind::Plain, 2, {0x37, 0x1A}, 0}, {Kind::Plain, 2, {0x2B, 0x16}, 0},  // U+00BC
    {Kind::Accented, 1, {0x4A}, 0x0F}, {Kind::Accented, 1, {0x4A}, 0x0E}, {Kind::Accented, 1, {0x4A}, 0x12}, {Kind::Accented, 1, {0x4A}, 0x19},  // U+00C0
    {Kind::Accented, 1, {0x4A}, 0x13}, {Kind::Accented, 1, {0x4A}, 0x1A}, {Kind::Plain, 2, {0x4A, 0x51}, 0}, {Kind::Accented, 1, {0x4D}, 0x1C},  // U+00C4
    {Kind::Accented, 1, {0x51}, 0x0F}, {Kind::Accented, 1, {0x51}, 0x0E}, {Kind::Accented, 1, {0x51}, 0x12}, {Kind::Accented, 1, {0x51}, 0x13},  // U+00C8
    {Kind::Accented, 1, {0x59}, 0x0F}, {Kind::Accented, 1, {0x59}, 0x0E}, {Kind::Accented, 1, {0x59}, 0x12}, {Kind::Accented, 1, {0x59}, 0x13},  // U+00CC
    {Kind::Accented, 1, {0x4F}, 0x68}, {Kind::Accented, 1, {0x62}, 0x19}, {Kind::Accented, 1, {0x64}, 0x0F}, {Kind::Accented, 1, {0x64}, 0x0E},  // U+00D0
    {Kind::Accented, 1, {0x64}, 0x12}, {Kind::Accented, 1, {0x64}, 0x19}, {Kind::Accented, 1, {0x64}, 0x13}, {Kind::Plain, 2, {0x33, 0x09}, 0},  // U+00D4
    {Kind::Accented, 1, {0x64}, 0x21}, {Kind::Accented, 1, {0x6F}, 0x0F}, {Kind::Accented, 1, {0x6F}, 0x0E}, {Kind::Accented, 1, {0x6F}, 0x12},  // U+00D8
    {Kind::Accented, 1, {0x6F}, 0x13}, {Kind::Accented, 1, {0x76}, 0x0E}, {Kind::Plain, 2, {0x6D, 0x57}, 0}, {Kind::Plain, 2, {0x6B, 0x6B}, 0},  // U+00DC
    {Kind::Accented, 1, {0x4A}, 0x0F}, {Kind::Accented, 1, {0x4A}, 0x0E}, {Kind::Accented, 1, {0x4A}, 0x12}, {Kind::Accented, 1, {0x4A}, 0x19},  // U+00E0
    {Kind::Accented, 1, {0x4A}, 0x13}, {Kind::Accented, 1, {0x4A}, 0x1A}, {Kind::Plain, 2, {0x4A, 0x51}, 0}, {Kind::Accented, 1, {0x4D}, 0x1C},  // U+00E4
    {Kind::Accented, 1, {0x51}, 0x0F}, {Kind::Accented, 1, {0x51}, 0x0E}, {Kind::Accented, 1, {0x51}, 0x12}, {Kind::Accented, 1, {0x51}, 0x13},  // U+00E8
    {Kind::Accented, 1, {0x59}, 0x0F}, {Kind::Accented, 1, {0x59}, 0x0E}, {Kind::Accented, 1, {0x59}, 0x12}, {Kind::Accented, 1, {0x59}, 0x13},  // U+00EC
    {Kind::Accented, 1, {0x4F}, 0x68}, {Kind::Accented, 1, {0x62}, 0x19}, {Kind::Accented, 1, {0x64}, 0x0F}, {Kind::Accented, 1, {0x64}, 0x0E},  // U+00F0
    {Kind::Accented, 1, {0x64}, 0x12}, {Kind::Accented, 1, {0x64}, 0x19}, {Kind::Accented, 1, {0x64}, 0x13}, {Kind::Plain, 2, {0x33, 0x0A}, 0},  // U+00F4
    {Kind::Accented, 1, {0x64}, 0x21}, {Kind::Accented, 1, {0x6F}, 0x0F}, {Kind::Accented, 1, {0x6F}, 0x0E}, {Kind::Accented, 1, {0x6F}, 0x12},  // U+00F8
    {Kind::Accented, 1, {0x6F}, 0x13}, {Kind::Accented, 1, {0x76}, 0x0E}, {Kind::Plain, 2, {0x6D, 0x57}, 0}, {Kind::Accented, 1, {0x76}, 0x13},  // U+00FC
};

// Each weight here is two bytes long, or four where a character counts as two letters, so keys are
// longer than in the legacy order. The tables also sort characters into different kinds: U+0080 to
// U+009F share the weight 0C FA and differ by accent code alone, while the legacy table has them
// as Unprintable, and U+00AD is Ignored here but Unprintable there. Keys made with the two tables
// therefore cannot be compared with each other.
constexpr CharWeight kGeneral[256] = {
    kIgnored, {Kind::Unprintable, 1, {0x03}, 0}, {Kind::Unprintable, 1, {0x04}, 0}, {Kind::Unprintable, 1, {0x05}, 0},  // U+0000
    {Kind::Unprintable, 1, {0x06}, 0}, {Kind::Unprintable, 1, {0x07}, 0}, {Kind::Unprintable, 1, {0x08}, 0}, {Kind::Unprintable, 1, {0x09}, 0},  // U+0004
    {Kind::Unprintable, 1, {0x0A}, 0}, {Kind::Plain, 2, {0x07, 0x05}, 0}, {Kind::Plain, 2, {0x07, 0x06}, 0}, {Kind::Plain, 2, {0x07, 0x07}, 0},  // U+0008
    {Kind::Plain, 2, {0x07, 0x08}, 0}, {Kind::Plain, 2, {0x07, 0x09}, 0}, {Kind::Unprintable, 1, {0x0B}, 0}, {Kind::Unprintable, 1, {0x0C}, 0},  // U+000C
    {Kind::Unprintable, 1, {0x0D}, 0}, {Kind::Unprintable, 1, {0x0E}, 0}, {Kind::Unprintable, 1, {0x0F}, 0}, {Kind::Unprintable, 1, {0x10}, 0},  // U+0010
    {Kind::Unprintable, 1, {0x11}, 0}, {Kind::Unprintable, 1, {0x12}, 0}, {Kind::Unprintable, 1, {0x13}, 0}, {Kind::Unprintable, 1, {0x14}, 0},  // U+0014
    {Kind::Unprintable, 1, {0x15}, 0}, {Kind::Unprintable, 1, {0x16}, 0}, {Kind::Unprintable, 1, {0x17}, 0}, {Kind::Unprintable, 1, {0x18}, 0},  // U+0018
    {Kind::Unprintable, 1, {0x19}, 0}, {Kind::Unprintable, 1, {0x1A}, 0}, {Kind::Unprintable, 1, {0x1B}, 0}, {Kind::Unprintable, 1, {0x1C}, 0},  // U+001C
    {Kind::Plain, 2, {0x07, 0x02}, 0}, {Kind::Plain, 2, {0x07, 0x1C}, 0}, {Kind::Plain, 2, {0x07, 0x1D}, 0}, {Kind::Plain, 2, {0x07, 0x1F}, 0},  // U+0020
    {Kind::Plain, 2, {0x07, 0x21}, 0}, {Kind::Plain, 2, {0x07, 0x23}, 0}, {Kind::Plain, 2, {0x07, 0x25}, 0}, {Kind::Unprintable, 1, {0x80}, 0},  // U+0024
    {Kind::Plain, 2, {0x07, 0x27}, 0}, {Kind::Plain, 2, {0x07, 0x2A}, 0}, {Kind::Plain, 2, {0x07, 0x2D}, 0}, {Kind::Plain, 2, {0x08, 0x03}, 0},  // U+0028
    {Kind::Plain, 2, {0x07, 0x2F}, 0}, {Kind::Unprintable, 1, {0x82}, 0}, {Kind::Plain, 2, {0x07, 0x33}, 0}, {Kind::Plain, 2, {0x07, 0x35}, 0},  // U+002C
    {Kind::Plain, 2, {0x0D, 0x17}, 0}, {Kind::Plain, 2, {0x0D, 0x19}, 0}, {Kind::Plain, 2, {0x0D, 0x1A}, 0}, {Kind::Plain, 2, {0x0D, 0x1B}, 0},  // U+0030
    {Kind::Plain, 2, {0x0D, 0x1C}, 0}, {Kind::Plain, 2, {0x0D, 0x1D}, 0}, {Kind::Plain, 2, {0x0D, 0x1E}, 0}, {Kind::Plain, 2, {0x0D, 0x1F}, 0},  // U+0034
    {Kind::Plain, 2, {0x0D, 0x20}, 0}, {Kind::Plain, 2, {0x0D, 0x21}, 0}, {Kind::Plain, 2, {0x07, 0x37}, 0}, {Kind::Plain, 2, {0x07, 0x3A}, 0},  // U+0038
    {Kind::Plain, 2, {0x08, 0x0E}, 0}, {Kind::Plain, 2, {0x08, 0x12}, 0}, {Kind::Plain, 2, {0x08, 0x14}, 0}, {Kind::Plain, 2, {0x07, 0x3C}, 0},  // U+003C
    {Kind::Plain, 2, {0x07, 0x3E}, 0}, {Kind::Plain, 2, {0x0E, 0x02}, 0}, {Kind::Plain, 2, {0x0E, 0x09}, 0}, {Kind::Plain, 2, {0x0E, 0x0A}, 0},  // U+0040
    {Kind::Plain, 2, {0x0E, 0x1A}, 0}, {Kind::Plain, 2, {0x0E, 0x21}, 0}, {Kind::Plain, 2, {0x0E, 0x23}, 0}, {Kind::Plain, 2, {0x0E, 0x25}, 0},  // U+0044
    {Kind::Plain, 2, {0x0E, 0x2C}, 0}, {Kind::Plain, 2, {0x0E, 0x32}, 0}, {Kind::Plain, 2, {0x0E, 0x35}, 0}, {Kind::Plain, 2, {0x0E, 0x36}, 0},  // U+0048
    {Kind::Plain, 2, {0x0E, 0x48}, 0}, {Kind::Plain, 2, {0x0E, 0x51}, 0}, {Kind::Plain, 2, {0x0E, 0x70}, 0}, {Kind::Plain, 2, {0x0E, 0x7C}, 0},  // U+004C
    {Kind::Plain, 2, {0x0E, 0x7E}, 0}, {Kind::Plain, 2, {0x0E, 0x89}, 0}, {Kind::Plain, 2, {0x0E, 0x8A}, 0}, {Kind::Plain, 2, {0x0E, 0x91}, 0},  // U+0050
    {Kind::Plain, 2, {0x0E, 0x99}, 0}, {Kind::Plain, 2, {0x0E, 0x9F}, 0}, {Kind::Plain, 2, {0x0E, 0xA2}, 0}, {Kind::Plain, 2, {0x0E, 0xA4}, 0},  // U+0054
    {Kind::Plain, 2, {0x0E, 0xA6}, 0}, {Kind::Plain, 2, {0x0E, 0xA7}, 0}, {Kind::Plain, 2, {0x0E, 0xA9}, 0}, {Kind::Plain, 2, {0x07, 0x3F}, 0},  // U+0058
    {Kind::Plain, 2, {0x07, 0x41}, 0}, {Kind::Plain, 2, {0x07, 0x42}, 0}, {Kind::Plain, 2, {0x07, 0x43}, 0}, {Kind::Plain, 2, {0x07, 0x44}, 0},  // U+005C
    {Kind::Plain, 2, {0x07, 0x48}, 0}, {Kind::Plain, 2, {0x0E, 0x02}, 0}, {Kind::Plain, 2, {0x0E, 0x09}, 0}, {Kind::Plain, 2, {0x0E, 0x0A}, 0},  // U+0060
    {Kind::Plain, 2, {0x0E, 0x1A}, 0}, {Kind::Plain, 2, {0x0E, 0x21}, 0}, {Kind::Plain, 2, {0x0E, 0x23}, 0}, {Kind::Plain, 2, {0x0E, 0x25}, 0},  // U+0064
    {Kind::Plain, 2, {0x0E, 0x2C}, 0}, {Kind::Plain, 2, {0x0E, 0x32}, 0}, {Kind::Plain, 2, {0x0E, 0x35}, 0}, {Kind::Plain, 2, {0x0E, 0x36}, 0},  // U+0068
    {Kind::Plain, 2, {0x0E, 0x48}, 0}, {Kind::Plain, 2, {0x0E, 0x51}, 0}, {Kind::Plain, 2, {0x0E, 0x70}, 0}, {Kind::Plain, 2, {0x0E, 0x7C}, 0},  // U+006C
    {Kind::Plain, 2, {0x0E, 0x7E}, 0}, {Kind::Plain, 2, {0x0E, 0x89}, 0}, {Kind::Plain, 2, {0x0E, 0x8A}, 0}, {Kind::Plain, 2, {0x0E, 0x91}, 0},  // U+0070
    {Kind::Plain, 2, {0x0E, 0x99}, 0}, {Kind::Plain, 2, {0x0E, 0x9F}, 0}, {Kind::Plain, 2, {0x0E, 0xA2}, 0}, {Kind::Plain, 2, {0x0E, 0xA4}, 0},  // U+0074
    {Kind::Plain, 2, {0x0E, 0xA6}, 0}, {Kind::Plain, 2, {0x0E, 0xA7}, 0}, {Kind::Plain, 2, {0x0E, 0xA9}, 0}, {Kind::Plain, 2, {0x07, 0x4A}, 0},  // U+0078
    {Kind::Plain, 2, {0x07, 0x4C}, 0}, {Kind::Plain, 2, {0x07, 0x4E}, 0}, {Kind::Plain, 2, {0x07, 0x50}, 0}, {Kind::Unprintable, 1, {0x1D}, 0},  // U+007C
    {Kind::Accented, 2, {0x0C, 0xFA}, 0x1D}, {Kind::Accented, 2, {0x0C, 0xFA}, 0x1E}, {Kind::Accented, 2, {0x0C, 0xFA}, 0x1F}, {Kind::Accented, 2, {0x0C, 0xFA}, 0x20},  // U+0080
    {Kind::Accented, 2, {0x0C, 0xFA}, 0x21}, {Kind::Accented, 2, {0x0C, 0xFA}, 0x22}, {Kind::Accented, 2, {0x0C, 0xFA}, 0x23}, {Kind::Accented, 2, {0x0C, 0xFA}, 0x24},  // U+0084
    {Kind::Accented, 2, {0x0C, 0xFA}, 0x25}, {Kind::Accented, 2, {0x0C, 0xFA}, 0x26}, {Kind::Accented, 2, {0x0C, 0xFA}, 0x27}, {Kind::Accented, 2, {0x0C, 0xFA}, 0x28},  // U+0088
    {Kind::Accented, 2, {0x0C, 0xFA}, 0x29}, {Kind::Accented, 2, {0x0C, 0xFA}, 0x2A}, {Kind::Accented, 2, {0x0C, 0xFA}, 0x2B}, {Kind::Accented, 2, {0x0C, 0xFA}, 0x2C},  // U+008C
    {Kind::Accented, 2, {0x0C, 0xFA}, 0x2D}, {Kind::Accented, 2, {0x0C, 0xFA}, 0x2E}, {Kind::Accented, 2, {0x0C, 0xFA}, 0x2F}, {Kind::Accented, 2, {0x0C, 0xFA}, 0x30},  // U+0090
    {Kind::Accented, 2, {0x0C, 0xFA}, 0x31}, {Kind::Accented, 2, {0x0C, 0xFA}, 0x32}, {Kind::Accented, 2, {0x0C, 0xFA}, 0x33}, {Kind::Accented, 2, {0x0C, 0xFA}, 0x34},  // U+0094
    {Kind::Accented, 2, {0x0C, 0xFA}, 0x35}, {Kind::Accented, 2, {0x0C, 0xFA}, 0x36}, {Kind::Accented, 2, {0x0C, 0xFA}, 0x37}, {Kind::Accented, 2, {0x0C, 0xFA}, 0x38},  // U+0098
    {Kind::Accented, 2, {0x0C, 0xFA}, 0x39}, {Kind::Accented, 2, {0x0C, 0xFA}, 0x3A}, {Kind::Accented, 2, {0x0C, 0xFA}, 0x3B}, {Kind::Accented, 2, {0x0C, 0xFA}, 0x3C},  // U+009C
    {Kind::Plain, 2, {0x07, 0x04}, 0}, {Kind::Plain, 2, {0x07, 0x51}, 0}, {Kind::Plain, 2, {0x07, 0x97}, 0}, {Kind::Plain, 2, {0x07, 0x98}, 0},  // U+00A0
    {Kind::Plain, 2, {0x07, 0x99}, 0}, {Kind::Plain, 2, {0x07, 0x9A}, 0}, {Kind::Plain, 2, {0x07, 0x52}, 0}, {Kind::Plain, 2, {0x0A, 0x06}, 0},  // U+00A4
    {Kind::Plain, 2, {0x07, 0x53}, 0}, {Kind::Plain, 2, {0x0A, 0x07}, 0}, {Kind::Accented, 2, {0x0E, 0x02}, 0x03}, {Kind::Plain, 2, {0x08, 0x18}, 0},  // U+00A8
    {Kind::Plain, 2, {0x0A, 0x08}, 0}, kIgnored, {Kind::Plain, 2, {0x0A, 0x09}, 0}, {Kind::Plain, 2, {0x07, 0x54}, 0},  // U+00AC
    {Kind::Plain, 2, {0x0A, 0x0A}, 0}, {Kind::Plain, 2, {0x08, 0x17}, 0}, {Kind::Plain, 2, {0x0D, 0x1A}, 0}, {Kind::Plain, 2, {0x0D, 0x1B}, 0},  // U+00B0
    {Kind::Plain, 2, {0x07, 0x55}, 0}, {Kind::Plain, 2, {0x0A, 0x0B}, 0}, {Kind::Plain, 2, {0x0A, 0x0C}, 0}, {Kind::Plain, 2, {0x0A, 0x0D}, 0},  // U+00B4
    {Kind::Plain, 2, {0x07, 0x56}, 0}, {Kind::Plain, 2, {0x0D, 0x19}, 0}, {Kind::Accented, 2, {0x0E, 0x7C}, 0x03}, {Kind::Plain, 2, {0x08, 0x1A}, 0},  // U+00B8
    {Kind::Accented, 2, {0x0D, 0x18}, 0xCE}, {Kind::Accented, 2, {0x0D, 0x18}, 0xD6}, {Kind::Accented, 2, {0x0D, 0x1B}, 0xDE}, {Kind::Plain, 2, {0x07, 0x57}, 0},  // U+00BC
    {Kind::Accented, 2, {0x0E, 0x02}, 0x0F}, {Kind::Accented, 2, {0x0E, 0x02}, 0x0E}, {Kind::Accented, 2, {0x0E, 0x02}, 0x12}, {Kind::Accented, 2, {0x0E, 0x02}, 0x19},  // U+00C0
    {Kind::Accented, 2, {0x0E, 0x02}, 0x13}, {Kind::Accented, 2, {0x0E, 0x02}, 0x1A}, {Kind::Plain, 4, {0x0E, 0x02, 0x0E, 0x21}, 0}, {Kind::Accented, 2, {0x0E, 0x0A}, 0x1C},  // U+00C4
    {Kind::Accented, 2, {0x0E, 0x21}, 0x0F}, {Kind::Accented, 2, {0x0E, 0x21}, 0x0E}, {Kind::Accented, 2, {0x0E, 0x21}, 0x12}, {Kind::Accented, 2, {0x0E, 0x21}, 0x13},  // U+00C8
    {Kind::Accented, 2, {0x0E, 0x32}, 0x0F}, {Kind::Accented, 2, {0x0E, 0x32}, 0x0E}, {Kind::Accented, 2, {0x0E, 0x32}, 0x12}, {Kind::Accented, 2, {0x0E, 0x32}, 0x13},  // U+00CC
    {Kind::Accented, 2, {0x0E, 0x1A}, 0x68}, {Kind::Accented, 2, {0x0E, 0x70}, 0x19}, {Kind::Accented, 2, {0x0E, 0x7C}, 0x0F}, {Kind::Accented, 2, {0x0E, 0x7C}, 0x0E},  // U+00D0
    {Kind::Accented, 2, {0x0E, 0x7C}, 0x12}, {Kind::Accented, 2, {0x0E, 0x7C}, 0x19}, {Kind::Accented, 2, {0x0E, 0x7C}, 0x13}, {Kind::Plain, 2, {0x08, 0x1C}, 0},  // U+00D4
    {Kind::Accented, 2, {0x0E, 0x7C}, 0x21}, {Kind::Accented, 2, {0x0E, 0x9F}, 0x0F}, {Kind::Accented, 2, {0x0E, 0x9F}, 0x0E}, {Kind::Accented, 2, {0x0E, 0x9F}, 0x12},  // U+00D8
    {Kind::Plain, 4, {0x0E, 0x9F, 0x0E, 0x21}, 0}, {Kind::Accented, 2, {0x0E, 0xA7}, 0x0E}, {Kind::Plain, 4, {0x0E, 0x99, 0x0E, 0x2C}, 0}, {Kind::Plain, 4, {0x0E, 0x91, 0x0E, 0x91}, 0},  // U+00DC
    {Kind::Accented, 2, {0x0E, 0x02}, 0x0F}, {Kind::Accented, 2, {0x0E, 0x02}, 0x0E}, {Kind::Accented, 2, {0x0E, 0x02}, 0x12}, {Kind::Accented, 2, {0x0E, 0x02}, 0x19},  // U+00E0
    {Kind::Accented, 2, {0x0E, 0x02}, 0x13}, {Kind::Accented, 2, {0x0E, 0x02}, 0x1A}, {Kind::Plain, 4, {0x0E, 0x02, 0x0E, 0x21}, 0}, {Kind::Accented, 2, {0x0E, 0x0A}, 0x1C},  // U+00E4
    {Kind::Accented, 2, {0x0E, 0x21}, 0x0F}, {Kind::Accented, 2, {0x0E, 0x21}, 0x0E}, {Kind::Accented, 2, {0x0E, 0x21}, 0x12}, {Kind::Accented, 2, {0x0E, 0x21}, 0x13},  // U+00E8
    {Kind::Accented, 2, {0x0E, 0x32}, 0x0F}, {Kind::Accented, 2, {0x0E, 0x32}, 0x0E}, {Kind::Accented, 2, {0x0E, 0x32}, 0x12}, {Kind::Accented, 2, {0x0E, 0x32}, 0x13},  // U+00EC
    {Kind::Accented, 2, {0x0E, 0x1A}, 0x68}, {Kind::Accented, 2, {0x0E, 0x70}, 0x19}, {Kind::Accented, 2, {0x0E, 0x7C}, 0x0F}, {Kind::Accented, 2, {0x0E, 0x7C}, 0x0E},  // U+00F0
    {Kind::Accented, 2, {0x0E, 0x7C}, 0x12}, {Kind::Accented, 2, {0x0E, 0x7C}, 0x19}, {Kind::Accented, 2, {0x0E, 0x7C}, 0x13}, {Kind::Plain, 2, {0x08, 0x1D}, 0},  // U+00F4
    {Kind::Accented, 2, {0x0E, 0x7C}, 0x21}, {Kind::Accented, 2, {0x0E, 0x9F}, 0x0F}, {Kind::Accented, 2, {0x0E, 0x9F}, 0x0E}, {Kind::Accented, 2, {0x0E, 0x9F}, 0x12},  // U+00F8
    {Kind::Plain, 4, {0x0E, 0x9F, 0x0E, 0x21}, 0}, {Kind::Accented, 2, {0x0E, 0xA7}, 0x0E}, {Kind::Plain, 4, {0x0E, 0x99, 0x0E, 0x2C}, 0}, {Kind::Accented, 2, {0x0E, 0xA7}, 0x13},  // U+00FC
};

// The bytes that frame a key, and their order matters. The closing byte is below all others, so a
// key that ends sorts before one that goes on; the end-of-text byte is below the first byte of
// every weight and below every accent code; the filler for no accent is below every real accent
// code, so a plain letter sorts before its accented form.
constexpr uint8_t kEndOfText = 0x01, kNoAccent = 0x02, kClose = 0x00, kUnprintableMark = 0x06;

// Windows-1252's characters 0x80 to 0x9F, which Jet 3 texts hold as those bytes.
constexpr char32_t kWindows1252High[32] = {
    0x20AC, 0, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0, 0x017D, 0,
    0, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0, 0x017E, 0x0178};

// Every refusal goes through here and leaves by exception, so a caller never gets a finished key
// that is only partly right.
[[noreturn]] void Refuse(const std::string& why) { throw UnencodableValue(why); }

// Names a character in an error message by its code, with at least four hex digits: é becomes
// U+00E9. The message thus stays plain ASCII whatever the character is.
std::string CodeText(char32_t c) {
  // The prefix, eight hex digits (the most a 32-bit value can need) and the closing null take 11
  // of these 16 bytes.
  char text[16];
  std::snprintf(text, sizeof text, "U+%04X", static_cast<unsigned>(c));
  return text;
}

// Gives the characters of a UTF-8 text, refusing a byte that cannot start a character, a character
// cut off by the end of the text and a following byte that is no continuation byte. An empty text
// gives an empty list. The whole text is decoded before AppendTextKey adds its first weight, so a
// refusal here leaves the key as it was.
std::vector<char32_t> DecodeUtf8(std::string_view text) {
  std::vector<char32_t> characters;
  for (size_t i = 0; i < text.size();) {
    const auto lead = static_cast<uint8_t>(text[i]);
    // The high bits of the first byte give the length: 0xxxxxxx is 1, 110xxxxx is 2, 1110xxxx is 3
    // and 11110xxx is 4. A continuation byte (10xxxxxx) in this place, or 0xF8 and above, gives 0
    // and is refused.
    const int length = lead < 0x80 ? 1 : (lead >> 5) == 0x6 ? 2 : (lead >> 4) == 0xE ? 3 : (lead >> 3) == 0x1E ? 4 : 0;
    // Checked before the loop below reads on, which would otherwise run past the end of a text cut
    // off inside a character.
    if (length == 0 || i + static_cast<size_t>(length) > text.size()) Refuse("the text is no valid UTF-8");
    // The mask drops the length bits: 0x1F for two bytes, 0x0F for three, 0x07 for four. For C3 A9
    // the lead leaves 3 and the next byte adds six bits: 3 << 6 | 0x29 = 0xE9.
    char32_t c = length == 1 ? lead : lead & (0x7F >> length);
    for (int k = 1; k < length; ++k) {
      const auto next = static_cast<uint8_t>(text[i + static_cast<size_t>(k)]);
      if ((next >> 6) != 0x2) Refuse("the text is no valid UTF-8");
      c = (c << 6) | (next & 0x3F);
    }
    characters.push_back(c);
    // Steps over the whole character; length is at least 1 here, so the loop always moves on.
    i += static_cast<size_t>(length);
  }
  return characters;
}

// The position of a character in an order's table: its code, in Jet 3 its Windows-1252 byte.
int TablePosition(TextSortOrder order, char32_t c) {
  // Characters above U+00FF can have a place only in Jet 3, where the bytes 0x80 to 0x9F stand for
  // them. U+20AC is the first in the list and gives 0x80; U+2019 is at index 18 and gives 0x92,
  // whose weight 0x18 is also that of the apostrophe U+0027. In the other orders such characters
  // get -1 and end in a refusal.
  if (order == TextSortOrder::General97 && c > 0xFF) {
    // The zeros in the list stand for bytes with no character; they cannot match, since c is above
    // 0xFF here.
    const auto* found = std::find(std::begin(kWindows1252High), std::end(kWindows1252High), c);
    if (found != std::end(kWindows1252High)) return 0x80 + static_cast<int>(found - std::begin(kWindows1252High));
  }
  // These codes would fall on places that belong to other characters in this table: U+0080 would
  // otherwise take the weight of U+20AC.
  if (order == TextSortOrder::General97 && c >= 0x80 && c <= 0x9F) return -1;  // no such byte in Windows-1252
  // A code up to 0xFF is its own place, in Windows-1252 as well, where 0xA0 to 0xFF agree with
  // Unicode. -1 means no known weight, and the caller must test for it before indexing the
  // 256-entry table.
  return c <= 0xFF ? static_cast<int>(c) : -1;
}

// Gives null only for an order without a table; AppendTextKey does not meet it, since
// WhyCannotEncodeText refuses Other first. A new order needs its table here and a look at the
// format rule there.
const CharWeight* TableOf(TextSortOrder order) {
  switch (order) {
    case TextSortOrder::General97: return kGeneral97;
    case TextSortOrder::GeneralLegacy: return kGeneralLegacy;
    case TextSortOrder::General: return kGeneral;
    case TextSortOrder::Other: break;
  }
  return nullptr;
}

}  // namespace

// Gives the reason why keys cannot be written for this format and order, or nullopt when they can,
// without throwing, so a caller can ask before it has any text. A nullopt does not speak for each
// text: one can still be refused for a character without a known weight, or in Jet 3 for an
// accent.
std::optional<std::string> WhyCannotEncodeText(JetFormat format, TextSortOrder order) {
  // Asked first, so an unknown order is named as such whatever the format is.
  if (order == TextSortOrder::Other) return "the text sort order is not General: its weights are not known here";
  // The two tests have to agree. Jet 3 with General97 passes, and so does another format with
  // GeneralLegacy or General; Jet 3 with General, or another format with General97, is refused.
  if ((format == JetFormat::Jet3) != (order == TextSortOrder::General97))
    return "a Jet 3 file sorts texts in the General order of Access 97, and only it does";
  return std::nullopt;
}

// Adds one text's part behind whatever key already holds. That part is the weights, 01, the accent
// codes, then 01 01 01 and the marks when there are any, and a closing 00; in Jet 3 it is the
// weights and 00. An empty text gives 01 00, or just 00 in Jet 3. When a character is refused
// midway, the weights appended before it stay in key, so a caller that goes on after the exception
// has to cut key back to its former size.
void AppendTextKey(JetFormat format, TextSortOrder order, std::string_view text, bool descending, std::vector<uint8_t>& key) {
  // Stands before TableOf, whose result is used below without a null test.
  if (auto why = WhyCannotEncodeText(format, order)) Refuse(*why);
  const CharWeight* table = TableOf(order);
  // Remembered so that the descending case turns over this text's bytes alone and not those that
  // were in key before.
  const size_t start = key.size();
  // Held back until the weights are complete, because they come after the end of the text in the
  // key: an accent decides only between texts whose weights are all equal.
  std::vector<uint8_t> accents, unprintables;
  // accents.size() equals accented at every step: codes are written only up to the last accented
  // character, and the plain characters after it are still owed as weighted - accented.
  size_t weighted = 0, accented = 0;  // characters with a weight so far; those the accent codes cover
  for (char32_t c : DecodeUtf8(text)) {
    const int position = TablePosition(order, c);
    // Stops instead of leaving the character out, since a key with a gap would sort as if it
    // belonged to another text.
    if (position < 0) Refuse("the character " + CodeText(c) + " has no known weight in this sort order");
    const CharWeight& weight = table[position];
    switch (weight.kind) {
      case Kind::Ignored:
        // Not counted in weighted, so the accent codes and places that follow do not shift.
        break;
      case Kind::Plain:
        key.insert(key.end(), weight.bytes, weight.bytes + weight.length);
        // Counts characters, not bytes: U+00DF adds the weights of two letters but is one
        // character here.
        ++weighted;
        break;
      case Kind::Accented:
        key.insert(key.end(), weight.bytes, weight.bytes + weight.length);
        // One filler for each weighted character since the last accented one keeps the codes lined
        // up with their characters. In the legacy order the text né gives the weights 62 51 and
        // the codes 02 0E, so its key is 62 51 01 02 0E 00.
        accents.insert(accents.end(), weighted - accented, kNoAccent);
        accents.push_back(weight.accent);
        // Counts this character and brings accented level with it, so no filler is owed for
        // anything up to here.
        accented = ++weighted;
        break;
      // Adds nothing to weighted, so two unprintable characters in a row get the same place and
      // are told apart by their codes and their order.
      case Kind::Unprintable: {
        // Its place counts the accent codes written so far and the weighted characters after them.
        const size_t place = accents.size() + (weighted - accented);
        // The place is stored as 7 + 4 * place with the top bit set, high byte first. In the
        // legacy order the text a-b has one weighted character before the hyphen, so 7 + 4 = 0x0B
        // gives 80 0B, followed by 06 and the hyphen's code 82. The whole key is 4A 4C 01 01 01 01
        // 80 0B 06 82 00.
        const unsigned mark = (7 + 4 * static_cast<unsigned>(place)) | 0x8000;
        unprintables.push_back(static_cast<uint8_t>(mark >> 8));
        unprintables.push_back(static_cast<uint8_t>(mark));
        unprintables.push_back(kUnprintableMark);
        unprintables.insert(unprintables.end(), weight.bytes, weight.bytes + weight.length);
        break;
      }
    }
  }
  // Decided after the loop, when it is known whether the text had such a character. In a plain Jet
  // 3 text the closing byte then follows the last weight directly.
  if (format == JetFormat::Jet3) {
    // Jet 3 keys are the weights alone; how it keeps accents and unprintable characters is not
    // known here.
    if (!accents.empty() || !unprintables.empty()) Refuse("an accented or unprintable character in a Jet 3 key is not encoded here");
  } else {
    // Ends the weights so that a text sorts before any longer one that begins with it: in the
    // legacy order a is 4A 01 and ab is 4A 4C 01.
    key.push_back(kEndOfText);
  }
  while (!accents.empty() && accents.back() <= kNoAccent) accents.pop_back();
  // Adds nothing when no letter had an accent, so the end-of-text byte is then followed by the
  // marks or the closing byte. Plain characters after the last accented one get no filler.
  key.insert(key.end(), accents.begin(), accents.end());
  if (!unprintables.empty()) {
    // Together with the end-of-text byte these make four in a row when there are no accents. As 01
    // is below every accent code it shows where the codes end, and as it is above the closing 00 a
    // text with marks sorts after the same text without them.
    key.insert(key.end(), {kEndOfText, kEndOfText, kEndOfText});
    key.insert(key.end(), unprintables.begin(), unprintables.end());
  }
  // Turning over every bit reverses the order of the bytes, so the same bytewise comparison runs
  // from high to low. The closing byte is added first to be turned over too. In the legacy order a
  // gives B5 FE FF 00 and á gives B5 FE F1 FF 00, so á comes first, as a descending order asks;
  // without the FF, the final 00 would put a ahead.
  if (descending) {
    key.push_back(kClose);
    for (size_t i = start; i < key.size(); ++i) key[i] = static_cast<uint8_t>(~key[i]);
  }
  // Added after the turning over, so a text's part of the key ends in 00 in both directions.
  key.push_back(kClose);
}

}  // namespace dao::jetfile
