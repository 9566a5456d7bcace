#include "components/database/ZedaDataBase.h"

#include <fstream>

#include "components/database/DBLoginUnit.h"
#include "components/database/DaoApi.h"
#include "components/database/DatabaseMessages.h"
#include "platform/com/ClassRegistry.h"
#include "platform/os/Files.h"
#include "platform/os/Registry.h"

using daoapi::Call;
using daoapi::Get;
using daoapi::IsAssigned;
using daoapi::Put;

namespace {

// The mode an engine's version text implies; empty for a version of neither kind.
std::string modeOf(const std::string& versionDetails) {
  if (versionDetails.size() < 3) return {};
  // The third character decides: "3.51" has '5' there and gives the Access'97 mode, "3.6" has '6'
  // and gives the Access'2000 mode.
  if (versionDetails[2] == '5') return "(In Access'97 mode)";
  if (versionDetails[2] == '6') return "(In Access'2000 mode)";
  return {};
}

// S_FALSE means that the thread had COM initialised already; it counts as success and needs its
// own CoUninitialize just like S_OK.
bool comInitialised(com::HRESULT result) { return result == com::S_OK || result == com::S_FALSE; }

}  // namespace

void TZedaDatabase::DeclarePublished(TPublished<TZedaDatabase>& p) {
  using T = TZedaDatabase;
  // Stands in as the writer of the computed texts, so a value found in a stored form is accepted
  // and dropped.
  auto ignoreText = [](T&, const std::string&) {};
  p.Property("ComponentVersion", &T::ComponentVersion, ignoreText);
  p.Property("Exclusive", &T::Exclusive, &T::SetExclusive);
  p.Property("DatabaseLanguage", &T::DatabaseLanguage, &T::SetDatabaseLanguage);
  // Has to come before Database: SetDatabaseType empties database_, so the reverse order would
  // lose a name just loaded.
  p.Property("DatabaseType", &T::DatabaseType, &T::SetDatabaseType);
  p.Property("Database", &T::Database, &T::SetDatabase);
  p.Property("ReadOnly", &T::ReadOnly, &T::SetReadOnly);
  p.Property("LoginPrompt", &T::LoginPrompt, &T::SetLoginPrompt);
  p.Property("UserName", &T::UserName, &T::SetUserName);
  p.Property("Password", &T::Password, &T::SetPassword).NotStored();
  p.Property("DatabasePassword", &T::DatabasePassword, &T::SetDatabasePassword).NotStored();
  p.Property("SystemDatabase", &T::SystemDatabase, &T::SetSystemDatabase);
  p.Property("SaveUserName", &T::SaveUserName, &T::SetSaveUserName);
  p.Property("SmartOpen", &T::SmartOpen, &T::SetSmartOpen);
  p.Property("EngineType", &T::EngineType, &T::SetEngineType);
  p.Property("PrivateEngine", &T::PrivateEngine, &T::SetPrivateEngine);
  p.Property("TrackTransactions", &T::TrackTransactions, &T::SetTrackTransactions);
  p.Property("UsesDynaDao", &T::UsesDynaDao, [](T&, bool) {});
  p.Property("Version", &T::Version, &T::SetVersion);
  p.Property("VersionDetails", &T::VersionDetails, ignoreText);
  p.Property("VersionInfo", &T::VersionInfo, ignoreText);
  p.Property("Workspace", &T::Workspace, &T::SetWorkspace);
  p.Property("DefaultCursorDriver", &T::DefaultCursorDriver, &T::SetDefaultCursorDriver);
  p.Property("QueryTimeout", &T::QueryTimeout, &T::SetQueryTimeout);
  p.Property("MdbVersionAutoDetect", &T::MdbVersionAutoDetect, &T::SetMdbVersionAutoDetect);
  p.Property("OnLogin", &T::OnLogin);
  p.Property("OnBeforeConnect", &T::OnBeforeConnect);
  p.Property("OnAfterConnect", &T::OnAfterConnect);
  p.Property("OnBeforeDisconnect", &T::OnBeforeDisconnect);
  p.Property("OnAfterDisconnect", &T::OnAfterDisconnect);
  // Stays last, because a stored true connects during loading and needs the other properties in
  // place by then.
  p.Property("Connected", &T::Connected, &T::SetConnected).Default(false);
}

