#pragma once
// TZedaDatabase: the non-visual component that owns the DAO side of a connection: one DAO engine,
// one workspace and, while connected, one open DAO database. Its published properties choose the
// DAO version, the kinds of engine and workspace, the database and the credentials; Connected
// opens and closes the database. Table components reach DAO through it: they read its DAO
// objects, register in ActiveTables while open, and use the few operations below.
//
// Lifecycle. Construction creates the engine (no workspace yet). After a stored form has loaded,
// or at the first connect, the engine and the workspace are rebuilt from the properties; the
// writers that shape the engine (version, workspace, system database, engine kind, credentials)
// rebuild at once, except while a form loads. A stored Connected = True connects while the form
// loads. Disconnecting closes every registered table first, then the database; engine and
// workspace stay until the next rebuild. COM is initialised for the thread by the constructor
// and again by every rebuild, each time balanced by one uninitialisation.
//
// Errors. Writers that may not run while connected raise EDatabaseError with their own message
// and change nothing; connection failures raise EDatabaseError (texts in DatabaseMessages.h) or
// DAO's own EOleException, and leave the component disconnected. The catalogue never raises.
//
// Credentials. Password and DatabasePassword are read from a stored form when present but never
// written to one, and no message the component shows or raises contains them.

#include <cstdint>
#include <functional>
#include <string>

#include "platform/classes/Component.h"
#include "platform/classes/Event.h"
#include "platform/rtl/Strings.h"
#include "platform/rtl/Variant.h"

class TDbLogin;
class TZedaDatabase;

// The first entry of the engine's Errors collection.
struct TDaoErrRec {
  int32_t Number = 0;
  std::string Source;
  std::string Description;
  std::string HelpFile;
  int32_t HelpContext = 0;
};

// OnLogin gets the component and the login parameter list: the lines "USER NAME=...",
// "PASSWORD=..." and "DBPASSWORD=...". Whatever the handler leaves in the list becomes UserName,
// Password and DatabasePassword; a missing line means empty.
using TLoginEvent = TEvent<TZedaDatabase*, TStrings*>;
using TConnectEvent = TEvent<TZedaDatabase*>;

// Implemented by the datasets that register in a database's ActiveTables (the item's object).
// On disconnect the database marks each one, then sets its Active to false; a table closed by
// its database leaves its entry to the database instead of deleting it itself.
class IZedaDatabaseTable {
public:
  virtual void SetClosedByDatabase(bool value) = 0;

protected:
  ~IZedaDatabaseTable() = default;
};

class TZedaDatabase : public TComponent {
  ZEDA_CLASS(TZedaDatabase, TComponent)

public:
  // Initialises COM, finds the installed DAO versions (DaoVersions), creates the engine of the
  // first one and reads the catalogue. Raises "Unable to init OLE objects!", "Cannot find DAO on
  // your system!" or the engine's creation failure; COM is then left as it was.
  explicit TZedaDatabase(TComponent* owner);
  // Disconnects (with its events) when connected, closes the workspace and releases COM.
  ~TZedaDatabase() override;

  // After loading: rebuilds engine and workspace unless the form connected; errors are swallowed.
  void FinishLoading() override;

