#pragma once
// A private world for the table component's tests: its own HOME, registry and profile files, COM
// initialised, the real DAO engine and the components registered, and a native database made
// through DAO itself with the table "People" (every kind of field the table maps) and a few rows.

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "components/database/ZedaDataBase.h"
#include "components/table/ZedaTable.h"
#include "platform/db/Field.h"
#include "platform/rtl/Variant.h"

class TableTest : public ::testing::Test {
protected:
  void SetUp() override;
  void TearDown() override;

  std::string Path(const std::string& name) const { return folder_ + name; }

  // People: ID (counter), Name (Text 50, default "abc", unique), Born (Date, Short Date, default
  // #12/31/1999#), Alarm (Date, short time), Stamp (Date), Active (Boolean), Score (Double), Notes
  // (Memo), Photo (LongBinary), Nick (Text 20, default Null); rows Ann, Bob, Cid with photos.
  // Empty: a table without rows. Also the query "ByName" with three parameters.
  void CreateSampleDatabase(const std::string& path);
  // A second DAO connection to the same file, as another user has it.
  Variant OpenOtherConnection(const std::string& path);

  // A connected database component on the sample database and a table on `source` (a table name).
  void OpenSample(const std::string& tableName = "People");
  // The Name values of every record, walking with Next from First.
  std::string Names();
  // Runs a Jet SQL statement on the sample database through the database component's connection.
  void Execute(const std::string& sql);
  // The message of the exception `action` raises; empty when it raises none.
  template <typename Action>
  static std::string MessageOf(Action action) {
    try {
      action();
    } catch (const Exception& error) {
      return error.Message();
    }
    return {};
  }

  std::string folder_;
  std::unique_ptr<TZedaDatabase> database_;
  std::unique_ptr<TZedaTable> table_;
};

// The table with its hooks within reach of the tests.
class ProbedTable : public TZedaTable {
public:
  using TZedaTable::FetchRecord;
  using TZedaTable::ReadFieldValue;
  explicit ProbedTable(TComponent* owner) : TZedaTable(owner) {}
};
