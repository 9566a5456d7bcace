// The memory dataset's BLOB stream and the definition lists.

#include <gtest/gtest.h>

#include "DbTestSupport.h"
#include "platform/db/BinaryFields.h"
#include "platform/db/IndexDefs.h"

namespace {

using namespace dbtest;

std::string readAll(TStream& stream) {
  // Rewinds because writing leaves the position behind the last byte written. Afterwards the
  // position is at the end.
  stream.SetPosition(0);
  return stream.ReadString(stream.Size());
}

TEST(BlobStream, ReadsWritesAndSeeksWithinTheValue) {
  Viewed v(2);
  v.people.Open();
  TField* photo = &v.people.FieldByName("Photo");
  v.people.Edit();
  {
    auto stream = v.people.CreateBlobStream(photo, TBlobStreamMode::bmWrite);
    stream->WriteString("abc");
    // Writing at position 1 replaces the "b" and leaves the length at 3; nothing is inserted.
    stream->Seek(1, TSeekOrigin::soBeginning);
    stream->WriteString("X");
    EXPECT_EQ(readAll(*stream), "aXc");
    // The value has 3 bytes, so this goes to position 5. Bytes 3 and 4 become the gap and "!"
    // lands at 5, for a length of 6.
    stream->Seek(2, TSeekOrigin::soEnd);
    stream->WriteString("!");  // past the end: the gap is filled with zeros
    EXPECT_EQ(readAll(*stream), std::string("aXc\0\0!", 6));
    // Cuts the value to "aX", which is what the next stream has to find.
    stream->SetSize(2);
    // A null buffer is acceptable here because no bytes are requested.
    EXPECT_EQ(stream->Read(nullptr, 0), 0);
    EXPECT_THROW(stream->Seek(-1, TSeekOrigin::soBeginning), EStreamError);
  }
  {
    // bmReadWrite keeps the existing bytes, unlike bmWrite, which starts from an empty value.
    auto second = v.people.CreateBlobStream(photo, TBlobStreamMode::bmReadWrite);
    EXPECT_EQ(readAll(*second), "aX") << "a second stream sees what the first wrote";
    char byte = 0;
    second->Seek(0, TSeekOrigin::soEnd);
    // Reading at the end reports 0 bytes instead of raising an error.
    EXPECT_EQ(second->Read(&byte, 1), 0);
  }
  {
    // Opening for bmWrite discards the value even if nothing is written, and a BLOB of no bytes
    // then counts as null.
    auto truncating = v.people.CreateBlobStream(photo, TBlobStreamMode::bmWrite);
    EXPECT_EQ(truncating->Size(), 0);
  }
  EXPECT_TRUE(photo->IsNull());
  v.people.Cancel();
}

TEST(BlobStream, IsRefusedWhereItWouldWriteOutsideAnEdit) {
  Viewed v(2);
  v.people.Open();
  struct Case {
    const char* field;
    TBlobStreamMode mode;
    const char* message;
  };
  // The first two cases fail on the dataset's state, as it is only browsing. The third asks merely
  // to read, so it can fail only on the kind of field.
  for (const Case& c : {Case{"Photo", TBlobStreamMode::bmWrite, "Dataset not in edit or insert mode"},
                        Case{"Photo", TBlobStreamMode::bmReadWrite, "Dataset not in edit or insert mode"},
                        Case{"Name", TBlobStreamMode::bmRead, "Field 'Name' is not a BLOB field"}}) {
    try {
      v.people.CreateBlobStream(&v.people.FieldByName(c.field), c.mode);
      ADD_FAILURE() << c.message;
    } catch (const EDatabaseError& e) {
      EXPECT_STREQ(e.what(), c.message);
    }
  }
  // Reading needs no edit, and a BLOB without a value gives an empty stream, not an error.
  EXPECT_EQ(v.people.CreateBlobStream(&v.people.FieldByName("Photo"), TBlobStreamMode::bmRead)->Size(), 0);
}

TEST(BlobStream, BlobFieldsLoadSaveAndClear) {
  Viewed v(2);
  v.people.Open();
  auto& photo = static_cast<TBlobField&>(v.people.FieldByName("Photo"));
  v.people.Edit();
  TMemoryStream source(std::string("\x89PNG\r\n", 6));
  // Moves the source off its start, so a load that began at the current position would take only 3
  // bytes.
  source.Seek(3, TSeekOrigin::soBeginning);
  photo.LoadFromStream(source);
  EXPECT_EQ(photo.BlobSize(), 6) << "loading takes the whole source from its start";
  EXPECT_EQ(photo.AsVariant().AsBytes(), std::string("\x89PNG\r\n", 6));
  photo.Clear();
  // Clearing counts as a change to the field; the mark stays until Post.
  EXPECT_TRUE(photo.Modified());
  EXPECT_TRUE(photo.IsNull());
  v.people.Post();
  EXPECT_FALSE(photo.Modified());
}

TEST(Definitions, FieldAndIndexDefinitionLists) {
  TPeople people;
  DefinePeople(people, 0);
  EXPECT_EQ(people.FieldDefs().Count(), 4);
  EXPECT_EQ(people.FieldDefs().FieldDef("name").FieldNo(), 2);
  // Names are compared without regard to case, so "NAME" collides with the existing "Name".
  EXPECT_THROW(people.FieldDefs().Add("NAME", TFieldType::ftString), EDatabaseError);
  EXPECT_THROW(people.FieldDefs().FieldDef("Phone"), EDatabaseError);
  // A string definition added without a size gets 20.
  EXPECT_EQ(people.FieldDefs().Add("Note", TFieldType::ftString).Size(), 20);

  TIndexDefs indexes(&people);
  indexes.Add("PrimaryKey", "ID", {TIndexOption::ixPrimary, TIndexOption::ixUnique});
  // The space after the semicolon is not part of the field name: the search for "City;Name" below
  // still matches.
  indexes.Add("ByPlace", "City; Name", {TIndexOption::ixDescending});
  EXPECT_THROW(indexes.Add("bypLace", "ID", {}), EDatabaseError);
  EXPECT_TRUE(indexes.IndexDef("primarykey").Options().Contains(TIndexOption::ixUnique));
  // An index also serves a search for its leading fields. "city" matches the start of "City;
  // Name", whereas "Name" alone does not, being second.
  EXPECT_EQ(indexes.FindIndexForFields("city"), &indexes[1]);
  EXPECT_EQ(indexes.FindIndexForFields("City;Name"), &indexes[1]);
  EXPECT_EQ(indexes.FindIndexForFields("Name"), nullptr);
  try {
    indexes.IndexDef("Nope");
    FAIL();
  } catch (const EDatabaseError& e) {
    EXPECT_STREQ(e.what(), "Index 'Nope' not found");
  }
}

}  // namespace
