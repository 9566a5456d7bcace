#pragma once
// A benchmark program's own folder: made new by mkdtemp in the temporary folder, it is the
// program's home and holds its registry files, so a run reads nothing of the user's or of another
// run's. Removed, with everything the benchmark wrote in it, when it goes.

#include <stdlib.h>

#include <filesystem>
#include <stdexcept>
#include <string>
#include <system_error>

class PrivateHome {
public:
  explicit PrivateHome(const std::string& name) {
    std::string pattern = std::filesystem::temp_directory_path().string() + "/zeda_" + name + "_XXXXXX";
    if (::mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("cannot make a folder for " + name);
    folder_ = pattern;
    ::setenv("HOME", folder_.c_str(), 1);
    ::setenv("ZEDA_REGISTRY_MACHINE", (folder_ + "/machine.reg").c_str(), 1);
    ::setenv("ZEDA_REGISTRY_USER", (folder_ + "/user.reg").c_str(), 1);
  }
  ~PrivateHome() {
    std::error_code ignored;
    std::filesystem::remove_all(folder_, ignored);
  }
  PrivateHome(const PrivateHome&) = delete;
  PrivateHome& operator=(const PrivateHome&) = delete;

  const std::string& Folder() const { return folder_; }

private:
  std::string folder_;
};
