/*
 * Registers the database components first, then adds TZedaTable to the class registry.
 */
#include "components/table/Register.h"

#include "components/database/Register.h"
#include "components/table/ZedaTable.h"
#include "platform/classes/ClassRegistry.h"

void RegisterTableComponents() {
  RegisterDatabaseComponents();
  RegisterClasses<TZedaTable>();
}
