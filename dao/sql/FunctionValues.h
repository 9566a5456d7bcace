#pragma once
// Reading the arguments of a Jet function and giving its result, with Jet's conversions: texts
// that hold numbers are numbers, storage texts are dates, numbers show in the regional format.
// A value that does not convert raises DAO error 3464 inside SQLite (FunctionErrorMessage).

#include <sqlite3.h>

#include <cstdint>
#include <optional>
#include <string>

#include "platform/rtl/DateTime.h"

namespace jetsql {

// Thrown by the readers below and turned into sqlite3_result_error by Guarded.
struct FunctionFailure {
  int number;
};

bool IsNull(sqlite3_value* v);
double NumberArg(sqlite3_value* v);       // 3464 for a text that is no number
int64_t IntegerArg(sqlite3_value* v);     // rounded half to even; 6 when out of range
std::string TextArg(sqlite3_value* v);    // integers as digits, reals in the regional format
TDateTime DateArg(sqlite3_value* v);      // storage text, regional or Jet date text, or a number
std::optional<bool> BooleanText(const std::string& text);  // True/False/Yes/No/On/Off

// Jet's text of a real: 15 significant digits, the regional decimal separator.
std::string RealText(double value);

void ResultDate(sqlite3_context* context, TDateTime value);  // 6 when outside 100..9999
void ResultText(sqlite3_context* context, const std::string& text);
void ResultNumber(sqlite3_context* context, double value);   // an integer when it is one

void ResultFailure(sqlite3_context* context, int number);

// Raises SQLite's "string or blob too big" when a text being built passes the connection's
// length limit, before the memory for it is spent.
struct TooBig {};
void CheckLength(sqlite3_context* context, size_t bytes);

// Runs `body`, turning a FunctionFailure into the SQLite error DAO's number travels in.
template <typename Body>
void Guarded(sqlite3_context* context, Body body) {
  try {
    body();
  } catch (const FunctionFailure& failure) {
    ResultFailure(context, failure.number);
  } catch (const TooBig&) {
    sqlite3_result_error_toobig(context);
  }
}

// A scalar function for registration.
struct ScalarEntry {
  const char* name;
  int argumentCount;  // -1: any
  bool deterministic;
  void (*function)(sqlite3_context*, int, sqlite3_value**);
};

}  // namespace jetsql
