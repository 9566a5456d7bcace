/*
 * Tests a registry emulation that merges several sources into one view: a built-in tree in memory,
 * a machine file, a user file and providers registered at run time. The tests put entries into
 * those sources and then read them through TRegistry, which keeps a root, a current key and a
 * path. Later sources add values or override earlier ones. The text format of the files is tested
 * on its own through MemoryRegistry, with a round trip and malformed input.
 */
#include "platform/os/Registry.h"

#include <gtest/gtest.h>

#include "ScopedEnv.h"
#include "platform/rtl/Streams.h"
#include "platform/rtl/Strings.h"

namespace {

// Every test gets private registry files and an empty built-in tree.
class RegistryTest : public ::testing::Test {
protected:
  RegistryTest()
      : machine_("ZEDA_REGISTRY_MACHINE", folder_.Path() + "machine.reg"),
        user_("ZEDA_REGISTRY_USER", folder_.Path() + "user.reg") {
    // The built-in tree is shared by the whole process, so it is emptied before and after each
    // test; otherwise entries of one test would show up in the next.
    os::BuiltinRegistry().Clear();
  }
  ~RegistryTest() override { os::BuiltinRegistry().Clear(); }

  // Copies the list into a vector, so that one assertion compares count, order and text together.
  static std::vector<std::string> lines(const TStrings& list) {
    std::vector<std::string> out;
    for (int i = 0; i < list.Count(); ++i) out.push_back(list.Strings(i));
    return out;
  }

