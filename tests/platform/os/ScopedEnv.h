#pragma once
// Sets an environment variable for the lifetime of the object and restores the old value.

#include <cstdlib>
#include <optional>
#include <string>

class ScopedEnv {
public:
  ScopedEnv(std::string name, const std::string& value) : name_(std::move(name)) {
    if (const char* old = std::getenv(name_.c_str())) old_ = old;
    ::setenv(name_.c_str(), value.c_str(), 1);
  }
  ~ScopedEnv() {
    if (old_) ::setenv(name_.c_str(), old_->c_str(), 1);
    else ::unsetenv(name_.c_str());
  }
  ScopedEnv(const ScopedEnv&) = delete;
  ScopedEnv& operator=(const ScopedEnv&) = delete;

private:
  std::string name_;
  std::optional<std::string> old_;
};

// A fresh folder under the test temporary directory, removed afterwards.
class ScopedFolder {
public:
  ScopedFolder();
  ~ScopedFolder();
  const std::string& Path() const { return path_; }  // with a trailing '/'

private:
  std::string path_;
};
