// Creates a native database (one SQLite file), fills a table with Jet SQL through the engine, then
// reads it through the connection component TZedaDatabase and the dataset component TZedaTable.
//
//   native_database NEW.mdb
#include <iostream>

#include "components/database/DaoApi.h"
#include "components/table/Register.h"
#include "components/table/ZedaTable.h"
#include "dao/Registration.h"
#include "platform/db/Field.h"
#include "platform/rtl/Exceptions.h"

namespace {

// The engine's text order for a new database: general (dbLangGeneral).
constexpr const char* kGeneralTextOrder = ";LANGID=0x0409;CP=1252;COUNTRY=0";

void createDatabase(TZedaDatabase& component, const std::string& path) {
  // The component has made its engine; a workspace of that engine creates the file.
  const Variant workspace =
      daoapi::Call(component.EngineObject(), "CreateWorkspace", {"setup", "Admin", "", daoapi::dbUseJet});
  const Variant database = daoapi::Call(workspace, "CreateDatabase", {path, kGeneralTextOrder});
  const char* statements[] = {
      "CREATE TABLE People (ID LONG PRIMARY KEY, Name TEXT(50) NOT NULL, Born DATETIME)",
      "INSERT INTO People VALUES (1, 'Anna', #3/14/1990#)",
      "INSERT INTO People VALUES (2, 'Ben', #11/2/1985#)",
      "INSERT INTO People (ID, Name) VALUES (3, 'Chloé')",
  };
  for (const char* statement : statements) daoapi::Call(database, "Execute", {statement});
  daoapi::Call(database, "Close");
  daoapi::Call(workspace, "Close");
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::cerr << "usage: native_database NEW.mdb\n";
    return 2;
  }
  try {
    dao::RegisterEngine();        // the engine's class names, once per program
    RegisterTableComponents();    // the component classes, for stored forms
    TZedaDatabase database(nullptr);
    database.SetVersion("3.6");
    createDatabase(database, argv[1]);

    database.SetDatabase(argv[1]);
    database.SetConnected(true);
    std::cout << "tables:";
    for (int i = 0; i < database.TableNames().Count(); ++i) std::cout << ' ' << database.TableNames().Strings(i);
    std::cout << '\n';

    TZedaTable table(nullptr);
    table.SetDatabase(&database);
    table.SetTableName("People");
    table.Open();
    std::cout << table.RecordCount() << " records\n";
    for (; !table.Eof(); table.Next()) {
      TField& born = table.FieldByName("Born");
      std::cout << table.FieldByName("ID").AsInteger() << ' ' << table.FieldByName("Name").AsString() << ' '
                << (born.IsNull() ? "(no date)" : born.AsString()) << '\n';
    }
  } catch (const EOleException& e) {
    std::cerr << "native_database: " << argv[1] << ": error " << e.Number() << ": " << e.Description() << '\n';
    return 1;
  } catch (const Exception& e) {
    std::cerr << "native_database: " << argv[1] << ": " << e.Message() << '\n';
    return 1;
  }
}
