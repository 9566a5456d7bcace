// Posts and edits that meet another user's change at the worst moment: the record deleted between
// Edit and Post, deleted right after the post committed, or changed before Edit. The other user is
// a second DAO connection on the same file.

#include <chrono>
#include <functional>
#include <thread>

#include "TableTestEnvironment.h"
#include "components/database/DaoApi.h"
#include "platform/db/DataLink.h"
#include "platform/db/DataSource.h"

using daoapi::Call;
using daoapi::Get;

namespace {

// The engine looks for other connections' commits at most every 10 ms.
void letOtherCommitsShow() { std::this_thread::sleep_for(std::chrono::milliseconds(20)); }

// A table that runs an action at every move to the end inside its post: the post moves there
// before writing an appended record, and after writing any record before it puts DAO's cursor
// back on it.
class InterruptedTable : public TZedaTable {
public:
  explicit InterruptedTable(TComponent* owner) : TZedaTable(owner) {}
  std::function<void()> duringPost;

protected:
  void MoveToEnd() override {
    if (Posting() && duringPost) duringPost();
    TZedaTable::MoveToEnd();
  }
};

class ConcurrentPostTest : public TableTest {
protected:
  void SetUp() override {
    TableTest::SetUp();
    auto table = std::make_unique<InterruptedTable>(nullptr);
    interrupted_ = table.get();
    table_ = std::move(table);
    OpenSample();
    other_ = OpenOtherConnection(Path("sample.mdb"));
  }

  void TearDown() override {
    other_ = Variant();
    TableTest::TearDown();
  }

  void OtherExecutes(const std::string& sql) {
    Call(other_, "Execute", {sql});
    letOtherCommitsShow();
  }

  std::string Stored(const std::string& sql) {
    Variant rows = Call(other_, "OpenRecordset", {sql});
    std::string values;
    while (!Get(rows, "EOF").AsBoolean()) {
      if (!values.empty()) values += ',';
      values += Get(Get(rows, "Fields", {0}), "Value").AsString();
      Call(rows, "MoveNext");
    }
    return values;
  }

  static int32_t DaoNumberOf(const std::function<void()>& action) {
    try {
      action();
    } catch (const EOleException& error) {
      return error.Number();
    }
    return 0;
  }

