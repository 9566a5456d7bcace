#pragma once
// A private world for engine tests: its own HOME (so the default workgroup file is fresh), its
// own registry files, COM initialised, the engine registered, and helpers for late-bound calls.

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <string>

#include "dao/Registration.h"
#include "platform/com/ClassRegistry.h"
#include "platform/com/Dispatch.h"

class DaoTest : public ::testing::Test {
protected:
  void SetUp() override {
    std::string pattern = std::filesystem::temp_directory_path().string() + "/zeda_dao_XXXXXX";
    std::string home = ::mkdtemp(pattern.data());
    folder_ = home + "/";
    ::setenv("HOME", home.c_str(), 1);
    ::unsetenv("XDG_DATA_HOME");
    ::setenv("ZEDA_REGISTRY_MACHINE", (folder_ + "machine.reg").c_str(), 1);
    ::setenv("ZEDA_REGISTRY_USER", (folder_ + "user.reg").c_str(), 1);
    com::CoInitialize();
    dao::RegisterEngine();
  }
  void TearDown() override {
    com::CoUninitialize();
    std::filesystem::remove_all(folder_);
  }

  std::string Path(const std::string& name) const { return folder_ + name; }
  static Variant Engine(const char* progId = "DAO.PrivateDBEngine.36") { return com::CreateOleObject(progId); }
  static Variant Get(const Variant& o, const char* member, std::initializer_list<Variant> args = {}) {
    return com::Get(o, member, args);
  }
  static Variant Call(const Variant& o, const char* member, std::initializer_list<Variant> args = {}) {
    return com::Call(o, member, args);
  }
  static void Put(const Variant& o, const char* member, const Variant& value) { com::Put(o, member, value); }

  // The DAO error number of a call that must fail.
  template <typename F>
  static int DaoErrorOf(F&& call) {
    try {
      call();
    } catch (const EOleException& e) {
      return e.Number();
    }
    return 0;
  }

  std::string folder_;
};
