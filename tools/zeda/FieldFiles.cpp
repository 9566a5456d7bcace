/*
 * Turns the values of one field into files. The loop over the records hands each value to a
 * function given by the caller, and an exception from that function, such as the ToolError of a
 * failed file write, becomes a skipped record instead of ending the run. The loop's tally then
 * goes to the closing report, which also picks the exit code. Paths of written files go to stdout,
 * while skip reasons and the tally go to stderr. The interrupt flag is read twice: to stop the
 * loop and to choose the exit code.
 */
#include "tools/zeda/FieldFiles.h"

#include <cstdio>
#include <memory>

#include "dao/sql/DaoErrors.h"
#include "platform/com/Dispatch.h"
#include "platform/os/Files.h"
#include "tools/zeda/ExitCodes.h"
#include "tools/zeda/Interrupt.h"
#include "tools/zeda/RecordStream.h"
#include "tools/zeda/SchemaReader.h"
#include "tools/zeda/ToolErrors.h"

namespace zedatool {

void MakeOutputFolder(const std::filesystem::path& folder) {
  std::error_code error;
  // A folder that already exists sets no error here, so it is accepted.
  std::filesystem::create_directories(folder, error);
  if (error || !std::filesystem::is_directory(folder)) throw ToolError(folder.string(), "cannot make the folder");
}

Variant OpenSourceForReading(const Variant& database, const std::string& source) {
  if (!IsTableOrQuery(database, source)) jetsql::ThrowInputNotFound(source);
  return com::Call(database, "OpenRecordset", {source, kReadingRecordsetType, kReadOnlyOption});
}

namespace {

// How many names a file tries (the stored one, then -2, -3, ...) before the folder counts as full.
constexpr uint32_t kOutputNameAttempts = 10000;

// Runs `each` on one record: "" when it wrote its file, else why the record is skipped.
std::string skipReason(const std::function<bool(int64_t record, const Variant& value)>& each, int64_t record,
                       const Variant& value, const char* skipped) {
  // ToolError must be caught before std::exception, its more general base, or the subject (the
  // path, for a failed write) would be lost from the reason.
  try {
    return each(record, value) ? std::string() : std::string(skipped);
  } catch (const ToolError& error) {
    return error.Subject() + ": " + error.what();
  } catch (const std::exception& error) {
    return error.what();
  }
}

}  // namespace

void WriteNewOutputFile(const std::filesystem::path& folder, const std::string& stem, const std::string& extension,
                        const std::string& bytes) {
  const auto nameOf = [&](uint32_t attempt) {
    // Stem "clip" with ".wav" gives "clip.wav" for attempt 0 and "clip-2.wav" for attempt 1.
    const std::string name = attempt == 0 ? stem + extension : stem + "-" + std::to_string(attempt + 1) + extension;
    return (folder / name).string();
  };
  // The tool's output is an ordinary file: the umask decides who may read it.
  std::unique_ptr<TFileStream> file = os::CreateNewFile(nameOf, kOutputNameAttempts, 0666);
  const std::string path = file->FileName();
  try {
    file->WriteString(bytes);
  } catch (const std::exception& error) {
    // The stream is closed first, then the partial file is removed.
    file.reset();
    std::filesystem::remove(path);
    throw ToolError(path, "cannot write: " + std::string(error.what()));
  }
  std::printf("%s\n", path.c_str());
}

FieldFilesTally ForEachFieldValue(const Variant& recordset, const Variant& field, const char* skipped,
                                  const std::function<bool(int64_t record, const Variant& value)>& each) {
  static const com::Member eof("EOF"), moveNext("MoveNext"), value("Value");
  FieldFilesTally tally;
  // MoveNext sits in the loop header, so a skipped record advances too; an empty recordset ends at
  // once with a tally of 0 and 0. The value is read before skipReason is entered, so an error in
  // reading it leaves the loop.
  for (int64_t record = 1; !eof.Get(recordset).AsBoolean() && !Interrupted(); ++record, moveNext.Call(recordset)) {
    const std::string reason = skipReason(each, record, value.Get(field), skipped);
    if (reason.empty()) {
      ++tally.written;
    } else {
      std::fprintf(stderr, "zeda: record %lld: %s\n", static_cast<long long>(record), reason.c_str());
      ++tally.skipped;
    }
  }
  return tally;
}

int FinishFieldFiles(const FieldFilesTally& tally, const char* written, const char* skipped) {
  std::fprintf(stderr, "zeda: %lld %s written, %lld %s\n", static_cast<long long>(tally.written), written,
               static_cast<long long>(tally.skipped), skipped);
  // Skipped records do not change the exit code.
  return Interrupted() ? exitcode::kInterrupted : exitcode::kSuccess;
}

}  // namespace zedatool
