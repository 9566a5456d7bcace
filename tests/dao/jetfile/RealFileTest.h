// Engine tests on real Access files: opening one through a workspace, and the names of its user
// tables.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "DaoTestEnvironment.h"

class RealFileTest : public DaoTest {
protected:
  Variant Open(const std::string& path, const char* engine = "DAO.PrivateDBEngine.36") {
    Variant workspace = Call(Engine(engine), "CreateWorkspace", {"W", "Admin", "", 2});
    return Call(workspace, "OpenDatabase", {Variant(path)});
  }
  static std::vector<std::string> UserTables(const Variant& db) {
    std::vector<std::string> names;
    Variant tables = Get(db, "TableDefs");
    for (int i = 0; i < Get(tables, "Count").AsInteger(); ++i) {
      Variant table = Get(tables, "Item", {i});
      if ((Get(table, "Attributes").AsInt64() & 0x80000002LL) == 0) names.push_back(Get(table, "Name").AsString());
    }
    return names;
  }
  // The error of a call that must fail with a DAO error.
  template <typename F>
  static std::pair<int, std::string> ErrorOf(F&& call) {
    try {
      call();
    } catch (const EOleException& e) {
      return {e.Number(), e.Description()};
    }
    return {0, "no error"};
  }
};
