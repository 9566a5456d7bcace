// The aggregates SQLite lacks: First and Last (the value of the first or last row of the group,
// Null included) and the sample and population standard deviation and variance.

#include <cmath>
#include <new>

#include "dao/sql/FunctionValues.h"
#include "dao/sql/JetFunctions.h"

namespace jetsql {
namespace {

// The state of First and Last for one group. SQLite hands it over zeroed, so before the first row
// `value` is null and `set` is false. `value` is a copy owned here until KeepFinal frees it.
struct Kept {
  sqlite3_value* value;
  bool set;
};

// For the rows 5, Null, 7, First stops at 5 and Last replaces its copy until it holds 7. `set` is
// separate from `value` so that a Null in the first row counts as kept.
template <bool KeepLast>
void KeepStep(sqlite3_context* c, int, sqlite3_value** argv) {
  auto* kept = static_cast<Kept*>(sqlite3_aggregate_context(c, sizeof(Kept)));
  if (kept == nullptr) return sqlite3_result_error_nomem(c);
  if (kept->set && !KeepLast) return;
  // SQLite's argument values last only for this call, so the value must be duplicated. The old
  // copy is freed only once the new one exists.
  sqlite3_value* copy = sqlite3_value_dup(argv[0]);
  if (copy == nullptr) return sqlite3_result_error_nomem(c);
  sqlite3_value_free(kept->value);
  kept->value = copy;
  kept->set = true;
}

void KeepFinal(sqlite3_context* c) {
  // Size 0 asks for the state without creating it: null means that no row was stepped.
  auto* kept = static_cast<Kept*>(sqlite3_aggregate_context(c, 0));
  if (kept == nullptr || !kept->set) return sqlite3_result_null(c);
  sqlite3_result_value(c, kept->value);
  // sqlite3_result_value has made its own copy, so this one can go.
  sqlite3_value_free(kept->value);
  kept->value = nullptr;
}

// Welford's running mean and sum of squared deviations.
struct Spread {
  int64_t count;
  double mean;
  double squares;
};

void SpreadStep(sqlite3_context* c, int, sqlite3_value** argv) {
  // Nulls return before the state is created, so a group of nothing but Nulls reaches SpreadFinal
  // without one and gives Null.
  if (IsNull(argv[0])) return;
  auto* s = static_cast<Spread*>(sqlite3_aggregate_context(c, sizeof(Spread)));
  if (s == nullptr) return sqlite3_result_error_nomem(c);
  Guarded(c, [&] {
    const double x = NumberArg(argv[0]);
    ++s->count;
    // For 2 then 4: the first row leaves mean 2 and squares 0; the second has delta 2, moves the
    // mean to 3 and adds 2 * (4 - 3) = 2. The sample variance is then 2 / 1 = 2, the population
    // variance 2 / 2 = 1.
    const double delta = x - s->mean;
    s->mean += delta / static_cast<double>(s->count);
    s->squares += delta * (x - s->mean);
  });
}

template <bool Sample, bool Root>
void SpreadFinal(sqlite3_context* c) {
  auto* s = static_cast<Spread*>(sqlite3_aggregate_context(c, 0));
  // The sample form divides by count - 1, which would be zero for a single value.
  const int64_t minimum = Sample ? 2 : 1;
  if (s == nullptr || s->count < minimum) return sqlite3_result_null(c);
  const double variance = s->squares / static_cast<double>(Sample ? s->count - 1 : s->count);
  sqlite3_result_double(c, Root ? std::sqrt(variance) : variance);
}

struct AggregateEntry {
  const char* name;
  void (*step)(sqlite3_context*, int, sqlite3_value**);
  void (*final)(sqlite3_context*);
};

constexpr AggregateEntry kEntries[] = {
    {"jet_first", KeepStep<false>, KeepFinal},         {"jet_last", KeepStep<true>, KeepFinal},
    {"jet_stdev", SpreadStep, SpreadFinal<true, true>}, {"jet_stdevp", SpreadStep, SpreadFinal<false, true>},
    {"jet_var", SpreadStep, SpreadFinal<true, false>},  {"jet_varp", SpreadStep, SpreadFinal<false, false>},
};

}  // namespace

int RegisterAggregates(sqlite3* db) {
  for (const auto& entry : kEntries) {
    const int rc = sqlite3_create_function_v2(db, entry.name, 1, SQLITE_UTF8 | SQLITE_DETERMINISTIC, nullptr, nullptr,
                                              entry.step, entry.final, nullptr);
    if (rc != SQLITE_OK) return rc;
  }
  return SQLITE_OK;
}

}  // namespace jetsql
