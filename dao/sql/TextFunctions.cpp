// Jet's text functions. Positions and lengths count characters, not bytes; comparisons inside
// InStr, Replace and StrComp follow the database's text order (without case) unless the compare
// argument is 0 (binary).

#include <algorithm>
#include <cctype>
#include <cmath>
#include <span>
#include <vector>

#include "dao/sql/DaoErrors.h"
#include "dao/sql/FunctionValues.h"
#include "dao/sql/JetFunctions.h"
#include "dao/sql/LikePattern.h"
#include "dao/sql/TextCollation.h"
#include "platform/rtl/NumberFormat.h"

namespace jetsql {
namespace {

// Carries out text functions for SQL statements: the table at the end pairs each SQL name with its
// body, and TextFunctions hands that table out. Bodies that work by position decode their text to
// code points, index those and encode the result again; others pass the UTF-8 on whole. Helpers
// such as NonNegative and TextCompare report bad arguments by throwing FunctionFailure, so they
// must be called inside a body given to Guarded. InStr, InStrRev and Replace share one matcher,
// MatchesAt. Nothing is kept between calls except the compiled pattern that Like leaves with the
// running statement.
constexpr int64_t kMaxBuiltLength = 1 << 24;  // Space and String refuse larger texts

using CodePoints = std::vector<char32_t>;

CodePoints Decode(const std::string& text) {
  CodePoints out;
  // The byte count is an upper bound for the number of code points, since each takes at least one
  // byte, so the vector never has to grow.
  out.reserve(text.size());
  for (size_t pos = 0; pos < text.size();) out.push_back(DecodeCodePoint(text, pos));
  return out;
}

// Encodes at most `count` code points beginning at `from`. A count that runs past the end is cut
// to the text, so callers may pass a length as the user gave it; npos stands for the rest of the
// text.
std::string Encode(const CodePoints& points, size_t from = 0, size_t count = std::string::npos) {
  std::string out;
  const size_t end = count == std::string::npos ? points.size() : std::min(points.size(), from + count);
  for (size_t i = from; i < end; ++i) AppendCodePoint(out, points[i]);
  return out;
}

bool AnyNull(int argc, sqlite3_value** argv) {
  for (int i = 0; i < argc; ++i) {
    if (IsNull(argv[i])) return true;
  }
  return false;
}

// Reads a length or count. Callers cast the result to size_t, where a negative number would turn
// into a huge one, so it has to be refused here first.
int64_t NonNegative(sqlite3_value* v) {
  const int64_t n = IntegerArg(v);
  if (n < 0) throw FunctionFailure{kInvalidArgument};
  return n;
}

// Binary (0) or text (1) comparison; any other value is invalid.
bool TextCompare(sqlite3_value* v) {
  // A Null compare argument means text comparison, the same as leaving the argument out.
  if (IsNull(v)) return true;
  const int64_t mode = IntegerArg(v);
  // The value 2 is accepted as well and compares as text, just like 1.
  if (mode != 0 && mode != 1 && mode != 2) throw FunctionFailure{kInvalidArgument};
  return mode != 0;
}

// Folds one code point to one code point, so a match always covers exactly as many characters of
// the text as the sought text has. Replace relies on this when it steps over a match.
bool SameChar(char32_t a, char32_t b, bool text) { return text ? LowerCodePoint(a) == LowerCodePoint(b) : a == b; }

// Does not check bounds: the caller must make sure that `at` plus the needle's length stays within
// `hay`. An empty needle matches at every position.
bool MatchesAt(const CodePoints& hay, const CodePoints& needle, size_t at, bool text) {
  size_t k = 0;
  while (k < needle.size() && SameChar(hay[at + k], needle[k], text)) ++k;
  return k == needle.size();
}

// First position of `needle` in `hay` at or after `from`, or npos.
size_t Find(const CodePoints& hay, const CodePoints& needle, size_t from, bool text) {
  if (needle.size() > hay.size()) return std::string::npos;
  // Positions here count from 0, while the SQL functions count from 1. An empty needle is found at
  // `from` itself, as long as that is not past the end.
  for (size_t i = from; i + needle.size() <= hay.size(); ++i) {
    if (MatchesAt(hay, needle, i, text)) return i;
  }
  return std::string::npos;
}

#define JET_FUNCTION(name) void name(sqlite3_context* c, [[maybe_unused]] int argc, [[maybe_unused]] sqlite3_value** argv)
// Returns from the enclosing body, which inside Guarded is the lambda. It tests every argument
// passed, optional ones included, so Mid with a Null length gives Null. It needs `c`, `argc` and
// `argv` in scope under these names.
#define NULL_IN_NULL_OUT              \
  if (AnyNull(argc, argv)) {          \
    sqlite3_result_null(c);           \
    return;                           \
  }

JET_FUNCTION(LCase) {
  NULL_IN_NULL_OUT
  ResultText(c, LowerText(TextArg(argv[0])));
}

JET_FUNCTION(UCase) {
  NULL_IN_NULL_OUT
  ResultText(c, UpperText(TextArg(argv[0])));
}

JET_FUNCTION(Left) {
  Guarded(c, [&] {
    NULL_IN_NULL_OUT
    ResultText(c, Encode(Decode(TextArg(argv[0])), 0, static_cast<size_t>(NonNegative(argv[1]))));
  });
}

JET_FUNCTION(Right) {
  Guarded(c, [&] {
    NULL_IN_NULL_OUT
    const CodePoints s = Decode(TextArg(argv[0]));
    // Cutting the length to the text keeps the subtraction below from wrapping: for "abc" and 5, n
    // is 3 and the whole text comes back.
    const size_t n = std::min(s.size(), static_cast<size_t>(NonNegative(argv[1])));
    ResultText(c, Encode(s, s.size() - n));
  });
}

JET_FUNCTION(Mid) {
  Guarded(c, [&] {
    NULL_IN_NULL_OUT
    const CodePoints s = Decode(TextArg(argv[0]));
    const int64_t start = IntegerArg(argv[1]);
    if (start < 1) throw FunctionFailure{kInvalidArgument};
    const size_t count = argc > 2 ? static_cast<size_t>(NonNegative(argv[2])) : std::string::npos;
    // A start past the end gives an empty text, not an error. Otherwise start 3 and length 2 on
    // "abcdef" encode two characters from index 2, which is "cd".
    if (static_cast<uint64_t>(start) > s.size()) return ResultText(c, "");
    ResultText(c, Encode(s, static_cast<size_t>(start - 1), count));
  });
}

JET_FUNCTION(Len) {
  NULL_IN_NULL_OUT
  sqlite3_result_int64(c, static_cast<int64_t>(CodePointCount(TextArg(argv[0]))));
}

JET_FUNCTION(InStr) {
  Guarded(c, [&] {
    // InStr([start,] text, sought[, compare]): a leading number is the start.
    int first = 0;
    int64_t start = 1;
    // With three or more arguments, the storage type of the first one decides the form of the
    // call: a text there is the text to search, and anything else is taken as the start, which may
    // not be Null.
    if (argc >= 3 && sqlite3_value_type(argv[0]) != SQLITE_TEXT) {
      if (IsNull(argv[0])) throw FunctionFailure{kInvalidArgument};
      start = IntegerArg(argv[0]);
      if (start < 1) throw FunctionFailure{kInvalidArgument};
      first = 1;
    }
    if (IsNull(argv[first]) || IsNull(argv[first + 1])) return sqlite3_result_null(c);
    const bool text = argc > first + 2 ? TextCompare(argv[first + 2]) : true;
    const CodePoints hay = Decode(TextArg(argv[first])), needle = Decode(TextArg(argv[first + 1]));
    // This comes before the search, so an empty text gives 0 even when the sought text is empty
    // too. With a start inside the text, an empty sought text gives the start itself.
    if (static_cast<uint64_t>(start) > hay.size()) return sqlite3_result_int64(c, 0);
    // For start 3, text "banana" and sought "A", the search begins at index 2, finds index 3 and
    // the result is 4.
    const size_t at = Find(hay, needle, static_cast<size_t>(start - 1), text);
    sqlite3_result_int64(c, at == std::string::npos ? 0 : static_cast<int64_t>(at) + 1);
  });
}

// Works on bytes without decoding, because a space byte never occurs inside a longer UTF-8
// sequence. Only the space character is removed; tabs and line ends stay. A text of nothing but
// spaces becomes empty.
std::string TrimSpaces(const std::string& s, bool left, bool right) {
  size_t begin = 0, end = s.size();
  while (left && begin < end && s[begin] == ' ') ++begin;
  while (right && end > begin && s[end - 1] == ' ') --end;
  return s.substr(begin, end - begin);
}

JET_FUNCTION(Trim) {
  NULL_IN_NULL_OUT
  ResultText(c, TrimSpaces(TextArg(argv[0]), true, true));
}

JET_FUNCTION(LTrim) {
  NULL_IN_NULL_OUT
  ResultText(c, TrimSpaces(TextArg(argv[0]), true, false));
}

JET_FUNCTION(RTrim) {
  NULL_IN_NULL_OUT
  ResultText(c, TrimSpaces(TextArg(argv[0]), false, true));
}

// Bounds the length before anything is allocated; String also depends on this bound to keep its
// multiplication by the character's size within range.
int64_t BuildLength(sqlite3_value* v) {
  const int64_t n = NonNegative(v);
  if (n > kMaxBuiltLength) throw FunctionFailure{kOverflow};
  return n;
}

JET_FUNCTION(Space) {
  Guarded(c, [&] {
    NULL_IN_NULL_OUT
    const auto n = static_cast<size_t>(BuildLength(argv[0]));
    CheckLength(c, n);
    ResultText(c, std::string(n, ' '));
  });
}

JET_FUNCTION(String) {
  Guarded(c, [&] {
    NULL_IN_NULL_OUT
    const int64_t n = BuildLength(argv[0]);
    char32_t ch;
    if (sqlite3_value_type(argv[1]) == SQLITE_TEXT) {
      const CodePoints s = Decode(TextArg(argv[1]));
      if (s.empty()) throw FunctionFailure{kInvalidArgument};
      ch = s.front();
    } else {
      const int64_t code = IntegerArg(argv[1]);
      if (code < 0 || code > 0x10FFFF) throw FunctionFailure{kInvalidArgument};
      ch = static_cast<char32_t>(code);
    }
    std::string one;
    AppendCodePoint(one, ch);
    // The limit holds for bytes, not only for characters: 10,000,000 times "é" passes BuildLength,
    // but at two bytes each makes 20,000,000, above 16,777,216, and fails as an overflow.
    if (static_cast<int64_t>(one.size()) * n > kMaxBuiltLength) throw FunctionFailure{kOverflow};
    CheckLength(c, one.size() * static_cast<size_t>(n));
    std::string out;
    for (int64_t i = 0; i < n; ++i) out += one;
    ResultText(c, out);
  });
}

JET_FUNCTION(Replace) {
  Guarded(c, [&] {
    // Only text, sought text and replacement make the result Null. A Null start or count falls
    // back to its default, and a Null compare means text.
    if (AnyNull(std::min(argc, 3), argv)) return sqlite3_result_null(c);
    const CodePoints s = Decode(TextArg(argv[0])), find = Decode(TextArg(argv[1])), with = Decode(TextArg(argv[2]));
    const int64_t start = argc > 3 && !IsNull(argv[3]) ? IntegerArg(argv[3]) : 1;
    int64_t count = argc > 4 && !IsNull(argv[4]) ? IntegerArg(argv[4]) : -1;
    const bool text = argc > 5 ? TextCompare(argv[5]) : true;
    if (start < 1 || count < -1) throw FunctionFailure{kInvalidArgument};
    // The result begins at `start`, as Jet's Replace returns it.
    CodePoints out;
    size_t i = std::min(s.size(), static_cast<size_t>(start - 1));
    while (i < s.size()) {
      // A count of -1 never reaches 0 and so replaces every match. An empty sought text must not
      // reach Find: it would match at once without moving `i`, and the loop would not end.
      const size_t at = find.empty() || count == 0 ? std::string::npos : Find(s, find, i, text);
      if (at == std::string::npos) {
        out.insert(out.end(), s.begin() + static_cast<ptrdiff_t>(i), s.end());
        break;
      }
      out.insert(out.end(), s.begin() + static_cast<ptrdiff_t>(i), s.begin() + static_cast<ptrdiff_t>(at));
      out.insert(out.end(), with.begin(), with.end());
      CheckLength(c, out.size());
      // The search goes on behind the match in the source, so inserted text is never searched
      // again. With "banana", "a", "o", start 2 and count 1, index 1 is replaced, count drops to 0
      // and the rest is copied: "onana".
      i = at + find.size();
      if (count > 0) --count;
    }
    ResultText(c, Encode(out));
  });
}

JET_FUNCTION(StrComp) {
  Guarded(c, [&] {
    if (IsNull(argv[0]) || IsNull(argv[1])) return sqlite3_result_null(c);
    const bool text = argc > 2 ? TextCompare(argv[2]) : true;
    const std::string a = TextArg(argv[0]), b = TextArg(argv[1]);
    // The binary comparison goes by unsigned bytes, which for valid UTF-8 is the same order as by
    // code points.
    const int order = text ? CompareText(a, b) : a.compare(b);
    sqlite3_result_int(c, order < 0 ? -1 : order > 0 ? 1 : 0);
  });
}

JET_FUNCTION(Chr) {
  Guarded(c, [&] {
    NULL_IN_NULL_OUT
    const int64_t code = IntegerArg(argv[0]);
    if (code < 0 || code > 0xFFFF) throw FunctionFailure{kInvalidArgument};
    std::string out;
    AppendCodePoint(out, static_cast<char32_t>(code));
    ResultText(c, out);
  });
}

JET_FUNCTION(Asc) {
  Guarded(c, [&] {
    NULL_IN_NULL_OUT
    const std::string s = TextArg(argv[0]);
    if (s.empty()) throw FunctionFailure{kInvalidArgument};
    size_t pos = 0;
    // Gives the code point of the first character only. A first byte that is not valid UTF-8 gives
    // 0xDC00 plus that byte, so 0xFF comes back as 56575.
    sqlite3_result_int64(c, DecodeCodePoint(s, pos));
  });
}

// Val reads the longest number at the start, skipping blanks anywhere, as Jet does; &H and &O
// give hexadecimal and octal.
double ValOf(const std::string& raw) {
  // Blanks are dropped before scanning, so "1 2.5d2x" is read as "12.5d2" and gives 1250.
  std::string s;
  for (char ch : raw) {
    if (ch != ' ' && ch != '\t' && ch != '\n' && ch != '\r') s += ch;
  }
  if (s.size() > 2 && s[0] == '&' && (s[1] == 'H' || s[1] == 'h' || s[1] == 'O' || s[1] == 'o')) {
    const int base = (s[1] == 'H' || s[1] == 'h') ? 16 : 8;
    double value = 0;
    for (size_t i = 2; i < s.size() && i < 24; ++i) {
      // The 99 stands for a character that is no hexadecimal digit and ends the number in either
      // base; in octal, 8 and 9 end it as well. "&HFF" gives 15 * 16 + 15 = 255.
      const int digit = std::isxdigit(static_cast<unsigned char>(s[i])) ? std::stoi(std::string(1, s[i]), nullptr, 16) : 99;
      if (digit >= base) break;
      value = value * base + digit;
    }
    return value;
  }
  size_t i = 0;
  if (i < s.size() && (s[i] == '+' || s[i] == '-')) ++i;
  while (i < s.size() && std::isdigit(static_cast<unsigned char>(s[i]))) ++i;
  if (i < s.size() && s[i] == '.') {
    ++i;
    while (i < s.size() && std::isdigit(static_cast<unsigned char>(s[i]))) ++i;
  }
  if (i < s.size() && (s[i] == 'e' || s[i] == 'E' || s[i] == 'd' || s[i] == 'D')) {
    size_t j = i + 1;
    if (j < s.size() && (s[j] == '+' || s[j] == '-')) ++j;
    // The exponent counts only if a digit follows, so "12e" and "12e+" both give 12.
    if (j < s.size() && std::isdigit(static_cast<unsigned char>(s[j]))) {
      while (j < s.size() && std::isdigit(static_cast<unsigned char>(s[j]))) ++j;
      // strtod does not know "d" as an exponent sign, so it is rewritten before the conversion.
      s[i] = 'e';
      i = j;
    }
  }
  // strtod sees only the part scanned above, which keeps out forms it would accept by itself, such
  // as "0x10" or "inf".
  const std::string number = s.substr(0, i);
  if (number.empty() || number == "+" || number == "-" || number == "." || number == "-." || number == "+.") return 0;
  const double value = std::strtod(number.c_str(), nullptr);
  return std::isfinite(value) ? value : 0;
}

JET_FUNCTION(Val) {
  NULL_IN_NULL_OUT
  ResultNumber(c, ValOf(TextArg(argv[0])));
}

JET_FUNCTION(Str) {
  Guarded(c, [&] {
    NULL_IN_NULL_OUT
    const double value = NumberArg(argv[0]);
    TFormatSettings plain;
    // Whole numbers below 1e15 in size are exact in a double and fit int64_t, so they can be
    // written as plain digits.
    std::string text = value == std::floor(value) && std::fabs(value) < 1e15
                           ? std::to_string(static_cast<int64_t>(value))
                           : FloatToStr(value, plain);
    // The leading space holds the place of the sign: 5 gives " 5" and -5 gives "-5".
    ResultText(c, value >= 0 ? " " + text : text);
  });
}

JET_FUNCTION(CStr) {
  NULL_IN_NULL_OUT
  ResultText(c, TextArg(argv[0]));
}

// InStrRev(text, sought[, start[, compare]]): the last match that ends at or before `start`
// (-1: the end of the text).
JET_FUNCTION(InStrRev) {
  Guarded(c, [&] {
    // The order of the checks matters: a Null start is an error even when one of the texts is
    // Null, which alone would give Null.
    if (argc > 2 && IsNull(argv[2])) throw FunctionFailure{kInvalidUseOfNull};
    if (IsNull(argv[0]) || IsNull(argv[1])) return sqlite3_result_null(c);
    const int64_t start = argc > 2 ? IntegerArg(argv[2]) : -1;
    if (start == 0 || start < -1) throw FunctionFailure{kInvalidArgument};
    const bool text = argc > 3 ? TextCompare(argv[3]) : true;
    const CodePoints hay = Decode(TextArg(argv[0])), needle = Decode(TextArg(argv[1]));
    const size_t end = start == -1 ? hay.size() : static_cast<size_t>(start);
    if (end > hay.size()) return sqlite3_result_int64(c, 0);
    // Also protects the loop below: with a needle of length 0 its condition would hold for every
    // unsigned `last`, and the count would wrap below zero.
    if (needle.empty()) return sqlite3_result_int64(c, static_cast<int64_t>(end));
    // `last` is the end of the candidate match, exclusive. For "abcabc", "abc" and start 5, the
    // ends 5 and 4 fail and 3 matches, giving position 1.
    for (size_t last = end; last >= needle.size(); --last) {
      if (MatchesAt(hay, needle, last - needle.size(), text))
        return sqlite3_result_int64(c, static_cast<int64_t>(last - needle.size()) + 1);
    }
    sqlite3_result_int64(c, 0);
  });
}

JET_FUNCTION(StrReverse) {
  Guarded(c, [&] {
    if (IsNull(argv[0])) throw FunctionFailure{kInvalidUseOfNull};
    CodePoints s = Decode(TextArg(argv[0]));
    std::reverse(s.begin(), s.end());
    ResultText(c, Encode(s));
  });
}

// Only blanks, line ends and the zero character begin a new word for StrConv; punctuation does
// not, so "o'neil" becomes "O'neil".
bool IsWordBreak(char32_t ch) { return ch == ' ' || ch == '\t' || ch == '\n' || ch == '\r' || ch == 0; }

// StrConv(text, conversion[, locale]): 1 upper case, 2 lower case, 3 the first letter of each word
// upper and the rest lower. The byte conversions of single-byte code pages have no meaning for
// texts kept as UTF-8 and are refused.
JET_FUNCTION(StrConv) {
  Guarded(c, [&] {
    if (IsNull(argv[1])) throw FunctionFailure{kInvalidUseOfNull};
    const int64_t conversion = IntegerArg(argv[1]);
    if (conversion < 1 || conversion > 3) throw FunctionFailure{kInvalidArgument};
    if (IsNull(argv[0])) return sqlite3_result_null(c);
    const std::string text = TextArg(argv[0]);
    if (conversion == 1) return ResultText(c, UpperText(text));
    if (conversion == 2) return ResultText(c, LowerText(text));
    CodePoints s = Decode(text);
    for (size_t i = 0; i < s.size(); ++i)
      s[i] = i == 0 || IsWordBreak(s[i - 1]) ? UpperCodePoint(s[i]) : LowerCodePoint(s[i]);
    ResultText(c, Encode(s));
  });
}

// Hex and Oct show negative numbers as two's complement in 16 bits when they fit an Integer and
// in 32 bits when they fit a Long; larger numbers overflow.
template <int Base>
void InBase(sqlite3_context* c, int, sqlite3_value** argv) {
  Guarded(c, [&] {
    if (IsNull(argv[0])) return sqlite3_result_null(c);
    int64_t n = IntegerArg(argv[0]);
    if (n < -2147483648LL || n > 2147483647LL) throw FunctionFailure{kOverflow};
    // -1 becomes 65535 and shows as FFFF in hexadecimal, while -32769 no longer fits 16 bits and
    // shows as FFFF7FFF. From here on n is not negative, which the digit lookup needs.
    if (n < 0) n += n >= -32768 ? 0x10000LL : 0x100000000LL;
    std::string digits;
    // The body runs at least once, so that 0 gives "0" and not an empty text.
    do {
      digits.insert(digits.begin(), "0123456789ABCDEF"[n % Base]);
      n /= Base;
    } while (n > 0);
    ResultText(c, digits);
  });
}

// The $ forms of the text functions: a String, never Null. jet_textform(value, nullText) raises
// "Invalid use of Null" for a Null value unless nullText is 1 (Format$ gives "").
JET_FUNCTION(TextForm) {
  Guarded(c, [&] {
    if (!IsNull(argv[0])) return ResultText(c, TextArg(argv[0]));
    if (IntegerArg(argv[1]) == 0) throw FunctionFailure{kInvalidUseOfNull};
    ResultText(c, "");
  });
}

JET_FUNCTION(Concat) {
  Guarded(c, [&] {
    bool allNull = true;
    std::string out;
    for (int i = 0; i < argc; ++i) {
      // Null counts as empty text beside other values, and the result is Null only if all
      // arguments are: "a" with Null gives "a".
      if (IsNull(argv[i])) continue;
      allNull = false;
      CheckLength(c, out.size() + static_cast<size_t>(sqlite3_value_bytes(argv[i])));
      out += TextArg(argv[i]);
    }
    if (allNull) return sqlite3_result_null(c);
    ResultText(c, out);
  });
}

JET_FUNCTION(Like) {
  NULL_IN_NULL_OUT
  // Matching costs up to text x pattern steps; SQLite's own bound on patterns applies.
  const int limit = sqlite3_limit(sqlite3_context_db_handle(c), SQLITE_LIMIT_LIKE_PATTERN_LENGTH, -1);
  if (sqlite3_value_bytes(argv[1]) > limit) return sqlite3_result_error(c, "LIKE or GLOB pattern too complex", -1);
  // A pattern that stays the same for every row is compiled once per statement.
  const auto* kept = static_cast<const LikePattern*>(sqlite3_get_auxdata(c, 1));
  std::optional<LikePattern> compiled;
  if (!kept) {
    compiled = LikePattern::Compile(TextArg(argv[1]));
    if (!compiled) return ResultFailure(c, kInvalidPattern);
  }
  const LikePattern& pattern = kept ? *kept : *compiled;
  bool match = false;
  // A text is matched in place, without a copy for every row; other values are turned into text by
  // TextArg first.
  if (sqlite3_value_type(argv[0]) == SQLITE_TEXT) {
    const auto* text = reinterpret_cast<const char*>(sqlite3_value_text(argv[0]));
    match = pattern.Matches(std::string_view(text ? text : "", static_cast<size_t>(sqlite3_value_bytes(argv[0]))));
  } else {
    match = pattern.Matches(TextArg(argv[0]));
  }
  sqlite3_result_int(c, match ? 1 : 0);
  // Must stay last: the move empties the object that `pattern` refers to on this path. SQLite owns
  // the new copy and frees it through the given function, and it may do so at once if it does not
  // keep the value.
  if (compiled) {
    sqlite3_set_auxdata(c, 1, new LikePattern(std::move(*compiled)), [](void* p) { delete static_cast<LikePattern*>(p); });
  }
}

// The ends of the NOCASE range of a text key (NocaseRangeOfKey), for the index term the
// translator adds to an equality in Jet's order. Any other value (Null, a number) is its own
// range: the term then compares exactly what the equality compares.
void NocaseRangeEnd(sqlite3_context* c, sqlite3_value* key, bool high) {
  if (sqlite3_value_type(key) != SQLITE_TEXT) return sqlite3_result_value(c, key);
  const auto* text = reinterpret_cast<const char*>(sqlite3_value_text(key));
  if (text == nullptr) return sqlite3_result_error_nomem(c);
  const NocaseRange range = NocaseRangeOfKey(std::string_view(text, static_cast<size_t>(sqlite3_value_bytes(key))));
  // Either way the reference is bound to a temporary, which lives until the function returns.
  const std::optional<std::string>& end = high ? range.high : std::optional<std::string>(range.low);
  // No text bound above: a BLOB, which sorts after every text.
  if (!end) return sqlite3_result_zeroblob(c, 0);
  // SQLITE_TRANSIENT makes SQLite copy the bytes, which is needed because `end` is gone after the
  // return.
  sqlite3_result_text(c, end->data(), static_cast<int>(end->size()), SQLITE_TRANSIENT);
}

void NocaseLow(sqlite3_context* c, int, sqlite3_value** argv) { NocaseRangeEnd(c, argv[0], false); }
void NocaseHigh(sqlite3_context* c, int, sqlite3_value** argv) { NocaseRangeEnd(c, argv[0], true); }

// The number is the argument count, with -1 for any number. A body with a fixed count reads its
// arguments without looking at argc, so the count here must cover the highest index it uses.
constexpr ScalarEntry kEntries[] = {
    {"jet_lcase", 1, true, LCase},     {"jet_ucase", 1, true, UCase},
    {"jet_left", 2, true, Left},       {"jet_right", 2, true, Right},
    {"jet_mid", -1, true, Mid},        {"jet_len", 1, true, Len},
    {"jet_instr", -1, true, InStr},    {"jet_trim", 1, true, Trim},
    {"jet_ltrim", 1, true, LTrim},     {"jet_rtrim", 1, true, RTrim},
    {"jet_space", 1, true, Space},     {"jet_string", 2, true, String},
    {"jet_replace", -1, true, Replace}, {"jet_strcomp", -1, true, StrComp},
    {"jet_chr", 1, true, Chr},         {"jet_asc", 1, true, Asc},
    {"jet_val", 1, true, Val},         {"jet_str", 1, true, Str},
    {"jet_cstr", 1, true, CStr},       {"jet_concat", -1, true, Concat},
    {"jet_like", 2, true, Like},       {"jet_instrrev", -1, true, InStrRev},
    {"jet_strreverse", 1, true, StrReverse}, {"jet_strconv", -1, true, StrConv},
    {"jet_hex", 1, true, InBase<16>},  {"jet_oct", 1, true, InBase<8>},
    {"jet_textform", 2, true, TextForm},
    {"jet_nocaselow", 1, true, NocaseLow}, {"jet_nocasehigh", 1, true, NocaseHigh},
};

}  // namespace

// The span points into a constant table that lives as long as the program, so callers may keep it
// and free nothing.
std::span<const ScalarEntry> TextFunctions() { return kEntries; }

}  // namespace jetsql
