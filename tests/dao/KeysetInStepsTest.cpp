// Recordsets on a table larger than the keyset's first read: the rest of the keyset comes as the
// recordset moves on, and what a program sees is what a keyset read whole at open would give.

#include <vector>

#include "DaoTestEnvironment.h"

namespace {

// Numbers: ID 1..kRows in row id order, N = ID * 10; several times the first read of a keyset.
constexpr int kRows = 5000;

class KeysetInStepsTest : public DaoTest {
protected:
  void SetUp() override {
    DaoTest::SetUp();
    ws_ = Call(Engine(), "CreateWorkspace", {"W", "Admin", "", 2});
    db_ = Call(ws_, "CreateDatabase", {Path("numbers.mdb"), ";LANGID=0x0409"});
    Call(db_, "Execute", {"CREATE TABLE Numbers (ID LONG, N LONG)"});
    Call(ws_, "BeginTrans");
    Variant rs = Open("Numbers", 2);
    for (int id = 1; id <= kRows; ++id) {
      Call(rs, "AddNew");
      Put(Get(rs, "Fields", {"ID"}), "Value", Variant(id));
      Put(Get(rs, "Fields", {"N"}), "Value", Variant(id * 10));
      Call(rs, "Update");
    }
    Call(ws_, "CommitTrans");
  }

  Variant Open(const std::string& source, int type) { return Call(db_, "OpenRecordset", {Variant(source), type}); }
  Variant OtherConnection() {
    return Call(Call(Engine(), "CreateWorkspace", {"O", "Admin", "", 2}), "OpenDatabase", {Path("numbers.mdb")});
  }
  static int Id(const Variant& rs) { return Get(Get(rs, "Fields", {"ID"}), "Value").AsInteger(); }
  // The IDs from the current record to EOF.
  static std::vector<int> Walk(const Variant& rs) {
    std::vector<int> ids;
    for (; !Get(rs, "EOF").AsBoolean(); Call(rs, "MoveNext")) ids.push_back(Id(rs));
    return ids;
  }
  static int Count(const Variant& rs) { return Get(rs, "RecordCount").AsInteger(); }

