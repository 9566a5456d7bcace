/*
 * Answers registry lookups from the ODBC ini files. Lookup accepts two root keys, strips
 * SOFTWARE\ODBC and then the file name from the path with below, and hands the remainder to
 * fileKey, which builds the file's own key, its list key or one section's key. An empty optional
 * means that the key does not exist.
 */
#include "components/database/OdbcRegistryProvider.h"

#include <mutex>

#include "components/database/OdbcConfig.h"

namespace odbc {

namespace {

const std::string kOdbc = "SOFTWARE\\ODBC";
const std::string kDriversFile = "ODBCINST.INI";
const std::string kSourcesFile = "ODBC.INI";
const std::string kDriverList = "ODBC Drivers";
const std::string kSourceList = "ODBC Data Sources";

// The path below `parent` ("" for the parent itself), or nullopt when `path` is not inside it.
std::optional<std::string> below(const std::string& path, const std::string& parent) {
  if (os::SameKeyName(path, parent)) return std::string();
  // The character after the parent must be a backslash, or a longer sibling name would match. For
  // the 13 characters of SOFTWARE\ODBC, the path SOFTWARE\ODBC\ODBC.INI has its backslash at index
  // 13 and gives "ODBC.INI", while SOFTWARE\ODBCX has an X there and is refused.
  if (path.size() <= parent.size() || path[parent.size()] != '\\' ||
      !os::SameKeyName(path.substr(0, parent.size()), parent))
    return std::nullopt;
  return path.substr(parent.size() + 1);
}

const IniSection* findSection(const std::vector<IniSection>& sections, const std::string& name) {
  // The first of several sections with one name wins, although the list key shows a value for
  // each.
  for (const IniSection& s : sections)
    if (os::SameKeyName(s.name, name)) return &s;
  return nullptr;
}

os::RegistryKeyData entriesKey(const IniSection& section) {
  os::RegistryKeyData key;
  for (const auto& [name, value] : section.entries) key.values.push_back({name, os::RegValueType::String, value});
  return key;
}

os::RegistryKeyData sourceKey(const IniSection& source) {
  os::RegistryKeyData key = entriesKey(source);
  // A DBQ entry that is present but empty still counts, so Database is used only when DBQ is
  // absent.
  if (!source.Value("DBQ")) {
    if (auto database = source.Value("Database")) key.values.push_back({"DBQ", os::RegValueType::String, *database});
  }
  return key;
}

// One configuration file as a registry key: the list key, then one key per section.
std::optional<os::RegistryKeyData> fileKey(OdbcFile file, const std::string& listName, const std::string& rest,
                                           bool listDrivers) {
  auto sections = ReadOdbcEntries(file);
  if (!sections) return std::nullopt;
  if (rest.empty()) {
    os::RegistryKeyData key;
    key.subkeys.push_back(listName);
    for (const IniSection& s : *sections) key.subkeys.push_back(s.name);
    return key;
  }
  // Compared before the sections, so the list key takes precedence over a section of the same
  // name.
  if (os::SameKeyName(rest, listName)) {
    os::RegistryKeyData key;
    for (const IniSection& s : *sections)
      key.values.push_back({s.name, os::RegValueType::String, listDrivers ? "Installed" : s.Value("Driver").value_or("")});
    return key;
  }
  const IniSection* section = findSection(*sections, rest);
  if (!section) return std::nullopt;
  return listDrivers ? entriesKey(*section) : sourceKey(*section);
}

std::optional<os::RegistryKeyData> odbcRoot(bool machine) {
  os::RegistryKeyData key;
  // Drivers are listed under the machine root only, matching Lookup, which finds no ODBCINST.INI
  // for the current user.
  if (machine && ReadIniFile(OdbcFilePath(OdbcFile::Drivers))) key.subkeys.push_back(kDriversFile);
  if (ReadIniFile(OdbcFilePath(machine ? OdbcFile::SystemSources : OdbcFile::UserSources)))
    key.subkeys.push_back(kSourcesFile);
  if (key.subkeys.empty()) return std::nullopt;
  return key;
}

}  // namespace

std::optional<os::RegistryKeyData> OdbcRegistryProvider::Lookup(HKEY root, const std::string& path) const {
  if (root != HKEY_LOCAL_MACHINE && root != HKEY_CURRENT_USER) return std::nullopt;
  const bool machine = root == HKEY_LOCAL_MACHINE;
  auto inside = below(path, kOdbc);
  if (!inside) return std::nullopt;
  if (inside->empty()) return odbcRoot(machine);
  if (machine) {
    if (auto rest = below(*inside, kDriversFile)) return fileKey(OdbcFile::Drivers, kDriverList, *rest, true);
  }
  if (auto rest = below(*inside, kSourcesFile))
    return fileKey(machine ? OdbcFile::SystemSources : OdbcFile::UserSources, kSourceList, *rest, false);
  return std::nullopt;
}

void RegisterOdbcRegistryProvider() {
  static std::once_flag once;
  // Concurrent first calls still register a single provider; if the registration throws, the flag
  // stays open and a later call tries again.
  std::call_once(once, [] { os::RegisterRegistryProvider(std::make_shared<OdbcRegistryProvider>()); });
}

}  // namespace odbc
