/*
 * Answers questions about Jet function names from fixed tables that live as long as the program.
 * Ordinary functions come with their SQLite name, argument range and result type; those written
 * out as SQL have a smaller table with argument counts alone. No name stands in both, so a caller
 * that gets nullptr from FindFunction can go on to FindWrittenFunction. A name ending in $ is in
 * neither table and has to go through TextFormBase first. The lookups hand out pointers and views
 * into the tables, so the caller frees nothing.
 */
#include "dao/sql/FunctionTable.h"

#include <array>

#include "dao/sql/DaoTypes.h"
#include "dao/sql/TextCollation.h"

namespace jetsql {
namespace {

constexpr auto F = ResultRule::Fixed;
// In a row with this rule the kDouble beside it does not settle the type: Min over a date field
// gives a date.
constexpr auto A = ResultRule::FirstArgument;
constexpr auto N = ResultRule::NumberOfFirst;
// Date functions need this form, since they read the storage text: Year and DateAdd would
// otherwise be handed a date in its regional look.
constexpr auto V = ArgumentForm::Value;
// Text functions need this form, so that Len or Left of a date works on the characters Jet shows
// and not on those of the storage text.
constexpr auto T = ArgumentForm::Text;

// Rows fill FunctionSpec by position, so 2, 3 in Mid's row means two or three arguments. Jet names
// may share one SQLite function, as Chr and ChrW share jet_chr, but a Jet name must stand only
// once, because the search stops at the first match. Min and Max must keep a maximum of one
// argument: SQLite treats min and max with more as scalar functions. The last flag also steers the
// check of grouped queries: an aggregate marked false would have the fields inside it reported as
// ungrouped.
constexpr std::array kFunctions{
    FunctionSpec{"LCase", "jet_lcase", 1, 1, kText, F, T, false},
    FunctionSpec{"UCase", "jet_ucase", 1, 1, kText, F, T, false},
    FunctionSpec{"Left", "jet_left", 2, 2, kText, F, T, false},
    FunctionSpec{"Right", "jet_right", 2, 2, kText, F, T, false},
    FunctionSpec{"Mid", "jet_mid", 2, 3, kText, F, T, false},
    FunctionSpec{"Len", "jet_len", 1, 1, kLong, F, T, false},
    FunctionSpec{"InStr", "jet_instr", 2, 4, kLong, F, T, false},
    FunctionSpec{"Trim", "jet_trim", 1, 1, kText, F, T, false},
    FunctionSpec{"LTrim", "jet_ltrim", 1, 1, kText, F, T, false},
    FunctionSpec{"RTrim", "jet_rtrim", 1, 1, kText, F, T, false},
    FunctionSpec{"Space", "jet_space", 1, 1, kText, F, V, false},
    FunctionSpec{"String", "jet_string", 2, 2, kText, F, T, false},
    FunctionSpec{"Replace", "jet_replace", 3, 6, kText, F, T, false},
    FunctionSpec{"StrComp", "jet_strcomp", 2, 3, kInteger, F, T, false},
    FunctionSpec{"Chr", "jet_chr", 1, 1, kText, F, V, false},
    FunctionSpec{"Asc", "jet_asc", 1, 1, kInteger, F, T, false},
    FunctionSpec{"Val", "jet_val", 1, 1, kDouble, F, T, false},
    FunctionSpec{"Str", "jet_str", 1, 1, kText, F, V, false},
    FunctionSpec{"CStr", "jet_cstr", 1, 1, kText, F, T, false},
    FunctionSpec{"CInt", "jet_cint", 1, 1, kInteger, F, V, false},
    FunctionSpec{"CLng", "jet_clng", 1, 1, kLong, F, V, false},
    FunctionSpec{"CDbl", "jet_cdbl", 1, 1, kDouble, F, V, false},
    FunctionSpec{"CSng", "jet_csng", 1, 1, kSingle, F, V, false},
    FunctionSpec{"CCur", "jet_ccur", 1, 1, kCurrency, F, V, false},
    FunctionSpec{"CBool", "jet_cbool", 1, 1, kBoolean, F, V, false},
    FunctionSpec{"CDate", "jet_cdate", 1, 1, kDate, F, V, false},
    FunctionSpec{"Int", "jet_int", 1, 1, kDouble, N, V, false},
    FunctionSpec{"Fix", "jet_fix", 1, 1, kDouble, N, V, false},
    FunctionSpec{"Abs", "jet_abs", 1, 1, kDouble, N, V, false},
    FunctionSpec{"Sgn", "jet_sgn", 1, 1, kInteger, F, V, false},
    FunctionSpec{"Sqr", "jet_sqr", 1, 1, kDouble, F, V, false},
    FunctionSpec{"Round", "jet_round", 1, 2, kDouble, N, V, false},
    FunctionSpec{"Date", "jet_date", 0, 0, kDate, F, V, false},
    FunctionSpec{"Time", "jet_time", 0, 0, kDate, F, V, false},
    FunctionSpec{"Now", "jet_now", 0, 0, kDate, F, V, false},
    FunctionSpec{"Year", "jet_year", 1, 1, kInteger, F, V, false},
    FunctionSpec{"Month", "jet_month", 1, 1, kInteger, F, V, false},
    FunctionSpec{"Day", "jet_day", 1, 1, kInteger, F, V, false},
    FunctionSpec{"Hour", "jet_hour", 1, 1, kInteger, F, V, false},
    FunctionSpec{"Minute", "jet_minute", 1, 1, kInteger, F, V, false},
    FunctionSpec{"Second", "jet_second", 1, 1, kInteger, F, V, false},
    FunctionSpec{"Weekday", "jet_weekday", 1, 2, kInteger, F, V, false},
    FunctionSpec{"DateSerial", "jet_dateserial", 3, 3, kDate, F, V, false},
    FunctionSpec{"TimeSerial", "jet_timeserial", 3, 3, kDate, F, V, false},
    FunctionSpec{"DateAdd", "jet_dateadd", 3, 3, kDate, F, V, false},
    FunctionSpec{"DateDiff", "jet_datediff", 3, 5, kLong, F, V, false},
    FunctionSpec{"DatePart", "jet_datepart", 2, 4, kInteger, F, V, false},
    FunctionSpec{"Format", "jet_format", 1, 2, kText, F, V, false},
    FunctionSpec{"InStrRev", "jet_instrrev", 2, 4, kLong, F, T, false},
    FunctionSpec{"StrReverse", "jet_strreverse", 1, 1, kText, F, T, false},
    FunctionSpec{"StrConv", "jet_strconv", 2, 3, kText, F, T, false},
    FunctionSpec{"Hex", "jet_hex", 1, 1, kText, F, V, false},
    FunctionSpec{"Oct", "jet_oct", 1, 1, kText, F, V, false},
    FunctionSpec{"ChrW", "jet_chr", 1, 1, kText, F, V, false},
    FunctionSpec{"AscW", "jet_asc", 1, 1, kInteger, F, T, false},
    FunctionSpec{"CByte", "jet_cbyte", 1, 1, kByte, F, V, false},
    FunctionSpec{"CVDate", "jet_cdate", 1, 1, kDate, F, V, false},
    FunctionSpec{"Log", "jet_log", 1, 1, kDouble, F, V, false},
    FunctionSpec{"Exp", "jet_exp", 1, 1, kDouble, F, V, false},
    FunctionSpec{"Sin", "jet_sin", 1, 1, kDouble, F, V, false},
    FunctionSpec{"Cos", "jet_cos", 1, 1, kDouble, F, V, false},
    FunctionSpec{"Tan", "jet_tan", 1, 1, kDouble, F, V, false},
    FunctionSpec{"Atn", "jet_atn", 1, 1, kDouble, F, V, false},
    FunctionSpec{"Rnd", "jet_rnd", 0, 1, kSingle, F, V, false},
    FunctionSpec{"IsNumeric", "jet_isnumeric", 1, 1, kBoolean, F, V, false},
    FunctionSpec{"IsDate", "jet_isdate", 1, 1, kBoolean, F, V, false},
    FunctionSpec{"Partition", "jet_partition", 4, 4, kText, F, V, false},
    FunctionSpec{"DateValue", "jet_datevalue", 1, 1, kDate, F, V, false},
    FunctionSpec{"TimeValue", "jet_timevalue", 1, 1, kDate, F, V, false},
    FunctionSpec{"MonthName", "jet_monthname", 1, 2, kText, F, V, false},
    FunctionSpec{"WeekdayName", "jet_weekdayname", 1, 3, kText, F, V, false},
    FunctionSpec{"FormatNumber", "jet_formatnumber", 1, 5, kText, F, V, false},
    FunctionSpec{"FormatCurrency", "jet_formatcurrency", 1, 5, kText, F, V, false},
    FunctionSpec{"FormatPercent", "jet_formatpercent", 1, 5, kText, F, V, false},
    FunctionSpec{"FormatDateTime", "jet_formatdatetime", 1, 2, kText, F, V, false},
    FunctionSpec{"Count", "count", 1, 1, kLong, F, V, true},
    FunctionSpec{"Sum", "sum", 1, 1, kDouble, N, V, true},
    FunctionSpec{"Avg", "avg", 1, 1, kDouble, F, V, true},
    FunctionSpec{"Min", "min", 1, 1, kDouble, A, V, true},
    FunctionSpec{"Max", "max", 1, 1, kDouble, A, V, true},
    FunctionSpec{"First", "jet_first", 1, 1, kDouble, A, V, true},
    FunctionSpec{"Last", "jet_last", 1, 1, kDouble, A, V, true},
    FunctionSpec{"StDev", "jet_stdev", 1, 1, kDouble, F, V, true},
    FunctionSpec{"StDevP", "jet_stdevp", 1, 1, kDouble, F, V, true},
    FunctionSpec{"Var", "jet_var", 1, 1, kDouble, F, V, true},
    FunctionSpec{"VarP", "jet_varp", 1, 1, kDouble, F, V, true},
};

// FindFunction does not know these names, so the check of grouped queries never takes them for
// aggregates and looks into their arguments instead: IIf with a Sum inside still makes a query
// grouped. INT_MAX leaves Switch and Choose without an upper limit.
constexpr WrittenFunction kWrittenFunctions[] = {
    {"IIf", 3, 3}, {"Nz", 1, 2}, {"Switch", 2, INT_MAX}, {"Choose", 2, INT_MAX}, {"CVar", 1, 1}, {"IsNull", 1, 1},
};

// The functions with a $ form, which returns a String and refuses Null.
constexpr std::string_view kTextForms[] = {"Chr",  "ChrW",  "Format", "Hex",   "LCase", "Left",   "LTrim", "Mid",
                                           "Oct",  "Right", "RTrim",  "Space", "Str",   "String", "Trim",  "UCase"};

}  // namespace

// Gives nullopt both for a name without a $ and for one whose plain function has no $ form: Len$
// is refused although Len exists.
std::optional<std::string_view> TextFormBase(std::string_view name) {
  if (!name.ends_with('$')) return std::nullopt;
  name.remove_suffix(1);
  for (auto base : kTextForms) {
    // The view returned is the table's own spelling, so LEFT$ gives Left and the result stays
    // valid after the caller's string is gone. Each name in kTextForms is also in kFunctions, so
    // FindFunction will find it.
    if (NamesEqual(name, base)) return base;
  }
  return std::nullopt;
}

std::span<const std::string_view> TextForms() { return kTextForms; }

// The pointer leads into the static table and may be kept. A $ is not stripped here: Left$ gives
// nullptr.
const FunctionSpec* FindFunction(std::string_view name) {
  for (const auto& spec : kFunctions) {
    if (NamesEqual(name, spec.jetName)) return &spec;
  }
  return nullptr;
}

std::span<const FunctionSpec> Functions() { return kFunctions; }

// Checks the name alone; comparing the number of arguments with minArgs and maxArgs is left to the
// caller.
const WrittenFunction* FindWrittenFunction(std::string_view name) {
  for (const auto& function : kWrittenFunctions) {
    if (NamesEqual(name, function.jetName)) return &function;
  }
  return nullptr;
}

std::span<const WrittenFunction> WrittenFunctions() { return kWrittenFunctions; }

}  // namespace jetsql
