#pragma once
// Writing the values of a BLOB field as files, one a record (media clips, pictures): the folder,
// the table read once in order, files made new under names that are free, and the closing report.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>

#include "platform/rtl/Variant.h"

namespace zedatool {

// Makes `folder` (and its parents); raises ToolError when it cannot.
void MakeOutputFolder(const std::filesystem::path& folder);
// The table or stored query `source` of `database`, read-only in record order; 3078 for any other name.
Variant OpenSourceForReading(const Variant& database, const std::string& source);
// Writes `bytes` to a new file in `folder` named `stem` + `extension` (with its dot, or empty), or,
// while that name is taken by anything at all (a file written before in this run or by an earlier
// one, a folder, a link, dangling or not), with -2, -3, ... after the stem, and prints its path.
// The file is made new (os::CreateNewFile), so it is never opened through a link and nothing in
// the folder is replaced. Raises EFCreateError when no file can be made, ToolError when it cannot
// be written (the file is then removed again).
void WriteNewOutputFile(const std::filesystem::path& folder, const std::string& stem, const std::string& extension,
                        const std::string& bytes);

struct FieldFilesTally {
  int64_t written = 0;
  int64_t skipped = 0;
};
// Calls `each` with the number (from 1) and the value of `field` of every record of `recordset`,
// in order, until its end or Ctrl-C. `each` writes its file and returns true, or returns false for
// a record it skips, which is reported on stderr as "record N: <skipped>". A record for which
// `each` raises is skipped too, reported as "record N: <the error>"; the records after it go on.
FieldFilesTally ForEachFieldValue(const Variant& recordset, const Variant& field, const char* skipped,
                                  const std::function<bool(int64_t record, const Variant& value)>& each);
// Reports the tally on stderr ("N <written> written, M <skipped>") and gives the exit code.
int FinishFieldFiles(const FieldFilesTally& tally, const char* written, const char* skipped);

}  // namespace zedatool
