// Editing a table: append, edit and delete records, and the error events. A post that the engine
// refuses (here a duplicate key) is offered to OnPostError; without a handler it is raised.
//
//   editing DATABASE   (a database with the table Customers (ID primary key, Name, City))
#include <iostream>

#include "components/table/Register.h"
#include "components/table/ZedaTable.h"
#include "dao/Registration.h"
#include "platform/db/Field.h"
#include "platform/rtl/Exceptions.h"

namespace {

void printAll(TZedaTable& table) {
  for (table.First(); !table.Eof(); table.Next())
    std::cout << "  " << table.FieldByName("ID").AsInteger() << ' ' << table.FieldByName("Name").AsString() << ' '
              << table.FieldByName("City").AsString() << '\n';
}

void appendCustomer(TZedaTable& table, int id, const std::string& name, const std::string& city) {
  table.Append();
  table.FieldByName("ID").SetAsInteger(id);
  table.FieldByName("Name").SetAsString(name);
  table.FieldByName("City").SetAsString(city);
  table.Post();
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::cerr << "usage: editing DATABASE\n";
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
    table.Open();

    appendCustomer(table, 5, "Dora", "Davos");
    if (table.Locate("Name", Variant("Ben"), {})) {
      table.Edit();
      table.FieldByName("City").SetAsString("Zug");
      table.Post();
    }
    if (table.Locate("ID", Variant(1), {})) table.Delete();
    std::cout << "after append, edit and delete:\n";
    printAll(table);

    // The handler sees the error and decides: daFail raises it, daAbort cancels the record
    // quietly, daRetry tries the post again.
    table.OnPostError = [](TDataSet*, Exception& error, TDataAction& action) {
      std::cout << "OnPostError: " << error.Message() << '\n';
      action = TDataAction::daAbort;
    };
    appendCustomer(table, 2, "Eve", "Thun");
    std::cout << "state after the aborted post: " << (table.State() == TDataSetState::dsBrowse ? "browse" : "editing")
              << ", " << table.RecordCount() << " records\n";

    // Without a handler the engine's error comes to the caller; the record stays in insert state.
    table.OnPostError = nullptr;
    try {
      appendCustomer(table, 3, "Finn", "Sion");
    } catch (const EOleException& e) {
      std::cout << "Post raised error " << e.Number() << ", the table is still "
                << (table.State() == TDataSetState::dsInsert ? "inserting" : "not inserting") << '\n';
      table.Cancel();
    }
    printAll(table);
  } catch (const EOleException& e) {
    std::cerr << "editing: " << argv[1] << ": error " << e.Number() << ": " << e.Description() << '\n';
    return 1;
  } catch (const Exception& e) {
    std::cerr << "editing: " << argv[1] << ": " << e.Message() << '\n';
    return 1;
  }
}
