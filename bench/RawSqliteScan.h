#pragma once
// The reference every scan benchmark stands beside: SQLite's own prepared statement stepping
// through the four-column benchmark table "Big" (ID, Name, Amount, Stamp), reading each column in
// its stored form.

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <cstdint>
#include <string>

inline void ScanBigWithSqlite(benchmark::State& state, const std::string& path) {
  sqlite3* db = nullptr;
  sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr);
  for (auto _ : state) {
    sqlite3_stmt* s = nullptr;
    sqlite3_prepare_v2(db, "SELECT ID, Name, Amount, Stamp FROM Big", -1, &s, nullptr);
    int64_t sum = 0;
    while (sqlite3_step(s) == SQLITE_ROW) {
      sum += sqlite3_column_int64(s, 0) + sqlite3_column_bytes(s, 1);
      benchmark::DoNotOptimize(sqlite3_column_double(s, 2));
      benchmark::DoNotOptimize(sqlite3_column_text(s, 3));
    }
    sqlite3_finalize(s);
    benchmark::DoNotOptimize(sum);
  }
  sqlite3_close(db);
}
