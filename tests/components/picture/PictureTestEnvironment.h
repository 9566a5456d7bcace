#pragma once
// A private world for the picture control's tests: its own HOME, registry, temporary folder and
// runtime folder, the real DAO engine, and a native database with the table "Pics" (ID, Name,
// Pic as a long binary field) whose rows a test fills with picture bytes. The control sits on a
// form, 177 x 177, bound to Pic through a table and a data source.

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "components/database/ZedaDataBase.h"
#include "components/picture/ZedaDBImage.h"
#include "components/table/ZedaTable.h"
#include "platform/db/DataSource.h"
#include "platform/ui/Forms.h"
#include "PictureFixtures.h"

namespace picturetest {

class PictureTest : public ::testing::Test {
protected:
  void SetUp() override;
  void TearDown() override;

  std::string Path(const std::string& name) const { return folder_ + name; }
  // Rows are written straight into the SQLite file before Open; Name is "Row <id>" unless given.
  void AddRow(int id, const std::string& picture, const std::string& name = {});
  // The stored bytes of row `id`, read back through SQLite.
  std::string StoredBytes(int id) const;
  // Opens the table and binds the control, positioned on the first row.
  void Open();
  // Files left in the private temporary folder.
  int TemporaryFiles() const;

  std::string folder_;
  std::unique_ptr<TForm> form_;
  TZedaDatabase* database_ = nullptr;
  TZedaTable* table_ = nullptr;
  TDataSource* source_ = nullptr;
  TZedaDBImage* image_ = nullptr;
};

}  // namespace picturetest
