// Database passwords of Jet 3 and Jet 4 files: a protected file opens only with its password, as a
// native database does. No test file has one, so the tests set one in a copy (JetBytes.h).

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "JetBytes.h"
#include "Mdb.h"
#include "RealFileTest.h"
#include "dao/jetfile/JetHeader.h"

namespace {

const std::string kFixtures = ZEDA_FIXTURES_DIR "/mdb/";

class JetPasswordTest : public RealFileTest {
protected:
  Variant OpenWith(const std::string& path, const std::string& connect, const char* engine = "DAO.PrivateDBEngine.36") {
    Variant workspace = Call(Engine(engine), "CreateWorkspace", {"W", "Admin", "", 2});
    return Call(workspace, "OpenDatabase", {Variant(path), false, false, Variant(connect)});
  }
  static int Records(const Variant& db, const std::string& table) {
    Variant rs = Call(db, "OpenRecordset", {Variant(table), 4});
    int records = 0;
    for (; !Get(rs, "EOF").AsBoolean(); Call(rs, "MoveNext")) ++records;
    return records;
  }
};

// The right password opens the file and its tables read as without one; any other (none, another
// letter case, one character short or over, a prefix of it) gives 3031, whose text names neither.
// Twenty characters fill the field with no zero after them.
TEST_F(JetPasswordTest, AProtectedFileOpensOnlyWithItsPassword) {
  struct Case {
    const char* file;
    const char* table;
    std::u16string stored;
    std::string password;  // the same, as the connect text carries it (UTF-8)
    std::vector<std::string> wrong;
  };
  const Case cases[] = {
      {"jackcess-testV1997.mdb", "Table1", u"Secret1", "Secret1", {"", "secret1", "Secret", "Secret12"}},
      {"jackcess-testV1997.mdb", "Table1", u"ABCDEFGHIJKLMNOPQRST", "ABCDEFGHIJKLMNOPQRST", {"ABCDEFGHIJKLMNOPQRS", "ABCDEFGHIJKLMNOPQRSTU"}},
      {"jackcess-indexTestV2000.mdb", "Table2", u"P\u00e4ssw\u00f6rd", "P\u00e4ssw\u00f6rd", {"", "Passwort", "P\u00c4SSW\u00d6RD", "P"}},
      {"jackcess-indexTestV2000.mdb", "Table2", u"abcdefghijklmnopqrst", "abcdefghijklmnopqrst", {"abcdefghijklmnopqrs", "abcdefghijklmnopqrstu"}},
      {"jackcess-indexTestV2003.mdb", "Table1", u"x", "x", {"", "X", "xx"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.file) + ", password " + c.password);
    const std::string path = Path("protected-" + std::to_string(c.password.size()) + "-" + c.file);
    jetfiletest::WriteFile(path, jetfiletest::WithDatabasePassword(jetfiletest::ReadFixture(c.file), c.stored));
    const int expected = Records(Open(kFixtures + c.file), c.table);
    EXPECT_EQ(Records(OpenWith(path, ";PWD=" + c.password), c.table), expected);
    for (const std::string& wrong : c.wrong) {
      SCOPED_TRACE("given " + wrong);
      auto [number, description] = ErrorOf([&] { OpenWith(path, wrong.empty() ? "" : ";PWD=" + wrong); });
      EXPECT_EQ(number, 3031);
      EXPECT_EQ(description, "Not a valid password.");
    }
  }
}

// Every test file was written by Access without a password: each decodes to none, which for the
// Jet 4 files means the password field reads back as their creation date's mask. A file without a
// password opens whatever PWD is given, as a native database does.
TEST_F(JetPasswordTest, FilesWithoutAPasswordOpenWithAnyPassword) {
  int files = 0;
  for (const auto& item : std::filesystem::directory_iterator(kFixtures)) {
    const std::string path = item.path().string();
    if (!dao::jetfile::ReadJetFormat(path)) continue;
    SCOPED_TRACE(path);
    auto header = dao::jetfile::ReadJetHeaderOf(path);
    ASSERT_TRUE(header.has_value());
    EXPECT_FALSE(header->hasPassword);
    EXPECT_EQ(header->password, "");
    ++files;
  }
  EXPECT_EQ(files, 28);
  EXPECT_EQ(Records(OpenWith(kFixtures + "jackcess-indexTestV2000.mdb", ";PWD=anything"), "Table2"),
            Records(Open(kFixtures + "jackcess-indexTestV2000.mdb"), "Table2"));
}

// mdbtools' library reads a Jet 3 password (its first 14 characters; it has no reading of Jet 4's):
// it finds the one the copies carry, and so does the engine's header reader.
TEST_F(JetPasswordTest, AJet3PasswordReadsAsMdbtoolsReadsIt) {
  for (const std::u16string& password : {std::u16string(u"Secret1"), std::u16string(u"ABCDEFGHIJKLMN"), std::u16string(u"a")}) {
    const std::string text(password.begin(), password.end());
    SCOPED_TRACE(text);
    const std::string path = Path("mdbtools-" + text + ".mdb");
    jetfiletest::WriteFile(path, jetfiletest::WithDatabasePassword(jetfiletest::ReadFixture("jackcess-testV1997.mdb"), password));
    MdbHandle* mdb = mdb_open(path.c_str(), MDB_NOFLAGS);
    ASSERT_NE(mdb, nullptr);
    const std::string read(mdb->f->db_passwd, strnlen(mdb->f->db_passwd, sizeof mdb->f->db_passwd));
    mdb_close(mdb);
    EXPECT_EQ(read, text);
    auto header = dao::jetfile::ReadJetHeaderOf(path);
    ASSERT_TRUE(header.has_value());
    EXPECT_TRUE(header->hasPassword);
    EXPECT_EQ(header->password, text);
  }
}

// The engines keep their own texts before the password: the 3.5 engine refuses a protected Jet 4
// file as it refuses any Jet 4 file, and opens a protected Jet 3 file with its password.
TEST_F(JetPasswordTest, TheOlderEngineKeepsItsFormatErrorBeforeThePassword) {
  const std::string jet4 = Path("protected.mdb"), jet3 = Path("protected97.mdb");
  jetfiletest::WriteFile(jet4, jetfiletest::WithDatabasePassword(jetfiletest::ReadFixture("jackcess-indexTestV2000.mdb"), u"pw"));
  jetfiletest::WriteFile(jet3, jetfiletest::WithDatabasePassword(jetfiletest::ReadFixture("jackcess-testV1997.mdb"), u"pw"));
  auto [number, description] = ErrorOf([&] { OpenWith(jet4, "", "DAO.PrivateDBEngine.35"); });
  EXPECT_EQ(number, 3343);
  EXPECT_EQ(description, "Unrecognized database format '" + jet4 +
                             "'. An Access 2000 or later file opens with the 3.6 engine (DAO.DBEngine.36).");
  EXPECT_EQ(ErrorOf([&] { OpenWith(jet3, ";PWD=PW", "DAO.PrivateDBEngine.35"); }).first, 3031);
  EXPECT_EQ(Records(OpenWith(jet3, ";PWD=pw", "DAO.PrivateDBEngine.35"), "Table1"),
            Records(Open(kFixtures + "jackcess-testV1997.mdb"), "Table1"));
}

}  // namespace
