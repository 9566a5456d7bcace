#pragma once
// DAO's error numbers and descriptions for everything the Jet SQL layer reports. Every error
// leaves as an EOleException whose source is "DAO.Database", so the engine can pass it on to
// its Errors collection unchanged.

#include <optional>
#include <string>
#include <string_view>

#include "platform/rtl/Exceptions.h"

namespace jetsql {

inline constexpr const char* kErrorSource = "DAO.Database";

enum DaoError : int {
  kInvalidArgument = 5,
  kOverflow = 6,
  kDivisionByZero = 11,
  kInvalidPattern = 93,
  kInvalidUseOfNull = 94,
  kReservedError = 3000,
  kTableExists = 3010,
  kDuplicateKey = 3022,
  kDiskFull = 3026,
  kDiskError = 3043,
  kIndexNull = 3058,
  kTooFewParameters = 3061,
  kUnknownName = 3070,
  kQueryExpression = 3075,
  kInputNotFound = 3078,
  kAmbiguousField = 3079,
  kUndefinedFunction = 3085,
  kCircularReference = 3103,
  kNotInAggregate = 3122,
  kUnknownInsertField = 3127,
  kDeleteTarget = 3128,
  kInvalidStatement = 3129,
  kFromClause = 3131,
  kInsertInto = 3134,
  kJoinOperation = 3135,
  kMissingSemicolon = 3137,
  kOrderByClause = 3138,
  kParameterClause = 3139,
  kSelectStatement = 3141,
  kCharactersAfterEnd = 3142,
  kUpdateStatement = 3144,
  kFieldTooSmall = 3163,
  kNotSupported = 3251,
  kConstraintClause = 3289,
  kCreateTable = 3290,
  kCreateIndex = 3291,
  kFieldDefinition = 3292,
  kAlterTable = 3293,
  kItemNotFound = 3265,
  kRequiredField = 3314,
  kValueCount = 3346,
  kNoSuchTable = 3376,
  kUnionColumns = 3307,
  kDropStatement = 3295,
  kNumericOverflow = 3349,
  kTooComplex = 3360,
  kConversionError = 3421,
  kTypeMismatch = 3464,
};

// The variants of error 3075; each names the query expression it was found in.
enum class ExpressionFault {
  MissingOperator,  // two operands in a row
  String,           // unterminated string
  Date,             // a #...# that is no date
  Missing,          // unclosed (, [ or an operand missing at the end
  Extra,            // a ) that closes nothing
  Comma,            // a list where one expression belongs
  Plain,            // an operator without operand and the rest
  InvalidDot,       // "." or "!" that qualifies nothing
  ArgumentCount,    // a function called with the wrong number of arguments
};

[[noreturn]] void ThrowDaoError(int number, std::string description);
// Errors that take no argument: the description is DAO's fixed text for the number.
[[noreturn]] void ThrowDaoError(int number);
// DAO's fixed text for the numbers above that take no argument; empty for the others.
std::string DaoErrorText(int number);

[[noreturn]] void ThrowExpressionError(ExpressionFault fault, std::string_view expression);
[[noreturn]] void ThrowTooFewParameters(size_t expected);
[[noreturn]] void ThrowInputNotFound(std::string_view name);
[[noreturn]] void ThrowUnknownName(std::string_view name);
[[noreturn]] void ThrowAmbiguousField(std::string_view name);
[[noreturn]] void ThrowUndefinedFunction(std::string_view name);
[[noreturn]] void ThrowCircularReference(std::string_view name);
[[noreturn]] void ThrowNotInAggregate(std::string_view expression);
[[noreturn]] void ThrowTableExists(std::string_view name);
[[noreturn]] void ThrowUnknownInsertField(std::string_view name);
[[noreturn]] void ThrowNoSuchTable(std::string_view name);

// Errors raised inside SQLite by the Jet functions travel as message texts of the form
// "DAO error <number>: <description>". These build and read that form.
std::string FunctionErrorMessage(int number);
std::string FunctionErrorMessage(int number, std::string_view description);
std::optional<EOleException> DecodeFunctionError(std::string_view sqliteMessage);

}  // namespace jetsql
