#pragma once
// The references every scan benchmark stands beside: SQLite's own prepared statement stepping
// through the four-column benchmark table "Big" (ID, Name, Amount, Stamp), reading each column in
// its stored form (ScanBigWithSqlite), or into the types a program uses - an integer, a string, a
// double and a date - as a component reading every field does (ScanBigWithSqliteIntoTypes).

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <cstdint>
#include <string>

// The OLE date (days since 30 December 1899, the time as the fraction) of a stored
// "yyyy-mm-dd hh:nn:ss" text, by plain arithmetic: the work a reader of the stored date texts does
// at the least, given to every reference that stands beside a component reading dates.
// digitAt(i) is the value of the digit at position i.
template <class DigitAt>
double OleDateOfStampText(DigitAt digitAt) {
  auto number = [&](int from, int count) {
    int value = 0;
    for (int i = from; i < from + count; ++i) value = value * 10 + digitAt(i);
    return value;
  };
  int year = number(0, 4), month = number(5, 2), day = number(8, 2);
  // Days from civil (H. Hinnant's algorithm), shifted to the OLE epoch.
  year -= month <= 2;
  const int era = (year >= 0 ? year : year - 399) / 400;
  const int yearOfEra = year - era * 400;
  const int dayOfYear = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + day - 1;
  const int dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
  const int64_t days = int64_t{era} * 146097 + dayOfEra - 719468 + 25569;
  const int seconds = number(11, 2) * 3600 + number(14, 2) * 60 + number(17, 2);
  return static_cast<double>(days) + seconds / 86400.0;
}

// Steps through "Big" once an iteration, handing each row to `readRow`.
template <class ReadRow>
void StepThroughBig(benchmark::State& state, const std::string& path, ReadRow readRow) {
  sqlite3* db = nullptr;
  sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr);
  for (auto _ : state) {
    sqlite3_stmt* s = nullptr;
    sqlite3_prepare_v2(db, "SELECT ID, Name, Amount, Stamp FROM Big", -1, &s, nullptr);
    while (sqlite3_step(s) == SQLITE_ROW) readRow(s);
    sqlite3_finalize(s);
  }
  sqlite3_close(db);
}

inline void ScanBigWithSqlite(benchmark::State& state, const std::string& path) {
  int64_t sum = 0;
  StepThroughBig(state, path, [&sum](sqlite3_stmt* s) {
    sum += sqlite3_column_int64(s, 0) + sqlite3_column_bytes(s, 1);
    benchmark::DoNotOptimize(sqlite3_column_double(s, 2));
    benchmark::DoNotOptimize(sqlite3_column_text(s, 3));
  });
  benchmark::DoNotOptimize(sum);
}

inline void ScanBigWithSqliteIntoTypes(benchmark::State& state, const std::string& path) {
  StepThroughBig(state, path, [](sqlite3_stmt* s) {
    benchmark::DoNotOptimize(sqlite3_column_int64(s, 0));
    std::string name(reinterpret_cast<const char*>(sqlite3_column_text(s, 1)), static_cast<size_t>(sqlite3_column_bytes(s, 1)));
    benchmark::DoNotOptimize(name);
    benchmark::DoNotOptimize(sqlite3_column_double(s, 2));
    const unsigned char* stamp = sqlite3_column_text(s, 3);
    benchmark::DoNotOptimize(OleDateOfStampText([stamp](int i) { return stamp[i] - '0'; }));
  });
}
