// zeda sample image|media DIR
#include <filesystem>
#include <map>

#include "dao/DaoErrors.h"
#include "dao/security/Workgroup.h"
#include "platform/com/Dispatch.h"
#include "platform/rtl/Exceptions.h"
#include "tools/zeda/DatabaseSession.h"
#include "tools/zeda/ExitCodes.h"
#include "tools/zeda/NativeDatabase.h"
#include "tools/zeda/SampleContent.h"
#include "tools/zeda/Subcommands.h"
#include "tools/zeda/ToolErrors.h"

namespace zedatool {

namespace {

// One sample as data, so that the same code fills either database. The field names must match
// columns of `createTable`, and the table must be called Table1, the name addRecords opens.
// `records` is a function rather than a list, so the blobs are built just for the sample that was
// asked for.
struct SampleDatabase {
  const char* fileName;
  const char* createTable;
  const char* nameField;
  const char* kindField;  // nullptr: the table has none
  const char* blobField;
  std::vector<SampleRecord> (*records)();
};

const std::map<std::string, SampleDatabase, std::less<>>& samples() {
  static const std::map<std::string, SampleDatabase, std::less<>> table = {
      {"image",
       {"image.mdb",
        "CREATE TABLE Table1 (ID COUNTER CONSTRAINT PrimaryKey PRIMARY KEY, Name TEXT(50), Kind TEXT(20), "
        "[Image] LONGBINARY)",
        "Name", "Kind", "Image", ImageSampleRecords}},
      {"media",
       {"Media.mdb",
        "CREATE TABLE Table1 (ID COUNTER CONSTRAINT PrimaryKey PRIMARY KEY, Title TEXT(100), [Media] LONGBINARY)",
        "Title", nullptr, "Media", MediaSampleRecords}},
  };
  return table;
}

void putValue(const Variant& fields, const char* field, const Variant& value) {
  com::Put(com::Get(fields, "Item", {field}), "Value", value);
}

void addRecords(const std::string& path, const SampleDatabase& sample) {
  DatabaseSession session(path, OpenMode::ReadWrite);
  // Type 2 is dbOpenDynaset, a recordset that can take new records.
  const Variant recordset = com::Call(session.Database(), "OpenRecordset", {"Table1", 2});
  const Variant fields = com::Get(recordset, "Fields");
  for (const SampleRecord& record : sample.records()) {
    // AddNew starts a record in the recordset's edit buffer, and only Update stores it. ID is
    // never set here, because the COUNTER column numbers the records itself.
    com::Call(recordset, "AddNew");
    putValue(fields, sample.nameField, Variant(record.name));
    // A field that is not put stays Null: Kind for a record with an empty kind, the blob field for
    // a record without a blob.
    if (sample.kindField && !record.kind.empty()) putValue(fields, sample.kindField, Variant(record.kind));
    if (record.blob) putValue(fields, sample.blobField, Variant::FromBytes(*record.blob));
    com::Call(recordset, "Update");
  }
  com::Call(recordset, "Close");
}

// A database whose records could not all be written is not left behind half filled.
void addRecordsOrRemove(const std::string& path, const SampleDatabase& sample) {
  try {
    addRecords(path, sample);
  } catch (...) {
    // The session is local to addRecords, so it is already destroyed when this runs and no longer
    // holds the file. The error_code form of remove does not throw, so a failed removal cannot
    // replace the error that is passed on.
    std::error_code ignored;
    std::filesystem::remove(path, ignored);
    throw;
  }
}

// The programs' stored SystemDatabase is "system.mdb", which the engine looks for in the current
// directory: a fresh workgroup (Admin without a password) beside the database serves programs
// started there. One already present is kept with its users.
constexpr const char* kWorkgroupFile = "system.mdb";

int run(const Arguments& arguments) {
  auto sample = samples().find(*arguments.Positional(0));
  // Checked before anything touches the disk, so a mistyped sample name leaves no folder behind.
  if (sample == samples().end()) throw UsageError("unknown sample '" + *arguments.Positional(0) + "' (image or media)");
  const std::filesystem::path folder = *arguments.Positional(1);
  const std::string path = (folder / sample->second.fileName).string();
  try {
    std::filesystem::create_directories(folder);
    // Kept outside addRecordsOrRemove on purpose: when the file already exists this call raises,
    // and the removal there never gets to see a database that this run did not make.
    CreateNativeDatabase(path, {sample->second.createTable});
    addRecordsOrRemove(path, sample->second);
    // Comes last, so a run that fails on the database adds no workgroup file to the folder.
    dao::security::Workgroup::Open((folder / kWorkgroupFile).string(), true);
  } catch (const EOleException& e) {
    // An existing database gets an error of its own; other engine errors are reported together
    // with the path.
    if (e.Number() == dao::err::DatabaseExists) throw ExistingPathError(path, e);
    throw EngineErrorAbout(path, e);
  } catch (const std::filesystem::filesystem_error& e) {
    // Takes just the system's reason from the code, since the folder is already given as the
    // subject of the error.
    throw ToolError(folder.string(), e.code().message());
  }
  return exitcode::kSuccess;
}

}  // namespace

Subcommand SampleCommand() {
  return {"sample", "image|media DIR", "writes a demonstration program's sample database",
          "Writes the sample database of a demonstration program into DIR (made if missing):\n"
          "  image   image.mdb: Table1 (ID auto-increment key, Name, Kind, Image long binary) with a\n"
          "          picture of each layout and kind the picture control reads, a GIF and an empty record\n"
          "  media   Media.mdb: Table1 (ID auto-increment key, Title, Media long binary) with a video,\n"
          "          a sound clip and a record that holds no clip\n"
          "Beside it, the workgroup file system.mdb the programs name (user Admin, no password),\n"
          "unless one is there. An existing database is left alone and reported.\n",
          {}, 2, 2, run};
}

}  // namespace zedatool
