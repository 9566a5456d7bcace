#pragma once
// The tables of ISAM sources that a statement of any database names by the source's connect
// text: SELECT ... FROM Orders INNER JOIN [Text;DATABASE=C:\data].[people#csv] AS p ON ...
// Workspace::OpenDatabase gives every store it opens this opener (NativeStore::ExternalTableOpener).

#include <optional>
#include <string>

#include "dao/store/NativeStore.h"

namespace dao::isam {

// Opens the source `connect` names (its DATABASE the folder or file) and hands back its table
// `table`; nullopt when the source has no such table. A connect text without a type names a
// database of the engine (DatabaseTables.h). 3170 for a connect type that is no format of the
// engine's, and the format's own errors for a source it cannot open. The same opener serves the
// IN clause (FROM Stock IN 'C:\data\stock.mdb') and linked tables.
std::optional<store::NativeStore::ExternalTable> OpenExternalTable(const std::string& connect, const std::string& table);

}  // namespace dao::isam
