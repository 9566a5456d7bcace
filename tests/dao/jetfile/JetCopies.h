// Copies of the Access fixtures in a private folder, for tests that change files, with the
// helpers those tests share: a file's bytes, a value as mdb-export prints it, the DAO error
// number a change raises.
#pragma once

#include <gtest/gtest.h>

#include <stdlib.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

#include "dao/store/DaoFailure.h"
#include "dao/store/ForeignTable.h"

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

inline std::string FileBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

// A value as mdb-export prints it with the options of MdbExport.
inline std::string Printed(const dao::store::ForeignValue& value) {
  if (std::holds_alternative<std::monostate>(value)) return "NULL";
  if (const auto* n = std::get_if<int64_t>(&value)) return std::to_string(*n);
  if (const auto* d = std::get_if<double>(&value)) {
    char text[64];
    std::snprintf(text, sizeof text, "%g", *d);
    return text;
  }
  if (const auto* t = std::get_if<std::string>(&value)) return *t;
  return "bytes";
}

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
