// Data sources and links: a control editing a BLOB field, master/detail notifications, circles.

#include <gtest/gtest.h>

#include "DbTestSupport.h"
#include "platform/db/BinaryFields.h"
#include "platform/db/FieldDataLink.h"
#include "platform/db/MasterDataLink.h"
#include "platform/db/ValueFields.h"

namespace {

using namespace dbtest;

// Behaves like a picture control: shows the BLOB field's bytes, stores new bytes through the
// link's update handler.
class PictureControl {
public:
  PictureControl(TDataSource& source, const std::string& field) {
    // The handlers and the field name are in place before the source is attached, so a
    // notification sent while attaching already finds them. The handlers capture this, so the
    // control must stay at one address and not be copied or moved.
    link.OnDataChange = [this](TObject*) { show(); };
    link.OnEditingChange = [this](TObject*) { ++editingChanges; };
    link.OnUpdateData = [this](TObject*) { store(); };
    link.SetFieldName(field);
    link.SetDataSource(&source);
  }
  // The order matters: the field is tested for null before it is asked for its kind. A true result
  // is what makes the unchecked cast in blob() valid.
  bool Bound() const { return link.Active() && link.Field() && link.Field()->IsBlob(); }
  bool Load(const std::string& bytes) {
    if (!Bound() || !link.Edit()) return false;
    // The bytes must be in place before UpdateRecord, because that call leads back into store(),
    // which reads them. Modified() comes in between to mark the link as holding input. Once the
    // field has the bytes, the copy is dropped.
    pending = bytes;
    link.Modified();
    link.UpdateRecord();
    pending.clear();
    return true;
  }

