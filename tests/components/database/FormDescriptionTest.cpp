// TZedaDatabase in stored form descriptions: the image program's database loads and connects
// while its form loads; passwords are read but never written; writers that rebuild the engine
// only store while a form loads.

#include <filesystem>

#include "DatabaseTestEnvironment.h"
#include "platform/classes/ClassRegistry.h"
#include "platform/classes/FormReader.h"
#include "platform/classes/FormWriter.h"
#include "platform/com/CallRecorder.h"

namespace {

class TDatabaseForm : public TComponent {
  ZEDA_CLASS(TDatabaseForm, TComponent)

public:
  explicit TDatabaseForm(TComponent* owner) : TComponent(owner) {}
  TZedaDatabase* ZedaDatabase1 = nullptr;
  std::vector<std::string> events;
  void ZedaDatabase1AfterConnect(TZedaDatabase* database) {
    events.push_back("AfterConnect " + std::to_string(database->TableNames().Count()));
  }

private:
  static void DeclarePublished(TPublished<TDatabaseForm>& p) {
    p.Field("ZedaDatabase1", &TDatabaseForm::ZedaDatabase1);
    p.Method("ZedaDatabase1AfterConnect", &TDatabaseForm::ZedaDatabase1AfterConnect);
  }
};

// The database component of the image demonstration's main window, as that window stores it.
const char* const kImageFormDatabase = R"(object Form1: TDatabaseForm
  object ZedaDatabase1: TZedaDatabase
    ComponentVersion = '7.00'
    Exclusive = False
    DatabaseLanguage = 'Bulgarian or Russian'
    DatabaseType = 'Access'
    Database = 'C:\Zeda\Demos\image.mdb'
    ReadOnly = False
    LoginPrompt = False
    UserName = 'Admin'
    SystemDatabase = 'system.mdb'
    SaveUserName = True
    SmartOpen = True
    EngineType = 2
    PrivateEngine = False
    TrackTransactions = True
    UsesDynaDao = True
    Version = '3.5'
    VersionDetails = '3.51'
    VersionInfo = '(In Access''97 mode)'
    Workspace = 'DaoWorkspace'
    DefaultCursorDriver = -1
    QueryTimeout = 60
    MdbVersionAutoDetect = False
    OnAfterConnect = ZedaDatabase1AfterConnect
    Connected = True
    Left = 8
    Top = 8
  end
end
)";

// Changes the working directory for its lifetime.
class WorkingDirectory {
public:
  explicit WorkingDirectory(const std::string& path) : saved_(std::filesystem::current_path()) {
    std::filesystem::current_path(path);
  }
  ~WorkingDirectory() { std::filesystem::current_path(saved_); }

private:
  std::filesystem::path saved_;
};

class FormDescriptionTest : public DatabaseTest {
protected:
  void SetUp() override {
    DatabaseTest::SetUp();
    RegisterClasses<TDatabaseForm>();
  }
};

TEST_F(FormDescriptionTest, TheImageProgramsDatabaseConnectsWhileTheFormLoads) {
  // The program's database beside the program, its workgroup file in the working directory.
  const std::string image = ProgramDirectory() + "image.mdb";
  CreateDatabase(image, ";LANGID=0x0419;CP=1251;COUNTRY=0");
  AddWorkgroupUser("copied", "x");
  std::filesystem::copy_file(Path(".local/share/zeda/System.mdw"), Path("system.mdb"));
  AddWorkgroupUser("later", "x");
  WorkingDirectory here(folder_);

  TDatabaseForm form(nullptr);
  com::CallRecorder recorder;
  ReadRootComponent(form, kImageFormDatabase);

  ASSERT_NE(form.ZedaDatabase1, nullptr);
  TZedaDatabase& database = *form.ZedaDatabase1;
  EXPECT_TRUE(database.Connected());
  EXPECT_EQ(form.events, std::vector<std::string>{"AfterConnect 1"});
  EXPECT_EQ(database.Database(), image);
  EXPECT_EQ(database.SystemDatabase(), "system.mdb");
  EXPECT_EQ(database.VersionDetails(), "3.51");
  EXPECT_EQ(database.DatabaseLanguage(), "Bulgarian or Russian");  // read from the database
  EXPECT_EQ(database.DesignLeft(), 8);
  // One engine rebuild, by the connect: the writers only stored while loading.
  EXPECT_EQ(recorder.CallsOf("CreateWorkspace").size(), 1u);
  // The workgroup file named by the form is the one in use.
  Variant users = com::Get(database.WorkspaceObject(), "Users");
  EXPECT_NO_THROW(com::Get(users, "Item", {"copied"}));
  EXPECT_THROW(com::Get(users, "Item", {"later"}), EOleException);

  form.DestroyComponents();
  std::filesystem::remove(image);
  std::filesystem::remove(image + "-wal");
  std::filesystem::remove(image + "-shm");
}

TEST_F(FormDescriptionTest, PasswordsAreLoadedButNeverWritten) {
  TDatabaseForm form(nullptr);
  ReadRootComponent(form, R"(object Form1: TDatabaseForm
  object ZedaDatabase1: TZedaDatabase
    DatabaseType = 'Access'
    Database = 'data.mdb'
    UserName = 'scott'
    Password = 'tiger'
    DatabasePassword = 'Open Sesame'
  end
end
)");
  TZedaDatabase& database = *form.ZedaDatabase1;
  EXPECT_EQ(database.Password(), "tiger");
  EXPECT_EQ(database.DatabasePassword(), "Open Sesame");

  const std::string text = WriteComponentText(form);
  EXPECT_EQ(text.find("Password"), std::string::npos) << text;
  EXPECT_EQ(text.find("tiger"), std::string::npos);
  EXPECT_EQ(text.find("Sesame"), std::string::npos);
  // The rest is stored in published order, which puts the type before the database.
  EXPECT_LT(text.find("DatabaseType = 'Access'"), text.find("Database = 'data.mdb'"));
  EXPECT_NE(text.find("UserName = 'scott'"), std::string::npos);
  EXPECT_EQ(text.find("Connected"), std::string::npos);  // False is its default

  // Read back, it gives the same text.
  TDatabaseForm copy(nullptr);
  ReadRootComponent(copy, text);
  EXPECT_EQ(WriteComponentText(copy), text);
  EXPECT_EQ(copy.ZedaDatabase1->Password(), "");
}

TEST_F(FormDescriptionTest, ALoadedFormWithoutConnectRebuildsOnceAfterLoading) {
  TDatabaseForm form(nullptr);
  com::CallRecorder recorder;
  ReadRootComponent(form, R"(object Form1: TDatabaseForm
  object ZedaDatabase1: TZedaDatabase
    Version = '3.6'
    Workspace = 'Stored'
    EngineType = 2
    PrivateEngine = True
    UserName = 'Admin'
  end
end
)");
  EXPECT_EQ(recorder.CallsOf("CreateWorkspace").size(), 1u);
  TZedaDatabase& database = *form.ZedaDatabase1;
  EXPECT_EQ(database.VersionDetails(), "3.6");
  EXPECT_EQ(com::Get(database.WorkspaceObject(), "Name").AsString(), "Stored");
}

}  // namespace
