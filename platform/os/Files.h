#pragma once
// Files, folders and paths as the components expect them on Windows, answered on Linux.
//
// Paths are texts in which both '\' and '/' separate names; they are turned into native paths
// ('/' only) when a file is touched. Folder results keep their trailing separator, as the
// platform's calls return them.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "platform/rtl/Streams.h"

namespace os {

// --- paths ---
bool IsPathDelimiter(char c);
std::string NativePath(const std::string& path);                // '\' -> '/'
std::string ExtractFilePath(const std::string& path);           // "C:\a\b.mdb" -> "C:\a\"
std::string ExtractFileName(const std::string& path);           // -> "b.mdb"
std::string ExtractFileExt(const std::string& path);            // -> ".mdb" (empty when none)
std::string ChangeFileExt(const std::string& path, const std::string& extension);
std::string IncludeTrailingPathDelimiter(const std::string& path);  // adds '/' when missing
std::string ExcludeTrailingPathDelimiter(const std::string& path);

// --- files ---
bool FileExists(const std::string& path);  // a regular file (not a folder)
bool DirectoryExists(const std::string& path);
bool DeleteFile(const std::string& path);  // true when the file was removed

// The folder of the running executable, with a trailing '/'.
std::string ProgramDirectory();
// The working directory, without a trailing separator.
std::string CurrentDirectory();

// --- files made new ---
// Every file the components make for themselves (temporary files, the tool's output files) is made
// by CreateNewFile, so that nothing is ever written through a name another user prepared.

// The name to try at attempt 0, 1, 2, ...
using NameOfAttempt = std::function<std::string(uint32_t attempt)>;

// Makes a new, empty file under the first free name that `nameOf` gives, trying at most `attempts`
// names, and returns it open for reading and writing. Each name is claimed in one step
// (O_CREAT | O_EXCL | O_NOFOLLOW): a name at which anything stands (a file, a folder, a link,
// dangling or not) is never opened, only passed over for the next attempt. `permissions` go through
// the umask; 0600 keeps a temporary file to this user. Raises EFCreateError, naming the file and
// the reason, when a name cannot be made for any other reason (no such folder, no permission, a
// name too long) or every name tried was taken.
std::unique_ptr<TFileStream> CreateNewFile(const NameOfAttempt& nameOf, uint32_t attempts, unsigned permissions = 0600);

// A new temporary file (this user only) named `nameOf(number)`: first with `firstNumber`, then,
// while the name is taken, with numbers from the system's random source, so that links planted
// under predictable names can neither catch the file nor keep it from being made. Raises
// EFCreateError as CreateNewFile does.
std::unique_ptr<TFileStream> CreateTempFile(const std::function<std::string(uint32_t number)>& nameOf,
                                            uint32_t firstNumber);

// A new temporary file under GetTempFileNameA's pattern: `folder` + the first three characters of
// `prefix` + up to four hex digits + ".tmp", then `suffix` ("" or, say, ".bmp"). Made by
// CreateTempFile; raises EFCreateError.
std::unique_ptr<TFileStream> CreatePrefixedTempFile(const std::string& folder, const std::string& prefix,
                                                    const std::string& suffix = "");

// --- temporary files ---
// The temporary folder: $TMPDIR when set, else /tmp/, always with a trailing '/'. Returns ""
// (the failure answer) when the text with its terminating zero would not fit in bufferSize
// characters, as the platform's call does with a small buffer.
std::string GetTempPathA(size_t bufferSize = 261);
// A unique file name in `folder`: folder + the first three characters of `prefix` + up to four
// hex digits + ".tmp". With unique == 0 the file is created empty (CreatePrefixedTempFile) and
// closed again; otherwise the name is made from the low 16 bits of `unique` and nothing is
// created. Returns "" when the folder cannot take a file.
std::string GetTempFileNameA(const std::string& folder, const std::string& prefix, uint32_t unique = 0);

// --- time ---
// Milliseconds since the system started, wrapping at 2^32 like the platform's counter.
uint32_t GetTickCount();

}  // namespace os