// ---- Construction and destruction ------------------------------------------------------------

TZedaDatabase::TZedaDatabase(TComponent* owner) : TComponent(owner) {
  try {
    construct();
  } catch (...) {
    // No destructor runs for a failed construction: give COM back here.
    if (oleInitialized_) com::CoUninitialize();
    throw;
  }
}

void TZedaDatabase::construct() {
  if (!comInitialised(com::CoInitialize())) throw EDatabaseError(dbmsg::kOleInit);
  oleInitialized_ = true;

  DetectDaoVersions();
  if (daoVersions_.Count() == 0) throw EDatabaseError(dbmsg::kNoDao);
  version_ = daoVersions_.Strings(0) == "3.5" ? "3.5" : "3.6";
  CreateEngine(version_);

  systemDatabase_ = DefaultSystemDatabase();
  if (!systemDatabase_.empty()) Put(engineObject_, "SystemDB", systemDatabase_);
  Put(engineObject_, "DefaultUser", userName_);
  Put(engineObject_, "DefaultPassword", password_);
  Put(engineObject_, "DefaultType", engineType_);
  versionDetails_ = Get(engineObject_, "Version").AsString();
  versionInfo_ = modeOf(versionDetails_);

  ReadDatabaseTypes(databaseTypes_);
  ReadODBCDrivers(odbcDrivers_);
  ReadSystemDSNs(systemDsns_);
  ReadUserDSNs(userDsns_);
  ReadDSNDatabases(dsnDatabases_);
}

TZedaDatabase::~TZedaDatabase() {
  try {
    if (connected_) SetConnected(false);
  } catch (const std::exception&) {
    // A destructor cannot report; the database is released with its variant below.
  }
  // When the program has deleted the form already, ComponentNotice has set the pointer to null and
  // this does nothing.
  delete loginForm_;
  try {
    if (IsAssigned(workspaceObject_)) Call(workspaceObject_, "Close");
  } catch (const std::exception&) {
  }
  // Drops the DAO references while COM is still up; releasing them after CoUninitialize could call
  // into servers that are already unloaded.
  databaseObject_ = workspaceObject_ = engineObject_ = Variant::Null();
  if (oleInitialized_) com::CoUninitialize();
}

void TZedaDatabase::ComponentNotice(TComponent* component, TOperation operation) {
  TComponent::ComponentNotice(component, operation);
  if (operation == TOperation::opRemove && component == loginForm_) {
    loginForm_ = nullptr;
    loginFormDeleted_ = true;
  }
}

void TZedaDatabase::FinishLoading() {
  try {
    TComponent::FinishLoading();
    // A form that connected while loading has its engine already, and a rebuild would close the
    // workspace under the open database.
    if (!connected_) RebuildEngine();
  } catch (const std::exception&) {
    // A failure here would stop the form from loading; the next connect reports it instead.
  }
}

// ---- Engine ------------------------------------------------------------------------------------

namespace {

struct EngineClasses {
  const char* v35;
  const char* v36;
};

EngineClasses engineClasses(bool privateEngine) {
  if (privateEngine) return {daoapi::kPrivateEngine35, daoapi::kPrivateEngine36};
  return {daoapi::kEngine35, daoapi::kEngine36};
}

// Turns a creation failure into false; engine then keeps its former value, because the assignment
// is never reached.
bool tryCreate(const char* className, Variant& engine) {
  try {
    engine = com::CreateOleObject(className);
    return true;
  } catch (const std::exception&) {
    return false;
  }
}

}  // namespace

