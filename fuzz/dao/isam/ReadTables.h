#pragma once
// What the ISAM harnesses do with a database that opened, and how they keep their memory flat.

#include <functional>

#include "PrivateWorkspace.h"

// Every value of every record of every user table; `after` runs on each table's name once it was
// read.
inline void ReadEveryValue(const Variant& database, const std::function<void(const std::string&)>& after = {}) {
  constexpr int kSnapshot = 4;
  const Variant tables = daoapi::Get(database, "TableDefs");
  for (int t = 0, n = daoapi::Count(tables); t < n; ++t) {
    const Variant table = daoapi::Item(tables, t);
    if (daoapi::Get(table, "Attributes").AsInteger() & 0x80000002) continue;
    const std::string name = daoapi::Get(table, "Name").AsString();
    const Variant recordset = daoapi::Call(database, "OpenRecordset", {name, kSnapshot});
    const Variant fields = daoapi::Get(recordset, "Fields");
    const int count = daoapi::Count(fields);
    for (; !daoapi::Get(recordset, "EOF").AsBoolean(); daoapi::Call(recordset, "MoveNext"))
      for (int i = 0; i < count; ++i) daoapi::Get(daoapi::Item(fields, i), "Value");
    daoapi::Call(recordset, "Close");
    if (after) after(name);
  }
}

// The workspace keeps every database it opened until it closes (about 19 KiB each, see
// docs/fuzzing.md), so each thousand inputs get a new one and a run's memory stays flat.
inline void RenewNowAndThen(PrivateWorkspace& world) {
  static int inputs = 0;
  if (++inputs % 1000 != 0) return;
  daoapi::Call(world.workspace, "Close");
  world.workspace =
      daoapi::Call(com::CreateOleObject("DAO.PrivateDBEngine.36"), "CreateWorkspace", {"Fuzz", "Admin", "", 2});
}
