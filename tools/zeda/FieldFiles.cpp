/*
 * Holds the steps shared by commands that write one file for each record of a BLOB field. A
 * command makes the folder, opens the source, then passes ForEachFieldValue a callback that picks
 * a name with UnrepeatedName and saves the bytes with WriteOutputFile. The tally from that loop
 * goes to FinishFieldFiles, which turns it into the report and exit code. Paths go to stdout and
 * reports to stderr, so the list of files can be piped.
 */
#include "tools/zeda/FieldFiles.h"

#include <cstdio>
#include <fstream>

#include "dao/sql/DaoErrors.h"
#include "platform/com/Dispatch.h"
#include "tools/zeda/ExitCodes.h"
#include "tools/zeda/Interrupt.h"
#include "tools/zeda/RecordStream.h"
#include "tools/zeda/SchemaReader.h"
#include "tools/zeda/ToolErrors.h"

namespace zedatool {

void MakeOutputFolder(const std::filesystem::path& folder) {
  std::error_code error;
  std::filesystem::create_directories(folder, error);
  // A folder that already exists is no error; the second test catches a path that is there but is
  // not a folder.
  if (error || !std::filesystem::is_directory(folder)) throw ToolError(folder.string(), "cannot make the folder");
}

Variant OpenSourceForReading(const Variant& database, const std::string& source) {
  if (!IsTableOrQuery(database, source)) jetsql::ThrowInputNotFound(source);
  return com::Call(database, "OpenRecordset", {source, kReadingRecordsetType, kReadOnlyOption});
}

std::string UnrepeatedName(const std::string& stem, const std::string& extension, std::set<std::string>& taken) {
  std::string name = stem + extension;
  // With clip.avi taken the next one becomes clip-2.avi, then clip-3.avi. The set knows only this
  // run's names, so a file left by an earlier run is overwritten.
  for (int n = 2; taken.contains(name); ++n) name = stem + "-" + std::to_string(n) + extension;
  taken.insert(name);
  return name;
}

void WriteOutputFile(const std::filesystem::path& path, const std::string& bytes) {
  std::ofstream file(path, std::ios::binary | std::ios::trunc);
  file.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  file.close();
  // Tested after close, because buffered bytes may reach the disk only then; a failed open or
  // write leaves the same error state.
  if (!file) throw ToolError(path.string(), "cannot write");
  std::printf("%s\n", path.string().c_str());
}

FieldFilesTally ForEachFieldValue(const Variant& recordset, const Variant& field, const char* skipped,
                                  const std::function<bool(int64_t record, const Variant& value)>& each) {
  static const com::Member eof("EOF"), moveNext("MoveNext"), value("Value");
  FieldFilesTally tally;
  // The step runs after skipped records too, so numbers match positions in the recordset. The
  // interrupt is looked at between records, so a file once begun is finished.
  for (int64_t record = 1; !eof.Get(recordset).AsBoolean() && !Interrupted(); ++record, moveNext.Call(recordset)) {
    if (each(record, value.Get(field))) {
      ++tally.written;
    } else {
      std::fprintf(stderr, "zeda: record %lld: %s\n", static_cast<long long>(record), skipped);
      ++tally.skipped;
    }
  }
  return tally;
}

int FinishFieldFiles(const FieldFilesTally& tally, const char* written, const char* skipped) {
  std::fprintf(stderr, "zeda: %lld %s written, %lld %s\n", static_cast<long long>(tally.written), written,
               static_cast<long long>(tally.skipped), skipped);
  // Skipped records do not change the exit code; only the interrupt flag does.
  return Interrupted() ? exitcode::kInterrupted : exitcode::kSuccess;
}

}  // namespace zedatool
