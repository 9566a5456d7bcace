// TZedaDatabase's construction, published properties and writers, and its engine, on the real
// DAO engine.

#include <algorithm>

#include "DatabaseTestEnvironment.h"
#include "components/database/DBLoginUnit.h"
#include "dao/Registration.h"
#include "dao/isam/IsamFormats.h"
#include "platform/classes/PropertyAccess.h"
#include "platform/com/CallRecorder.h"
#include "platform/com/ClassRegistry.h"
#include "platform/os/Registry.h"

namespace {

using Strings = std::vector<std::string>;

Strings Lines(const TStrings& list) {
  Strings lines;
  for (int i = 0; i < list.Count(); ++i) lines.push_back(list.Strings(i));
  return lines;
}

// Turns the outcome of an action into text that a plain EXPECT_EQ can compare. Exception and its
// descendants are caught; anything else leaves the function and fails the test. The fixed
// "(nothing raised)" makes an action that unexpectedly succeeds show up as a mismatch.
std::string Message(const std::function<void()>& action) {
  try {
    action();
  } catch (const Exception& e) {
    return e.Message();
  }
  return "(nothing raised)";
}

class DatabaseComponentTest : public DatabaseTest {
protected:
  std::string DefaultWorkgroup() const { return Path(".local/share/zeda/System.mdw"); }

