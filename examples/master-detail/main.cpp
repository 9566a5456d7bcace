// Master and detail: the detail table Orders follows the current record of the master table
// Customers through a data source, restricted to the orders whose CustomerID is the customer's ID.
//
//   master_detail DATABASE   (Customers (ID, Name, City) and Orders (ID, CustomerID, Item, Amount))
#include <iostream>

#include "components/table/Register.h"
#include "components/table/ZedaTable.h"
#include "dao/Registration.h"
#include "platform/db/DataSource.h"
#include "platform/db/Field.h"
#include "platform/rtl/Exceptions.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::cerr << "usage: master_detail DATABASE\n";
    return 2;
  }
  try {
    dao::RegisterEngine();
    RegisterTableComponents();
    TZedaDatabase database(nullptr);
    database.SetVersion("3.6");
    database.SetDatabase(argv[1]);
    database.SetConnected(true);

    TZedaTable customers(nullptr);
    customers.SetDatabase(&database);
    customers.SetTableName("Customers");
    TDataSource customerSource(nullptr);
    customerSource.SetDataSet(&customers);

    TZedaTable orders(nullptr);
    orders.SetDatabase(&database);
    orders.SetTableName("Orders");
    orders.SetSortedBy(TStringList{"Item"});
    orders.SetMasterSource(&customerSource);
    // "detail field -> master field", one line per pair ("CustomerID;..." names the same fields
    // on both sides).
    orders.SetMasterFields(TStringList{"CustomerID -> ID"});

    customers.Open();
    orders.Open();
    for (; !customers.Eof(); customers.Next()) {
      std::cout << customers.FieldByName("Name").AsString() << " (" << orders.RecordCount() << "):";
      for (orders.First(); !orders.Eof(); orders.Next())
        std::cout << ' ' << orders.FieldByName("Item").AsString() << ' ' << orders.FieldByName("Amount").AsString();
      std::cout << '\n';
    }

    // A record appended to the detail takes the master's link value.
    customers.Locate("Name", Variant("Ben"), {});
    orders.Append();
    orders.FieldByName("ID").SetAsInteger(100);
    orders.FieldByName("Item").SetAsString("Tea");
    orders.FieldByName("Amount").SetAsString("2.5");
    orders.Post();
    std::cout << "new order of customer " << orders.FieldByName("CustomerID").AsInteger() << "; Ben (" << orders.RecordCount() << ")\n";
  } catch (const EOleException& e) {
    std::cerr << "master_detail: " << argv[1] << ": error " << e.Number() << ": " << e.Description() << '\n';
    return 1;
  } catch (const Exception& e) {
    std::cerr << "master_detail: " << argv[1] << ": " << e.Message() << '\n';
    return 1;
  }
}
