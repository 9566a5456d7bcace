#include "dao/sql/TextCollation.h"

#include <sqlite3.h>

#include <algorithm>
#include <iterator>
#include <utility>

#include "platform/rtl/Utf8.h"

namespace jetsql {
namespace {

// Undecodable bytes become 0xDC80 to 0xDCFF, which lie among the surrogates. DecodeCodePoint
// rejects surrogates in encoded form, so such a value cannot be mistaken for a decoded character.
constexpr char32_t kRawByteBase = 0xDC00;

// Both ends are inclusive. In an alternating range the parity of `first` marks the capitals: from
// 0x139 the odd code points are upper case, from 0x14A the even ones.
struct Range {
  char32_t first, last;  // upper-case letters
  int32_t delta;         // lower = upper + delta
  bool alternating;      // upper and lower alternate: even (or odd, by `first`) code points
};

// Letters whose lower case is a fixed distance away, or which alternate with their lower case.
constexpr Range kRanges[] = {
    {0x41, 0x5A, 32, false},    {0xC0, 0xD6, 32, false},   {0xD8, 0xDE, 32, false},
    {0x100, 0x12F, 1, true},    {0x132, 0x137, 1, true},   {0x139, 0x148, 1, true},
    {0x14A, 0x177, 1, true},    {0x179, 0x17E, 1, true},   {0x386, 0x386, 38, false},
    {0x388, 0x38A, 37, false},  {0x38C, 0x38C, 64, false}, {0x38E, 0x38F, 63, false},
    {0x391, 0x3A1, 32, false},  {0x3A3, 0x3AB, 32, false}, {0x400, 0x40F, 80, false},
    {0x410, 0x42F, 32, false},  {0x460, 0x481, 1, true},   {0x48A, 0x4BF, 1, true},
};

bool InUpperRange(const Range& r, char32_t c) {
  if (c < r.first || c > r.last) return false;
  return !r.alternating || ((c - r.first) % 2 == 0);
}

// Tests the range moved up by delta. The parity check also drops the one code point the shift
// adds: 0x100 to 0x12F becomes 0x101 to 0x130, and 0x130 is refused because its distance 0x2F is
// odd.
bool InLowerRange(const Range& r, char32_t c) {
  return c >= r.first + r.delta && c <= r.last + r.delta &&
         (!r.alternating || ((c - r.first - r.delta) % 2 == 0));
}

// Folds capitals down, not small letters up, so that "_" (0x5F) sorts before the letters, as in
// SQLite's own NOCASE. A text that is a prefix of the other comes first.
int CompareAscii(std::string_view a, std::string_view b) {
  const size_t n = std::min(a.size(), b.size());
  for (size_t i = 0; i < n; ++i) {
    unsigned char x = static_cast<unsigned char>(a[i]), y = static_cast<unsigned char>(b[i]);
    if (x >= 'A' && x <= 'Z') x += 32;
    if (y >= 'A' && y <= 'Z') y += 32;
    if (x != y) return x < y ? -1 : 1;
  }
  return a.size() == b.size() ? 0 : (a.size() < b.size() ? -1 : 1);
}

bool IsAscii(std::string_view s) {
  return std::all_of(s.begin(), s.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

// The letters of Latin-1 and Latin Extended-A in Jet's general order: the letters they sort as,
// accents and case set aside. Empty: the character sorts as itself.
constexpr const char* kBaseLetters[] = {
    "a", "a", "a", "a", "a", "a", "ae", "c", "e", "e", "e", "e", "i", "i", "i", "i",  // 00C0
    "d", "n", "o", "o", "o", "o", "o", "", "o", "u", "u", "u", "u", "y", "", "ss",   // 00D0
    "a", "a", "a", "a", "a", "a", "ae", "c", "e", "e", "e", "e", "i", "i", "i", "i",  // 00E0
    "d", "n", "o", "o", "o", "o", "o", "", "o", "u", "u", "u", "u", "y", "", "y",    // 00F0
    "a", "a", "a", "a", "a", "a", "c", "c", "c", "c", "c", "c", "c", "c", "d", "d",   // 0100
    "d", "d", "e", "e", "e", "e", "e", "e", "e", "e", "e", "e", "g", "g", "g", "g",   // 0110
    "g", "g", "g", "g", "h", "h", "h", "h", "i", "i", "i", "i", "i", "i", "i", "i",   // 0120
    "i", "i", "ij", "ij", "j", "j", "k", "k", "k", "l", "l", "l", "l", "l", "l", "l", // 0130
    "l", "l", "l", "n", "n", "n", "n", "n", "n", "n", "", "", "o", "o", "o", "o",     // 0140
    "o", "o", "oe", "oe", "r", "r", "r", "r", "r", "r", "s", "s", "s", "s", "s", "s", // 0150
    "s", "s", "t", "t", "t", "t", "t", "t", "u", "u", "u", "u", "u", "u", "u", "u",   // 0160
    "u", "u", "u", "u", "w", "w", "y", "y", "y", "z", "z", "z", "z", "z", "z", "s",   // 0170
};
constexpr char32_t kFirstBaseLetter = 0xC0;

// The characters of a text as the first level of the order sees them: case-folded, accents
// dropped, ligatures spelt out.
class BaseLetterReader {
 public:
  explicit BaseLetterReader(std::string_view text) : text_(text) {}
  // A held second letter counts as unread text; without that test a final "æ" would lose its "e".
  bool AtEnd() const { return pending_ == 0 && pos_ >= text_.size(); }
  char32_t Next() {
    if (pending_ != 0) return std::exchange(pending_, 0);
    const char32_t c = LowerCodePoint(DecodeCodePoint(text_, pos_));
    if (c < kFirstBaseLetter || c >= kFirstBaseLetter + std::size(kBaseLetters)) return c;
    const char* base = kBaseLetters[c - kFirstBaseLetter];
    if (base[0] == 0) return c;
    // A two-letter entry gives its first letter now and holds the second for the next call, so "æ"
    // is read as "a", then "e". Zero means nothing is held.
    if (base[1] != 0) pending_ = static_cast<unsigned char>(base[1]);
    return static_cast<unsigned char>(base[0]);
  }

 private:
  std::string_view text_;
  size_t pos_ = 0;
  char32_t pending_ = 0;
};

int CompareBaseLetters(std::string_view a, std::string_view b) {
  BaseLetterReader x(a), y(b);
  while (!x.AtEnd() && !y.AtEnd()) {
    const char32_t p = x.Next(), q = y.Next();
    if (p != q) return p < q ? -1 : 1;
  }
  return x.AtEnd() == y.AtEnd() ? 0 : (x.AtEnd() ? -1 : 1);
}

// The second level: the case-folded characters, so that "e" comes before "é" and only texts
// that differ in case alone are equal.
int CompareFolded(std::string_view a, std::string_view b) {
  // The two positions advance separately, since equal base letters may take different numbers of
  // bytes. "ae" and "æ" tie at the first level, and here 0x61 against 0xE6 puts "ae" first.
  size_t i = 0, j = 0;
  while (i < a.size() && j < b.size()) {
    const char32_t x = LowerCodePoint(DecodeCodePoint(a, i));
    const char32_t y = LowerCodePoint(DecodeCodePoint(b, j));
    if (x != y) return x < y ? -1 : 1;
  }
  if (i < a.size()) return 1;
  return j < b.size() ? -1 : 0;
}

int CollationCallback(void*, int n1, const void* s1, int n2, const void* s2) {
  return CompareText(std::string_view(static_cast<const char*>(s1), static_cast<size_t>(n1)),
                     std::string_view(static_cast<const char*>(s2), static_cast<size_t>(n2)));
}

}  // namespace

// Needs pos < text.size(). Each call moves pos on by at least one byte, which is what ends the
// loops of its callers.
char32_t DecodeCodePoint(std::string_view text, size_t& pos) {
  const auto byte = [&](size_t i) { return static_cast<unsigned char>(text[i]); };
  const unsigned char lead = byte(pos);
  if (lead < 0x80) return text[pos++] & 0x7F;
  const int length = lead >= 0xF0 && lead < 0xF5 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC2 && lead < 0xE0 ? 2 : 0;
  if (length == 0 || pos + length > text.size()) return kRawByteBase + byte(pos++);
  char32_t c = lead & (0xFF >> (length + 1));
  for (int i = 1; i < length; ++i) {
    const unsigned char next = byte(pos + i);
    // pos has not moved yet, so only the lead byte is given up and the next call starts again at
    // the byte after it.
    if ((next & 0xC0) != 0x80) return kRawByteBase + byte(pos++);
    c = (c << 6) | (next & 0x3F);
  }
  const bool overlong = (length == 3 && c < 0x800) || (length == 4 && (c < 0x10000 || c > 0x10FFFF));
  if (overlong || (c >= 0xD800 && c <= 0xDFFF)) return kRawByteBase + byte(pos++);
  pos += length;
  return c;
}

void AppendCodePoint(std::string& out, char32_t c) {
  if (c >= kRawByteBase + 0x80 && c <= kRawByteBase + 0xFF) out += static_cast<char>(c - kRawByteBase);
  else AppendUtf8(out, static_cast<uint32_t>(c));
}

size_t CodePointCount(std::string_view text) {
  size_t count = 0;
  for (size_t pos = 0; pos < text.size(); ++count) DecodeCodePoint(text, pos);
  return count;
}

char32_t LowerCodePoint(char32_t c) {
  if (c < 0x80) return c >= 'A' && c <= 'Z' ? c + 32 : c;
  if (c == 0x178) return 0xFF;
  for (const auto& r : kRanges) {
    if (InUpperRange(r, c)) return c + r.delta;
  }
  return c;
}

char32_t UpperCodePoint(char32_t c) {
  if (c < 0x80) return c >= 'a' && c <= 'z' ? c - 32 : c;
  if (c == 0xFF) return 0x178;
  for (const auto& r : kRanges) {
    if (InLowerRange(r, c)) return c - r.delta;
  }
  return c;
}

namespace {
template <typename Map>
std::string MapText(std::string_view text, Map map) {
  std::string out;
  out.reserve(text.size());
  for (size_t pos = 0; pos < text.size();) AppendCodePoint(out, map(DecodeCodePoint(text, pos)));
  return out;
}
}  // namespace

std::string LowerText(std::string_view text) { return MapText(text, LowerCodePoint); }
std::string UpperText(std::string_view text) { return MapText(text, UpperCodePoint); }

int CompareText(std::string_view a, std::string_view b) {
  // For ASCII the two-level comparison would give the same answer, since base letters are then
  // just the folded bytes. The short cut must keep that agreement, or an index mixing both kinds
  // of text would be out of order.
  if (IsAscii(a) && IsAscii(b)) return CompareAscii(a, b);
  if (const int order = CompareBaseLetters(a, b)) return order;
  return CompareFolded(a, b);
}

bool NamesEqual(std::string_view a, std::string_view b) { return CompareText(a, b) == 0; }

namespace {
// A text above every text that begins with `prefix` in NOCASE order: the prefix with its ASCII
// letters in lower case (as NOCASE compares them) and its last byte one higher. The byte after
// it keeps it from reading as a number where a column of numeric affinity meets it. None for an
// empty prefix or one that ends in the byte 0xFF.
std::optional<std::string> AboveTextsBeginningWith(std::string prefix) {
  if (prefix.empty() || static_cast<unsigned char>(prefix.back()) == 0xFF) return std::nullopt;
  for (char& c : prefix) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + 32);
  }
  prefix.back() = static_cast<char>(prefix.back() + 1);
  return prefix + '\x80';
}
}  // namespace

NocaseRange NocaseRangeOfKey(std::string_view key) {
  if (IsAscii(key)) return {std::string(key), std::string(key)};
  // The beginning of the key that every equal text repeats byte for byte, but for the case of
  // ASCII letters: ASCII characters and characters without another case (bytes that are no UTF-8
  // among them). After a NUL, NOCASE compares by length alone, so the range ends there.
  std::string fixed;
  size_t pos = 0;
  while (pos < key.size()) {
    const size_t start = pos;
    const char32_t c = DecodeCodePoint(key, pos);
    if (c == 0) return {fixed, AboveTextsBeginningWith(fixed)};
    const char32_t lower = LowerCodePoint(c), upper = UpperCodePoint(lower);
    if (c < 0x80 || lower == upper) {
      fixed.append(key.substr(start, pos - start));
      continue;
    }
    // A letter with two cases: an equal text has one of them here, whatever follows.
    std::string lowerText = fixed, upperText = fixed;
    AppendCodePoint(lowerText, lower);
    AppendCodePoint(upperText, upper);
    if (lowerText > upperText) std::swap(lowerText, upperText);
    return {lowerText, AboveTextsBeginningWith(upperText)};
  }
  return {fixed, fixed};
}

std::string NocaseRangeSql(const std::string& column, const std::string& key) {
  return "(" + column + " >= jet_nocaselow(" + key + ") COLLATE NOCASE AND " + column + " <= jet_nocasehigh(" + key +
         ") COLLATE NOCASE)";
}

int RegisterTextCollation(sqlite3* db) {
  return sqlite3_create_collation(db, kTextCollation, SQLITE_UTF8, nullptr, CollationCallback);
}

}  // namespace jetsql