  // "Access", "ODBC", the formats the engine registers for this Jet version ("3.5" or "4.0"),
  // then the ones a test added that are not among them, as the registry lists its keys.
  static Strings DatabaseTypesWith(const std::string& jet, const Strings& added = {}) {
    Strings types{"Access", "ODBC"};
    // A format whose inJet35 is false appears in the list for "4.0" alone. Any jet text other than
    // "4.0" is treated as 3.5.
    for (const dao::isam::IsamFormat& format : dao::isam::IsamFormats())
      if (jet == "4.0" || format.inJet35) types.push_back(format.name);
    for (const std::string& name : added)
      if (std::find(types.begin(), types.end(), name) == types.end()) types.push_back(name);
    return types;
  }
  // Registers an ISAM format under the given Jet version in the machine hive. Call it before
  // constructing the component or switching its version, because the constructor already fills
  // DatabaseTypes from these keys.
  static void AddIsamFormat(const char* jet, const char* format) {
    os::WriteRegistryValue(os::RegistryFile::Machine, HKEY_LOCAL_MACHINE,
                           std::string("SOFTWARE\\Microsoft\\JET\\") + jet + "\\ISAM Formats\\" + format, "Engine",
                           "Xbase");
  }
};

TEST_F(DatabaseComponentTest, StateAfterConstruction) {
  // Nothing but the constructor runs here. FinishLoading is left out on purpose: it would build a
  // workspace, and the null checks at the end of the test would fail.
  auto database = std::make_unique<TZedaDatabase>(nullptr);
  EXPECT_EQ(database->ComponentVersion(), "7.00");
  EXPECT_EQ(Lines(database->DaoVersions()), (Strings{"3.5", "3.6"}));
  EXPECT_EQ(database->Version(), "3.5");
  // Version is the three-character selector and VersionDetails is the fuller number the engine
  // itself reports, so "3.5" and "3.51" belong together. With the 3.6 engine both texts are "3.6".
  EXPECT_EQ(database->VersionDetails(), "3.51");
  EXPECT_EQ(database->VersionInfo(), "(In Access'97 mode)");
  EXPECT_EQ(database->SystemDatabase(), DefaultWorkgroup());
  EXPECT_EQ(database->UserName(), "Admin");
  EXPECT_EQ(database->Password(), "");
  EXPECT_EQ(database->DatabasePassword(), "");
  EXPECT_TRUE(database->SaveUserName());
  EXPECT_TRUE(database->SmartOpen());
  // In DAO 2 is a Jet workspace and 1 an ODBCDirect one. The same value is expected below in the
  // engine's DefaultType.
  EXPECT_EQ(database->EngineType(), 2);
  EXPECT_FALSE(database->PrivateEngine());
  EXPECT_EQ(database->Workspace(), "DaoWorkspace");
  EXPECT_EQ(database->DefaultCursorDriver(), -1);
  EXPECT_EQ(database->QueryTimeout(), 60);
  EXPECT_TRUE(database->TrackTransactions());
  EXPECT_TRUE(database->UsesDynaDao());
  EXPECT_EQ(database->DatabaseType(), "Access");
  EXPECT_EQ(database->Database(), "");
  EXPECT_FALSE(database->Connected() || database->ReadOnly() || database->Exclusive() || database->LoginPrompt() ||
               database->MdbVersionAutoDetect());
  EXPECT_EQ(Lines(database->DatabaseTypes()), DatabaseTypesWith("3.5"));
  EXPECT_TRUE(database->OleInitialized());
  // LoginForm() makes the dialog when it is asked for, so this call is what creates it. The
  // component is its owner and destroys it along with itself.
  ASSERT_NE(database->LoginForm(), nullptr);
  EXPECT_EQ(database->LoginForm()->Owner(), database.get());

  // The engine is told the workgroup and the defaults; no workspace exists yet.
  const Variant& engine = database->EngineObject();
  ASSERT_TRUE(engine.IsDispatch());
  EXPECT_EQ(com::Get(engine, "Version").AsString(), "3.51");
  EXPECT_EQ(com::Get(engine, "SystemDB").AsString(), DefaultWorkgroup());
  EXPECT_EQ(com::Get(engine, "DefaultUser").AsString(), "Admin");
  EXPECT_EQ(com::Get(engine, "DefaultType").AsInteger(), 2);
  EXPECT_TRUE(database->WorkspaceObject().IsNull());
  EXPECT_TRUE(database->DatabaseObject().IsNull());
}

TEST_F(DatabaseComponentTest, InstalledVersionsDecideTheEngine) {
  // Must come before the construction, which is when the installed versions are looked up and the
  // default engine is chosen.
  dao::SetEngineVersionInstalled("3.5", false);
  auto database = std::make_unique<TZedaDatabase>(nullptr);
  EXPECT_EQ(Lines(database->DaoVersions()), Strings{"3.6"});
  EXPECT_EQ(database->Version(), "3.6");
  EXPECT_EQ(database->VersionDetails(), "3.6");
  EXPECT_EQ(database->VersionInfo(), "(In Access'2000 mode)");
  // Asking for 3.5 where only 3.6 can be created gives 3.6.
  database->SetVersion("3.51");
  EXPECT_EQ(database->Version(), "3.6");
  EXPECT_EQ(com::Get(database->EngineObject(), "Version").AsString(), "3.6");
  // The component holds a COM initialisation of its own until it is destroyed. If it lived on,
  // IsCoInitialized() would still be true at the end of the test, whatever the failing constructor
  // did.
  database.reset();

  // Without any DAO the component cannot exist, and gives back the COM initialisation it took.
  dao::SetEngineVersionInstalled("3.6", false);
  com::CoUninitialize();  // the fixture's own
  EXPECT_EQ(Message([] { TZedaDatabase database(nullptr); }), "Cannot find DAO on your system!");
  // An object whose constructor throws never has its destructor run, so the constructor itself has
  // to undo its CoInitialize before the exception leaves it.
  EXPECT_FALSE(com::IsCoInitialized());
  // Puts back the initialisation taken away above, so the fixture ends with the same balance it
  // started with.
  com::CoInitialize();
}

TEST_F(DatabaseComponentTest, EveryRebuildBalancesCom) {
  com::CoUninitialize();  // the fixture's own, so the component's are the only ones
  {
    TZedaDatabase database(nullptr);
    database.FinishLoading();
    // After FinishLoading these writers rebuild the engine at once. A rebuild that initialised COM
    // without a matching uninitialise would leave the count above zero after the destructor, and
    // the check behind the scope would fail.
    database.SetWorkspace("Other");
    database.SetUserName("nobody");  // a failing rebuild too
    EXPECT_TRUE(com::IsCoInitialized());
  }
  EXPECT_FALSE(com::IsCoInitialized());
  com::CoInitialize();
}

TEST_F(DatabaseComponentTest, WritersRefusedWhileConnected) {
  CreateDatabase(Path("data.mdb"));
  auto database = NewDatabase(Path("data.mdb"));
  database->SetConnected(true);
  // One row per refused writer. The values differ from the constructor's defaults, so a write that
  // slipped through would change the property and be noticed. The messages are compared whole, so
  // any change of wording has to be made here too.
  struct Case {
    const char* property;
    Variant value;
    const char* message;
  };
  const Case cases[] = {
      {"Database", "other.mdb", "TZedaDatabase.F_Set_Database: Cannot set Database while Database is connected!"},
      {"SystemDatabase", "other.mdw",
       "TZedaDatabase.F_Set_SystemDatabase: Cannot set SystemDatabase while Database is connected!"},
      {"Version", "3.6", "TZedaDatabase.F_Set_DaoVersion: Cannot set Dao Version while Database is connected!"},
      {"Workspace", "Other", "TZedaDatabase.F_Set_Workspace: Cannot set Workspace while Database is connected!"},
      {"DatabaseType", "ODBC",
       "TZedaDatabase.F_Set_DatabaseType: Cannot set Database Type while Database is connected!"},
      {"EngineType", 1, "TZedaDatabase.F_Set_EngineType: Cannot set EngineType Type while Database is connected!"},
      {"PrivateEngine", true,
       "TZedaDatabase.F_Set_EngineType: Cannot set PrivateEngine Type while Database is connected!"},
      {"ReadOnly", true, "TZedaDatabase.F_Set_ReadOnly: Cannot change mode while Database is connected!"},
      {"Exclusive", true, "TZedaDatabase.F_Set_Exclusive: Cannot change Exclusive mode while Database is connected!"},
      {"LoginPrompt", true,
       "TZedaDatabase.F_Set_LoginPrompt: Cannot change LoginPrompt while Database is connected!"},
      {"UserName", "guest", "TZedaDatabase.F_Set_UserName: Cannot change User Name while Database is connected!"},
      {"Password", "secret", "TZedaDatabase.F_Set_Password: Cannot change Password while Database is connected!"},
      {"DatabasePassword", "secret",
       "TZedaDatabase.F_Set_DatabasePassword: Cannot change Database Password while Database is connected!"},
      {"TrackTransactions", false, "Cannot set TrackTransactions property when Database is connected!"},
  };
  for (const Case& c : cases) {
    Variant before = GetPropValue(*database, c.property);
    try {
      // Writing by published name, as the form reader does, also proves that the property can be
      // written through its published entry and not just through its C++ setter.
      SetPropValue(*database, c.property, c.value);
      // ADD_FAILURE records the failure and carries on, so the remaining rows are still tried. An
      // exception of a type other than EDatabaseError would end the whole test.
      ADD_FAILURE() << c.property << " was written";
    } catch (const EDatabaseError& e) {
      EXPECT_EQ(e.Message(), c.message);
    }
    // The refusal has to come before the value is stored; a writer that stored first and raised
    // afterwards would pass the message check and fail here.
    EXPECT_EQ(GetPropValue(*database, c.property), before) << c.property;
  }
  EXPECT_TRUE(database->Connected());
  // The plain writers still work.
  database->SetQueryTimeout(5);
  database->SetSmartOpen(false);
  database->SetSaveUserName(false);
  database->SetMdbVersionAutoDetect(true);
  database->SetDefaultCursorDriver(2);
  EXPECT_EQ(database->QueryTimeout(), 5);
  EXPECT_EQ(database->DefaultCursorDriver(), 2);
}

TEST_F(DatabaseComponentTest, WritersThatAreIgnoredOrPlain) {
  auto database = std::make_unique<TZedaDatabase>(nullptr);
  // The order matters to callers too: the type has to be set first and the database second, or the
  // name is lost.
  database->SetDatabase("somewhere.mdb");
  database->SetDatabaseType("dBASE IV");
  EXPECT_EQ(database->Database(), "");  // a type change forgets the old database
  EXPECT_EQ(database->DatabaseType(), "dBASE IV");
  // These properties describe the component, yet stored forms carry them as ordinary lines. Their
  // writers therefore have to accept a value without raising and drop it, otherwise loading such a
  // form would fail.
  for (const char* property : {"ComponentVersion", "VersionDetails", "VersionInfo"}) {
    SetStrProp(*database, property, "changed");
    EXPECT_NE(GetStrProp(*database, property), "changed") << property;
  }
  // Another property that stored forms carry: writing 0 is accepted and changes nothing.
  SetOrdProp(*database, "UsesDynaDao", 0);
  EXPECT_TRUE(database->UsesDynaDao());
  // The stored language is kept but never read back while disconnected.
  database->SetDatabaseLanguage("Bulgarian or Russian");
  EXPECT_EQ(database->DatabaseLanguage(), "");
}

TEST_F(DatabaseComponentTest, VersionWriterKeepsThreeCharactersAndRollsBack) {
  AddIsamFormat("3.5", "dBASE III");
  AddIsamFormat("3.5", "Paradox 3.X");
  AddIsamFormat("4.0", "dBASE 5.0");
  AddIsamFormat("4.0", "Excel 8.0");
  auto database = std::make_unique<TZedaDatabase>(nullptr);
  // The list belongs to the Jet version behind the DAO version: DAO 3.5 goes with the "3.5" key
  // and DAO 3.6 with the "4.0" key. "dBASE 5.0" and "Excel 8.0" were added under "4.0", so they
  // are not expected as additions here.
  EXPECT_EQ(Lines(database->DatabaseTypes()), DatabaseTypesWith("3.5", {"dBASE III", "Paradox 3.X"}));

  database->SetVersion("3.6");
  EXPECT_EQ(database->VersionDetails(), "3.6");
  EXPECT_EQ(database->VersionInfo(), "(In Access'2000 mode)");
  EXPECT_EQ(Lines(database->DatabaseTypes()), DatabaseTypesWith("4.0", {"dBASE 5.0", "Excel 8.0"}));
  // The writer keeps the first three characters, so "3.51" selects "3.5". The "3.51" read back in
  // VersionDetails is the engine's own number, not the text passed in.
  database->SetVersion("3.51");
  EXPECT_EQ(database->Version(), "3.5");
  EXPECT_EQ(database->VersionDetails(), "3.51");
  EXPECT_EQ(com::Get(database->EngineObject(), "Version").AsString(), "3.51");

  // No engine for "4.0": the old version is back, rebuilt, and the failure raised.
  database->SetVersion("3.6");
  EXPECT_THROW(database->SetVersion("4.0"), EVariantError);
  EXPECT_EQ(database->Version(), "3.6");
  ASSERT_TRUE(database->EngineObject().IsDispatch());
  EXPECT_EQ(com::Get(database->EngineObject(), "Version").AsString(), "3.6");
  // FinishLoading was never called in this test, so this workspace comes from the rebuilds that
  // the version writer does.
  EXPECT_TRUE(database->WorkspaceObject().IsDispatch());
  EXPECT_EQ(Lines(database->DatabaseTypes()), DatabaseTypesWith("4.0", {"dBASE 5.0", "Excel 8.0"}));
}

TEST_F(DatabaseComponentTest, EngineWritersRollBackAFailedRebuild) {
  auto database = std::make_unique<TZedaDatabase>(nullptr);
  database->FinishLoading();
  try {
    database->SetSystemDatabase(Path("missing.mdw"));
    ADD_FAILURE() << "a missing workgroup file was accepted";
  } catch (const EOleException& e) {
    EXPECT_EQ(e.Number(), 3028);
  }
  EXPECT_EQ(database->SystemDatabase(), DefaultWorkgroup());
  // The property and the engine are checked separately: restoring the stored name alone would
  // leave an engine that still points at the file that does not exist.
  EXPECT_EQ(com::Get(database->EngineObject(), "SystemDB").AsString(), DefaultWorkgroup());
  EXPECT_TRUE(database->WorkspaceObject().IsDispatch());

  EXPECT_THROW(database->SetEngineType(3), EOleException);  // DAO has no such workspace type
  EXPECT_EQ(database->EngineType(), 2);
  database->SetSystemDatabase("");
  EXPECT_EQ(database->SystemDatabase(), DefaultWorkgroup());
}

TEST_F(DatabaseComponentTest, RebuildsMakeTheWorkspaceFromTheProperties) {
  // The user has to be in the workgroup file before the rebuilds below, because making a workspace
  // logs in with UserName and Password.
  AddWorkgroupUser("scott", "tiger");
  auto database = std::make_unique<TZedaDatabase>(nullptr);
  database->FinishLoading();
  ASSERT_TRUE(database->WorkspaceObject().IsDispatch());
  EXPECT_EQ(com::Get(database->WorkspaceObject(), "Name").AsString(), "DaoWorkspace");
  EXPECT_EQ(com::Get(database->WorkspaceObject(), "UserName").AsString(), "Admin");

  database->SetWorkspace("Accounts");
  EXPECT_EQ(com::Get(database->WorkspaceObject(), "Name").AsString(), "Accounts");
  // Credentials set one at a time: the failing rebuild in between is not reported.
  database->SetUserName("scott");
  EXPECT_TRUE(database->WorkspaceObject().IsNull());
  database->SetPassword("tiger");
  EXPECT_EQ(com::Get(database->WorkspaceObject(), "UserName").AsString(), "scott");

  // An ODBC direct workspace gets the cursor driver at once, now and when it changes.
  com::CallRecorder recorder;
  // The recorder starts just before this call, so the rebuilds above are not among the recorded
  // calls.
  database->SetEngineType(1);
  EXPECT_EQ(com::Get(database->WorkspaceObject(), "Type").AsInteger(), 1);
  database->SetDefaultCursorDriver(3);
  EXPECT_EQ(com::Get(database->WorkspaceObject(), "DefaultCursorDriver").AsInteger(), 3);
  auto puts = recorder.CallsOf("DefaultCursorDriver", InvokeKind::PropertyPut);
  // The rebuild for type 1 puts the constructor's default of -1, and SetDefaultCursorDriver puts
  // 3. ASSERT stops the test here if the count is wrong, because both entries are indexed next.
  ASSERT_EQ(puts.size(), 2u);
  EXPECT_EQ(puts[0].args[0].AsInteger(), -1);
  EXPECT_EQ(puts[1].args[0].AsInteger(), 3);
  // A Jet workspace has no cursor driver: it is only stored.
  database->SetEngineType(2);
  // Cleared after the change back to Jet, so that what is counted comes from the cursor driver's
  // writer alone.
  recorder.Clear();
  database->SetDefaultCursorDriver(4);
  EXPECT_TRUE(recorder.CallsOf("DefaultCursorDriver").empty());
}

TEST_F(DatabaseComponentTest, PrivateEnginesAreTheComponentsOwn) {
  auto first = std::make_unique<TZedaDatabase>(nullptr);
  auto second = std::make_unique<TZedaDatabase>(nullptr);
  first->FinishLoading();
  second->FinishLoading();
  // The dispatch pointers are compared because they tell whether two components talk to one engine
  // object or to two; every property read from them could be equal either way.
  EXPECT_EQ(first->EngineObject().AsDispatch(), second->EngineObject().AsDispatch());
  second->SetPrivateEngine(true);
  EXPECT_NE(first->EngineObject().AsDispatch(), second->EngineObject().AsDispatch());

  // A designer's Jet workspace is on a private engine, without changing PrivateEngine.
  first->SetDesigning(true);
  // The engine is picked when it is built, so the design state shows its effect after a rebuild,
  // which the test asks for itself.
  first->RebuildEngine();
  EXPECT_FALSE(first->PrivateEngine());
  // A new component without PrivateEngine gets the shared engine, as the start of the test showed.
  // Comparing with it proves that the first one has left the shared engine; comparing with the
  // second would not, since that one is private already.
  auto third = std::make_unique<TZedaDatabase>(nullptr);
  third->FinishLoading();
  EXPECT_NE(first->EngineObject().AsDispatch(), third->EngineObject().AsDispatch());
}

}  // namespace
