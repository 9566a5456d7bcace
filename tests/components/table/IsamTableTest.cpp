// The table component on a folder of text files: browsing and sorting a file's rows, appending
// a record that lands in the file, and the format's refusals reaching the program as DAO errors.

#include <filesystem>
#include <fstream>

#include "TableTestEnvironment.h"

namespace {

// Adds a folder holding one CSV file to the base fixture. For the Text type the folder plays the
// database and each file in it a table.
class IsamTableTest : public TableTest {
protected:
  // The database is connected before the table opens on it. The file is given as a table name,
  // with '#' in place of the dot: "people#csv" stands for people.csv.
  void OpenText(const std::string& file) {
    database_ = std::make_unique<TZedaDatabase>(nullptr);
    database_->SetDatabaseType("Text");
    database_->SetDatabase(Path("text"));
    database_->SetConnected(true);
    table_ = std::make_unique<TZedaTable>(nullptr);
    table_->SetDatabase(database_.get());
    table_->SetTableName(file);
    table_->Open();
  }
  void SetUp() override {
    TableTest::SetUp();
    std::filesystem::create_directory(Path("text"));
    // Binary mode keeps the CRLF line ends exactly as written, which the byte comparison after the
    // append relies on. Bob has no birth date, so the empty value is covered too.
    std::ofstream(Path("text/people.csv"), std::ios::binary)
        << "Name,Born,Score\r\n\"Cid\",1/3/1990,0.5\r\n\"Ann\",12/24/1961,2\r\n\"Bob\",,1.25\r\n";
  }
};

TEST_F(IsamTableTest, BrowsesSortsAndAppendsToATextFile) {
  OpenText("people#csv");
  EXPECT_EQ(table_->RecordCount(), 3);
  EXPECT_EQ(Names(), "Cid,Ann,Bob");
  EXPECT_EQ(table_->FieldByName("Born").DataType(), TFieldType::ftDateTime);
  table_->Close();
  // The brackets let the SQL accept '#' inside a table name.
  table_->SetSQL(TStringList{"SELECT * FROM [people#csv] ORDER BY Name"});
  table_->Open();
  EXPECT_EQ(Names(), "Ann,Bob,Cid");
  table_->First();
  // Ann's 12/24/1961 is read month first.
  EXPECT_EQ(table_->FieldByName("Born").AsDateTime(), EncodeDate(1961, 12, 24));
  table_->Close();

  table_->SetSQL(TStringList{});
  table_->SetTableName("people#csv");
  table_->Open();
  table_->Append();
  table_->FieldByName("Name").SetAsString("Dee");
  table_->FieldByName("Score").SetAsFloat(3.5);
  table_->Post();
  // The file is read while the table is still open, so the record must have been written by Post
  // and not by a later Close. Born was never set and comes out as nothing between two commas.
  std::ifstream in(Path("text/people.csv"), std::ios::binary);
  const std::string content(std::istreambuf_iterator<char>(in), {});
  EXPECT_NE(content.find("\"Bob\",,1.25\r\n\"Dee\",,3.5\r\n"), std::string::npos) << content;

  table_->First();
  table_->Edit();
  table_->FieldByName("Name").SetAsString("Changed");
  // The format refuses at Post; Edit and the field assignment before it still succeed. Cancel then
  // drops the pending change, so the delete starts from browse state.
  EXPECT_NE(MessageOf([&] { table_->Post(); }).find("Updating data in a linked table is not supported by this ISAM"),
            std::string::npos);
  table_->Cancel();
  EXPECT_NE(MessageOf([&] { table_->Delete(); }).find("Deleting data in a linked table is not supported by this ISAM"),
            std::string::npos);
  // Three original rows and Dee: the refused delete removed nothing.
  EXPECT_EQ(table_->RecordCount(), 4);
}

}  // namespace
