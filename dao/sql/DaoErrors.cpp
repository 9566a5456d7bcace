#include "dao/sql/DaoErrors.h"

#include <array>
#include <charconv>
#include <utility>

namespace jetsql {
namespace {

struct FixedText {
  int number;
  const char* text;
};

constexpr std::array kFixedTexts{
    FixedText{kInvalidArgument, "Invalid procedure call or argument"},
    FixedText{kOverflow, "Overflow"},
    FixedText{kDivisionByZero, "Division by zero"},
    FixedText{kInvalidPattern, "Invalid pattern string"},
    FixedText{kInvalidUseOfNull, "Invalid use of Null"},
    FixedText{kDiskFull, "Not enough space on disk."},
    FixedText{kDiskError, "Disk or network error."},
    FixedText{kIndexNull, "Index or primary key cannot contain a Null value."},
    FixedText{kDuplicateKey,
              "The changes you requested to the table were not successful because they would create duplicate "
              "values in the index, primary key, or relationship. Change the data in the field or fields that "
              "contain duplicate data, remove the index, or redefine the index to permit duplicate entries and "
              "try again."},
    FixedText{kDeleteTarget, "Specify the table containing the records you want to delete."},
    FixedText{kUnionColumns,
              "The number of columns in the two selected tables or queries of a union query do not match."},
    FixedText{kItemNotFound, "Item not found in this collection."},
    FixedText{kValueCount, "Number of query values and destination fields are not the same."},
    FixedText{kInvalidStatement,
              "Invalid SQL statement; expected 'DELETE', 'INSERT', 'PROCEDURE', 'SELECT', or "
              "'UPDATE'."},
    FixedText{kFromClause, "Syntax error in FROM clause."},
    FixedText{kInsertInto, "Syntax error in INSERT INTO statement."},
    FixedText{kJoinOperation, "Syntax error in JOIN operation."},
    FixedText{kMissingSemicolon, "Missing semicolon (;) at end of SQL statement."},
    FixedText{kOrderByClause, "Syntax error in ORDER BY clause."},
    FixedText{kParameterClause, "Syntax error in PARAMETER clause."},
    FixedText{kSelectStatement,
              "The SELECT statement includes a reserved word or an argument name that is "
              "misspelled or missing, or the punctuation is incorrect."},
    FixedText{kCharactersAfterEnd, "Characters found after end of SQL statement."},
    FixedText{kUpdateStatement, "Syntax error in UPDATE statement."},
    FixedText{kNotSupported, "Operation is not supported for this type of object."},
    FixedText{kConstraintClause, "Syntax error in CONSTRAINT clause."},
    FixedText{kCreateTable, "Syntax error in CREATE TABLE statement."},
    FixedText{kCreateIndex, "Syntax error in CREATE INDEX statement."},
    FixedText{kFieldDefinition, "Syntax error in field definition."},
    FixedText{kAlterTable, "Syntax error in ALTER TABLE statement."},
    FixedText{kDropStatement, "Syntax error in DROP TABLE or DROP INDEX."},
    FixedText{kFieldTooSmall,
              "The field is too small to accept the amount of data you attempted to add. Try inserting or pasting less data."},
    FixedText{kNumericOverflow, "Numeric field overflow."},
    FixedText{kTooComplex, "Query is too complex."},
    FixedText{kConversionError, "Data type conversion error."},
    FixedText{kTypeMismatch, "Data type mismatch in criteria expression."},
};

// The text is copied unchanged between the quotes, so an empty one gives ''. It is made a
// std::string first because a string_view cannot be joined to a string with +.
std::string Quoted(std::string_view text) {
  return "'" + std::string(text) + "'";
}

}  // namespace

std::string DaoErrorText(int number) {
  for (const auto& entry : kFixedTexts) {
    if (entry.number == number) return entry.text;
  }
  // A number without a fixed text is no failure here: ThrowDaoError(number) still throws, with an
  // empty description.
  return {};
}

void ThrowDaoError(int number, std::string description) {
  throw EOleException(number, kErrorSource, std::move(description));
}

void ThrowDaoError(int number) {
  ThrowDaoError(number, DaoErrorText(number));
}

void ThrowExpressionError(ExpressionFault fault, std::string_view expression) {
  // Indexed by the value of `fault`, so the prefixes must keep the order of ExpressionFault, with
  // one for each enumerator. Extra has the value 4, so the expression a) is reported as: Extra )
  // in query expression 'a)'.
  static constexpr std::array kPrefixes{
      "Syntax error (missing operator) in query expression ",
      "Syntax error in string in query expression ",
      "Syntax error in date in query expression ",
      "Missing ), ], or Item in query expression ",
      "Extra ) in query expression ",
      "Syntax error (comma) in query expression ",
      "Syntax error in query expression ",
      "Invalid use of '.', '!', or '()' in query expression ",
      "Wrong number of arguments used with function in query expression ",
  };
  // All faults share one error number, so only the description tells them apart. Each prefix ends
  // in a blank, which lets the quoted expression follow directly.
  ThrowDaoError(kQueryExpression,
                kPrefixes[static_cast<size_t>(fault)] + Quoted(expression) + ".");
}

void ThrowTooFewParameters(size_t expected) {
  ThrowDaoError(kTooFewParameters, "Too few parameters. Expected " + std::to_string(expected) + ".");
}

void ThrowInputNotFound(std::string_view name) {
  ThrowDaoError(kInputNotFound, "The Microsoft Jet database engine cannot find the input table or query " +
                                    Quoted(name) +
                                    ". Make sure it exists and that its name is spelled correctly.");
}

void ThrowUnknownName(std::string_view name) {
  ThrowDaoError(kUnknownName, "The Microsoft Jet database engine does not recognize " + Quoted(name) +
                                  " as a valid field name or expression.");
}

void ThrowAmbiguousField(std::string_view name) {
  ThrowDaoError(kAmbiguousField, "The specified field " + Quoted(name) +
                                     " could refer to more than one table listed in the FROM "
                                     "clause of your SQL statement.");
}

void ThrowUndefinedFunction(std::string_view name) {
  ThrowDaoError(kUndefinedFunction, "Undefined function " + Quoted(name) + " in expression.");
}

void ThrowCircularReference(std::string_view name) {
  ThrowDaoError(kCircularReference, "Circular reference caused by " + Quoted(name) + ".");
}

void ThrowNotInAggregate(std::string_view expression) {
  ThrowDaoError(kNotInAggregate, "You tried to execute a query that does not include the specified expression " +
                                     Quoted(expression) + " as part of an aggregate function.");
}

void ThrowTableExists(std::string_view name) {
  ThrowDaoError(kTableExists, "Table " + Quoted(name) + " already exists.");
}

void ThrowUnknownInsertField(std::string_view name) {
  ThrowDaoError(kUnknownInsertField,
                "The INSERT INTO statement contains the following unknown field name: " +
                    Quoted(name) +
                    ". Make sure you have typed the name correctly, and try the operation again.");
}

void ThrowNoSuchTable(std::string_view name) {
  ThrowDaoError(kNoSuchTable, "Table " + Quoted(name) + " does not exist.");
}

namespace {
// Used for both writing and reading. The blank at the end belongs to it: the number has to come
// next, since from_chars skips no leading blanks.
constexpr std::string_view kFunctionErrorPrefix = "DAO error ";
}

// A number without a fixed text gives a message that ends after the colon and blank, as in "DAO
// error 3010: ", and this decodes to an empty description.
std::string FunctionErrorMessage(int number) { return FunctionErrorMessage(number, DaoErrorText(number)); }

std::string FunctionErrorMessage(int number, std::string_view description) {
  return std::string(kFunctionErrorPrefix) + std::to_string(number) + ": " + std::string(description);
}

// For "DAO error 11: Division by zero" the prefix is cut off, from_chars reads 11 and stops at the
// colon, and what follows becomes the description. A message in any other form gives nullopt.
std::optional<EOleException> DecodeFunctionError(std::string_view message) {
  if (!message.starts_with(kFunctionErrorPrefix)) return std::nullopt;
  message.remove_prefix(kFunctionErrorPrefix.size());
  int number = 0;
  auto [end, ec] = std::from_chars(message.data(), message.data() + message.size(), number);
  // The end has to be tested before *end is read, because nothing may be read past the view. A
  // number too large for an int sets `ec` and is refused too.
  if (ec != std::errc() || end == message.data() + message.size() || *end != ':') return std::nullopt;
  std::string_view rest(end + 1, message.data() + message.size() - end - 1);
  // Takes off just the one blank that FunctionErrorMessage adds; further blanks belong to the
  // description.
  if (rest.starts_with(" ")) rest.remove_prefix(1);
  return EOleException(number, kErrorSource, std::string(rest));
}

}  // namespace jetsql
