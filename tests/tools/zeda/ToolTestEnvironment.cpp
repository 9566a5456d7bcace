/*
 * Gives each test a temporary folder, points the environment at files inside it, and makes
 * databases there through DAO in the test's own process. SetUp must run first, because the other
 * helpers build on folder_ and workspace_. Databases are closed before their paths are returned,
 * so a test can hand the path to the tool as a child process and later reopen the file to check
 * it. Another pair of helpers plants links and a file in an output folder and afterwards checks
 * that they were left alone.
 */
#include "ToolTestEnvironment.h"

#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "dao/Registration.h"
#include "platform/com/ClassRegistry.h"
#include "platform/com/Dispatch.h"
#include "platform/rtl/DateTime.h"

void ToolTest::SetUp() {
  std::string pattern = std::filesystem::temp_directory_path().string() + "/zeda_tool_XXXXXX";
  // mkdtemp fills in the X's in place, so it needs the string's own writable buffer. The slash
  // added here is what lets Path() simply append a name.
  folder_ = std::string(::mkdtemp(pattern.data())) + "/";
  ::setenv("HOME", folder_.c_str(), 1);
  ::setenv("ZEDA_REGISTRY_MACHINE", Path("machine.reg").c_str(), 1);
  ::setenv("ZEDA_REGISTRY_USER", Path("user.reg").c_str(), 1);
  ::setenv("ZEDA_PROFILE", Path("win.ini").c_str(), 1);
  std::filesystem::create_directory(Path("runtime"));
  // Replaces whatever the umask left with 0700, the mode the XDG rules ask of a runtime directory.
  std::filesystem::permissions(Path("runtime"), std::filesystem::perms::owner_all);
  ::setenv("XDG_RUNTIME_DIR", Path("runtime").c_str(), 1);
  com::CoInitialize();
  dao::RegisterEngine();
  Variant engine = com::CreateOleObject("DAO.PrivateDBEngine.36");
  workspace_ = com::Call(engine, "CreateWorkspace", {"Tests", "Admin", "", 2});
}

// The order matters: the workspace is a COM object and has to be released before COM shuts down,
// and the folder goes last, once the engine is done with it.
void ToolTest::TearDown() {
  workspace_ = Variant();
  com::CoUninitialize();
  std::filesystem::remove_all(folder_);
}

// The folder part of the name must already exist. An empty statement list gives a database without
// tables, which MakeValuesDatabase starts from.
std::string ToolTest::MakeDatabase(const std::string& name, const std::vector<std::string>& statements) {
  const std::string path = Path(name);
  Variant db = com::Call(workspace_, "CreateDatabase", {path, ";LANGID=0x0409;CP=1252;COUNTRY=0"});
  for (const std::string& statement : statements) com::Call(db, "Execute", {statement});
  com::Call(db, "Close");
  return path;
}

Variant ToolTest::OpenDatabase(const std::string& path) { return com::Call(workspace_, "OpenDatabase", {path}); }

// The folder must end in a slash, as names are appended directly, and at() throws if fewer than
// four names are given.
void ToolTest::PlantInOutputFolder(const std::string& folder, const std::vector<std::string>& names) {
  namespace fs = std::filesystem;
  fs::create_directories(folder);
  std::ofstream(Path("precious.txt"), std::ios::binary) << "precious";
  fs::create_directory(Path("aside"));
  fs::create_symlink(Path("precious.txt"), folder + names.at(0));
  // Nothing is ever created at this target, so a program that writes through the link would bring
  // the file into being, which the check afterwards looks for.
  fs::create_symlink(Path("absent"), folder + names.at(1));
  fs::create_directory_symlink(Path("aside"), folder + names.at(2));
  std::ofstream(folder + names.at(3), std::ios::binary) << "an earlier run's file";
}

// Comparing the stored link text catches a link that was replaced or redirected; the checks on the
// targets catch a write that went through a link and left it in place.
void ToolTest::ExpectPlantedUntouched(const std::string& folder, const std::vector<std::string>& names) {
  namespace fs = std::filesystem;
  const std::string targets[] = {Path("precious.txt"), Path("absent"), Path("aside")};
  for (int i = 0; i < 3; ++i) {
    EXPECT_TRUE(fs::is_symlink(folder + names.at(i))) << names[i];
    EXPECT_EQ(fs::read_symlink(folder + names[i]), targets[i]) << names[i];
  }
  EXPECT_EQ(ReadFile(Path("precious.txt")), "precious");
  EXPECT_FALSE(fs::exists(Path("absent")));
  EXPECT_TRUE(fs::is_empty(Path("aside")));
  EXPECT_EQ(ReadFile(folder + names.at(3)), "an earlier run's file");
}

