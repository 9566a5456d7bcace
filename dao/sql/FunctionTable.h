#pragma once
// The Jet functions the translator knows: how each is called in SQLite, how many arguments it
// takes and what type it gives. IIf, Nz and IsNull are written out in SQL by the translator
// itself and are not in this table, nor are Switch, Choose and CVar.

#include <optional>
#include <string_view>

namespace jetsql {

enum class ResultRule {
  Fixed,           // resultType
  FirstArgument,   // the type of the first argument (Min, Max, First, Last)
  NumberOfFirst,   // an integer type stays, anything else becomes Double (Int, Fix, Abs, Round)
};

enum class ArgumentForm {
  Value,  // as stored: dates as storage texts, which the date functions read
  Text,   // as Jet shows them: dates in the general date format
};

struct FunctionSpec {
  std::string_view jetName;
  std::string_view sqlName;
  int minArgs;
  int maxArgs;
  int resultType;
  ResultRule rule;
  ArgumentForm form;
  bool aggregate;
};

// The function named `name` (any case), or nullptr.
const FunctionSpec* FindFunction(std::string_view name);

// For the $ form of a function that has one ("Left$", any case), the plain function's name.
std::optional<std::string_view> TextFormBase(std::string_view name);

}  // namespace jetsql
