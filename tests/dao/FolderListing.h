#pragma once
// The names in a folder, for tests that check an operation added or removed no file there.

#include <filesystem>
#include <set>
#include <string>

inline std::set<std::string> FolderListing(const std::string& folder) {
  std::set<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) names.insert(entry.path().filename().string());
  return names;
}
