#pragma once
// What the engine's benchmarks do with a recordset: read every value of the records it has left.

#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "platform/com/Dispatch.h"

// Returns how many records were read.
inline int64_t ReadEveryValue(const Variant& rs) {
  com::Member moveNext("MoveNext"), eof("EOF"), value("Value");
  Variant fields = com::Get(rs, "Fields");
  std::vector<Variant> field;
  for (int i = 0; i < com::Get(fields, "Count").AsInteger(); ++i) field.push_back(com::Get(fields, "Item", {i}));
  int64_t rows = 0;
  for (; !eof.Get(rs).AsBoolean(); moveNext.Call(rs), ++rows)
    for (const Variant& f : field) benchmark::DoNotOptimize(value.Get(f));
  return rows;
}