namespace {

// An OLE date's fraction counts forwards from its day even before 1899, so a date and a time are
// put together as a time stamp, not added.
Variant DateAt(int year, int month, int day, int hour, int minute, int second) {
  // For example, 06:00 on day -2 is -2.25; adding 0.25 to -2 would give -1.75, which is 18:00 on
  // day -1.
  TTimeStamp stamp = DateTimeToTimeStamp(EncodeDate(year, month, day));
  // Milliseconds since midnight: 04:05:06 is 14706 seconds, so 14706000.
  stamp.Time = ((hour * 60 + minute) * 60 + second) * 1000;
  return Variant::FromDate(TimeStampToDateTime(stamp));
}

}  // namespace

std::string ToolTest::MakeValuesDatabase() {
  const std::string path = MakeDatabase("values.mdb", {});
  Variant db = OpenDatabase(path);
  // Through DAO's objects, because only they let a text field take the empty text.
  Variant table = com::Call(db, "CreateTableDef", {"Sample"});
  const std::pair<const char*, int> columns[] = {{"ID", 4}, {"Txt", 10}, {"Amount", 5}, {"Stamp", 8},
                                                 {"Flag", 1}, {"Ratio", 7}, {"Data", 11}};
  for (const auto& [name, type] : columns) {
    Variant field = com::Call(table, "CreateField", {name, type});
    // Type 10 is the text column Txt; the second row's empty string depends on this setting.
    if (type == 10) com::Put(field, "AllowZeroLength", Variant(true));
    com::Call(com::Get(table, "Fields"), "Append", {field});
  }
  Variant key = com::Call(table, "CreateIndex", {"PrimaryKey"});
  com::Put(key, "Primary", Variant(true));
  com::Call(com::Get(key, "Fields"), "Append", {com::Call(key, "CreateField", {"ID"})});
  com::Call(com::Get(table, "Indexes"), "Append", {key});
  // The table is appended only now, with its columns and primary key already in place.
  com::Call(com::Get(db, "TableDefs"), "Append", {table});
  Variant rs = com::Call(db, "OpenRecordset", {"Sample", 2});
  struct Row {
    Variant txt, amount, stamp, flag, ratio, data;
  };
  // The bytes for Data carry an explicit length of 3, because the leading zero byte would
  // otherwise end the literal at once. The years 1800 and 2150 put a date on each side of the OLE
  // day zero in 1899.
  const std::vector<Row> rows = {
      {Variant::Null(), Variant::Null(), Variant::Null(), Variant::Null(), Variant::Null(), Variant::Null()},
      {"", Variant(Currency{-1}), DateAt(1800, 2, 3, 4, 5, 6), Variant(true),
       Variant(0.1), Variant::FromBytes(std::string("\x00\xff\x10", 3))},
      {"tab\there \"quoted\", comma\nline\r\\ \xC3\x84rger", Variant(Currency{INT64_MAX}),
       DateAt(2150, 12, 31, 23, 59, 59), Variant(false), Variant(1e300),
       Variant::Null()},
  };
  int id = 1;
  for (const Row& row : rows) {
    com::Call(rs, "AddNew");
    const Variant fields = com::Get(rs, "Fields");
    com::Put(com::Get(fields, "Item", {"ID"}), "Value", Variant(id++));
    com::Put(com::Get(fields, "Item", {"Txt"}), "Value", row.txt);
    com::Put(com::Get(fields, "Item", {"Amount"}), "Value", row.amount);
    com::Put(com::Get(fields, "Item", {"Stamp"}), "Value", row.stamp);
    com::Put(com::Get(fields, "Item", {"Flag"}), "Value", row.flag);
    com::Put(com::Get(fields, "Item", {"Ratio"}), "Value", row.ratio);
    com::Put(com::Get(fields, "Item", {"Data"}), "Value", row.data);
    com::Call(rs, "Update");
  }
  com::Call(rs, "Close");
  com::Call(db, "Close");
  return path;
}

// Binary mode keeps every byte as stored. A file that cannot be opened gives an empty string, just
// as an empty file does.
std::string ToolTest::ReadFile(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  std::ostringstream bytes;
  bytes << file.rdbuf();
  return bytes.str();
}
