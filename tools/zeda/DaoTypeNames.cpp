/*
 * Turns DAO field type codes into readable names through a fixed table, and tells the complex
 * column types apart by their code range. The table and the range are separate, so a new complex
 * type needs a change in both.
 */
#include "tools/zeda/DaoTypeNames.h"

#include <algorithm>
#include <array>
#include <string_view>
#include <utility>

namespace zedatool {

namespace {

// The size must match the entries: one too many does not compile, while a missing one leaves a {0,
// ""} pair that gives code 0 an empty name.
constexpr std::array<std::pair<int, std::string_view>, 31> kNames = {{
    {1, "Boolean"},   {2, "Byte"},        {3, "Integer"},   {4, "Long"},     {5, "Currency"}, {6, "Single"},
    {7, "Double"},    {8, "Date/Time"},   {9, "Binary"},    {10, "Text"},    {11, "Long Binary"},
    {12, "Memo"},     {15, "GUID"},       {16, "BigInt"},   {17, "VarBinary"}, {18, "Char"},
    {19, "Numeric"},  {20, "Decimal"},    {21, "Float"},    {22, "Time"},    {23, "TimeStamp"},
    // The complex columns of ACE files: the engine shows them but does not read their values.
    {101, "Attachment"},           {102, "Multi-valued Byte"},    {103, "Multi-valued Integer"},
    {104, "Multi-valued Long"},    {105, "Multi-valued Single"},  {106, "Multi-valued Double"},
    {107, "Multi-valued GUID"},    {108, "Multi-valued Decimal"}, {109, "Multi-valued Text"},
    {110, "Version history"},
}};

}  // namespace

std::string DaoTypeName(int daoType) {
  auto found = std::find_if(kNames.begin(), kNames.end(), [&](const auto& entry) { return entry.first == daoType; });
  // Gaps in the table fall through to the number, so 13 gives "Type 13".
  return found != kNames.end() ? std::string(found->second) : "Type " + std::to_string(daoType);
}

bool IsComplexType(int daoType) { return daoType >= 101 && daoType <= 110; }

}  // namespace zedatool
