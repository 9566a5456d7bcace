// Opens an ODBC data source through unixODBC (the data source name as the component's Database,
// DatabaseType "ODBC"), adds a record through the table and prints the table sorted by name.
//
//   odbc_source DSN
#include <iostream>

#include "components/table/Register.h"
#include "components/table/ZedaTable.h"
#include "dao/Registration.h"
#include "platform/db/Field.h"
#include "platform/rtl/Exceptions.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::cerr << "usage: odbc_source DSN\n";
    return 2;
  }
  try {
    dao::RegisterEngine();
    RegisterTableComponents();
    TZedaDatabase database(nullptr);
    database.SetVersion("3.6");
    database.SetLoginPrompt(false);    // never ask: the data source needs no credentials
    database.SetDatabaseType("ODBC");  // written first: it empties Database
    database.SetDatabase(argv[1]);
    database.SetConnected(true);

    TZedaTable table(nullptr);
    table.SetDatabase(&database);
    table.SetTableName("Cities");
    table.SetSortedBy(TStringList{"Name"});
    table.Open();
    table.AppendRecord({Variant(4), Variant("Davos"), Variant(10832)});
    table.ReopenInPlace();  // the sort again, with the new record in its place
    for (; !table.Eof(); table.Next())
      std::cout << table.FieldByName("Name").AsString() << '\t' << table.FieldByName("Population").AsInteger() << '\n';
  } catch (const EOleException& e) {
    std::cerr << "odbc_source: " << argv[1] << ": error " << e.Number() << ": " << e.Description() << '\n';
    return 1;
  } catch (const Exception& e) {
    std::cerr << "odbc_source: " << argv[1] << ": " << e.Message() << '\n';
    return 1;
  }
}
