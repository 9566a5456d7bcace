// Prints a table of a database, one record a line: a program outside the project, built against
// the installed package.
#include <iostream>

#include "components/table/Register.h"
#include "components/table/ZedaTable.h"
#include "dao/Registration.h"
#include "platform/db/Field.h"

int main(int argc, char** argv) {
  if (argc != 3) return 2;
  dao::RegisterEngine();
  RegisterTableComponents();
  TZedaDatabase database(nullptr);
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
}
