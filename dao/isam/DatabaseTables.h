#pragma once
// A table of another database of this engine (a native database, or a Jet or ACE file, which
// opens read-only), served to a statement of this one as a foreign table: the IN clause
// (FROM Orders IN 'C:\data\other.mdb') and the tables linked with ";DATABASE=C:\data\other.mdb".

#include <optional>
#include <string>

#include "dao/ConnectText.h"
#include "dao/store/NativeStore.h"

namespace dao::isam {

// Opens the database the connect text's DATABASE names (PWD its password) and hands back its
// table `table`, which reads and changes that database's rows through that database's own
// connection; nullopt when it has no such table. 3024 for a missing file, 3031 for a wrong
// password, and the other errors of OpenDatabase.
std::optional<store::NativeStore::ExternalTable> OpenDatabaseTable(const ConnectText& connect, const std::string& table);

}  // namespace dao::isam
