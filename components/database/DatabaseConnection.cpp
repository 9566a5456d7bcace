// Connecting and disconnecting a TZedaDatabase.

#include <algorithm>
#include <cctype>

#include "components/database/DaoApi.h"
#include "components/database/DatabaseMessages.h"
#include "components/database/ZedaDataBase.h"
#include "platform/classes/ExceptionHandler.h"
#include "platform/db/DataSet.h"
#include "platform/os/Files.h"
#include "platform/os/MessageBox.h"

using daoapi::Call;
using daoapi::DaoBool;
using daoapi::Put;

namespace {

constexpr int32_t kDaoDefaultQueryTimeout = 60;
constexpr int32_t kFileNotFound = 3024;

}  // namespace

void TZedaDatabase::SetConnected(bool value) {
  if (connected_ && value) return;
  if (value && database_.empty()) throw EDatabaseError(dbmsg::kNoDatabase);
  if (value && databaseType_.empty()) throw EDatabaseError(dbmsg::kNoDatabaseType);
  if (connected_ && !value) disconnect();
  else if (!connected_ && value) connect();
}

void TZedaDatabase::connect() {
  OnBeforeConnect(this);
  if (!settleEngine()) return;
  databaseObject_ = openDatabase();
  if (queryTimeout_ != kDaoDefaultQueryTimeout) {
    try {
      Put(databaseObject_, "QueryTimeout", queryTimeout_);
    } catch (...) {
      // Still disconnected: the database must not stay open behind the component's back.
      try {
        Call(databaseObject_, "Close");
      } catch (const std::exception&) {
      }
      throw;
    }
  }
  RefreshCollections();
  databaseLanguage_.clear();
  connected_ = true;
  RefreshEngineCache();
  OnAfterConnect(this);
}

// Takes credentials and builds engine and workspace with them. With LoginPrompt a failure is
// shown and the login asked again, until it works or the user cancels (false: the connect ends
// quietly). Preset credentials would fail the same way every time, so their failure is raised.
bool TZedaDatabase::settleEngine() {
  for (;;) {
    const LoginPass pass = takeCredentials();
    try {
      if (mdbVersionAutoDetect_) DetectMdbVersion(database_);
      RebuildEngine();
      return true;
    } catch (const std::exception&) {
      if (!loginPrompt_ || pass.fromPresets) throw;
      if (pass.cancelled) return false;
      os::MessageBox(ExceptionMessage(std::current_exception()), {}, os::MB_OK | os::MB_ICONERROR);
    }
  }
}

void TZedaDatabase::disconnect() {
  OnBeforeDisconnect(this);
  tableNames_.Clear();
  queryDefNames_.Clear();
  closeTables();
  Call(databaseObject_, "Close");
  connected_ = false;
  OnAfterDisconnect(this);
}

// Works on a copy: a table that is not marked may delete its own entry while it closes.
void TZedaDatabase::closeTables() {
  std::vector<TObject*> tables;
  for (int i = 0; i < activeTables_.Count(); ++i) tables.push_back(activeTables_.Objects(i));
  for (TObject* table : tables) {
    try {
      if (auto* marked = dynamic_cast<IZedaDatabaseTable*>(table)) marked->SetClosedByDatabase(true);
      if (auto* dataset = dynamic_cast<TDataSet*>(table)) dataset->SetActive(false);
    } catch (const std::exception&) {
      // One table that cannot close must not keep the database open.
    }
  }
  activeTables_.Clear();
}

// ---- Opening by database type ----------------------------------------------------------------

Variant TZedaDatabase::openDatabase() {
  if (daoapi::SameText(databaseType_, "Access")) return openAccess();
  if (daoapi::SameText(databaseType_, "ODBC")) return openOdbc();
  return openIsam();
}

Variant TZedaDatabase::openAccess() {
  const std::string lookedFor = smartOpenAccess();
  if (engineType_ != daoapi::dbUseJet) throw EDatabaseError(dbmsg::kAccessNeedsJet);
  const std::string connect = ";UID=" + userName_ + ";PWD=" + databasePassword_;
  try {
    return Call(workspaceObject_, "OpenDatabase", {database_, DaoBool(exclusive_), DaoBool(readOnly_), connect});
  } catch (const EOleException& e) {
    // DAO's 3024 names the path the program gave; where else the smart open looked follows it.
    if (e.Number() != kFileNotFound || lookedFor.empty()) throw;
    const char* where = IsDesigning() ? dbmsg::kAlsoLookedInCurrentFolder : dbmsg::kAlsoLookedBesideProgram;
    throw EOleException(e.Number(), e.Source(), e.Description() + " " + where + lookedFor + "'.", e.HelpFile(),
                        e.HelpContext());
  }
}

Variant TZedaDatabase::openOdbc() {
  const std::string connect = databaseType_ + ";UID=" + userName_ + ";PWD=" + password_ + ";DSN=" + database_;
  const char* method = engineType_ == daoapi::dbUseODBC ? "OpenConnection" : "OpenDatabase";
  return Call(workspaceObject_, method, {database_, daoapi::dbDriverNoPrompt, DaoBool(readOnly_), connect});
}

Variant TZedaDatabase::openIsam() {
  if (engineType_ != daoapi::dbUseJet) throw EDatabaseError(dbmsg::kIsamNeedsJet);
  const bool withCredentials = !password_.empty() && !userName_.empty();
  const std::string connect = withCredentials ? databaseType_ + ";UID=" + userName_ + ";PWD=" + password_ : databaseType_;
  return Call(workspaceObject_, "OpenDatabase", {database_, DaoBool(exclusive_), DaoBool(readOnly_), connect});
}

// A missing Access file is looked for beside the program (beside the designer's current
// directory at design time), so a program finds the database it ships with wherever it was
// installed. The path found stays in Database. A file found nowhere leaves Database as the
// program gave it, so that DAO's error names that path; the result is the other path looked
// for in vain (empty when none was).
std::string TZedaDatabase::smartOpenAccess() {
  if (!smartOpen_ || os::FileExists(database_)) return {};
  const std::string candidate = (IsDesigning() ? CurrentDirectory() : ProgramDirectory()) + os::ExtractFileName(database_);
  if (candidate == database_) return {};
  if (!os::FileExists(candidate)) return candidate;
  database_ = candidate;
  return {};
}