// Appends to daoVersions_ without clearing it, so calling this again lists the versions found a
// second time.
void TZedaDatabase::DetectDaoVersions() {
  const EngineClasses classes = engineClasses(privateEngine_);
  const std::pair<const char*, const char*> candidates[] = {{classes.v35, "3.5"}, {classes.v36, "3.6"}};
  for (const auto& [className, version] : candidates) {
    // The key check spares a creation attempt for classes that are not registered; a registered
    // class must still prove that it can be created.
    if (!TRegistry(HKEY_CLASSES_ROOT).KeyExists(className)) continue;
    // Lives for one pass of the loop, so the trial engine is released before the next class is
    // tried.
    Variant probe;
    if (tryCreate(className, probe)) daoVersions_.Add(version);
  }
}

void TZedaDatabase::CreateEngine(const std::string& version) {
  const EngineClasses classes = engineClasses(privateEngine_);
  usesDynaDao_ = true;
  if (version == "3.5") {
    if (tryCreate(classes.v35, engineObject_)) {
      // Callers pass version_ itself as the argument, so this assignment also changes version; it
      // must stay directly before the return, after the tests that read it.
      version_ = "3.5";
      return;
    }
  }
  // Includes "3.5" on purpose: where only the 3.6 class can be created, a request for "3.5" fails
  // above, succeeds here and leaves version_ at "3.6".
  if (version == "3.5" || version == "3.6") {
    if (tryCreate(classes.v36, engineObject_)) {
      version_ = "3.6";
      return;
    }
    throw EDatabaseError(dbmsg::kEngineMissing);
  }
}

// Works from the stored fields alone, so writers must store a new value before calling it. A
// failure part way leaves the old objects gone and possibly no engine or workspace, which is why
// some writers restore the old value and call it again.
void TZedaDatabase::RebuildEngine() {
  if (IsAssigned(workspaceObject_)) Call(workspaceObject_, "Close");
  workspaceObject_ = Variant::Null();
  // Both references go before COM is restarted, as they must not outlive the uninitialisation that
  // follows.
  engineObject_ = Variant::Null();
  reinitialiseCom();
  createEngineForRebuild();
  // Comes before CreateWorkspace, which logs the user in against this workgroup file.
  Put(engineObject_, "SystemDB", systemDatabase_);
  applyVersionDetails();
  Put(engineObject_, "DefaultUser", userName_);
  Put(engineObject_, "DefaultPassword", password_);
  workspaceObject_ = Call(engineObject_, "CreateWorkspace", {workspace_, userName_, password_, engineType_});
  // DAO does not add a workspace made by CreateWorkspace to the collection by itself.
  Call(Get(engineObject_, "Workspaces"), "Append", {workspaceObject_});
  if (engineType_ == daoapi::dbUseODBC) Put(workspaceObject_, "DefaultCursorDriver", defaultCursorDriver_);
  // Reads the name back, so the property shows what DAO holds and not merely what was asked for.
  workspace_ = Get(workspaceObject_, "Name").AsString();
}

void TZedaDatabase::reinitialiseCom() {
  if (oleInitialized_) com::CoUninitialize();
  // Cleared before the new attempt, so that a failure leaves no uninitialisation for the
  // destructor to repeat.
  oleInitialized_ = false;
  if (!comInitialised(com::CoInitialize())) throw EDatabaseError(dbmsg::kOleInit);
  oleInitialized_ = true;
}

// A designer uses a private engine for Jet workspaces, so design work leaves the program's
// shared engine alone.
void TZedaDatabase::createEngineForRebuild() {
  if (!IsDesigning() || engineType_ != daoapi::dbUseJet) {
    CreateEngine(version_);
    return;
  }
  // CreateEngine picks its classes from privateEngine_, so the field is switched for the call and
  // put back on success and failure alike; the published property keeps its value.
  const bool saved = privateEngine_;
  privateEngine_ = true;
  try {
    CreateEngine(version_);
  } catch (...) {
    privateEngine_ = saved;
    throw;
  }
  privateEngine_ = saved;
}

