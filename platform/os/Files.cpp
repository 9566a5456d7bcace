/*
 * Answers path, file, temporary name and clock requests with POSIX calls. The path functions work
 * on text alone and keep the separators they are given; NativePath converts them just before a
 * path reaches the system. Failures come back as false, an empty text or a fallback folder rather
 * than as exceptions. GetTempFileNameA builds on the others: it joins folder and prefix, and seeds
 * its search from GetTickCount.
 */
#include "platform/os/Files.h"

#include <fcntl.h>
#include <limits.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>

namespace os {

bool IsPathDelimiter(char c) { return c == '\\' || c == '/'; }

std::string NativePath(const std::string& path) {
  std::string out = path;
  std::replace(out.begin(), out.end(), '\\', '/');
  return out;
}

namespace {
// The colon counts as well, so "C:b.mdb" splits into "C:" and "b.mdb".
size_t lastDelimiter(const std::string& path) { return path.find_last_of("\\/:"); }
}  // namespace

std::string ExtractFilePath(const std::string& path) {
  size_t at = lastDelimiter(path);
  return at == std::string::npos ? std::string() : path.substr(0, at + 1);
}

std::string ExtractFileName(const std::string& path) {
  size_t at = lastDelimiter(path);
  return at == std::string::npos ? path : path.substr(at + 1);
}

std::string ExtractFileExt(const std::string& path) {
  // Looks at the name only, so the dot in "a.b/file" is not taken for an extension.
  std::string name = ExtractFileName(path);
  size_t dot = name.find_last_of('.');
  return dot == std::string::npos ? std::string() : name.substr(dot);
}

// The new extension must bring its own dot. A name without an extension simply gets it appended.
std::string ChangeFileExt(const std::string& path, const std::string& extension) {
  std::string ext = ExtractFileExt(path);
  return path.substr(0, path.size() - ext.size()) + extension;
}

std::string IncludeTrailingPathDelimiter(const std::string& path) {
  if (!path.empty() && IsPathDelimiter(path.back())) return path;
  return path + "/";
}

// Removes repeated separators too, but keeps the first character, so "/" stays the root instead of
// becoming empty.
std::string ExcludeTrailingPathDelimiter(const std::string& path) {
  std::string out = path;
  while (out.size() > 1 && IsPathDelimiter(out.back())) out.pop_back();
  return out;
}

bool FileExists(const std::string& path) {
  struct stat info {};
  return !path.empty() && ::stat(NativePath(path).c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

bool DirectoryExists(const std::string& path) {
  struct stat info {};
  return !path.empty() && ::stat(NativePath(path).c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

bool DeleteFile(const std::string& path) {
  if (!FileExists(path)) return false;
  return ::unlink(NativePath(path).c_str()) == 0;
}

std::string ProgramDirectory() {
  char buffer[PATH_MAX + 1];
  ssize_t n = ::readlink("/proc/self/exe", buffer, PATH_MAX);
  if (n <= 0) return IncludeTrailingPathDelimiter(CurrentDirectory());
  // readlink does not terminate its text, so the string is built from the returned length.
  return ExtractFilePath(std::string(buffer, static_cast<size_t>(n)));
}

std::string CurrentDirectory() {
  char buffer[PATH_MAX + 1];
  if (!::getcwd(buffer, sizeof buffer)) return ".";
  return buffer;
}

std::string GetTempPathA(size_t bufferSize) {
  const char* set = std::getenv("TMPDIR");
  std::string folder = IncludeTrailingPathDelimiter(set && *set ? set : "/tmp");
  // Counts the terminating zero: "/tmp/" has 5 characters and needs a bufferSize of at least 6.
  if (folder.size() + 1 > bufferSize) return {};
  return folder;
}

std::string GetTempFileNameA(const std::string& folder, const std::string& prefix, uint32_t unique) {
  std::string base = IncludeTrailingPathDelimiter(folder) + prefix.substr(0, 3);
  auto nameFor = [&](uint32_t number) {
    char hex[16];
    std::snprintf(hex, sizeof hex, "%X", number);
    return base + hex + ".tmp";
  };
  // Only the low 16 bits decide, so 0x10000 counts as 0 and leads to the search below. Prefix
  // "data" with 0x1A2B gives "dat1A2B.tmp".
  if ((unique & 0xFFFF) != 0) return nameFor(unique & 0xFFFF);
  // Start from a number that differs between processes and calls, then probe for a free one;
  // O_EXCL makes the claim atomic against other processes.
  static uint32_t counter = 0;
  uint32_t start = (GetTickCount() ^ (static_cast<uint32_t>(::getpid()) << 8)) + counter++;
  // 0x10000 steps visit each 16-bit number once, wrapping past 0xFFFF. 0 is skipped because as an
  // argument it asks for a search.
  for (uint32_t attempt = 0; attempt < 0x10000; ++attempt) {
    uint32_t number = (start + attempt) & 0xFFFF;
    if (number == 0) continue;
    std::string name = nameFor(number);
    int fd = ::open(NativePath(name).c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd >= 0) {
      ::close(fd);
      return name;
    }
    // Only a name already taken is worth another try; other errors, such as a missing folder, end
    // the search.
    if (errno != EEXIST) return {};
  }
  return {};
}

uint32_t GetTickCount() {
  timespec now{};
  ::clock_gettime(CLOCK_MONOTONIC, &now);
  // Computed in 64 bits and cut to 32 at the end, so the result wraps after about 49.7 days.
  // Unsigned subtraction still gives the right interval across one wrap.
  uint64_t ms = static_cast<uint64_t>(now.tv_sec) * 1000u + static_cast<uint64_t>(now.tv_nsec) / 1000000u;
  return static_cast<uint32_t>(ms);
}

}  // namespace os
