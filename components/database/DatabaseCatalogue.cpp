// What a TZedaDatabase tells about its environment: the open database's language, the database
// types, ODBC drivers and data sources of the registry, the default workgroup file, and the table
// and query names of the open database. Nothing here raises.

#include <map>

#include "components/database/DaoApi.h"
#include "components/database/ZedaDataBase.h"
#include "platform/os/Registry.h"

using daoapi::Call;
using daoapi::Get;

namespace {

const std::map<int32_t, std::string>& languages() {
  // Keyed by the CollatingOrder value that DatabaseLanguage reads. The -1 entry also serves as the
  // answer when that read fails.
  static const std::map<int32_t, std::string> table = {
      {1024, "Neutral"},
      {1025, "Arabic"},
      {1028, "Traditional Chinese"},
      {1029, "Czech"},
      {1030, "Norwegian or Danish"},
      {1032, "Greek"},
      {1033, "General (English, French, German, Portuguese, Italian, and Modern Spanish)"},
      {1034, "Spanish"},
      {1037, "Hebrew"},
      {1038, "Hungarian"},
      {1039, "Icelandic"},
      {1041, "Japanese"},
      {1042, "Korean"},
      {1043, "Dutch"},
      {1045, "Polish"},
      {1049, "Bulgarian or Russian"},
      {1053, "Swedish or Finnish"},
      {1054, "Thai"},
      {1055, "Turkish"},
      {1060, "Slovenian"},
      {2052, "Simplified Chinese"},
      {-1, "Undefined or unknown"},
  };
  return table;
}

const char* const kOdbcDriversKey = "SOFTWARE\\ODBC\\ODBCINST.INI\\ODBC Drivers";
const char* const kDataSourcesKey = "\\SOFTWARE\\ODBC\\odbc.ini\\ODBC Data Sources";
// Ends in a backslash because the data source name is appended directly. Registry key names ignore
// case, so ODBC.INI here and odbc.ini above are the same key.
const char* const kDataSourceKeyPrefix = "SOFTWARE\\ODBC\\ODBC.INI\\";

// A string value of a key, or empty when the key or the value is missing or not a text.
std::string readValue(HKEY root, const std::string& key, const std::string& name) {
  TRegistry registry(root);
  if (!registry.OpenKeyReadOnly(key)) return {};
  try {
    return registry.ReadString(name);
  } catch (const ERegistryException&) {
    return {};
  }
}

void readValueNames(HKEY root, const std::string& key, TStrings& list) {
  TRegistry registry(root);
  // A key that cannot be opened leaves the list as it was, which is why the DSN readers clear
  // theirs beforehand.
  if (registry.OpenKeyReadOnly(key)) registry.GetValueNames(list);
}

// Which object of the connection a collection refresh goes to, and when it applies.
enum class Owner { Database, Engine, Workspace };
// JetOnly depends on the engine type, AccessOnly on the database type; RefreshCollections tests
// them separately.
enum class When { Always, JetOnly, AccessOnly };

struct RefreshStep {
  Owner owner;
  const char* collection;
  When when;
};

// Walked from top to bottom. A new collection needs only a row here, as long as one of the three
// owners holds it.
constexpr RefreshStep kRefreshSteps[] = {
    {Owner::Database, "TableDefs", When::JetOnly},     {Owner::Database, "QueryDefs", When::Always},
    {Owner::Database, "Containers", When::AccessOnly}, {Owner::Database, "Relations", When::AccessOnly},
    {Owner::Database, "Recordsets", When::Always},     {Owner::Database, "Properties", When::JetOnly},
    {Owner::Engine, "Errors", When::Always},           {Owner::Engine, "Workspaces", When::Always},
    {Owner::Engine, "Properties", When::Always},       {Owner::Workspace, "Users", When::JetOnly},
    {Owner::Workspace, "Groups", When::JetOnly},       {Owner::Workspace, "Databases", When::Always},
    {Owner::Workspace, "Properties", When::Always},
};

// Adds the name of every item of the database's collection that `keep` accepts, by index; an
// error ends the walk and keeps the names found so far.
template <typename Keep>
void collectNames(const Variant& database, const char* collectionName, TStrings& names, Keep keep) {
  try {
    const Variant collection = Get(database, collectionName);
    const int32_t count = daoapi::Count(collection);
    for (int32_t i = 0; i < count; ++i) {
      Variant item = daoapi::Item(collection, i);
      if (keep(item)) names.Add(Get(item, "Name").AsString());
    }
  } catch (const std::exception&) {
  }
}

bool isUserTable(const Variant& tableDef) {
  // Either of the mask's two bits marks a system table: Attributes 2 gives 2 and is left out, 1
  // gives 0 and is kept. A negative 32-bit value widens with its sign, but the mask ignores the
  // upper half, so the top bit is still recognised.
  return (static_cast<uint64_t>(Get(tableDef, "Attributes").AsInt64()) & daoapi::dbSystemObjectMask) == 0;
}

}  // namespace

