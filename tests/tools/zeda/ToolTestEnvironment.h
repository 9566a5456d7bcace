#pragma once
// A private world for the zeda tool's tests: its own HOME, registry and profile files (which the
// child processes inherit), COM initialised and the real engine registered, so the tests make
// their databases through DAO itself.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ZedaProcess.h"
#include "platform/rtl/Variant.h"

class ToolTest : public ::testing::Test {
protected:
  void SetUp() override;
  void TearDown() override;

  std::string Path(const std::string& name) const { return folder_ + name; }

  // A new native database with each statement executed; closed again.
  std::string MakeDatabase(const std::string& name, const std::vector<std::string>& statements);
  // The table "Sample" (ID, Txt, Amount, Stamp, Flag, Ratio, Data) with three rows that hold
  // the awkward values: all Null, empty and edge values, a text of every special character.
  std::string MakeValuesDatabase();
  // Opens a database through DAO (for checks after the tool ran).
  Variant OpenDatabase(const std::string& path);

  static std::string ReadFile(const std::string& path);

  // What another user (or an earlier run) may have left in an output folder, under the four
  // `names` in this order: a link to a file, a dangling link, a link to a folder, and a plain
  // file. What the links point at lies outside the folder.
  void PlantInOutputFolder(const std::string& folder, const std::vector<std::string>& names);
  // Each planted thing, and what the links point at, is exactly as it was planted.
  void ExpectPlantedUntouched(const std::string& folder, const std::vector<std::string>& names);

  std::string folder_;
  Variant workspace_;
};
