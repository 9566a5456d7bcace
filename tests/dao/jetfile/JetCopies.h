// Copies of the Access fixtures in a private folder, for tests that change files, and the DAO
// error number a change raises.
#pragma once

#include <gtest/gtest.h>

#include <stdlib.h>

#include <filesystem>
#include <functional>
#include <string>

#include "dao/store/DaoFailure.h"

namespace jetfiletest {

class JetCopies : public ::testing::Test {
protected:
  void SetUp() override {
    std::string pattern = std::filesystem::temp_directory_path().string() + "/zeda_jetcopies_XXXXXX";
    folder_ = ::mkdtemp(pattern.data());
  }
  void TearDown() override { std::filesystem::remove_all(folder_); }

  // A copy of fixture `fixture` (a file name in tests/fixtures/mdb) in the folder.
  std::string copyOf(const std::string& fixture) {
    const std::string path = folder_ + "/" + fixture;
    std::filesystem::copy_file(ZEDA_FIXTURES_DIR "/mdb/" + fixture, path);
    return path;
  }

  std::string folder_;
};

// The number of the DaoFailure `change` raises, 0 when it raises none.
inline int FailureNumber(const std::function<void()>& change) {
  try {
    change();
  } catch (const dao::store::DaoFailure& e) {
    return e.Number();
  }
  return 0;
}

}  // namespace jetfiletest
