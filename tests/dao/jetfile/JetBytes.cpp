/*
 * Reads and writes whole files as one string; page size is checked on reading but not on writing,
 * so a test can write a cut file.
 */
#include "JetBytes.h"

#include <fstream>
#include <iterator>

namespace jetfiletest {

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::string file((std::istreambuf_iterator<char>(in)), {});
  // A file that cannot be opened reads as empty, so it is refused here too.
  require(!file.empty() && file.size() % kJet4PageSize == 0, "whole pages");
  return file;
}

std::string ReadFixture(const std::string& name) { return ReadFile(ZEDA_FIXTURES_DIR "/mdb/" + name); }

void WriteFile(const std::string& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  if (!out) throw std::runtime_error("cannot write " + path);
}

}  // namespace jetfiletest
