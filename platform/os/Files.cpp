/*
 * Answers path, file and clock requests with POSIX calls. Path functions work on the text alone,
 * and names pass through NativePath just before a system call sees them. Temporary files go
 * through layers: CreatePrefixedTempFile shapes the name and picks a first number, CreateTempFile
 * supplies further numbers, and CreateNewFile claims a name on disk. The process-wide counter
 * behind the first number is atomic, so threads may create files at the same time.
 */
#include "platform/os/Files.h"

#include <fcntl.h>
#include <limits.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>

#include "platform/rtl/Exceptions.h"

namespace os {

bool IsPathDelimiter(char c) { return c == '\\' || c == '/'; }

std::string NativePath(const std::string& path) {
  std::string out = path;
  std::replace(out.begin(), out.end(), '\\', '/');
  return out;
}

namespace {
// A colon also ends the folder part, so "C:b.mdb" splits into "C:" and "b.mdb".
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
  // Only the last name is searched, so a dot in a folder does not count: "a.b/c" has no extension.
  std::string name = ExtractFileName(path);
  size_t dot = name.find_last_of('.');
  return dot == std::string::npos ? std::string() : name.substr(dot);
}

std::string ChangeFileExt(const std::string& path, const std::string& extension) {
  std::string ext = ExtractFileExt(path);
  // The extension is always the tail of the path, so cutting by its length is enough. Without one
  // nothing is cut and the new extension is appended.
  return path.substr(0, path.size() - ext.size()) + extension;
}

std::string IncludeTrailingPathDelimiter(const std::string& path) {
  if (!path.empty() && IsPathDelimiter(path.back())) return path;
  return path + "/";
}

std::string ExcludeTrailingPathDelimiter(const std::string& path) {
  // The length test in the loop keeps the last character, so "/" stays the root instead of
  // becoming empty.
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
  // stat follows links but unlink does not: for a link to a regular file, the link is removed and
  // its target stays.
  if (!FileExists(path)) return false;
  return ::unlink(NativePath(path).c_str()) == 0;
}

std::string ProgramDirectory() {
  char buffer[PATH_MAX + 1];
  // readlink writes no terminating zero, so the text is built from the returned length.
  ssize_t n = ::readlink("/proc/self/exe", buffer, PATH_MAX);
  if (n <= 0) return IncludeTrailingPathDelimiter(CurrentDirectory());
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
  if (folder.size() + 1 > bufferSize) return {};
  return folder;
}

namespace {

// How many names a temporary file tries before the folder counts as full.
constexpr uint32_t kTempFileAttempts = 100;

// The platform's temporary file numbers are 16 bits and never 0.
uint32_t tempFileNumber(uint32_t number) { return number % 0xFFFF + 1; }

// The mask leaves at most four hex digits, which fit the buffer with their zero. Prefix "zeda" and
// number 0x1A2B give "zed1A2B.tmp".
std::string tempFileName(const std::string& folder, const std::string& prefix, uint32_t number) {
  char hex[8];
  std::snprintf(hex, sizeof hex, "%X", number & 0xFFFF);
  return IncludeTrailingPathDelimiter(folder) + prefix.substr(0, 3) + hex + ".tmp";
}

}  // namespace

std::unique_ptr<TFileStream> CreateNewFile(const NameOfAttempt& nameOf, uint32_t attempts, unsigned permissions) {
  std::string name;
  // Starting from EEXIST lets the loop run its first attempt. Afterwards the same value means that
  // no free name was found.
  int reason = EEXIST;
  for (uint32_t attempt = 0; attempt < attempts && reason == EEXIST; ++attempt) {
    name = nameOf(attempt);
    int fd = ::open(NativePath(name).c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, permissions);
    if (fd >= 0) return std::make_unique<TFileStream>(name, fd);
    // Saved at once, before another call can overwrite errno. Any reason but EEXIST ends the loop,
    // since another name would not help with, say, a missing folder.
    reason = errno;
  }
  const std::string why = reason == EEXIST ? "Every name tried is taken" : std::strerror(reason);
  throw EFCreateError("Cannot create file \"" + name + "\". " + why);
}

std::unique_ptr<TFileStream> CreateTempFile(const std::function<std::string(uint32_t number)>& nameOf,
                                            uint32_t firstNumber) {
  // The lambda may hold nameOf by reference because CreateNewFile calls it only before returning.
  return CreateNewFile(
      [&](uint32_t attempt) { return nameOf(attempt == 0 ? firstNumber : std::random_device{}()); },
      kTempFileAttempts);
}

std::unique_ptr<TFileStream> CreatePrefixedTempFile(const std::string& folder, const std::string& prefix,
                                                    const std::string& suffix) {
  // The first number differs between processes and calls, as the platform's does.
  static std::atomic<uint32_t> counter = 0;
  // The counter separates calls made within the same millisecond, and the shifted process id
  // separates processes. Unsigned arithmetic lets the sum wrap harmlessly.
  const uint32_t first = (GetTickCount() ^ (static_cast<uint32_t>(::getpid()) << 8)) + counter++;
  // Any 32-bit number is folded into 1..65535 before it becomes a name: 0 gives 1, 65534 gives
  // 65535 and 65535 gives 1 again.
  return CreateTempFile(
      [&](uint32_t number) { return tempFileName(folder, prefix, tempFileNumber(number)) + suffix; }, first);
}

std::string GetTempFileNameA(const std::string& folder, const std::string& prefix, uint32_t unique) {
  // Only the low 16 bits decide, so 0x10000 creates a file just as 0 does.
  if ((unique & 0xFFFF) != 0) return tempFileName(folder, prefix, unique);
  try {
    // The temporary stream lives until the end of this statement, so the name is copied out before
    // the stream is destroyed.
    return CreatePrefixedTempFile(folder, prefix)->FileName();
  } catch (const EFCreateError&) {
    return {};
  }
}

uint32_t GetTickCount() {
  timespec now{};
  ::clock_gettime(CLOCK_MONOTONIC, &now);
  // Seconds are widened to 64 bits before multiplying, and only the final cast wraps, about every
  // 49.7 days. Unsigned subtraction still measures across a wrap: from 4294967290 to 5 is 11 ms.
  uint64_t ms = static_cast<uint64_t>(now.tv_sec) * 1000u + static_cast<uint64_t>(now.tv_nsec) / 1000000u;
  return static_cast<uint32_t>(ms);
}

}  // namespace os
