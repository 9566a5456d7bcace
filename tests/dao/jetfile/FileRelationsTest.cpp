// The relationships of real Access files: listed in the database's Relations, and made into
// enforced relations of the native copy.

#include "RealFileTest.h"
#include "dao/jetfile/JetFile.h"

namespace {

// Runs the same checks on two fixtures: the relations are first read through DAO from the file
// itself, then the file is copied and statements run on the copy show that its relations act. The
// fixture is only read; the statements that change rows go to the copy.
const std::string kFixtures = ZEDA_FIXTURES_DIR "/mdb/";

class FileRelationsTest : public RealFileTest {
protected:
  // The condition is pasted in after WHERE, so "True" counts the whole table.
  static int Count(const Variant& db, const std::string& where) {
    Variant rs = Call(db, "OpenRecordset", {Variant("SELECT Count(*) AS N FROM Table1 WHERE " + where), 4});
    return Get(Get(rs, "Fields", {Variant("N")}), "Value").AsInteger();
  }
};

// Table1's otherfk1 refers to Table2 (deletes cascade), its otherfk2 to Table3 (updates cascade).
TEST_F(FileRelationsTest, TheFilesRelationsAreListedAndEnforcedInItsCopy) {
  struct Expected {
    const char* name;
    const char* foreignField;
    const char* table;
    // Compared as a whole, so an extra flag fails too: 4096 with 256 added would be 4352.
    int attributes;
  };
  const Expected expected[] = {{"Table2Table1", "otherfk1", "Table2", 4096}, {"Table3Table1", "otherfk2", "Table3", 256}};
  for (const char* file : {"jackcess-indexTestV1997.mdb", "jackcess-indexTestV2000.mdb"}) {
    SCOPED_TRACE(file);
    Variant db = Open(kFixtures + file);
    Variant relations = Get(db, "Relations");
    for (const Expected& e : expected) {
      SCOPED_TRACE(e.name);
      Variant relation = Get(relations, "Item", {e.name});
      EXPECT_EQ(Get(relation, "Table").AsString(), e.table);
      EXPECT_EQ(Get(relation, "ForeignTable").AsString(), "Table1");
      EXPECT_EQ(Get(relation, "Attributes").AsInteger(), e.attributes);
      Variant fields = Get(relation, "Fields");
      // Ends the test here on a mismatch, before item 0 is read.
      ASSERT_EQ(Get(fields, "Count").AsInteger(), 1);
      EXPECT_EQ(Get(Get(fields, "Item", {0}), "Name").AsString(), "id");
      EXPECT_EQ(Get(Get(fields, "Item", {0}), "ForeignName").AsString(), e.foreignField);
    }

    const std::string copyPath = Path(std::string(file) + ".copy");
    dao::jetfile::CopyReport report = dao::jetfile::CopyJetFile(kFixtures + file, copyPath);
    EXPECT_EQ(report.relations, 2);
    Variant copy = Open(copyPath);
    EXPECT_EQ(Get(Get(copy, "Relations"), "Count").AsInteger(), 2);
    auto execute = [&](const std::string& sql) { Call(copy, "Execute", {Variant(sql)}); };
    // Must come before the update below, which leaves no id 11 to delete.
    EXPECT_EQ(DaoErrorOf([&] { execute("DELETE FROM Table3 WHERE id = 11"); }), 3200);
    EXPECT_EQ(DaoErrorOf([&] { execute("INSERT INTO Table1 (id, otherfk1, otherfk2, data, otherfk3) VALUES (9, 7, 10, 'x', 0)"); }), 3201);
    execute("UPDATE Table3 SET id = 21 WHERE id = 11");
    // Both rows that held 11 followed the change to 21.
    EXPECT_EQ(Count(copy, "otherfk2 = 21"), 2);
    execute("DELETE FROM Table2 WHERE id = 1");
    EXPECT_EQ(Count(copy, "otherfk1 = 1"), 0);
    // The cascade took only the rows that referred to id 1, and the refused insert left none
    // behind, which would have made 3.
    EXPECT_EQ(Count(copy, "True"), 2);
  }
}

}  // namespace
