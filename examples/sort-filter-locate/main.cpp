// Browses a table: sorted by two fields, filtered by a Jet SQL condition, searched with Locate
// and Lookup.
//
//   sort_filter_locate DATABASE   (a database with the table Customers (ID, Name, City))
#include <iostream>

#include "components/table/Register.h"
#include "components/table/ZedaTable.h"
#include "dao/Registration.h"
#include "platform/db/Field.h"
#include "platform/rtl/Exceptions.h"

namespace {

void printAll(const char* title, TZedaTable& table) {
  std::cout << title << ':';
  for (table.First(); !table.Eof(); table.Next())
    std::cout << ' ' << table.FieldByName("Name").AsString() << '/' << table.FieldByName("City").AsString();
  std::cout << '\n';
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::cerr << "usage: sort_filter_locate DATABASE\n";
    return 2;
  }
  try {
    dao::RegisterEngine();
    RegisterTableComponents();
    TZedaDatabase database(nullptr);
    database.SetVersion("3.6");
    database.SetDatabase(argv[1]);
    database.SetConnected(true);

    TZedaTable table(nullptr);
    table.SetDatabase(&database);
    table.SetTableName("Customers");
    // One line per sort field; DESC after a name reverses it.
    table.SetSortedBy(TStringList{"City", "Name DESC"});
    table.Open();
    printAll("sorted", table);

    // A filter is a Jet SQL condition; it applies while Filtered is true (the table opens again).
    table.SetFilter("City = 'Bern' OR Name LIKE 'C*'");
    table.SetFiltered(true);
    printAll("filtered", table);
    table.SetFiltered(false);

    // Locate moves to the first match and tells whether there was one.
    const TLocateOptions anyCaseAndPrefix{TLocateOption::loCaseInsensitive, TLocateOption::loPartialKey};
    const bool found = table.Locate("Name", Variant("CHL"), anyCaseAndPrefix);
    std::cout << "Locate CHL: " << (found ? table.FieldByName("Name").AsString() : "not found") << '\n';
    const bool missing = table.Locate("City;Name", Variant::FromArray({Variant("Bern"), Variant("Zoe")}), {});
    std::cout << "Locate Bern;Zoe: " << (missing ? "found" : "not found") << '\n';

    // Lookup reads a value of the matching record without moving the table.
    std::cout << "Lookup ID 2: " << table.Lookup("ID", Variant(2), "Name").AsString() << '\n';
  } catch (const EOleException& e) {
    std::cerr << "sort_filter_locate: " << argv[1] << ": error " << e.Number() << ": " << e.Description() << '\n';
    return 1;
  } catch (const Exception& e) {
    std::cerr << "sort_filter_locate: " << argv[1] << ": " << e.Message() << '\n';
    return 1;
  }
}
