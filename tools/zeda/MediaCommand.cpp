// zeda media DB TABLE FIELD DIR
#include "components/media/MediaBlob.h"
#include "platform/com/Dispatch.h"
#include "tools/zeda/DatabaseSession.h"
#include "tools/zeda/FieldFiles.h"
#include "tools/zeda/Interrupt.h"
#include "tools/zeda/Subcommands.h"

namespace zedatool {

namespace {

namespace fs = std::filesystem;

// Hands ForEachFieldValue a callback that returns true once a record's clip is written and false
// when there is none to write. The field object is looked up once, and each record's value arrives
// as `stored`.
FieldFilesTally writeClips(const Variant& recordset, const std::string& fieldName, const fs::path& folder) {
  const Variant field = com::Get(com::Get(recordset, "Fields"), "Item", {fieldName});
  return ForEachFieldValue(recordset, field, "no media clip", [&](int64_t, const Variant& stored) {
    const auto clip = stored.IsNull() ? std::nullopt : media::ParseMediaBlob(stored.AsBytes());
    // A Null field, bytes that do not parse as a clip and a stored name with nothing usable in it
    // all end as an empty name. The one test below therefore covers all three, and `clip` is set
    // wherever it is dereferenced.
    const std::string name = clip ? media::SafeMediaFileName(clip->fileName) : std::string();
    if (name.empty()) return false;
    const fs::path plain(name);
    // The name is passed in two parts, "ball.avi" as "ball" and ".avi", so that a number for a
    // taken name can go before the extension, as in "ball-2.avi".
    WriteNewOutputFile(folder, plain.stem().string(), plain.extension().string(), clip->bytes);
    return true;
  });
}

int run(const Arguments& arguments) {
  const fs::path folder = *arguments.Positional(3);
  MakeOutputFolder(folder);
  // Declared before the recordset and so destroyed after it: the recordset is released while the
  // session still exists, also when an exception leaves this function.
  DatabaseSession session(*arguments.Positional(0), OpenMode::ReadOnly);
  const Variant recordset = OpenSourceForReading(session.Database(), *arguments.Positional(1));
  InstallInterruptHandler();
  const FieldFilesTally tally = writeClips(recordset, *arguments.Positional(2), folder);
  com::Call(recordset, "Close");
  return FinishFieldFiles(tally, "clips", "records without media");
}

}  // namespace

Subcommand MediaCommand() {
  return {"media", "DB TABLE FIELD DIR", "writes the media clips of a field as files",
          "Writes the clip each record of TABLE holds in FIELD (a media field: \"MP\", the clip's\n"
          "file name and the file's bytes) into DIR under its stored name, and prints each path.\n"
          "Only the last part of a stored name counts (no folders, no \"..\"), so every clip lands in\n"
          "DIR. Every file is made new: a name already taken in DIR (by a file of this run or an\n"
          "earlier one, a folder or a link) gets -2, -3, ... before its extension, so nothing is\n"
          "replaced and no link is followed. Records without a clip, or whose clip cannot be\n"
          "written, are reported on stderr and skipped.\n",
          {}, 4, 4, run};
}

}  // namespace zedatool
