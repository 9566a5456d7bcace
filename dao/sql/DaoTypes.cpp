/*
 * Maps the type names of Jet SQL to DAO type codes and sorts the codes into groups. LookupJetType
 * searches a constant table, while the predicates test a code without that table, so a new type
 * has to be added to both where it belongs.
 */
#include "dao/sql/DaoTypes.h"

#include <array>

#include "dao/sql/TextCollation.h"

namespace jetsql {
namespace {

struct Entry {
  const char* name;
  JetTypeName type;
};

// Each name occurs once, so the order is free. Some names give another type than they suggest:
// INTEGER is kLong while SHORT is kInteger, FLOAT is kDouble, and NUMERIC is kDecimal, not
// kNumeric. Size 0 marks the memo and long binary types, which imply no length.
constexpr std::array kJetTypes{
    Entry{"TEXT", {kText, 255}},          Entry{"CHAR", {kText, 255}},
    Entry{"VARCHAR", {kText, 255}},       Entry{"CHARACTER", {kText, 255}},
    Entry{"STRING", {kText, 255}},        Entry{"ALPHANUMERIC", {kText, 255}},
    Entry{"NCHAR", {kText, 255}},         Entry{"NVARCHAR", {kText, 255}},
    Entry{"MEMO", {kMemo, 0}},            Entry{"LONGTEXT", {kMemo, 0}},
    Entry{"LONGCHAR", {kMemo, 0}},        Entry{"NOTE", {kMemo, 0}},
    Entry{"NTEXT", {kMemo, 0}},           Entry{"BYTE", {kByte, 1}},
    Entry{"TINYINT", {kByte, 1}},         Entry{"INTEGER1", {kByte, 1}},
    Entry{"SHORT", {kInteger, 2}},        Entry{"SMALLINT", {kInteger, 2}},
    Entry{"INTEGER2", {kInteger, 2}},     Entry{"LONG", {kLong, 4}},
    Entry{"INT", {kLong, 4}},             Entry{"INTEGER", {kLong, 4}},
    Entry{"INTEGER4", {kLong, 4}},        Entry{"COUNTER", {kLong, 4, true}},
    Entry{"AUTOINCREMENT", {kLong, 4, true}}, Entry{"IDENTITY", {kLong, 4, true}},
    Entry{"SINGLE", {kSingle, 4}},        Entry{"REAL", {kSingle, 4}},
    Entry{"FLOAT4", {kSingle, 4}},        Entry{"IEEESINGLE", {kSingle, 4}},
    Entry{"DOUBLE", {kDouble, 8}},        Entry{"FLOAT", {kDouble, 8}},
    Entry{"FLOAT8", {kDouble, 8}},        Entry{"IEEEDOUBLE", {kDouble, 8}},
    Entry{"NUMBER", {kDouble, 8}},        Entry{"CURRENCY", {kCurrency, 8}},
    Entry{"MONEY", {kCurrency, 8}},       Entry{"DATETIME", {kDate, 8}},
    Entry{"DATE", {kDate, 8}},            Entry{"TIME", {kDate, 8}},
    Entry{"TIMESTAMP", {kDate, 8}},       Entry{"BIT", {kBoolean, 1}},
    Entry{"YESNO", {kBoolean, 1}},        Entry{"LOGICAL", {kBoolean, 1}},
    Entry{"LOGICAL1", {kBoolean, 1}},     Entry{"BOOLEAN", {kBoolean, 1}},
    Entry{"LONGBINARY", {kLongBinary, 0}}, Entry{"OLEOBJECT", {kLongBinary, 0}},
    Entry{"GENERAL", {kLongBinary, 0}},   Entry{"IMAGE", {kLongBinary, 0}},
    Entry{"BINARY", {kBinary, 255}},      Entry{"VARBINARY", {kBinary, 255}},
    Entry{"GUID", {kGuid, 16}},           Entry{"UNIQUEIDENTIFIER", {kGuid, 16}},
    Entry{"DECIMAL", {kDecimal, 16}},     Entry{"NUMERIC", {kDecimal, 16}},
    Entry{"DEC", {kDecimal, 16}},         Entry{"BIGINT", {kBigInt, 8}},
    Entry{"VALUE", {kText, 255}},
};

}  // namespace

std::optional<JetTypeName> LookupJetType(std::string_view name) {
  for (const auto& entry : kJetTypes) {
    // The whole name has to match, so INTEGER is not caught by the earlier entry INT.
    if (NamesEqual(name, entry.name)) return entry.type;
  }
  return std::nullopt;
}

// kBoolean, kCurrency and kDate are in none of these four groups, so callers have to handle them
// separately.
bool IsIntegerType(int t) { return t == kByte || t == kInteger || t == kLong || t == kBigInt; }
bool IsRealType(int t) { return t == kSingle || t == kDouble || t == kNumeric || t == kDecimal; }
bool IsTextType(int t) { return t == kText || t == kMemo; }
// kGuid does not count as binary, although its size is given in bytes.
bool IsBinaryType(int t) { return t == kBinary || t == kLongBinary; }

}  // namespace jetsql