std::string TZedaDatabase::DatabaseLanguage() {
  // While disconnected the answer is empty, and neither the database object nor the stored
  // language is touched.
  if (!connected_) return {};
  int32_t order = -1;
  try {
    order = Get(databaseObject_, "CollatingOrder").AsInteger();
  } catch (const std::exception&) {
    order = -1;
  }
  auto it = languages().find(order);
  // A failed read ends as "Undefined or unknown" through the -1 entry, while a code that the table
  // lacks gives an empty string.
  databaseLanguage_ = it == languages().end() ? std::string() : it->second;
  return databaseLanguage_;
}

void TZedaDatabase::ReadDatabaseTypes(TStrings& list) {
  // DAO 3.6 works with Jet 4.0, so its formats are under the 4.0 key. With any other version than
  // these two, the registry adds nothing.
  static const std::map<std::string, std::string> formatKeys = {
      {"3.5", "SOFTWARE\\Microsoft\\JET\\3.5\\ISAM Formats"},
      {"3.6", "SOFTWARE\\Microsoft\\JET\\4.0\\ISAM Formats"},
  };
  TRegistry registry(HKEY_LOCAL_MACHINE);
  auto key = formatKeys.find(version_);
  if (key != formatKeys.end() && registry.OpenKeyReadOnly(key->second)) registry.GetKeyNames(list);
  // Inserted at the front after the registry names, in reverse: "ODBC" first, then "Access" before
  // it, so the list starts Access, ODBC and the ISAM formats follow.
  list.Insert(0, "ODBC");
  list.Insert(0, "Access");
}

void TZedaDatabase::ReadODBCDrivers(TStrings& list) { readValueNames(HKEY_LOCAL_MACHINE, kOdbcDriversKey, list); }

void TZedaDatabase::ReadSystemDSNs(TStrings& list) {
  list.Clear();
  readValueNames(HKEY_LOCAL_MACHINE, kDataSourcesKey, list);
}

void TZedaDatabase::ReadUserDSNs(TStrings& list) {
  list.Clear();
  readValueNames(HKEY_CURRENT_USER, kDataSourcesKey, list);
}

std::string TZedaDatabase::DsnDatabaseFile(const std::string& name, bool machineWide) {
  // DBQ is the value in which file-based ODBC drivers keep the database path. A source without it
  // gives an empty string.
  return readValue(machineWide ? HKEY_LOCAL_MACHINE : HKEY_CURRENT_USER, kDataSourceKeyPrefix + name, "DBQ");
}

void TZedaDatabase::ReadDSNDatabases(TStrings& list) {
  list.Clear();
  // Reads the names already held in the two member lists, so those must be filled beforehand. The
  // flag selects the registry root that belongs to each list. User sources come first, and a name
  // in both lists is looked up once under each root.
  const std::pair<const TStrings*, bool> groups[] = {{&userDsns_, false}, {&systemDsns_, true}};
  for (const auto& [names, machineWide] : groups) {
    for (int i = 0; i < names->Count(); ++i) {
      const std::string& name = names->Strings(i);
      std::string file = DsnDatabaseFile(name, machineWide);
      // Entries have the form name=file; sources without a database file are left out.
      if (!file.empty()) list.Add(name + "=" + file);
    }
  }
}

std::string TZedaDatabase::DefaultSystemDatabase() {
  // Every version other than "3.6" is treated as Jet 3.5.
  const std::string jet = version_ == "3.6" ? "4.0" : "3.5";
  return readValue(HKEY_LOCAL_MACHINE, "SOFTWARE\\Microsoft\\JET\\" + jet + "\\Engines", "SystemDB");
}

void TZedaDatabase::RefreshCollections() {
  // connect calls this once the database is open but before connected_ is set, so the work here
  // relies on the engine, workspace and database objects and not on that flag. Clearing first
  // keeps names of an earlier database from staying when the collecting fails.
  tableNames_.Clear();
  queryDefNames_.Clear();
  const bool jet = engineType_ == daoapi::dbUseJet;
  const bool access = databaseType_ == "Access";
  for (const RefreshStep& step : kRefreshSteps) {
    // With an ODBC workspace and type "ODBC", the four JetOnly and two AccessOnly rows are skipped
    // and the seven Always rows run.
    if ((step.when == When::JetOnly && !jet) || (step.when == When::AccessOnly && !access)) continue;
    const Variant& owner = step.owner == Owner::Database ? databaseObject_
                           : step.owner == Owner::Engine ? engineObject_
                                                         : workspaceObject_;
    try {
      Call(Get(owner, step.collection), "Refresh");
    } catch (const std::exception&) {
      // Each collection on its own: one that cannot refresh leaves the others to try.
    }
  }
  // The names are read after the refresh, so that they reflect the refreshed collections. Tables
  // are listed only under Jet, matching the TableDefs row above, and without system tables;
  // queries are listed unfiltered with either engine.
  if (jet) collectNames(databaseObject_, "TableDefs", tableNames_, isUserTable);
  collectNames(databaseObject_, "QueryDefs", queryDefNames_, [](const Variant&) { return true; });
}
