#pragma once
// unixODBC's configuration files, found the way unixODBC finds them and read as they are now:
//  - the drivers file: $ODBCSYSINI/$ODBCINSTINI, defaults <unixODBC's sysconfdir>/odbcinst.ini;
//  - the system data sources: $ODBCSYSINI/odbc.ini, default <sysconfdir>/odbc.ini;
//  - the user data sources: $ODBCINI, default $HOME/.odbc.ini.
// The environment is read at every call, so a program (or a test) that moves the files sees the
// new ones at once. Each driver and each data source is a section of its file; the sections
// "ODBC" (driver manager options) and "ODBC Data Sources" (a listing some tools write) are not
// drivers or data sources.

#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace odbc {

struct IniSection {
  std::string name;
  std::vector<std::pair<std::string, std::string>> entries;  // in file order

  // The first entry of that name (names compare without regard to case).
  std::optional<std::string> Value(const std::string& name) const;
};

enum class OdbcFile { Drivers, SystemSources, UserSources };

std::string OdbcFilePath(OdbcFile file);

// The file's sections in file order; nullopt when the file cannot be read. Lines are
// "[section]" or "name = value" (blanks around both trimmed); lines starting with '#' or ';' are
// comments; entries before the first section and lines of no form are skipped.
std::optional<std::vector<IniSection>> ReadIniFile(const std::string& path);

// The drivers or data sources of a file: its sections without the two that are neither.
std::optional<std::vector<IniSection>> ReadOdbcEntries(OdbcFile file);

}  // namespace odbc