  // ---- Published properties, in stored order ----------------------------------------------
  std::string ComponentVersion() const { return "7.00"; }
  bool Exclusive() const { return exclusive_; }
  void SetExclusive(bool value);
  // While connected, the language of the open database's collating order ("Undefined or
  // unknown" when DAO cannot tell); otherwise empty. A written text is kept but never returned.
  std::string DatabaseLanguage();
  void SetDatabaseLanguage(const std::string& value) { databaseLanguage_ = value; }
  // "Access", "ODBC" or an installed ISAM format's name. Writing it empties Database.
  const std::string& DatabaseType() const { return databaseType_; }
  void SetDatabaseType(const std::string& value);
  // The database file, or the ODBC data source name.
  const std::string& Database() const { return database_; }
  void SetDatabase(const std::string& value);
  bool ReadOnly() const { return readOnly_; }
  void SetReadOnly(bool value);
  bool LoginPrompt() const { return loginPrompt_; }
  void SetLoginPrompt(bool value);
  // The workgroup user and password (also the ODBC and ISAM credentials); writing either
  // rebuilds the engine, ignoring a failure, since the next connect reports it.
  const std::string& UserName() const { return userName_; }
  void SetUserName(const std::string& value);
  const std::string& Password() const { return password_; }
  void SetPassword(const std::string& value);
  // The password of an Access database file.
  const std::string& DatabasePassword() const { return databasePassword_; }
  void SetDatabasePassword(const std::string& value);
  // The workgroup file; writing the empty text takes the registry's default. Writing it, Version,
  // Workspace, EngineType or PrivateEngine rebuilds the engine; when that fails the old value is
  // put back, the engine rebuilt with it, and the failure raised.
  const std::string& SystemDatabase() const { return systemDatabase_; }
  void SetSystemDatabase(const std::string& value);
  bool SaveUserName() const { return saveUserName_; }
  void SetSaveUserName(bool value) { saveUserName_ = value; }
  // Look for a missing Access file in the program's directory (the current one at design time).
  bool SmartOpen() const { return smartOpen_; }
  void SetSmartOpen(bool value) { smartOpen_ = value; }
  // 2 = Jet workspace, 1 = ODBC direct workspace.
  int32_t EngineType() const { return engineType_; }
  void SetEngineType(int32_t value);
  bool PrivateEngine() const { return privateEngine_; }
  void SetPrivateEngine(bool value);
  // A stored option that nothing else reads.
  bool TrackTransactions() const { return trackTransactions_; }
  void SetTrackTransactions(bool value);
  bool UsesDynaDao() const { return usesDynaDao_; }
  // "3.5" or "3.6": the first three characters of what is written are kept; when the 3.5 engine
  // cannot be created the 3.6 one is, and Version then reads "3.6".
  const std::string& Version() const { return version_; }
  void SetVersion(const std::string& value);
  // The engine's own version text ("3.51") and the mode it implies.
  const std::string& VersionDetails() const { return versionDetails_; }
  const std::string& VersionInfo() const { return versionInfo_; }
  // The DAO workspace's name.
  const std::string& Workspace() const { return workspace_; }
  void SetWorkspace(const std::string& value);
  // DAO's cursor driver of an ODBC direct workspace; -1 lets DAO choose.
  int32_t DefaultCursorDriver() const { return defaultCursorDriver_; }
  void SetDefaultCursorDriver(int32_t value);
  // Seconds; DAO is told only when it is not DAO's own default of 60.
  int32_t QueryTimeout() const { return queryTimeout_; }
  void SetQueryTimeout(int32_t value) { queryTimeout_ = value; }
  // Let an Access file's header choose DAO 3.6 for Access 2000 files.
  bool MdbVersionAutoDetect() const { return mdbVersionAutoDetect_; }
  void SetMdbVersionAutoDetect(bool value) { mdbVersionAutoDetect_ = value; }

  // Unassigned events are skipped. OnBeforeConnect fires once per connect, before the login;
  // OnAfterConnect once the database is open and the collections are read; OnBeforeDisconnect
  // before any table is closed; OnAfterDisconnect once Connected is false. A connect that fails
  // or is cancelled fires no OnAfterConnect.
  TLoginEvent OnLogin;
  TConnectEvent OnBeforeConnect;
  TConnectEvent OnAfterConnect;
  TConnectEvent OnBeforeDisconnect;
  TConnectEvent OnAfterDisconnect;

  // Writing true connects (nothing when connected already); writing false disconnects (nothing
  // when disconnected). A connect without Database or DatabaseType raises.
  bool Connected() const { return connected_; }
  void SetConnected(bool value);

  // ---- DAO objects (Null when none) ----------------------------------------------------------
  const Variant& EngineObject() const { return engineObject_; }
  const Variant& WorkspaceObject() const { return workspaceObject_; }
  const Variant& DatabaseObject() const { return databaseObject_; }
  bool OleInitialized() const { return oleInitialized_; }

  // ---- Lists -----------------------------------------------------------------------------
  // Open tables: the table's name, the table as the object. Tables add and delete their own
  // entries; the database clears the list when it closes them.
  TStrings& ActiveTables() { return activeTables_; }
  // Preset credentials ("USER NAME=...", "PASSWORD=...", "DBPASSWORD=...") used instead of the
  // login dialog when the list has a line; the component never changes it.
  TStrings& StoredLoginParams() { return storedLoginParams_; }
  const TStrings& TableNames() const { return tableNames_; }
  const TStrings& QueryDefNames() const { return queryDefNames_; }
  const TStrings& DatabaseTypes() const { return databaseTypes_; }
  const TStrings& DaoVersions() const { return daoVersions_; }
  const TStrings& ODBCDrivers() const { return odbcDrivers_; }
  const TStrings& SystemDSNs() const { return systemDsns_; }
  const TStrings& UserDSNs() const { return userDsns_; }
  // "name=file" for the data sources that name a database file, user sources first.
  const TStrings& DSNDatabases() const { return dsnDatabases_; }
  // The login dialog, owned by the component. It is made when first needed (asked for here, or a
  // prompt), so a program that never prompts pays nothing for its widgets and fonts. A program may
  // delete it: the component then answers nullptr here and makes a new one the next time it prompts.
  TDbLogin* LoginForm();

