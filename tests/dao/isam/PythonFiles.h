#pragma once
// Test files written by another program: Python's csv module, run on a script the test gives.

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <string>

// Runs `script` with python3 in `folder` (its working directory); false when it fails.
inline bool RunPython(const std::string& folder, const std::string& script) {
  const std::string path = folder + "/make_files.py";
  {
    std::ofstream out(path);
    out << "import csv, os, sys\nos.chdir(" << '\'' << folder << '\'' << ")\n" << script;
  }
  const std::string command = "/usr/bin/python3 '" + path + "' > '" + folder + "/python.log' 2>&1";
  const bool ok = std::system(command.c_str()) == 0;
  std::remove(path.c_str());
  if (!ok) {
    std::ifstream log(folder + "/python.log");
    ADD_FAILURE() << "python3 failed: " << std::string(std::istreambuf_iterator<char>(log), {});
  }
  std::remove((folder + "/python.log").c_str());
  return ok;
}

inline std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}
