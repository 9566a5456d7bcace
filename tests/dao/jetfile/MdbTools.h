// Running mdbtools' programs from the tests, the independent reference for what a file holds.
#pragma once

#include <string>
#include <vector>

namespace jetfiletest {

// `text` quoted for the shell.
std::string Quoted(const std::string& text);
// What a command prints on stdout (its stderr is dropped).
std::string Output(const std::string& command);
std::vector<std::string> Split(const std::string& text, char separator);

// The rows mdb-export prints for a table (no header, tab-separated, escaped, NULL for Null,
// binary values as hex, dates as "yyyy-mm-dd hh:nn:ss"), each split into its cells, and the
// column names of its header.
struct Export {
  std::vector<std::string> columns;
  std::vector<std::vector<std::string>> rows;
};
Export MdbExport(const std::string& file, const std::string& table);

}  // namespace jetfiletest
