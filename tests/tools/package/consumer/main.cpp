// Prints a table of a database, one record a line: a program outside the project, built against
// the installed package. A failure is reported on stderr and ends the program with exit code 1.
#include <iostream>

#include "components/table/Register.h"
#include "components/table/ZedaTable.h"
#include "dao/Registration.h"
#include "platform/db/Field.h"
#include "platform/rtl/Exceptions.h"

int main(int argc, char** argv) {
  if (argc != 3) {
    std::cerr << "usage: print_table DATABASE TABLE\n";
    return 2;
  }
  try {
    dao::RegisterEngine();
    RegisterTableComponents();
    TZedaDatabase database(nullptr);
    database.SetVersion("3.6");  // the engine that opens every Access file, Jet 3 to ACE
    database.SetSmartOpen(false);  // a missing file is an error, not looked for beside the program
    database.SetDatabase(argv[1]);
    database.SetConnected(true);
    TZedaTable table(nullptr);
    table.SetDatabase(&database);
    table.SetTableName(argv[2]);
    table.Open();
    for (; !table.Eof(); table.Next()) {
      for (int i = 0; i < table.FieldCount(); ++i) std::cout << (i ? "\t" : "") << table.Fields()[i]->AsString();
      std::cout << '\n';
    }
  } catch (const EOleException& e) {  // DAO's errors: number and description
    std::cerr << "print_table: " << argv[1] << ": error " << e.Number() << ": " << e.Description() << '\n';
    return 1;
  } catch (const Exception& e) {  // the components' EDatabaseError and the platform's errors
    std::cerr << "print_table: " << argv[1] << ": " << e.Message() << '\n';
    return 1;
  }
}