  InterruptedTable* interrupted_ = nullptr;
  Variant other_;
};

TEST_F(ConcurrentPostTest, APostOnARecordDeletedSinceEditRaisesRecordIsDeleted) {
  table_->Next();
  table_->Edit();
  table_->FieldByName("Nick").SetAsString("mine");
  OtherExecutes("DELETE FROM People WHERE Name = 'Bob'");
  EXPECT_EQ(DaoNumberOf([&] { table_->Post(); }), 3167);
  EXPECT_EQ(table_->State(), TDataSetState::dsBrowse);
  EXPECT_EQ(table_->FieldByName("Name").AsString(), "Cid");
  EXPECT_EQ(table_->RecordCount(), 2);
  EXPECT_EQ(Names(), "Ann,Cid");
  EXPECT_EQ(Stored("SELECT Name FROM People ORDER BY ID"), "Ann,Cid");
  // The table goes on editing as before.
  table_->First();
  table_->Edit();
  table_->FieldByName("Nick").SetAsString("again");
  table_->Post();
  EXPECT_EQ(Stored("SELECT Nick FROM People WHERE Name = 'Ann'"), "again");
}

// The post committed; that the record is gone a moment later is another user's doing, not a
// failed post. Reporting it as failed would make a program that retries store an insert twice.
TEST_F(ConcurrentPostTest, ARecordDeletedRightAfterItsPostCommittedLeavesThePostDone) {
  struct Case {
    const char* name;
    bool append;
    const char* deleted;
    const char* remaining;
  };
  const Case cases[] = {
      {"edit", false, "Bob", "Ann,Cid"},
      {"append", true, "Dan", "Ann,Bob,Cid"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    if (&c != cases) {
      TearDown();
      SetUp();
    }
    table_->Next();
    if (c.append) {
      table_->Append();
      table_->FieldByName("Name").SetAsString("Dan");
    } else {
      table_->Edit();
    }
    table_->FieldByName("Nick").SetAsString("mine");
    bool deletedOnceStored = false;
    interrupted_->duringPost = [&] {
      letOtherCommitsShow();
      const std::string where = std::string(" FROM People WHERE Name = '") + c.deleted + "'";
      if (deletedOnceStored || Stored("SELECT Nick" + where) != "mine") return;
      OtherExecutes("DELETE" + where);
      deletedOnceStored = true;
    };
    EXPECT_EQ(DaoNumberOf([&] { table_->Post(); }), 0);
    EXPECT_TRUE(deletedOnceStored);
    EXPECT_EQ(table_->State(), TDataSetState::dsBrowse);
    EXPECT_EQ(table_->FieldByName("Name").AsString(), "Cid");
    EXPECT_EQ(Stored("SELECT Name FROM People ORDER BY ID"), c.remaining);
    EXPECT_EQ(table_->RecordCount(), 2 + (c.append ? 1 : 0));
    EXPECT_EQ(Names(), c.remaining);
  }
}

TEST_F(ConcurrentPostTest, AFailedInsertStillRaises) {
  table_->Append();
  table_->FieldByName("Name").SetAsString("Bob");
  EXPECT_EQ(DaoNumberOf([&] { table_->Post(); }), 3022);
  EXPECT_EQ(table_->State(), TDataSetState::dsInsert);
  table_->Cancel();
  EXPECT_EQ(Stored("SELECT Name FROM People ORDER BY ID"), "Ann,Bob,Cid");
}

// A value computed from the fields after Edit must include what others committed before it;
// what they commit after Edit still fails the post.
TEST_F(ConcurrentPostTest, EditReadsTheRecordAgain) {
  OtherExecutes("UPDATE People SET Score = 10, Nick = 'theirs' WHERE Name = 'Ann'");
  EXPECT_EQ(table_->FieldByName("Nick").AsString(), "");
  table_->Edit();
  EXPECT_EQ(table_->FieldByName("Nick").AsString(), "theirs");
  EXPECT_EQ(table_->FieldByName("Nick").OldValue().AsString(), "theirs");
  table_->FieldByName("Score").SetAsFloat(table_->FieldByName("Score").AsFloat() + 1);
  table_->Post();
  EXPECT_EQ(Stored("SELECT Score & ' ' & Nick FROM People WHERE Name = 'Ann'"), "11 theirs");
  EXPECT_EQ(table_->FieldByName("Score").AsFloat(), 11);

  table_->Edit();
  table_->FieldByName("Score").SetAsFloat(table_->FieldByName("Score").AsFloat() + 1);
  OtherExecutes("UPDATE People SET Score = 20 WHERE Name = 'Ann'");
  EXPECT_EQ(DaoNumberOf([&] { table_->Post(); }), 3197);
  EXPECT_EQ(Stored("SELECT Score FROM People WHERE Name = 'Ann'"), "20");
}

// The post before leaves the table's record number to be computed again; the recovery from the
// failed post must still start from the edited record.
TEST_F(ConcurrentPostTest, AFailedPostAfterAnEarlierOneStaysBesideItsRecord) {
  struct Case {
    const char* otherChange;
    int32_t error;
    const char* current;
  };
  const Case cases[] = {
      {"UPDATE People SET Nick = 'theirs' WHERE Name = 'Ann'", 3197, "Ann theirs"},
      {"DELETE FROM People WHERE Name = 'Ann'", 3167, "Bob "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.otherChange);
    if (&c != cases) {
      TearDown();
      SetUp();
    }
    table_->Edit();
    table_->FieldByName("Nick").SetAsString("first");
    table_->Post();
    table_->Edit();
    table_->FieldByName("Nick").SetAsString("second");
    OtherExecutes(c.otherChange);
    EXPECT_EQ(DaoNumberOf([&] { table_->Post(); }), c.error);
    EXPECT_EQ(table_->FieldByName("Name").AsString() + " " + table_->FieldByName("Nick").AsString(), c.current);
  }
}

// A grid paints the other rows while one is edited; reading a picture of another row from the
// database must not end DAO's edit and begin it again, which would forget what the edit read and
// let the post overwrite a change another user made meanwhile.
TEST_F(ConcurrentPostTest, ReadingAnotherRowsPictureWhileEditingKeepsTheConflictCheck) {
  TDataSource source(nullptr);
  source.SetDataSet(table_.get());
  TDataLink grid;
  grid.SetBufferCount(3);
  grid.SetDataSource(&source);
  table_->Edit();
  table_->FieldByName("Nick").SetAsString("mine");
  OtherExecutes("UPDATE People SET Score = 20 WHERE Name = 'Ann'");
  grid.SetActiveRecord(2);
  EXPECT_EQ(table_->FieldByName("Photo").AsString(), "PIC-C");
  grid.SetActiveRecord(0);
  EXPECT_EQ(table_->FieldByName("Nick").AsString(), "mine");
  EXPECT_EQ(DaoNumberOf([&] { table_->Post(); }), 3197);
  EXPECT_EQ(Stored("SELECT Score & ' ' & Nick FROM People WHERE Name = 'Ann'"), "20 ");
}

}  // namespace
