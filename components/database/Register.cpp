/*
 * Registers both component classes, then the ODBC registry provider, whose once flag absorbs
 * repeated calls.
 */
#include "components/database/Register.h"

#include "components/database/DBLoginUnit.h"
#include "components/database/OdbcRegistryProvider.h"
#include "components/database/ZedaDataBase.h"
#include "platform/classes/ClassRegistry.h"

void RegisterDatabaseComponents() {
  RegisterClasses<TZedaDatabase, TDbLogin>();
  odbc::RegisterOdbcRegistryProvider();
}
