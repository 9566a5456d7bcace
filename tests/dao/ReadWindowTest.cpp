#include <unistd.h>

#include "DaoTestEnvironment.h"

namespace {

class ReadWindowTest : public DaoTest {};

// A recordset reads rows ahead; a commit by another connection must still show once the refresh
// interval has passed, even for rows it has already read.
TEST_F(ReadWindowTest, AnotherConnectionsCommitShowsAfterTheRefreshInterval) {
  Variant ws = Call(Engine(), "CreateWorkspace", {"W", "Admin", "", 2});
  Variant db = Call(ws, "CreateDatabase", {Path("window.mdb"), ";LANGID=0x0409"});
  Call(db, "Execute", {"CREATE TABLE Counters (Name TEXT(10), Value LONG)"});
  for (const char* name : {"a", "b", "c", "d"})
    Call(db, "Execute", {Variant(std::string("INSERT INTO Counters VALUES ('") + name + "', 1)")});
  Variant other = Call(Call(Engine(), "CreateWorkspace", {"W2", "Admin", "", 2}), "OpenDatabase", {Variant(Path("window.mdb"))});

  auto value = [](const Variant& rs) { return Get(Get(rs, "Fields", {Variant("Value")}), "Value").AsInteger(); };
  for (int type : {1, 2}) {
    Variant rs = Call(db, "OpenRecordset", {"Counters", type});
    EXPECT_EQ(value(rs), 1);  // reads the window that holds every row
    Call(other, "Execute", {"UPDATE Counters SET Value = Value + 1 WHERE Name = 'c'"});
    ::usleep(30 * 1000);
    Call(rs, "Move", {2});
    EXPECT_EQ(value(rs), type + 1) << "recordset type " << type;
  }
}

}  // namespace