  // ---- Operations for the tables ------------------------------------------------------------
  // The first entry of the engine's Errors collection while the engine lives (also after a failed
  // connect); all zero or empty otherwise.
  TDaoErrRec FirstDaoError();
  // Tells DAO to refresh the cached data of the open databases.
  void RefreshEngineCache();
  // Refreshes the DAO collections (each attempt on its own; failures are ignored) and rebuilds
  // TableNames (without system tables; Jet workspaces only) and QueryDefNames.
  void RefreshCollections();
  // The SQL of a stored query; empty when there is none or DAO fails.
  std::string QueryDefSQL(const std::string& name);

  // ---- Engine ------------------------------------------------------------------------------
  // Adds "3.5" and/or "3.6" to DaoVersions for each engine class that has its HKEY_CLASSES_ROOT
  // key and can be created (the private classes when PrivateEngine).
  void DetectDaoVersions();
  // Creates the engine of version "3.5" (falling back to "3.6") or "3.6" into EngineObject and sets
  // Version; raises when neither can be created. Any other text creates nothing.
  void CreateEngine(const std::string& version);
  // Closes the workspace, re-initialises COM and creates engine and workspace from the properties.
  void RebuildEngine();
  // For an Access file ("Access" exactly): when its bytes 156 and 157 are "4." (Access 2000),
  // Version is "3.5" and UsesDynaDao, Version becomes "3.6". Unreadable or short files change
  // nothing.
  void DetectMdbVersion(const std::string& path);

  // ---- Catalogue -----------------------------------------------------------------------------
  // "Access", "ODBC", then the ISAM formats of the Jet version that Version implies. When the
  // formats key is missing the list keeps its entries behind the two names.
  void ReadDatabaseTypes(TStrings& list);
  // The ODBC drivers; the list is left alone when the drivers key is missing.
  void ReadODBCDrivers(TStrings& list);
  void ReadSystemDSNs(TStrings& list);
  void ReadUserDSNs(TStrings& list);
  void ReadDSNDatabases(TStrings& list);
  // The database file ("DBQ") of a machine-wide or user data source; empty when it names none.
  std::string DsnDatabaseFile(const std::string& name, bool machineWide);
  // The workgroup file the installed Jet engine of Version uses by default.
  std::string DefaultSystemDatabase();

protected:
  // Forgets the login form when something else deletes it.
  void ComponentNotice(TComponent* component, TOperation operation) override;

private:
  static void DeclarePublished(TPublished<TZedaDatabase>& p);

  // The outcome of one login pass: credentials cancelled in the dialog, or taken from the
  // preset list (which the next pass would offer unchanged).
  struct LoginPass {
    bool cancelled = false;
    bool fromPresets = false;
  };

  void construct();
  void guard(const char* message) const;
  void storeAndRebuild(std::string& field, const std::string& value);
  void rebuildOrRestore(const std::function<void()>& restore);
  void reinitialiseCom();
  void createEngineForRebuild();
  void applyVersionDetails();

  void connect();
  void disconnect();
  void closeTables();
  bool settleEngine();
  Variant openDatabase();
  Variant openAccess();
  Variant openOdbc();
  Variant openIsam();
  std::string smartOpenAccess();

  LoginPass takeCredentials();
  TDbLogin& loginForm();
  void prepareLoginForm();
  void askLoginHandler();
  void applyPresets();
  void askLoginDialog(LoginPass& pass);
  void clearCredentials();

  bool exclusive_ = false;
  std::string databaseLanguage_;
  std::string databaseType_ = "Access";
  std::string database_;
  bool readOnly_ = false;
  bool loginPrompt_ = false;
  std::string userName_ = "Admin";
  std::string password_;
  std::string databasePassword_;
  std::string systemDatabase_;
  bool saveUserName_ = true;
  bool smartOpen_ = true;
  int32_t engineType_ = 2;
  bool privateEngine_ = false;
  bool trackTransactions_ = true;
  bool usesDynaDao_ = true;
  std::string version_;
  std::string versionDetails_;
  std::string versionInfo_;
  std::string workspace_ = "DaoWorkspace";
  int32_t defaultCursorDriver_ = -1;
  int32_t queryTimeout_ = 60;
  bool mdbVersionAutoDetect_ = false;
  bool connected_ = false;
  bool oleInitialized_ = false;

  Variant engineObject_ = Variant::Null();
  Variant workspaceObject_ = Variant::Null();
  Variant databaseObject_ = Variant::Null();

  TStringList tableNames_;
  TStringList activeTables_;
  TStringList queryDefNames_;
  TStringList databaseTypes_;
  TStringList daoVersions_;
  TStringList odbcDrivers_;
  TStringList systemDsns_;
  TStringList userDsns_;
  TStringList dsnDatabases_;
  TStringList storedLoginParams_;
  TDbLogin* loginForm_ = nullptr;
  bool loginFormDeleted_ = false;  // by the program, since it was last made
};

// The directory of the running program, ending in a path separator.
std::string ProgramDirectory();
// The current directory, ending in a path separator.
std::string CurrentDirectory();
