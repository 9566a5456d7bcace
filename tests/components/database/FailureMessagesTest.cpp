// The errors a program meets when its database or workgroup file is not where it said, or needs
// the other engine: DAO's number and text, then what DAO's text has no place for (the other path
// the smart open looked at, the workgroup file looked for and where, the engine that opens the
// file).

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>

#include "DatabaseTestEnvironment.h"

namespace {

const std::string kFixtures = ZEDA_FIXTURES_DIR "/mdb/";

const std::string kWorkgroupMissing =
    "Cannot start your application. The workgroup information file is missing or opened exclusively by another "
    "user.";
// Starts with a space because it is appended directly to the full stop of DAO's own sentence.
const std::string kNeeds36 = " An Access 2000 or later file opens with the 3.6 engine (DAO.DBEngine.36).";

class FailureMessagesTest : public DatabaseTest {
protected:
  // TearDown also runs after a failed ASSERT, so later tests never inherit the changed current
  // folder. The folder is left before the base class takes down the world it belongs to.
  void TearDown() override {
    std::filesystem::current_path(saved_);
    DatabaseTest::TearDown();
  }
  // Initialised when the fixture object is constructed, thus before the test body changes the
  // folder.
  const std::filesystem::path saved_ = std::filesystem::current_path();
};

TEST_F(FailureMessagesTest, OpenFailuresNameTheFileAndTheWayOut) {
  // A name no test makes, neither here nor beside the test program.
  const std::string missing = "missing_" + std::to_string(::getpid()) + ".mdb";
  std::filesystem::current_path(folder_);
  // Read back from the system instead of taken from folder_, because the system reports the folder
  // with symbolic links resolved and the two texts may differ.
  const std::string currentFolder = std::filesystem::current_path().string() + "/";
  WriteText(Path("notes.mdb"), "just some text, no database\n");

  struct Case {
    const char* name;
    std::function<void(TZedaDatabase&)> fail;
    int number;
    std::string description;
    std::string databaseAfter;  // Database once the open failed; empty: not checked
  };
  const Case cases[] = {
      {"missing database, looked for beside the program",
       [&](TZedaDatabase& d) {
         // With the smart open a name that is not found is tried once more by its last part beside
         // the program. Both places go into the message, while Database keeps the name that was
         // set.
         d.SetDatabase(Path(missing));
         d.SetConnected(true);
       },
       3024,
       "Could not find file '" + Path(missing) + "'. Also looked for it beside the program, as '" +
           ProgramDirectory() + missing + "'.",
       Path(missing)},
      {"missing database with a Windows path, as the programs' stored forms hold",
       [&](TZedaDatabase& d) {
         // The last part has to be found after a backslash although the platform separates with
         // slashes: 'C:\Zeda\Demos\missing_42.mdb' is looked for as 'missing_42.mdb' beside the
         // program.
         d.SetDatabase("C:\\Zeda\\Demos\\" + missing);
         d.SetConnected(true);
       },
       3024,
       "Could not find file 'C:\\Zeda\\Demos\\" + missing + "'. Also looked for it beside the program, as '" +
           ProgramDirectory() + missing + "'.",
       "C:\\Zeda\\Demos\\" + missing},
      {"missing database at design time, looked for in the current folder",
       [&](TZedaDatabase& d) {
         // The design state changes the second place from the program's folder to the current one.
         d.SetDesigning(true);
         d.SetDatabase("C:\\Zeda\\Demos\\" + missing);
         d.SetConnected(true);
       },
       3024,
       "Could not find file 'C:\\Zeda\\Demos\\" + missing + "'. Also looked for it in the current folder, as '" +
           currentFolder + missing + "'.",
       "C:\\Zeda\\Demos\\" + missing},
      {"missing database without the smart open",
       [&](TZedaDatabase& d) {
         // Just one place is tried, so the message ends after DAO's own sentence.
         d.SetSmartOpen(false);
         d.SetDatabase(Path(missing));
         d.SetConnected(true);
       },
       3024, "Could not find file '" + Path(missing) + "'.", Path(missing)},
      {"missing workgroup file by a relative name, as the programs' stored forms hold",
       [&](TZedaDatabase& d) { d.SetSystemDatabase("system.mdb"); }, 3028,
       kWorkgroupMissing + " Looked for 'system.mdb' in the current folder, as '" + currentFolder + "system.mdb'.", ""},
      {"missing workgroup file by its full path",
       [&](TZedaDatabase& d) { d.SetSystemDatabase(Path("missing.mdw")); }, 3028,
       kWorkgroupMissing + " Looked for '" + Path("missing.mdw") + "'.", ""},
      {"Access 2000 file with the 3.5 engine",
       [&](TZedaDatabase& d) {
         d.SetDatabase(kFixtures + "jackcess-indexTestV2000.mdb");
         d.SetConnected(true);
       },
       3343, "Unrecognized database format '" + kFixtures + "jackcess-indexTestV2000.mdb'." + kNeeds36, ""},
      {"Access 2010 file with the 3.5 engine",
       [&](TZedaDatabase& d) {
         d.SetDatabase(kFixtures + "jackcess-testV2010.accdb");
         d.SetConnected(true);
       },
       3343, "Unrecognized database format '" + kFixtures + "jackcess-testV2010.accdb'." + kNeeds36, ""},
      {"no database at all with the 3.5 engine: no engine would open it",
       [&](TZedaDatabase& d) {
         // The error number is the same as for the newer Access files, but the hint about the 3.6
         // engine must not appear, because that engine could not read plain text either.
         d.SetDatabase(Path("notes.mdb"));
         d.SetConnected(true);
       },
       3343, "Unrecognized database format '" + Path("notes.mdb") + "'.", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto database = std::make_unique<TZedaDatabase>(nullptr);
    // Ends the loading state, so that SetSystemDatabase rebuilds the engine and raises from the
    // writer itself. The two workgroup rows rely on this, as they never connect.
    database->FinishLoading();
    ASSERT_EQ(database->Version(), "3.5");
    try {
      c.fail(*database);
      ADD_FAILURE() << "nothing raised";
    } catch (const EOleException& e) {
      EXPECT_EQ(e.Number(), c.number);
      EXPECT_EQ(e.Description(), c.description);
    }
    EXPECT_FALSE(database->Connected());
    // A failed open must not leave the second path it tried in the property, or the next attempt
    // would start from the wrong name.
    if (!c.databaseAfter.empty()) {
      EXPECT_EQ(database->Database(), c.databaseAfter);
    }
  }
}

}  // namespace
