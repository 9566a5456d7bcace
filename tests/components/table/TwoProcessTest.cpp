// Two processes on one native database: what the second one deletes or changes while the first
// browses and edits. The second process is a child that opens its own engine on the file.

#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <thread>

#include "TableTestEnvironment.h"
#include "components/database/DaoApi.h"

using daoapi::Call;
using daoapi::Get;

namespace {

class TwoProcessTest : public TableTest {
protected:
  // Runs Jet SQL in another process on the sample database; true when it succeeded.
  bool OtherProcessExecutes(const std::string& sql) {
    pid_t child = ::fork();
    if (child == 0) {
      int code = 1;
      try {
        Variant db = OpenOtherConnection(Path("sample.mdb"));
        Call(db, "Execute", {sql});
        Call(db, "Close");
        code = 0;
      } catch (...) {
      }
      ::_exit(code);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    // The engine looks for other connections' commits at most every 10 ms.
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
  }

  std::string StoredNames() {
    Variant rows = Call(OpenOtherConnection(Path("sample.mdb")), "OpenRecordset", {"SELECT Name FROM People ORDER BY ID"});
    std::string names;
    while (!Get(rows, "EOF").AsBoolean()) {
      if (!names.empty()) names += ',';
      names += Get(Get(rows, "Fields", {"Name"}), "Value").AsString();
      Call(rows, "MoveNext");
    }
    return names;
  }
};

TEST_F(TwoProcessTest, ARecordDeletedByTheOtherIsSteppedOverWithoutError) {
  OpenSample();
  ASSERT_TRUE(OtherProcessExecutes("DELETE FROM People WHERE Name = 'Bob'"));
  EXPECT_NO_THROW(table_->Next());
  EXPECT_EQ(table_->FieldByName("Name").AsString(), "Cid");
  EXPECT_EQ(table_->RecordCount(), 2);
  EXPECT_EQ(table_->RecNo(), 2);
  EXPECT_EQ(Names(), "Ann,Cid");
  table_->Last();
  EXPECT_EQ(table_->RecNo(), 2);
}

TEST_F(TwoProcessTest, AChangeByTheOtherWinsOverALaterPost) {
  OpenSample();
  table_->Edit();
  table_->FieldByName("Nick").SetAsString("mine");
  ASSERT_TRUE(OtherProcessExecutes("UPDATE People SET Name = 'Anna' WHERE Name = 'Ann'"));
  EXPECT_THROW(table_->Post(), EOleException);
  EXPECT_EQ(table_->State(), TDataSetState::dsBrowse);
  EXPECT_EQ(StoredNames(), "Anna,Bob,Cid");
  EXPECT_EQ(Names(), "Anna,Bob,Cid");
  EXPECT_EQ(table_->RecordCount(), 3);
}

}  // namespace
