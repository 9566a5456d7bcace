#pragma once
// The engine for a harness, in a folder of its own: the home (and so the default workgroup file)
// and the registry files are made new there, COM is initialised and the engine registered.

#include <stdlib.h>

#include <filesystem>
#include <string>

#include "components/database/DaoApi.h"
#include "dao/Registration.h"
#include "platform/com/ClassRegistry.h"
#include "platform/com/Dispatch.h"

struct PrivateWorkspace {
  std::string folder;  // the private home
  Variant workspace;   // a workspace of the 3.6 engine, user Admin

  explicit PrivateWorkspace(const char* name) {
    std::string pattern = std::filesystem::temp_directory_path().string() + "/" + name + "_XXXXXX";
    folder = ::mkdtemp(pattern.data());
    ::setenv("HOME", folder.c_str(), 1);
    ::setenv("ZEDA_REGISTRY_MACHINE", (folder + "/machine.reg").c_str(), 1);
    ::setenv("ZEDA_REGISTRY_USER", (folder + "/user.reg").c_str(), 1);
    com::CoInitialize();
    dao::RegisterEngine();
    workspace = daoapi::Call(com::CreateOleObject("DAO.PrivateDBEngine.36"), "CreateWorkspace", {"Fuzz", "Admin", "", 2});
  }
};
