/*
 * Runs mdbtools' programs through the shell and cuts what they print into cells. MdbExport runs
 * mdb-export twice, once for the header line and once for the rows, with file and table name
 * passed through Quoted, and splits each result by line and then by tab.
 */
#include "MdbTools.h"

#include <stdio.h>

#include <sstream>

namespace jetfiletest {

std::string Quoted(const std::string& text) {
  std::string out = "'";
  // A single quote closes the string, adds an escaped quote and opens it again: it's becomes
  // 'it'\''s'.
  for (char c : text) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return out + "'";
}

std::string Output(const std::string& command) {
  std::string text;
  FILE* pipe = ::popen(("(" + command + ") 2>/dev/null").c_str(), "r");
  // A command that cannot be started gives the same empty text as one that prints nothing.
  if (!pipe) return text;
  char buffer[4096];
  for (size_t n; (n = fread(buffer, 1, sizeof buffer, pipe)) > 0;) text.append(buffer, n);
  ::pclose(pipe);
  return text;
}

std::vector<std::string> Split(const std::string& text, char separator) {
  std::vector<std::string> parts;
  std::string part;
  std::istringstream in(text);
  while (std::getline(in, part, separator)) parts.push_back(part);
  return parts;
}

Export MdbExport(const std::string& file, const std::string& table) {
  Export out;
  const std::string header = Output("mdb-export -d '\\t' -Q " + Quoted(file) + " " + Quoted(table) + " | head -1");
  if (auto lines = Split(header, '\n'); !lines.empty()) out.columns = Split(lines[0], '\t');
  const std::string rows =
      Output("mdb-export -H -Q -d '\\t' -e -0 NULL -b hex -T '%Y-%m-%d %H:%M:%S' " + Quoted(file) + " " + Quoted(table));
  for (const std::string& line : Split(rows, '\n')) {
    std::vector<std::string> cells = Split(line, '\t');
    // getline drops an empty last cell.
    if (!line.empty() && line.back() == '\t') cells.emplace_back();
    out.rows.push_back(std::move(cells));
  }
  return out;
}

}  // namespace jetfiletest
