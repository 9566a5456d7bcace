#pragma once
// Writing the values of a BLOB field as files, one a record (media clips, pictures): the folder,
// the table read once in order, names that never repeat within a run, and the closing report.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <set>
#include <string>

#include "platform/rtl/Variant.h"

namespace zedatool {

// Makes `folder` (and its parents); raises ToolError when it cannot.
void MakeOutputFolder(const std::filesystem::path& folder);
// The table or stored query `source` of `database`, read-only in record order; 3078 for any other name.
Variant OpenSourceForReading(const Variant& database, const std::string& source);
// `stem` + `extension` (with its dot, or empty), or with -2, -3, ... after the stem when a file of
// this run already has that name; the name is then taken.
std::string UnrepeatedName(const std::string& stem, const std::string& extension, std::set<std::string>& taken);
// Writes the file and prints its path; raises ToolError when it cannot be written.
void WriteOutputFile(const std::filesystem::path& path, const std::string& bytes);

struct FieldFilesTally {
  int64_t written = 0;
  int64_t skipped = 0;
};
// Calls `each` with the number (from 1) and the value of `field` of every record of `recordset`,
// in order, until its end or Ctrl-C. `each` writes its file and returns true, or returns false for
// a record it skips, which is reported on stderr as "record N: <skipped>".
FieldFilesTally ForEachFieldValue(const Variant& recordset, const Variant& field, const char* skipped,
                                  const std::function<bool(int64_t record, const Variant& value)>& each);
// Reports the tally on stderr ("N <written> written, M <skipped>") and gives the exit code.
int FinishFieldFiles(const FieldFilesTally& tally, const char* written, const char* skipped);

}  // namespace zedatool
