// The BLOB stream: truncating writes, write mode, values written earlier, the DAO cursor put
// back, a new record's default, and read-only tables.

#include "TableTestEnvironment.h"
#include "components/database/DaoApi.h"
#include "platform/db/BinaryFields.h"

using daoapi::Get;

namespace {

// Rewinds before reading, because a stream that was just written stands at its end, and leaves the
// position at the end again. The buffer takes its length from Size, so an emptied value gives an
// empty string.
std::string readAll(TStream& stream) {
  std::string data(static_cast<size_t>(stream.Size()), '\0');
  stream.Seek(0, TSeekOrigin::soBeginning);
  stream.Read(data.data(), static_cast<int64_t>(data.size()));
  return data;
}

TEST_F(TableTest, AWriteInTheMiddleTruncates) {
  OpenSample();
  table_->Last();
  table_->Edit();
  TField* photo = &table_->FieldByName("Photo");
  {
    auto stream = table_->CreateBlobStream(photo, TBlobStreamMode::bmWrite);
    EXPECT_EQ(stream->Size(), 0);
    stream->Write("abc", 3);
    // The write at position 1 replaces "b" and also ends the value there: "abc" becomes "aX" with
    // size 2, not "aXc".
    stream->Seek(1, TSeekOrigin::soBeginning);
    stream->Write("X", 1);
    EXPECT_EQ(stream->Size(), 2);
    EXPECT_EQ(readAll(*stream), "aX");
    // readAll left the position at 2, so five bytes back would be -3, before the start of the
    // stream.
    EXPECT_THROW(stream->Seek(-5, TSeekOrigin::soCurrent), EStreamError);
  }
  {
    // Opened after the write stream is gone but before Post, so the value has to come from the
    // pending edit and not from the database.
    auto second = table_->CreateBlobStream(photo, TBlobStreamMode::bmRead);
    EXPECT_EQ(readAll(*second), "aX");
  }
  table_->Post();
  table_->Refresh();
  EXPECT_EQ(table_->FieldByName("Photo").AsString(), "aX");
}

TEST_F(TableTest, AWriteStreamEmptiesTheValueAtOnce) {
  OpenSample();
  table_->Edit();
  TField* photo = &table_->FieldByName("Photo");
  auto stream = table_->CreateBlobStream(photo, TBlobStreamMode::bmWrite);
  // The writer is still open and has written nothing, so a size of 0 shows that opening with
  // bmWrite alone empties the value.
  auto reader = table_->CreateBlobStream(photo, TBlobStreamMode::bmRead);
  EXPECT_EQ(reader->Size(), 0);
}

// The DAO cursor is moved behind the table's back, as a search on the recordset would leave it.
TEST_F(TableTest, ReadingFromDaoPutsTheCursorBack) {
  OpenSample();
  Variant recordset = table_->Recordset();
  daoapi::Call(recordset, "MoveLast");
  // DAO now stands on Cid while the table is still on Ann. The picture must come from Ann's
  // record, and DAO must be on Cid's bookmark again afterwards.
  std::string cid = Get(recordset, "Bookmark").AsBytes();
  EXPECT_EQ(table_->FieldByName("Photo").AsString(), "PIC-A");
  EXPECT_EQ(Get(recordset, "Bookmark").AsBytes(), cid);

  table_->GotoBookmark(table_->GetBookmark());  // the table's cursor on its record again
  table_->Edit();
  EXPECT_EQ(table_->FieldByName("Photo").AsString(), "PIC-A");
  // 1 is DAO's dbEditInProgress: fetching the picture must not end the edit that Edit began, or
  // the post below would have nothing to update.
  EXPECT_EQ(Get(recordset, "EditMode").AsInteger(), 1);
  table_->FieldByName("Nick").SetAsString("still Ann");
  table_->Post();
  EXPECT_EQ(table_->FieldByName("Name").AsString(), "Ann");
  EXPECT_EQ(table_->FieldByName("Nick").AsString(), "still Ann");
}

TEST_F(TableTest, ANewRecordShowsItsDefaultThroughTheStream) {
  OpenSample();
  table_->FieldByName("Notes").SetDefaultExpression("'memo default'");
  table_->Append();
  EXPECT_EQ(table_->FieldByName("Notes").AsString(), "memo default");
  table_->Post();
  table_->Refresh();
  EXPECT_EQ(table_->FieldByName("Notes").AsString(), "memo default");
}

TEST_F(TableTest, AReadOnlyTableRefusesWriteStreams) {
  table_ = std::make_unique<TZedaTable>(nullptr);
  table_->SetTableType(4);
  OpenSample();
  try {
    // Constructed directly, so it is the constructor itself that has to raise; if it returns,
    // ADD_FAILURE fails the test.
    TZedaBlobStream stream(static_cast<TBlobField&>(table_->FieldByName("Photo")), TBlobStreamMode::bmWrite);
    ADD_FAILURE() << "a write stream on a read-only table";
  } catch (const EDatabaseError& error) {
    EXPECT_EQ(error.Message(), "Cannot write to ReadOnly table!");
  }
}

}  // namespace