  // Must be declared before the two variables: members are built in this order and the variables
  // take their paths from the folder. Destruction runs in reverse, so the environment is restored
  // before the folder goes.
  ScopedFolder folder_;
  ScopedEnv machine_, user_;
};

TEST_F(RegistryTest, KeysAndValuesInRegistryOrder) {
  auto& builtin = os::BuiltinRegistry();
  // Setting a value also creates the keys on its path. The three format keys are created in an
  // order that is not alphabetical, which lets the check below tell creation order from sorted
  // order.
  builtin.SetValue(HKEY_LOCAL_MACHINE, "SOFTWARE\\Microsoft\\JET\\4.0\\ISAM Formats\\Paradox 5.x", "Engine", "Paradox");
  builtin.CreateKey(HKEY_LOCAL_MACHINE, "SOFTWARE\\Microsoft\\JET\\4.0\\ISAM Formats\\dBASE IV");
  builtin.CreateKey(HKEY_LOCAL_MACHINE, "SOFTWARE\\Microsoft\\JET\\4.0\\ISAM Formats\\Excel 8.0");
  builtin.SetValue(HKEY_LOCAL_MACHINE, "SOFTWARE\\Microsoft\\JET\\4.0\\Engines", "SystemDB", "/var/lib/zeda/system.mdw");
  builtin.SetValue(HKEY_LOCAL_MACHINE, "SOFTWARE\\Microsoft\\JET\\4.0\\Engines", "CompactBYPercentage", "20");

  TRegistry reg(HKEY_LOCAL_MACHINE);
  ASSERT_TRUE(reg.OpenKey("SOFTWARE\\Microsoft\\JET\\4.0\\ISAM Formats", false));
  TStringList names;
  reg.GetKeyNames(names);
  EXPECT_EQ(lines(names), (std::vector<std::string>{"Paradox 5.x", "dBASE IV", "Excel 8.0"}));
  EXPECT_TRUE(reg.HasSubKeys());

  // Relative to the open key, and absolute with a leading backslash.
  ASSERT_TRUE(reg.OpenKey("paradox 5.X", false));
  EXPECT_EQ(reg.CurrentPath(), "SOFTWARE\\Microsoft\\JET\\4.0\\ISAM Formats\\paradox 5.X");  // as asked
  EXPECT_EQ(reg.ReadString("engine"), "Paradox");
  ASSERT_TRUE(reg.OpenKey("\\SOFTWARE\\Microsoft\\JET\\4.0\\Engines", false));
  // The list still holds the three key names, so this also shows that the call replaces the
  // contents instead of appending to them.
  reg.GetValueNames(names);
  EXPECT_EQ(lines(names), (std::vector<std::string>{"SystemDB", "CompactBYPercentage"}));
  EXPECT_EQ(reg.ReadString("SystemDB"), "/var/lib/zeda/system.mdw");
}

TEST_F(RegistryTest, MissingKeysAndValues) {
  os::BuiltinRegistry().SetValue(HKEY_CURRENT_USER, "Control Panel\\International", "sDate", ".");
  TRegistry reg;
  EXPECT_FALSE(reg.OpenKeyReadOnly("Control Panel\\Nowhere"));
  EXPECT_FALSE(reg.HasCurrentKey());
  EXPECT_FALSE(reg.OpenKey("Control Panel\\Created", true));  // never created
  EXPECT_FALSE(reg.KeyExists("Control Panel\\Created"));
  ASSERT_TRUE(reg.OpenKeyReadOnly("Control Panel\\International"));
  EXPECT_FALSE(reg.OpenKey("Missing", false));
  EXPECT_EQ(reg.CurrentPath(), "Control Panel\\International");  // a failed open keeps the key
  EXPECT_EQ(reg.ReadString("sTime"), "");
  EXPECT_FALSE(reg.ValueExists("sTime"));
  // A missing string reads as empty, but a missing integer raises, so code that reads an optional
  // number has to test ValueExists first.
  EXPECT_THROW(reg.ReadInteger("sTime"), ERegistryException);
  // Starts with an entry, so that a count of 0 proves the list is cleared even when the key has no
  // subkeys.
  TStringList keys{"stale"};
  reg.GetKeyNames(keys);
  EXPECT_EQ(keys.Count(), 0);
  reg.SetRootKey(HKEY_LOCAL_MACHINE);
  EXPECT_FALSE(reg.KeyExists("Control Panel\\International"));  // another root
}

TEST_F(RegistryTest, FilesAndProvidersMergeWithTheBuiltInEntries) {
  os::BuiltinRegistry().SetValue(HKEY_LOCAL_MACHINE, "SOFTWARE\\ODBC\\ODBCINST.INI\\ODBC Drivers", "SQLite3", "Installed");
  // SQLite3 exists in both the built-in tree and the machine file. The file's data wins, yet the
  // name keeps its first place and is listed once.
  os::WriteRegistryValue(os::RegistryFile::Machine, HKEY_LOCAL_MACHINE, "SOFTWARE\\ODBC\\ODBCINST.INI\\ODBC Drivers",
                         "PostgreSQL Unicode", "Installed");
  os::WriteRegistryValue(os::RegistryFile::Machine, HKEY_LOCAL_MACHINE, "SOFTWARE\\ODBC\\ODBCINST.INI\\ODBC Drivers",
                         "SQLite3", "Overridden");
  os::WriteRegistryValue(os::RegistryFile::User, HKEY_CURRENT_USER, "Software\\Test", "Count", "10",
                         os::RegValueType::DWord);

  // A provider answers for one exact path and returns nullopt elsewhere, which leaves the other
  // sources to answer. In the returned data the first list holds subkeys, here none, and the
  // second holds values.
  struct Live : os::RegistrySource {
    std::optional<os::RegistryKeyData> Lookup(HKEY root, const std::string& path) const override {
      if (root != HKEY_LOCAL_MACHINE || path != "SOFTWARE\\ODBC\\ODBCINST.INI\\ODBC Drivers") return std::nullopt;
      return os::RegistryKeyData{{}, {{"MDBTools", os::RegValueType::String, "Installed"}}};
    }
  };
  auto live = std::make_shared<Live>();
  os::RegisterRegistryProvider(live);

  TRegistry reg(HKEY_LOCAL_MACHINE);
  ASSERT_TRUE(reg.OpenKey("SOFTWARE\\ODBC\\ODBCINST.INI\\ODBC Drivers", false));
  TStringList names;
  reg.GetValueNames(names);
  EXPECT_EQ(lines(names), (std::vector<std::string>{"SQLite3", "PostgreSQL Unicode", "MDBTools"}));
  EXPECT_EQ(reg.ReadString("SQLite3"), "Overridden");
  // Needs the same pointer that was registered. The key stays open across the call and its next
  // listing drops from 3 names to 2, so an open key must not hold a snapshot of the merged values.
  os::UnregisterRegistryProvider(live);
  reg.GetValueNames(names);
  EXPECT_EQ(names.Count(), 2);

  TRegistry user(HKEY_CURRENT_USER);
  ASSERT_TRUE(user.OpenKey("Software\\Test", false));
  EXPECT_EQ(user.ReadInteger("Count"), 10);
  // Reads are strict about the type: a DWord is not turned into text, although its data was given
  // as the text "10".
  EXPECT_THROW(user.ReadString("Count"), ERegistryException);
  EXPECT_FALSE(TRegistry(HKEY_LOCAL_MACHINE).KeyExists("Software\\Test"));  // user file: HKCU only
}

TEST_F(RegistryTest, ParsingAndMalformedFiles) {
  os::MemoryRegistry tree;
  // After the C++ escapes the file holds C:\\Zeda\\\"q\", and the parser's own unescaping leaves
  // C:\Zeda\"q". The name @ stands for the default value, stored under an empty name, and
  // dword:0000000a is hexadecimal, stored as the decimal text 10.
  tree.Parse("Windows Registry Editor Version 5.00\r\n\r\n[HKEY_LOCAL_MACHINE\\A\\B]\r\n"
             "\"Path\"=\"C:\\\\Zeda\\\\\\\"q\\\"\"\r\n@=\"default\"\r\n\"N\"=dword:0000000a\r\n");
  auto key = tree.Lookup(HKEY_LOCAL_MACHINE, "A\\B");
  ASSERT_TRUE(key);
  ASSERT_EQ(key->values.size(), 3u);
  EXPECT_EQ(key->values[0].data, "C:\\Zeda\\\"q\"");
  EXPECT_EQ(key->values[1].name, "");
  EXPECT_EQ(key->values[2].data, "10");
  os::MemoryRegistry again;
  again.Parse(tree.Serialize());
  EXPECT_EQ(again.Serialize(), tree.Serialize());

  // Each text breaks a different rule: unknown root, value before a key, missing bracket, missing
  // closing quote, unquoted name, non-hexadecimal dword, and a value type the parser does not
  // take.
  const char* bad[] = {"[HKEY_NOWHERE\\X]", "\"v\"=\"outside a key\"", "[HKEY_LOCAL_MACHINE\\X",
                       "[HKEY_LOCAL_MACHINE\\X]\n\"v\"=\"unterminated", "[HKEY_LOCAL_MACHINE\\X]\nv=1",
                       "[HKEY_LOCAL_MACHINE\\X]\n\"v\"=dword:xyz", "[HKEY_LOCAL_MACHINE\\X]\n\"v\"=hex:00"};
  for (const char* text : bad) {
    os::MemoryRegistry t;
    EXPECT_THROW(t.Parse(text), ERegistryException) << text;
  }
  try {
    os::MemoryRegistry t;
    t.Parse("[HKEY_LOCAL_MACHINE\\X]\n\n\"v\"=dword:xyz");
  } catch (const ERegistryException& e) {
    EXPECT_NE(e.Message().find("line 3"), std::string::npos) << e.Message();
  }

  // A malformed machine file reads as empty rather than half-read.
  WriteFileBytes(folder_.Path() + "machine.reg", "[HKEY_LOCAL_MACHINE\\Good]\n\"a\"=\"1\"\n[broken\n");
  EXPECT_FALSE(TRegistry(HKEY_LOCAL_MACHINE).KeyExists("Good"));
}

}  // namespace
