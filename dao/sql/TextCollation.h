#pragma once
// Text as Jet compares it: without regard to case, letters of every script the database holds
// (Latin, Greek, Cyrillic). Jet's general order comes in two levels: first the letters with case
// and accents set aside ("Bräcke" before "Bruxelles", "æ" as "ae", "ß" as "ss"), then, for texts
// equal there, the case-folded code points, so that "e" sorts before "é" and two texts are equal
// only when they differ in case alone.
//
// Our connections know this order as the collation JETTEXT, which the translated statements name
// wherever Jet compares or sorts text. The files never name it: text columns and their indexes
// are declared COLLATE NOCASE, SQLite's own, so that every SQLite tool can read, sort, change,
// VACUUM, REINDEX and check them and keeps the indexes in the order it checks them in. (An index
// in an order only our connections know would look corrupt to those tools, and one they rebuild
// would be out of order for us.) For ASCII text the two orders agree.

#include <cstdint>
#include <optional>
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

// The texts that equal `key` in Jet's order, as a range in SQLite's NOCASE order: each of them
// lies between `low` and `high` (both included) when compared COLLATE NOCASE; no `high`: the range
// runs past every text. A text equals a key in Jet's order only when the two differ in case alone,
// and a character beyond ASCII never folds to an ASCII one, so an equal text repeats the key's
// ASCII characters (but for their case, which NOCASE sets aside too) and its characters without
// another case; at the key's first letter beyond ASCII with two cases it has one of the two. The
// range is that of the texts so far alike, up to that letter: for a key of ASCII text, the key
// alone. It lets a NOCASE index find the candidates for a search in Jet's order, which the
// search's own comparison then decides.
struct NocaseRange {
  std::string low;
  std::optional<std::string> high;
};
NocaseRange NocaseRangeOfKey(std::string_view key);

// The SQL term that holds a text column to that range: `column` and `key` are SQL expressions
// (a column reference, and a literal, placeholder or parameter), the range is worked out from the
// key's value when the statement runs (the functions jet_nocaselow and jet_nocasehigh), and the
// term is Null where the column or the key is Null.
std::string NocaseRangeSql(const std::string& column, const std::string& key);

// The collation of Jet's order on our connections, and the clause the statements name it with.
inline constexpr const char* kTextCollation = "JETTEXT";
inline constexpr const char* kCollateText = " COLLATE JETTEXT";

// The version of the order the file's NOCASE indexes are kept in. Version 3 is SQLite's own NOCASE;
// the versions before kept them in Jet's order (a NOCASE replaced on our connections), which the
// native store rebuilds when it opens such a file for writing.
inline constexpr int kTextOrderVersion = 3;

// Registers CompareText on the connection as the collation JETTEXT.
int RegisterTextCollation(sqlite3* db);

}  // namespace jetsql
