// Opens a real Access file (.mdb or .accdb, Jet 3 to ACE) with the 3.6 engine, lists its tables
// and prints the first records of one. Access files open read-only: the engine refuses every
// change, and the table says so before one is tried.
//
//   access_file FILE.accdb TABLE
#include <iostream>

#include "components/table/Register.h"
#include "components/table/ZedaTable.h"
#include "dao/Registration.h"
#include "platform/db/Field.h"
#include "platform/rtl/Exceptions.h"

int main(int argc, char** argv) {
  if (argc != 3) {
    std::cerr << "usage: access_file FILE TABLE\n";
    return 2;
  }
  try {
    dao::RegisterEngine();
    RegisterTableComponents();
    TZedaDatabase database(nullptr);
    database.SetVersion("3.6");  // the 3.5 engine opens Jet 3 files only
    database.SetReadOnly(true);
    database.SetDatabase(argv[1]);
    database.SetConnected(true);
    std::cout << "tables:";
    for (int i = 0; i < database.TableNames().Count(); ++i) std::cout << ' ' << database.TableNames().Strings(i);
    std::cout << '\n';

    TZedaTable table(nullptr);
    table.SetName("Table");  // messages of the table begin with its name
    table.SetDatabase(&database);
    table.SetTableName(argv[2]);
    table.Open();
    std::cout << argv[2] << ": " << table.RecordCount() << " records, " << table.FieldCount() << " fields, "
              << (table.CanModify() ? "writable" : "read-only") << '\n';
    for (int shown = 0; !table.Eof() && shown < 2; table.Next(), ++shown)
      std::cout << table.FieldByName("A").AsString() << " | " << table.FieldByName("E").AsInteger() << " | "
                << table.FieldByName("G").AsString() << '\n';
    try {
      table.Edit();
    } catch (const EDatabaseError& e) {
      std::cout << "Edit: " << e.Message() << '\n';
    }
  } catch (const EOleException& e) {
    std::cerr << "access_file: " << argv[1] << ": error " << e.Number() << ": " << e.Description() << '\n';
    return 1;
  } catch (const Exception& e) {
    std::cerr << "access_file: " << argv[1] << ": " << e.Message() << '\n';
    return 1;
  }
}