  TFieldDataLink link;
  std::string shown;
  std::string pending;
  int shows = 0;
  int editingChanges = 0;

private:
  TBlobField& blob() { return static_cast<TBlobField&>(*link.Field()); }
  void show() {
    ++shows;
    // Cleared before the test, so a control that lost its field shows nothing instead of the
    // previous picture.
    shown.clear();
    if (!Bound()) return;
    TMemoryStream bytes;
    blob().SaveToStream(bytes);
    shown = bytes.Bytes();
  }
  void store() {
    TMemoryStream bytes(pending);
    blob().LoadFromStream(bytes);
  }
};

TEST(FieldDataLink, AControlStoresABlobThroughTheStreamAndSeesItAgain) {
  Viewed v(3);
  PictureControl picture(v.source, "Photo");
  PictureControl viewer(v.source, "Photo");
  v.people.Open();
  EXPECT_TRUE(picture.Bound());
  EXPECT_EQ(picture.shown, "");

  // The length is given because the bytes contain a zero; without it the string would end after
  // "BM". The zero also shows that the whole path from control to field handles binary data.
  const std::string bytes("BM\0\x01picture", 11);
  ASSERT_TRUE(picture.Load(bytes));
  EXPECT_EQ(v.people.State(), TDataSetState::dsEdit);
  EXPECT_EQ(v.people.FieldByName("Photo").AsString(), bytes);
  EXPECT_EQ(viewer.shown, bytes) << "closing the stream announced the change to the other links";
  EXPECT_TRUE(picture.link.Editing());
  v.people.Post();
  EXPECT_FALSE(picture.link.Editing());
  // One change came from entering the edit and one from leaving it through Post.
  EXPECT_EQ(picture.editingChanges, 2);

  v.people.Next();
  // The next record has no photo, so the control must empty itself; going back then reads the
  // posted bytes from the dataset.
  EXPECT_EQ(picture.shown, "");
  v.people.Prior();
  EXPECT_EQ(picture.shown, bytes);
  EXPECT_FALSE(v.people.FieldByName("Photo").IsNull());
}

TEST(FieldDataLink, PendingBytesAreWrittenWhenTheProgramPosts) {
  Viewed v(2);
  PictureControl picture(v.source, "Photo");
  v.people.Open();
  ASSERT_TRUE(picture.link.Edit());
  // Sets the bytes without calling UpdateRecord, unlike Load. Modified() is what tells the link
  // that it has something to hand over when Post asks.
  picture.pending = "GIF89a";
  picture.link.Modified();
  v.people.Post();  // the post asks the links to write what they hold
  EXPECT_EQ(v.people.FieldByName("Photo").AsString(), "GIF89a");
  EXPECT_FALSE(picture.link.IsModified());
}

TEST(FieldDataLink, EditIsRefusedWhereNothingMayChange) {
  struct Case {
    const char* what;
    std::function<void(Viewed&, PictureControl&)> arrange;
  };
  std::vector<Case> cases = {
      {"read-only dataset", [](Viewed& v, PictureControl&) { v.people.SetReadOnly(true); }},
      {"read-only field", [](Viewed& v, PictureControl&) { v.people.FieldByName("Photo").SetReadOnly(true); }},
      {"read-only link", [](Viewed&, PictureControl& p) { p.link.SetReadOnly(true); }},
      {"no automatic edit", [](Viewed& v, PictureControl&) { v.source.SetAutoEdit(false); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Viewed v(2);
    PictureControl picture(v.source, "Photo");
    v.people.Open();
    // Runs after Open because the "Photo" field is a default field that exists only while the
    // dataset is open.
    c.arrange(v, picture);
    EXPECT_FALSE(picture.Load("BM"));
    EXPECT_EQ(v.people.State(), TDataSetState::dsBrowse);
    EXPECT_TRUE(v.people.FieldByName("Photo").IsNull());
  }
}

TEST(FieldDataLink, FieldsAreFoundByNameAndTheBlobTestFollowsTheirClass) {
  Viewed v(2);
  PictureControl onName(v.source, "Name");
  PictureControl onNothing(v.source, "Missing");
  PictureControl onPhoto(v.source, "Photo");
  // The dataset is still closed and has no fields yet, so even a valid name finds nothing.
  EXPECT_EQ(onPhoto.link.Field(), nullptr);
  v.people.Open();
  EXPECT_FALSE(onName.Bound());
  EXPECT_EQ(onNothing.link.Field(), nullptr);
  EXPECT_TRUE(onPhoto.Bound());
  v.people.Close();
  EXPECT_EQ(onPhoto.link.Field(), nullptr) << "closing destroys default fields; the link must let go";
  // A disabled source makes the link inactive although the dataset is open. Enabling it binds the
  // control again without another Open.
  v.source.SetEnabled(false);
  v.people.Open();
  EXPECT_FALSE(onPhoto.link.Active());
  v.source.SetEnabled(true);
  EXPECT_TRUE(onPhoto.Bound());
}

TEST(FieldDataLink, ADeletedPersistentFieldIsLetGo) {
  Viewed v(2);
  // Created without an owner, so the test may delete it itself further down.
  auto* name = new TStringField(nullptr);
  name->SetFieldName("Name");
  name->SetDataSet(&v.people);
  // With persistent fields present, Open adds no default ones. The dataset thus has these two
  // fields, and one is left after the delete.
  v.people.FieldDefs()[0].CreateField(&v.people, v.people);
  PictureControl control(v.source, "Name");
  v.people.Open();
  ASSERT_EQ(control.link.Field(), name);
  delete name;
  EXPECT_EQ(control.link.Field(), nullptr);
  EXPECT_EQ(v.people.FieldCount(), 1);
  v.people.Next();
  EXPECT_EQ(CurrentId(v.people), 2);
}

TEST(FieldDataLink, SourcesAndLinksMayGoFirst) {
  // Held by pointers so that the test can choose the order of destruction: first the source before
  // its link, then the dataset before its source.
  auto people = std::make_unique<TPeople>();
  DefinePeople(*people, 2);
  auto source = std::make_unique<TDataSource>(nullptr);
  source->SetDataSet(people.get());
  PictureControl picture(*source, "Photo");
  people->Open();
  source.reset();
  EXPECT_EQ(picture.link.DataSource(), nullptr);
  EXPECT_FALSE(picture.link.Active());
  auto second = std::make_unique<TDataSource>(nullptr);
  second->SetDataSet(people.get());
  people.reset();
  EXPECT_EQ(second->DataSet(), nullptr);
}

struct MasterDetail {
  // Members are built in the order of their declaration, so master and detail exist before link,
  // which takes the detail's address, and they outlive it.
  MasterDetail() : link(&detail) {
    DefinePeople(detail, 3);
    link.OnMasterChange = [this](TObject*) { heard.push_back("change"); };
    link.OnMasterDisable = [this](TObject*) { heard.push_back("disable"); };
    link.SetFieldNames("City");
    link.SetDataSource(&master.source);
  }
  Viewed master{6};
  TPeople detail;
  TMasterDataLink link;
  std::vector<std::string> heard;
};

TEST(MasterDataLink, TellsTheDetailWhenTheMasterRecordOrALinkFieldChanges) {
  MasterDetail md;
  // The detail has to be open, since the link reports nothing to a closed one.
  md.detail.Open();
  md.master.people.Open();
  ASSERT_EQ(md.link.Fields().size(), 1u);
  EXPECT_EQ(md.link.Fields()[0], &md.master.people.FieldByName("City"));

  struct Step {
    const char* what;
    std::function<void(TDataSet&)> act;
    std::vector<std::string> heard;
  };
  // The steps share one master and depend on their order: "post" ends the edit begun earlier, and
  // enabling the controls undoes the disabling before it. Post reports a change even though the
  // new city was already announced, while the move by two records is reported once, on enabling.
  std::vector<Step> steps = {
      {"scroll", [](TDataSet& m) { m.Next(); }, {"change"}},
      {"start an edit", [](TDataSet& m) { m.Edit(); }, {}},
      {"change a field that is not linked", [](TDataSet& m) { m.FieldByName("Name").SetAsString("x"); }, {}},
      {"change the link field", [](TDataSet& m) { m.FieldByName("City").SetAsString("Bern"); }, {"change"}},
      {"post", [](TDataSet& m) { m.Post(); }, {"change"}},
      {"move while controls are disabled",
       [](TDataSet& m) {
         m.DisableControls();
         m.MoveBy(2);
       },
       {}},
      {"enable the controls", [](TDataSet& m) { m.EnableControls(); }, {"change"}},
      {"close", [](TDataSet& m) { m.Close(); }, {"disable"}},
      {"open", [](TDataSet& m) { m.Open(); }, {"change"}},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.what);
    // Leaves only what the current step causes.
    md.heard.clear();
    step.act(md.master.people);
    EXPECT_EQ(md.heard, step.heard);
  }
}

TEST(MasterDataLink, FieldNamesDecideAndTheClosedDetailHearsNothing) {
  MasterDetail md;
  md.master.people.Open();
  EXPECT_TRUE(md.heard.empty()) << "the detail is closed";
  md.detail.Open();
  // Without link fields there is nothing to follow, so the detail hears "disable" although the
  // master is still open.
  md.link.SetFieldNames("");
  EXPECT_EQ(md.heard, (std::vector<std::string>{"disable"}));
  md.link.SetFieldNames("ID;City");
  EXPECT_EQ(md.heard, (std::vector<std::string>{"disable", "change"}));
  EXPECT_EQ(md.link.Fields().size(), 2u);
  try {
    md.link.SetFieldNames("ID;Nope");
    FAIL() << "an unknown master field was accepted";
  } catch (const EDatabaseError& e) {
    EXPECT_STREQ(e.what(), "Field 'Nope' not found");
  }
  // After the failure the list is empty; "ID", which does exist, is not kept as half of a result.
  EXPECT_TRUE(md.link.Fields().empty());
}

TEST(MasterDataLink, TheMasterSettlesTheDetailsPendingEdit) {
  MasterDetail md;
  md.detail.Open();
  md.master.people.Open();
  md.detail.Edit();
  md.detail.FieldByName("City").SetAsString("Bern");
  // Moving the master first settles the detail's edit. The edit is posted, not cancelled: the
  // state is back to browsing and "Bern" is kept.
  md.master.people.Next();
  EXPECT_EQ(md.detail.State(), TDataSetState::dsBrowse);
  EXPECT_EQ(md.detail.FieldByName("City").AsString(), "Bern");
}

// A dataset that takes its values from a data source of its own, as a detail does.
class TDetailPeople : public TPeople {
public:
  TDataSource* master = nullptr;
  // Overriding this is how the dataset declares what it follows. The circle checks below go from a
  // source to its dataset, and from there through this method to the next source.
  TDataSource* DataSource() const override { return master; }
};

TEST(CircularLinks, AreRefused) {
  TDetailPeople a;
  TDetailPeople b;
  TDataSource showsA(nullptr);
  TDataSource showsB(nullptr);
  showsA.SetDataSet(&a);
  b.master = &showsA;  // b follows a
  // b follows showsA but is not shown by it, so closing a circle would need a step from a back to
  // b, which does not exist yet.
  EXPECT_FALSE(b.IsLinkedTo(&showsA));
  EXPECT_TRUE(a.IsLinkedTo(&showsA));

  showsB.SetDataSet(&b);
  EXPECT_TRUE(b.IsLinkedTo(&showsB));
  EXPECT_TRUE(a.IsLinkedTo(&showsB)) << "showsB shows b, which follows a: a following showsB would close a circle";

  TDataSource loop(nullptr);
  // Nothing closes yet, because loop shows no dataset. The next assignment would complete the
  // chain b, showsA, a, loop and back to b.
  a.master = &loop;  // a would follow whatever `loop` shows
  try {
    loop.SetDataSet(&b);  // b follows a, a would follow b
    FAIL() << "a circle of links was accepted";
  } catch (const EDatabaseError& e) {
    EXPECT_STREQ(e.what(), "Circular data links are not allowed");
  }
  // A refused assignment leaves the source without a dataset, not bound to the one it rejected.
  EXPECT_EQ(loop.DataSet(), nullptr);
  try {
    loop.SetDataSet(&a);  // a would follow itself
    FAIL() << "a dataset following itself was accepted";
  } catch (const EDatabaseError&) {
  }
  // With a following nothing, the chain from b ends at a, so the assignment refused above is now
  // accepted.
  a.master = nullptr;
  loop.SetDataSet(&b);
  EXPECT_EQ(loop.DataSet(), &b);
}

}  // namespace
