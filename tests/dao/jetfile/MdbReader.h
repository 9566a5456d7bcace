// Reading a table with the npm package mdb-reader, a second reader of Access files independent of
// mdbtools and of ours. The package is installed into the build folder on first use (npm's
// registry must be reachable then); tests running at once wait for one another's install.
#pragma once

#include <string>
#include <vector>

namespace jetfiletest {

// The rows of `table` in the order mdb-reader gives them, each value as read-with-mdb-reader.mjs
// prints it (NULL for Null, numbers as JavaScript prints them, texts as they are). Raises
// std::runtime_error when the package cannot be installed or the script fails.
std::vector<std::vector<std::string>> MdbReaderRows(const std::string& file, const std::string& table);

}  // namespace jetfiletest
