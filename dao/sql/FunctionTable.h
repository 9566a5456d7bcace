#pragma once
// The Jet functions the translator knows: how each is called in SQLite, how many arguments it
// takes and what type it gives. IIf, Nz, IsNull, Switch, Choose and CVar are written out in SQL
// by the translator itself: their own table gives their names and argument counts.

#include <climits>
#include <optional>
#include <span>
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
std::span<const FunctionSpec> Functions();

// A function the translator writes out as SQL of its own (a CASE, IFNULL, IS NULL).
struct WrittenFunction {
  std::string_view jetName;
  int minArgs;
  int maxArgs;  // INT_MAX: any number
};

const WrittenFunction* FindWrittenFunction(std::string_view name);
std::span<const WrittenFunction> WrittenFunctions();

// For the $ form of a function that has one ("Left$", any case), the plain function's name.
std::optional<std::string_view> TextFormBase(std::string_view name);
// The plain names of the functions that have a $ form.
std::span<const std::string_view> TextForms();

}  // namespace jetsql