void TZedaDatabase::applyVersionDetails() {
  versionDetails_ = Get(engineObject_, "Version").AsString();
  // A version text that implies no mode leaves the previous versionInfo_ standing.
  if (std::string mode = modeOf(versionDetails_); !mode.empty()) versionInfo_ = mode;
}

void TZedaDatabase::DetectMdbVersion(const std::string& path) {
  if (databaseType_ != "Access") return;
  std::ifstream file(os::NativePath(path), std::ios::binary);
  if (!file) return;
  std::string header(160, '\0');
  file.read(header.data(), 160);
  // The whole 160 bytes must have been read: a file of 100 bytes changes nothing, while one with
  // "4.0" from byte 156 on moves version_ from "3.5" to "3.6". Only the field changes here; the
  // engine follows at its next creation.
  if (file.gcount() == 160 && header[156] == '4' && header[157] == '.' && version_ == "3.5" && usesDynaDao_)
    version_ = "3.6";
}

// ---- Property writers ---------------------------------------------------------------------------

void TZedaDatabase::guard(const char* message) const {
  // Writers call this before touching a field, so a refused write leaves the property as it was.
  if (connected_) throw EDatabaseError(message);
}

// Expects the new value to be stored already; restore must put back whatever the writer changed,
// because the second rebuild reads those fields. If that one fails too, the old values stand but
// engine or workspace may be missing until a later rebuild.
void TZedaDatabase::rebuildOrRestore(const std::function<void()>& restore) {
  try {
    RebuildEngine();
  } catch (...) {
    std::exception_ptr failure = std::current_exception();
    restore();
    try {
      RebuildEngine();
    } catch (const std::exception&) {
      // The first failure is the one to report.
    }
    std::rethrow_exception(failure);
  }
}

void TZedaDatabase::storeAndRebuild(std::string& field, const std::string& value) {
  const std::string old = field;
  field = value;
  // While a form loads the value is only stored, which saves one rebuild per property.
  if (!IsLoading()) rebuildOrRestore([&] { field = old; });
}

void TZedaDatabase::SetExclusive(bool value) {
  guard(dbmsg::kSetExclusive);
  exclusive_ = value;
}

void TZedaDatabase::SetDatabaseType(const std::string& value) {
  guard(dbmsg::kSetDatabaseType);
  // Writing the type that is already set empties the name as well.
  database_.clear();
  databaseType_ = value;
}

void TZedaDatabase::SetDatabase(const std::string& value) {
  guard(dbmsg::kSetDatabase);
  database_ = value;
}

void TZedaDatabase::SetReadOnly(bool value) {
  guard(dbmsg::kSetReadOnly);
  readOnly_ = value;
}

void TZedaDatabase::SetLoginPrompt(bool value) {
  guard(dbmsg::kSetLoginPrompt);
  loginPrompt_ = value;
}

void TZedaDatabase::SetUserName(const std::string& value) {
  guard(dbmsg::kSetUserName);
  // The new name stays even when the rebuild fails, unlike in the writers that use
  // rebuildOrRestore.
  userName_ = value;
  if (IsLoading()) return;
  try {
    RebuildEngine();
  } catch (const std::exception&) {
    // Credentials may be set one at a time; the connect reports what still fails.
  }
}

void TZedaDatabase::SetPassword(const std::string& value) {
  guard(dbmsg::kSetPassword);
  password_ = value;
  if (IsLoading()) return;
  try {
    RebuildEngine();
  } catch (const std::exception&) {
    // As for the user name.
  }
}

void TZedaDatabase::SetDatabasePassword(const std::string& value) {
  guard(dbmsg::kSetDatabasePassword);
  // Needs no rebuild, since neither engine nor workspace is created with this password.
  databasePassword_ = value;
}

