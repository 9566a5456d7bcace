/*
 * Reads one table by running a Node script in a shell, after installing the npm package it needs
 * into the build folder under a file lock. The script's text comes back through Output, which
 * passes on no exit status, so a marker line tells success from failure before the text is split
 * into rows and cells.
 */
#include "MdbReader.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <stdexcept>

#include "MdbTools.h"

namespace jetfiletest {

namespace {

const std::string kPrefix = std::string(ZEDA_BUILD_DIR) + "/mdb-reader";
const std::string kScript = std::string(ZEDA_SOURCE_DIR) + "/tests/dao/jetfile/read-with-mdb-reader.mjs";

void installOnce() {
  const std::string lockPath = std::string(ZEDA_BUILD_DIR) + "/mdb-reader.lock";
  const int lock = ::open(lockPath.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0644);
  if (lock < 0 || ::flock(lock, LOCK_EX) != 0) throw std::runtime_error("cannot lock " + lockPath);
  // Looked up only once the lock is held, so a process that waited for another's install finds the
  // package and skips npm.
  const bool there = std::filesystem::exists(kPrefix + "/node_modules/mdb-reader/package.json");
  const int status =
      there ? 0 : std::system(("npm install --prefix " + Quoted(kPrefix) + " mdb-reader@3 --no-audit --no-fund --silent >/dev/null 2>&1").c_str());
  ::close(lock);
  if (status != 0) throw std::runtime_error("npm install of mdb-reader@3 into " + kPrefix + " failed");
}

}  // namespace

std::vector<std::vector<std::string>> MdbReaderRows(const std::string& file, const std::string& table) {
  installOnce();
  const std::string marker = "\001end\n";  // printed after the rows when the script succeeded
  const std::string out = Output("node " + Quoted(kScript) + " " + Quoted(kPrefix) + " " + Quoted(file) + " " + Quoted(table) +
                                 " && printf '\\001end\\n'");
  if (out.size() < marker.size() || out.compare(out.size() - marker.size(), marker.size(), marker) != 0)
    throw std::runtime_error("mdb-reader could not read table " + table + " of " + file);
  std::vector<std::vector<std::string>> rows;
  for (const std::string& line : Split(out.substr(0, out.size() - marker.size()), '\n')) {
    std::vector<std::string> cells = Split(line, '\t');
    // Split gives no cell for what follows a final tab: "a" and a tab are two cells, the second
    // empty.
    if (!line.empty() && line.back() == '\t') cells.emplace_back();
    rows.push_back(std::move(cells));
  }
  return rows;
}

}  // namespace jetfiletest
