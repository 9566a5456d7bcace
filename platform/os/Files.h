#pragma once
// Files, folders and paths as the components expect them on Windows, answered on Linux.
//
// Paths are texts in which both '\' and '/' separate names; they are turned into native paths
// ('/' only) when a file is touched. Folder results keep their trailing separator, as the
// platform's calls return them.

#include <cstdint>
#include <string>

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

// --- temporary files ---
// The temporary folder: $TMPDIR when set, else /tmp/, always with a trailing '/'. Returns ""
// (the failure answer) when the text with its terminating zero would not fit in bufferSize
// characters, as the platform's call does with a small buffer.
std::string GetTempPathA(size_t bufferSize = 261);
// A unique file name in `folder`: folder + the first three characters of `prefix` + up to four
// hex digits + ".tmp". With unique == 0 the file is created empty (and a free number found);
// otherwise the name is made from the low 16 bits of `unique` and nothing is created. Returns "" when the folder
// cannot take a file.
std::string GetTempFileNameA(const std::string& folder, const std::string& prefix, uint32_t unique = 0);

// --- time ---
// Milliseconds since the system started, wrapping at 2^32 like the platform's counter.
uint32_t GetTickCount();

}  // namespace os
