// zeda media DB TABLE FIELD DIR
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <set>

#include "components/media/MediaBlob.h"
#include "dao/sql/DaoErrors.h"
#include "platform/com/Dispatch.h"
#include "tools/zeda/DatabaseSession.h"
#include "tools/zeda/ExitCodes.h"
#include "tools/zeda/Interrupt.h"
#include "tools/zeda/RecordStream.h"
#include "tools/zeda/SchemaReader.h"
#include "tools/zeda/Subcommands.h"
#include "tools/zeda/ToolErrors.h"

namespace zedatool {

namespace {

namespace fs = std::filesystem;

// Two records may store the same name; the later ones get "-2", "-3", ... before the extension so
// that no clip overwrites another.
fs::path freePath(const fs::path& folder, const std::string& name, std::set<std::string>& taken) {
  const fs::path plain(name);
  std::string candidate = name;
  for (int n = 2; taken.contains(candidate) || fs::exists(folder / candidate); ++n)
    candidate = plain.stem().string() + "-" + std::to_string(n) + plain.extension().string();
  taken.insert(candidate);
  return folder / candidate;
}

void writeFile(const fs::path& path, const std::string& bytes) {
  std::ofstream file(path, std::ios::binary | std::ios::trunc);
  file.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  file.close();
  if (!file) throw ToolError(path.string(), "cannot write");
}

struct MediaTally {
  int64_t written = 0;
  int64_t notMedia = 0;
};

MediaTally writeClips(const Variant& recordset, const std::string& fieldName, const fs::path& folder) {
  static const com::Member eof("EOF"), moveNext("MoveNext"), value("Value");
  const Variant field = com::Get(com::Get(recordset, "Fields"), "Item", {fieldName});
  std::set<std::string> taken;
  MediaTally tally;
  for (int64_t record = 1; !eof.Get(recordset).AsBoolean() && !Interrupted(); ++record, moveNext.Call(recordset)) {
    const Variant stored = value.Get(field);
    const auto clip = stored.IsNull() ? std::nullopt : media::ParseMediaBlob(stored.AsBytes());
    const std::string name = clip ? media::SafeMediaFileName(clip->fileName) : std::string();
    if (name.empty()) {
      std::fprintf(stderr, "zeda: record %lld: no media clip\n", static_cast<long long>(record));
      ++tally.notMedia;
      continue;
    }
    const fs::path path = freePath(folder, name, taken);
    writeFile(path, clip->bytes);
    std::printf("%s\n", path.string().c_str());
    ++tally.written;
  }
  return tally;
}

int run(const Arguments& arguments) {
  const std::string table = *arguments.Positional(1);
  const std::string fieldName = *arguments.Positional(2);
  const fs::path folder = *arguments.Positional(3);
  std::error_code error;
  fs::create_directories(folder, error);
  if (error || !fs::is_directory(folder)) throw ToolError(folder.string(), "cannot make the folder");
  DatabaseSession session(*arguments.Positional(0), OpenMode::ReadOnly);
  if (!IsTableOrQuery(session.Database(), table)) jetsql::ThrowInputNotFound(table);
  InstallInterruptHandler();
  const Variant recordset =
      com::Call(session.Database(), "OpenRecordset", {table, kReadingRecordsetType, kReadOnlyOption});
  const MediaTally tally = writeClips(recordset, fieldName, folder);
  com::Call(recordset, "Close");
  std::fprintf(stderr, "zeda: %lld clips written, %lld records without media\n",
               static_cast<long long>(tally.written), static_cast<long long>(tally.notMedia));
  return Interrupted() ? exitcode::kInterrupted : exitcode::kSuccess;
}

}  // namespace

Subcommand MediaCommand() {
  return {"media", "DB TABLE FIELD DIR", "writes the media clips of a field as files",
          "Writes the clip each record of TABLE holds in FIELD (a media field: \"MP\", the clip's\n"
          "file name and the file's bytes) into DIR under its stored name, and prints each path.\n"
          "Only the last part of a stored name counts (no folders, no \"..\"), so every clip lands in\n"
          "DIR; a name already written gets -2, -3, ... before its extension. Records without a\n"
          "clip are reported on stderr and skipped.\n",
          {}, 4, 4, run};
}

}  // namespace zedatool
