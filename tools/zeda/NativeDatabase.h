#pragma once

#include <string>
#include <vector>

namespace zedatool {

// Makes a new native database at `path` (general text order), with `password` as its database
// password when one is given, and runs the Jet SQL `statements` in it. Raises the engine's error,
// e.g. 3204 when the file exists.
void CreateNativeDatabase(const std::string& path, const std::vector<std::string>& statements = {},
                          const std::string& password = {});

}  // namespace zedatool