  Variant ws_, db_;
};

std::vector<int> Ids(int from, int to) {
  std::vector<int> ids;
  for (int id = from; id <= to; ++id) ids.push_back(id);
  return ids;
}

// A table-type recordset knows its count at once; the others count the records visited until
// MoveLast, and every type gives every record once, in order.
TEST_F(KeysetInStepsTest, RecordCountCountsVisitedRecordsUntilMoveLast) {
  struct Case {
    int type;
    int atOpen;
  };
  for (const Case& c : {Case{1, kRows}, Case{2, 1}, Case{4, 1}, Case{8, 1}}) {
    SCOPED_TRACE(c.type);
    Variant rs = Open("Numbers", c.type);
    EXPECT_EQ(Count(rs), c.atOpen);
    Call(rs, "Move", {2999});
    EXPECT_EQ(Id(rs), 3000);
    EXPECT_EQ(Count(rs), c.type == 1 ? kRows : 3000);
    if (c.type == 8) {
      EXPECT_EQ(Walk(rs), Ids(3000, kRows));
      EXPECT_EQ(Count(rs), kRows);
      continue;
    }
    Call(rs, "MoveLast");
    EXPECT_EQ(Id(rs), kRows);
    EXPECT_EQ(Count(rs), kRows);
    Call(rs, "MoveFirst");
    EXPECT_EQ(Walk(rs), Ids(1, kRows));
  }
}

// Rows another connection adds while the keyset is still partial stay out of it, as they would of
// a keyset read whole at open; rows it deletes that the keyset holds answer 3167 when visited; its
// changes to rows not yet reached show.
TEST_F(KeysetInStepsTest, AnotherConnectionsChangesWhileTheKeysetIsPartial) {
  for (int type : {1, 2}) {
    SCOPED_TRACE(type);
    // A row of the keyset's first read, past the values read with it (those may be read ahead).
    const int deletedId = 500 + type;
    const int atOpen =
        Get(Get(Call(db_, "OpenRecordset", {"SELECT Count(*) FROM Numbers", 4}), "Fields", {0}), "Value").AsInteger();
    Variant rs = Open("Numbers", type);
    Call(rs, "MoveNext");
    Variant other = OtherConnection();
    Call(other, "Execute", {"INSERT INTO Numbers (ID, N) VALUES (90001, 1)"});
    Call(other, "Execute", {"INSERT INTO Numbers (ID, N) SELECT ID + 100000, N FROM Numbers WHERE ID <= 3000"});
    Call(other, "Execute", {Variant("DELETE FROM Numbers WHERE ID = " + std::to_string(deletedId))});
    Call(other, "Execute", {"UPDATE Numbers SET N = -1 WHERE ID = 4500"});
    int visited = 2, reportedDeleted = 0, highest = 0;
    for (Call(rs, "MoveNext"); !Get(rs, "EOF").AsBoolean(); Call(rs, "MoveNext"), ++visited) {
      if (DaoErrorOf([&] { Id(rs); }) == 3167) {
        ++reportedDeleted;
        continue;
      }
      highest = std::max(highest, Id(rs));
      if (Id(rs) == 4500) EXPECT_EQ(Get(Get(rs, "Fields", {"N"}), "Value").AsInteger(), -1);
    }
    EXPECT_EQ(reportedDeleted, 1);
    EXPECT_LT(highest, 90000) << "a row added after the open is in the keyset";
    EXPECT_EQ(visited, atOpen);
    Call(rs, "MoveLast");
    EXPECT_EQ(Count(rs), atOpen);
    Call(db_, "Execute", {"DELETE FROM Numbers WHERE ID > 90000"});
  }
}

// Bookmarks of records read in later steps are stable, increase in record order and are shared
// with clones; a clone's MoveLast makes the keyset whole for its original too.
TEST_F(KeysetInStepsTest, BookmarksPositionsAndClonesAcrossSteps) {
  Variant rs = Open("Numbers", 2);
  std::vector<std::pair<int, std::string>> marks;
  for (int id : {1, 1200, 2600, 4999}) {
    Call(rs, "Move", {id - Id(rs)});
    marks.emplace_back(id, Get(rs, "Bookmark").AsBytes());
  }
  for (size_t i = 1; i < marks.size(); ++i) {
    auto number = [](const std::string& b) {
      return static_cast<uint32_t>(static_cast<uint8_t>(b[0])) | static_cast<uint32_t>(static_cast<uint8_t>(b[1])) << 8 |
             static_cast<uint32_t>(static_cast<uint8_t>(b[2])) << 16 | static_cast<uint32_t>(static_cast<uint8_t>(b[3])) << 24;
    };
    EXPECT_LT(number(marks[i - 1].second), number(marks[i].second));
  }
  Variant clone = Call(rs, "Clone");
  for (const auto& [id, mark] : marks) {
    Put(clone, "Bookmark", Variant::FromBytes(mark));
    EXPECT_EQ(Id(clone), id);
  }

  Variant fresh = Open("Numbers", 2);
  Put(fresh, "AbsolutePosition", Variant(3500));
  EXPECT_EQ(Id(fresh), 3501);
  EXPECT_EQ(Get(fresh, "AbsolutePosition").AsInteger(), 3500);
  EXPECT_EQ(DaoErrorOf([&] { Put(fresh, "AbsolutePosition", Variant(kRows)); }), 3001);
  Variant freshClone = Call(fresh, "Clone");
  Call(freshClone, "MoveLast");
  EXPECT_EQ(Count(fresh), kRows);
  EXPECT_EQ(Id(fresh), 3501) << "the clone's MoveLast moved its original";
}

// What needs the whole keyset reads it: Find, Seek's walk, an addition (which joins the end), a
// sort or filter of a derived recordset, MaxRecords.
TEST_F(KeysetInStepsTest, WhatNeedsTheWholeKeysetReadsIt) {
  Variant rs = Open("Numbers", 2);
  Call(rs, "FindFirst", {"N = 43210"});
  EXPECT_EQ(Id(rs), 4321);
  Call(rs, "FindLast", {"N < 20000"});
  EXPECT_EQ(Id(rs), 1999);

  Variant adding = Open("Numbers", 2);
  Call(adding, "AddNew");
  Put(Get(adding, "Fields", {"ID"}), "Value", Variant(0));
  Call(adding, "Update");
  Call(adding, "MoveLast");
  EXPECT_EQ(Id(adding), 0) << "the added record is not at the end";
  EXPECT_EQ(Count(adding), kRows + 1);
  Call(adding, "MoveFirst");
  std::vector<int> expected = Ids(1, kRows);
  expected.push_back(0);
  EXPECT_EQ(Walk(adding), expected);

  Variant sorted = Open("Numbers", 2);
  Put(sorted, "Sort", Variant("N DESC"));
  Put(sorted, "Filter", Variant("ID > 4990 OR ID = 0"));
  EXPECT_EQ(Walk(Call(sorted, "OpenRecordset")), (std::vector<int>{5000, 4999, 4998, 4997, 4996, 4995, 4994, 4993, 4992, 4991, 0}));

  Variant q = Call(db_, "CreateQueryDef", {"", "SELECT * FROM Numbers WHERE ID > 1000"});
  Put(q, "MaxRecords", Variant(2500));
  Variant limited = Call(q, "OpenRecordset", {2});
  EXPECT_EQ(Walk(limited), Ids(1001, 3500));
  Call(limited, "MoveLast");
  EXPECT_EQ(Count(limited), 2500);
}

// Records this recordset deletes while its keyset is partial are skipped, and a recordset whose
// read records are all deleted still finds the ones after them.
TEST_F(KeysetInStepsTest, DeletionsOfThisRecordsetAcrossSteps) {
  Variant rs = Open("SELECT * FROM Numbers WHERE ID > 3000 OR ID = 1", 2);
  EXPECT_EQ(Id(rs), 1);
  Call(rs, "Delete");
  Call(rs, "MoveNext");
  EXPECT_EQ(Id(rs), 3001);
  Call(rs, "MoveFirst");
  EXPECT_EQ(Id(rs), 3001);
  Call(rs, "MoveLast");
  EXPECT_EQ(Count(rs), kRows - 3000);
}

}  // namespace
