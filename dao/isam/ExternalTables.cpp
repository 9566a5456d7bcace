/*
 * Finds the one table a statement names: a connect text without a type goes to another database of
 * the engine, a typed one to its format's opener.
 */
#include "dao/isam/ExternalTables.h"

#include "dao/DaoErrors.h"
#include "dao/isam/DatabaseTables.h"
#include "dao/isam/IsamFormats.h"

namespace dao::isam {

std::optional<store::NativeStore::ExternalTable> OpenExternalTable(const std::string& connect, const std::string& table) {
  const ConnectText text = ParseConnectText(connect);
  if (text.type.empty()) return OpenDatabaseTable(text, table);
  const IsamFormat* format = FindIsamFormat(text.type);
  if (!format) store::Fail(err::NoInstallableIsam);
  // The path stays empty, so the place to look comes from DATABASE.
  IsamSource source = format->open(IsamRequest{"", text, false, false});
  for (IsamTable& candidate : source.tables)
    if (store::SameName(candidate.definition.name, table))
      return store::NativeStore::ExternalTable{std::move(candidate.definition), std::move(candidate.rows)};
  return std::nullopt;
}

}  // namespace dao::isam
