#pragma once
// A private world for the database component's tests: its own HOME (so the default workgroup
// file is fresh), registry files, profile and unixODBC files, COM initialised, the real DAO
// engine and the components registered; helpers that make native databases and workgroup users
// through DAO itself.

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "components/database/ZedaDataBase.h"
#include "platform/db/MemoryDataSet.h"
#include "platform/rtl/Variant.h"

class DatabaseTest : public ::testing::Test {
protected:
  void SetUp() override;
  void TearDown() override;

  std::string Path(const std::string& name) const { return folder_ + name; }

  // A native database with the table "Table1" (ID, Name) and the query "AllRows"; `locale` is
  // the CreateDatabase locale text, which may carry ";pwd=...".
  void CreateDatabase(const std::string& path, const std::string& locale = ";LANGID=0x0409;CP=1252;COUNTRY=0");
  // A workgroup user of the default workgroup file, added by Admin.
  void AddWorkgroupUser(const std::string& name, const std::string& password);
  // Writes a text file (parents created).
  void WriteText(const std::string& path, const std::string& text);

  // A disconnected component on an existing database file.
  std::unique_ptr<TZedaDatabase> NewDatabase(const std::string& path);

  std::string folder_;
};

// A dataset that registers with its database while open, as the table component does: its entry
// is added when it opens and deleted when it closes, unless its database closed it.
class TestTable : public TMemoryDataSet, public IZedaDatabaseTable {
public:
  TestTable(TZedaDatabase& database, const std::string& name);
  ~TestTable() override;

  void SetClosedByDatabase(bool value) override { closedByDatabase_ = value; }
  // Makes every close fail (the table then stays open).
  void FailToClose(bool fail);

  bool WasClosedByDatabase() const { return wasClosedByDatabase_; }

private:
  TZedaDatabase& database_;
  bool closedByDatabase_ = false;
  bool wasClosedByDatabase_ = false;
};
