/*
 * Tests how components own, name and notify each other. Owners are mostly forms on the stack and
 * their components come from new, so leaving a scope deletes the whole tree; the fixture then
 * checks that no counted instance is left. Naming or deleting a component also drives the side
 * effects under test: published fields of the owner are set or cleared, and linked or related
 * components are told. TWatcher records such notices in order, so that a test can compare the
 * complete sequence.
 */
#include "platform/classes/Component.h"

#include <gtest/gtest.h>

#include "TestComponents.h"
#include "platform/classes/Errors.h"

namespace {

using namespace testing_classes;

// Records every notification it hears.
class TWatcher : public TComponent {
  ZEDA_CLASS(TWatcher, TComponent)

public:
  explicit TWatcher(TComponent* owner) : TComponent(owner) {}
  // Plain pointers, possibly to components deleted since; a test may compare them but must not
  // follow them.
  std::vector<std::pair<TComponent*, TOperation>> Heard;

protected:
  void ComponentNotice(TComponent* component, TOperation operation) override {
    // Does not call the inherited method, yet a test below expects a component owned by a watcher
    // to hear too, so passing notices down the tree must not depend on this override.
    Heard.emplace_back(component, operation);
  }
};

class ComponentTest : public testing::Test {
protected:
  // Runs after the test body's locals are destroyed, so stack forms have already freed what they
  // own.
  void TearDown() override { EXPECT_EQ(LiveInstances(), 0); }
};

TEST_F(ComponentTest, OwnerFreesItsComponentsAndADeletedComponentLeavesItsOwner) {
  {
    TTestForm owner(nullptr);
    auto* first = new TTestDatabase(&owner);
    auto* second = new TTestTable(&owner);
    auto* third = new TTestDataSource(second);  // owned by an owned one
    EXPECT_EQ(owner.ComponentCount(), 2);
    EXPECT_EQ(second->ComponentIndex(), 1);
    EXPECT_EQ(third->Owner(), second);
    delete first;
    EXPECT_EQ(owner.ComponentCount(), 1);
    EXPECT_EQ(owner.Components(0), second);
    EXPECT_THROW(owner.Components(1), EListError);
    // The owner, second and third: deleting first took nothing else with it.
    EXPECT_EQ(LiveInstances(), 3);
  }
  EXPECT_EQ(LiveInstances(), 0);

  TTestForm owner(nullptr);
  auto* moved = new TTestDatabase(&owner);
  moved->SetName("Moved");
  // Removing ends the ownership but not the component; moved has nobody to free it until another
  // owner takes it.
  owner.RemoveComponent(*moved);
  EXPECT_EQ(owner.ComponentCount(), 0);
  EXPECT_EQ(moved->Owner(), nullptr);
  TTestForm other(nullptr);
  other.InsertComponent(*moved);
  EXPECT_EQ(other.FindComponent("moved"), moved);
  EXPECT_THROW(owner.InsertComponent(*moved), EComponentError);  // it has an owner
}

TEST_F(ComponentTest, NamesAreValidAndUniqueAmongSiblingsWithoutRegardToCase) {
  TTestForm owner(nullptr);
  auto* a = new TTestDatabase(&owner);
  auto* b = new TTestDatabase(&owner);
  a->SetName("Database1");
  EXPECT_THROW(b->SetName("DATABASE1"), EComponentError);
  // A refused name leaves the old one, here still empty; two unnamed siblings do not clash.
  EXPECT_EQ(b->Name(), "");
  for (const char* bad : {"1Database", "Data base", "Data.base", "Däta"}) {
    EXPECT_THROW(b->SetName(bad), EComponentError) << bad;
  }
  b->SetName("_Database_2");
  a->SetName("database1");  // its own name in another case
  EXPECT_EQ(owner.FindComponent("DATABASE1"), a);
  EXPECT_EQ(owner.FindComponent(""), nullptr);
  EXPECT_EQ(owner.FindComponent("Nothing"), nullptr);
  // Unowned components may share names; taking one in checks again.
  TTestDatabase loose(nullptr);
  loose.SetName("_database_2");
  EXPECT_THROW(owner.InsertComponent(loose), EComponentError);
  EXPECT_EQ(loose.Owner(), nullptr);
}

TEST_F(ComponentTest, PublishedFieldsFollowTheNamedComponents) {
  TImageDemoForm form(nullptr);
  auto* table = new TTestTable(&form);
  table->SetName("ZedaTable1");
  EXPECT_EQ(form.ZedaTable1, table);
  table->SetName("Renamed");
  EXPECT_EQ(form.ZedaTable1, nullptr);
  table->SetName("ZedaTable1");
  auto* label = new TTestLabel(&form);
  EXPECT_THROW(label->SetName("ZedaTable1"), EComponentError);  // taken
  EXPECT_THROW(label->SetName("Panel2"), EComponentError);      // the field is of another class
  // Neither refusal leaves a trace: the label stays unnamed and Panel2 stays empty.
  EXPECT_EQ(label->Name(), "");
  EXPECT_EQ(form.Panel2, nullptr);
  delete table;
  EXPECT_EQ(form.ZedaTable1, nullptr);
}

TEST_F(ComponentTest, FreeNotificationClearsReferencesToADeletedComponent) {
  TTestForm formA(nullptr);
  TTestForm formB(nullptr);
  auto* database = new TTestDatabase(&formA);
  auto* table = new TTestTable(&formB);  // another owner: only the free notification tells it
  table->SetDatabase(database);
  auto* encrypter = new TTestEncrypter(&formA);
  table->SetEncrypter(encrypter);
  table->SetEncrypter(nullptr);  // unlinked again
  delete encrypter;
  EXPECT_EQ(table->Encrypter(), nullptr);
  delete database;
  EXPECT_EQ(table->Database(), nullptr);

  // Deleting the referrer unlinks it too: the database's later deletion must not reach it.
  auto* database2 = new TTestDatabase(nullptr);
  auto* table2 = new TTestTable(nullptr);
  table2->SetDatabase(database2);
  delete table2;
  delete database2;
}

TEST_F(ComponentTest, TheOwnerTreeHearsInsertionsAndRemovalsOnce) {
  TTestForm form(nullptr);
  auto* watcher = new TWatcher(&form);
  auto* nested = new TWatcher(watcher);  // owned by a component of the tree
  auto* table = new TTestTable(&form);
  auto* database = new TTestDatabase(&form);
  database->FreeNotification(watcher);  // also linked: still told once
  delete database;
  // A watcher does not hear its own insertion: this list starts with nested, and nested itself
  // hears from the table on, hence the begin() + 1 below.
  std::vector<std::pair<TComponent*, TOperation>> expected = {
      {nested, TOperation::opInsert}, {table, TOperation::opInsert},
      {database, TOperation::opInsert}, {database, TOperation::opRemove}};
  EXPECT_EQ(watcher->Heard, expected);
  EXPECT_EQ(nested->Heard, (std::vector<std::pair<TComponent*, TOperation>>(expected.begin() + 1, expected.end())));
}

TEST_F(ComponentTest, StatesDuringDestructionAndDesign) {
  struct TProbe : TComponent {
    explicit TProbe(TComponent* owner, bool* destroying) : TComponent(owner), destroying_(destroying) {}
    // The most derived destructor runs first, so the flag can be true here only if it was set
    // before this destructor began, in this case while the form was being destroyed.
    ~TProbe() override { *destroying_ = IsDestroying(); }
    bool* destroying_;
  };
  bool destroying = false;
  {
    TTestForm form(nullptr);
    new TProbe(&form, &destroying);
    form.SetDesigning(true);
    EXPECT_TRUE(form.Components(0)->IsDesigning());
    // With false as second argument the change stays with the form itself; without it, as above,
    // owned components follow.
    form.SetDesigning(false, false);
    EXPECT_TRUE(form.Components(0)->IsDesigning());
  }
  EXPECT_TRUE(destroying);
}

}  // namespace
