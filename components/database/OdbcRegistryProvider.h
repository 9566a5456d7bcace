#pragma once
// A live registry source that shows unixODBC's configuration under the keys where the Windows
// ODBC administrator keeps it, so code that reads the registry sees the user's real ODBC set-up:
//
//   HKLM\SOFTWARE\ODBC\ODBCINST.INI\ODBC Drivers   one value per driver ("Installed")
//   HKLM\SOFTWARE\ODBC\ODBCINST.INI\<driver>       the driver's entries
//   HKLM\SOFTWARE\ODBC\ODBC.INI\ODBC Data Sources  one value per system data source (its driver)
//   HKLM\SOFTWARE\ODBC\ODBC.INI\<source>           the source's entries
//   HKCU\SOFTWARE\ODBC\ODBC.INI\...                the same for the user's data sources
//
// together with the parent keys SOFTWARE\ODBC, ODBCINST.INI and ODBC.INI. A data source's key
// also has the value "DBQ" naming its database file: its own DBQ entry, else its Database entry.
// A key exists only while its file does (and its section, for one driver or source). The files
// are read at every lookup (see OdbcConfig.h), so edits show at once. The provider only reads.

#include <memory>

#include "platform/os/Registry.h"

namespace odbc {

class OdbcRegistryProvider : public os::RegistrySource {
public:
  std::optional<os::RegistryKeyData> Lookup(HKEY root, const std::string& path) const override;
};

// Registers one provider for the whole process; later calls do nothing.
void RegisterOdbcRegistryProvider();

}  // namespace odbc
