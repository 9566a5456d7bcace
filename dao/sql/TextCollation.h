#pragma once
// Text as Jet compares it: without regard to case, letters of every script the database holds
// (Latin, Greek, Cyrillic). Jet's general order comes in two levels: first the letters with case
// and accents set aside ("Bräcke" before "Bruxelles", "æ" as "ae", "ß" as "ss"), then, for texts
// equal there, the case-folded code points, so that "e" sorts before "é" and two texts are equal
// only when they differ in case alone. For ASCII text the order is exactly that of SQLite's
// built-in NOCASE, which is why text columns are declared COLLATE NOCASE: any SQLite tool can
// read, sort and query them, and our connections replace NOCASE by this collation.

#include <cstdint>
#include <string>
#include <string_view>

struct sqlite3;

namespace jetsql {

// UTF-8 in both directions. A byte that does not start a valid sequence decodes to itself
// (0xDC00 + byte) and encodes back to the same byte, so texts that are not UTF-8 pass unchanged.
char32_t DecodeCodePoint(std::string_view text, size_t& pos);
void AppendCodePoint(std::string& out, char32_t codePoint);
size_t CodePointCount(std::string_view text);

char32_t LowerCodePoint(char32_t c);
char32_t UpperCodePoint(char32_t c);
std::string LowerText(std::string_view text);
std::string UpperText(std::string_view text);

// <0, 0, >0 as Jet orders the two texts.
int CompareText(std::string_view a, std::string_view b);
// Names of tables, fields, queries and parameters match the same way.
bool NamesEqual(std::string_view a, std::string_view b);

// The version of the order above. An index built under another version is out of order under
// this one: the native store rebuilds its NOCASE indexes when the file records an older one.
inline constexpr int kTextOrderVersion = 2;

// Replaces NOCASE on the connection by CompareText.
int RegisterTextCollation(sqlite3* db);

}  // namespace jetsql