void TZedaDatabase::SetSystemDatabase(const std::string& value) {
  guard(dbmsg::kSetSystemDatabase);
  // The default is looked up now and stored as a plain value, so a later change of Version does
  // not replace it.
  storeAndRebuild(systemDatabase_, value.empty() ? DefaultSystemDatabase() : value);
}

void TZedaDatabase::SetEngineType(int32_t value) {
  guard(dbmsg::kSetEngineType);
  const int32_t old = engineType_;
  engineType_ = value;
  if (!IsLoading()) rebuildOrRestore([&] { engineType_ = old; });
}

void TZedaDatabase::SetPrivateEngine(bool value) {
  guard(dbmsg::kSetPrivateEngine);
  const bool old = privateEngine_;
  privateEngine_ = value;
  if (!IsLoading()) rebuildOrRestore([&] { privateEngine_ = old; });
}

void TZedaDatabase::SetTrackTransactions(bool value) {
  guard(dbmsg::kSetTrackTransactions);
  trackTransactions_ = value;
}

// The database types follow the version at once, and follow it back when the rebuild fails.
void TZedaDatabase::SetVersion(const std::string& value) {
  guard(dbmsg::kSetVersion);
  const std::string old = version_;
  // Keeps three characters, so "3.51" becomes "3.5", the form that CreateEngine compares with.
  version_ = value.substr(0, 3);
  ReadDatabaseTypes(databaseTypes_);
  if (IsLoading()) return;
  rebuildOrRestore([&] {
    version_ = old;
    ReadDatabaseTypes(databaseTypes_);
  });
  versionDetails_ = Get(engineObject_, "Version").AsString();
}

void TZedaDatabase::SetWorkspace(const std::string& value) {
  guard(dbmsg::kSetWorkspace);
  storeAndRebuild(workspace_, value);
}

void TZedaDatabase::SetDefaultCursorDriver(int32_t value) {
  // Allowed while connected. A live ODBC direct workspace gets the value at once; otherwise it
  // waits in the field until RebuildEngine creates such a workspace.
  defaultCursorDriver_ = value;
  if (!IsLoading() && engineType_ == daoapi::dbUseODBC && IsAssigned(workspaceObject_))
    Put(workspaceObject_, "DefaultCursorDriver", value);
}

// ---- Operations for the tables --------------------------------------------------------------------

TDaoErrRec TZedaDatabase::FirstDaoError() {
  if (!IsAssigned(engineObject_)) return {};
  // Callers may ask while handling another failure, so trouble in reading the collection gives an
  // empty record instead of a second exception.
  try {
    Variant errors = Get(engineObject_, "Errors");
    if (daoapi::Count(errors) == 0) return {};
    Variant first = daoapi::Item(errors, 0);
    // The values are in the order of TDaoErrRec's fields, and reordering that struct would mix
    // them up.
    return {Get(first, "Number").AsInteger(), Get(first, "Source").AsString(), Get(first, "Description").AsString(),
            Get(first, "HelpFile").AsString(), Get(first, "HelpContext").AsInteger()};
  } catch (const std::exception&) {
    return {};
  }
}

// A DAO failure reaches the caller here, whereas the routines on either side turn one into an
// empty result.
void TZedaDatabase::RefreshEngineCache() { Call(engineObject_, "Idle", {daoapi::dbRefreshCache}); }

std::string TZedaDatabase::QueryDefSQL(const std::string& name) {
  try {
    return Get(daoapi::Item(Get(databaseObject_, "QueryDefs"), name), "SQL").AsString();
  } catch (const std::exception&) {
    return {};
  }
}

// ---- Unit routines ------------------------------------------------------------------------------

std::string ProgramDirectory() { return os::IncludeTrailingPathDelimiter(os::ProgramDirectory()); }

// The os:: qualifier matters: without it the function would call itself without end.
std::string CurrentDirectory() { return os::IncludeTrailingPathDelimiter(os::CurrentDirectory()); }
