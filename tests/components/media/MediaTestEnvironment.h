#pragma once
// A private world for the media components' tests: its own HOME, registry, profile and temporary
// folder ($TMPDIR, where the player writes its clips), the real DAO engine, and a native database
// with the table "Clips" (ID counter, Name text, Media long binary) opened by a table component
// behind a data source.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "components/database/ZedaDataBase.h"
#include "components/media/ZedaDBMediaPlayer.h"
#include "components/table/ZedaTable.h"
#include "platform/db/DataSource.h"
#include "platform/db/Field.h"

class MediaTest : public ::testing::Test {
protected:
  void SetUp() override;
  void TearDown() override;

  std::string Path(const std::string& name) const { return folder_ + name; }
  // The temporary folder the player writes to, with its trailing '/'.
  std::string TempFolder() const { return folder_ + "tmp/"; }
  // The names of the plain files in the temporary folder, sorted.
  std::vector<std::string> TempFiles() const;

  // Adds a record whose Media field holds `content` exactly, through a DAO recordset of its own
  // (before the table opens).
  void AddRecord(const std::string& name, const std::string& content);
  // Opens the table on Clips (first record current).
  void OpenTable();
  // The Media field's content of the current record, read back through the engine.
  std::string StoredMedia();

  std::string folder_;
  std::unique_ptr<TZedaDatabase> database_;
  std::unique_ptr<TZedaTable> table_;
  std::unique_ptr<TDataSource> source_;
};
