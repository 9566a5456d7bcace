/*
 * Checks a property system that describes classes at run time and reads or writes their members by
 * name. The registry tests look at class descriptions alone: property order, inheritance, kinds
 * and limits. The access tests build components from TestComponents.h, go through the typed,
 * method and variant accessors, then compare the result with the members themselves. Failing calls
 * are checked through their exception type and, in one table, the exact message. Components are
 * created without an owner and live on the stack or in a unique_ptr, so they are gone when their
 * test ends.
 */
#include "platform/classes/PropertyAccess.h"

#include <gtest/gtest.h>

#include "TestComponents.h"
#include "platform/classes/ClassRegistry.h"
#include "platform/classes/Errors.h"

namespace {

using namespace testing_classes;

// Collects the names in the order Properties() yields them. The order tests compare this list
// directly, so it must not be sorted.
std::vector<std::string> propertyNames(const TClassInfo& info) {
  std::vector<std::string> names;
  for (const TPropInfo* property : info.Properties()) names.push_back(property->Name());
  return names;
}

// Republishes an inherited property: it moves to this class's place in the order.
class TMovedTable : public TTestTable {
  ZEDA_CLASS(TMovedTable, TTestTable)

public:
  using TTestTable::TTestTable;
  int Extra = 0;

private:
  // Extra comes first and CacheBlobs second, and the order test expects just that. The second
  // declaration also gives CacheBlobs a default, which the entry in TTestTable lacks.
  static void DeclarePublished(TPublished<TMovedTable>& p) {
    p.Property("Extra", &TMovedTable::Extra);
    p.Property("CacheBlobs", &TMovedTable::CacheBlobs).Default(true);
  }
};

TEST(PropertyRegistry, PropertiesAreInheritedInDeclaredOrder) {
  EXPECT_EQ(propertyNames(TTestLabel::StaticClassInfo()),
            (std::vector<std::string>{"Name", "Tag", "Left", "Top", "Width", "Height", "Caption"}));
  std::vector<std::string> moved = propertyNames(TMovedTable::StaticClassInfo());
  std::vector<std::string> table = propertyNames(TTestTable::StaticClassInfo());
  // Builds the expected order from the parent's list: CacheBlobs leaves its inherited place, then
  // both of the subclass's declarations follow at the end. A republished property must appear
  // once, not twice.
  std::erase(table, "CacheBlobs");
  table.push_back("Extra");
  table.push_back("CacheBlobs");
  EXPECT_EQ(moved, table);
  // The lower-case name shows that lookup ignores case. The next check makes sure that
  // republishing changed the subclass's entry and left the parent's entry without a default.
  EXPECT_TRUE(TMovedTable::StaticClassInfo().FindProperty("cacheblobs")->Default().has_value());
  EXPECT_FALSE(TTestTable::StaticClassInfo().FindProperty("CacheBlobs")->Default().has_value());
  EXPECT_TRUE(TMovedTable::StaticClassInfo().InheritsFrom(TComponent::StaticClassInfo()));
  EXPECT_FALSE(TTestTable::StaticClassInfo().InheritsFrom(TMovedTable::StaticClassInfo()));
}

TEST(PropertyRegistry, KindsFollowTheGettersTypes) {
  struct Case {
    const TClassInfo& info;
    const char* name;
    PropKind kind;
  };
  // Class-typed members are told apart further: a font or a collection is an Object, a string list
  // is Strings, and a pointer to a component is Component. A new kind needs a row here.
  const Case cases[] = {
      {TTestTable::StaticClassInfo(), "TableType", PropKind::Integer},
      {TTestTable::StaticClassInfo(), "Active", PropKind::Boolean},
      {TTestForm::StaticClassInfo(), "BorderStyle", PropKind::Enumeration},
      {TTestTable::StaticClassInfo(), "OpenOptions", PropKind::Set},
      {TTestDBImage::StaticClassInfo(), "Zoom", PropKind::Float},
      {TTestTable::StaticClassInfo(), "TableName", PropKind::String},
      {TTestForm::StaticClassInfo(), "Font", PropKind::Object},
      {TTestGrid::StaticClassInfo(), "Columns", PropKind::Object},
      {TTestTable::StaticClassInfo(), "SQL", PropKind::Strings},
      {TTestTable::StaticClassInfo(), "Database", PropKind::Component},
      {TTestTable::StaticClassInfo(), "OnFilterRecord", PropKind::Event},
  };
  for (const Case& c : cases) {
    const TPropInfo* property = c.info.FindProperty(c.name);
    // The assertion ends the test on an unknown name, so the next line does not dereference a null
    // pointer.
    ASSERT_NE(property, nullptr) << c.name;
    EXPECT_EQ(property->Kind(), c.kind) << c.name;
  }
  const TPropInfo* tableType = TTestTable::StaticClassInfo().FindProperty("TableType");
  // TableType is a plain int, so its lower limit is that of a 32-bit signed integer.
  EXPECT_EQ(tableType->MinValue(), INT32_MIN);
  // TOO has twelve enumerators, with ordinals 0 to 11. The range check on OpenOptions further down
  // depends on this count.
  EXPECT_EQ(TTestTable::StaticClassInfo().FindProperty("OpenOptions")->EnumType()->Count(), 12);
  EXPECT_EQ(TTestTable::StaticClassInfo().FindProperty("Database")->ObjectClassName(), "TTestDatabase");
}

// What the table does with its encrypter: it knows nothing of the class, only the two names.
TEST(PropertyAccess, AnUnknownComponentIsReachedByPropertyName) {
  // Registration has to come first, because GetClass finds the class by its name. With a null
  // owner, the unique_ptr is what deletes the component.
  RegisterTestClasses();
  std::unique_ptr<TComponent> encrypter(GetClass("TTestEncrypter").CreateComponent(nullptr));
  ASSERT_TRUE(PropIsType(*encrypter, "EncodedString", PropKind::String));
  ASSERT_TRUE(PropIsType(*encrypter, "decodedstring", PropKind::String));
  // Writing one property computes the other by reversal: "terces" gives "secret", and in the other
  // direction "plain" gives "nialp".
  SetStrProp(*encrypter, "EncodedString", "terces");
  EXPECT_EQ(GetStrProp(*encrypter, "DecodedString"), "secret");
  SetStrProp(*encrypter, "DecodedString", "plain");
  EXPECT_EQ(GetStrProp(*encrypter, "EncodedString"), "nialp");

  // A component without the protocol is told apart by name and by kind.
  TTestTable table(nullptr);
  EXPECT_FALSE(IsPublishedProp(table, "EncodedString"));
  EXPECT_TRUE(IsPublishedProp(table, "TableType"));
  EXPECT_FALSE(PropIsType(table, "TableType", PropKind::String));
  EXPECT_THROW(GetStrProp(table, "TableType"), EPropertyError);
  EXPECT_THROW(SetStrProp(table, "EncodedString", "x"), EPropertyError);
}

TEST(PropertyAccess, TypedAccessRunsTheSettersAndChecksValues) {
  TTestForm form(nullptr);
  TTestDatabase database(nullptr);
  TTestTable table(nullptr);

  // Enumerator names are matched without regard to case but read back in their declared spelling,
  // so "BSDIALOG" returns as "bsDialog".
  SetEnumProp(form, "BorderStyle", "BSDIALOG");
  EXPECT_EQ(form.BorderStyle, TFormBorderStyle::bsDialog);
  EXPECT_EQ(GetEnumProp(form, "BorderStyle"), "bsDialog");
  // The text lists the values in reverse. Reading gives them in ordinal order, dbDenyWrite (0)
  // before dbSeeChanges (9), whatever order was written.
  SetSetProp(table, "OpenOptions", "[dbSeeChanges, dbDenyWrite]");
  EXPECT_EQ(table.OpenOptions, (TOOSet{TOO::dbDenyWrite, TOO::dbSeeChanges}));
  EXPECT_EQ(GetSetProp(table, "OpenOptions"), "[dbDenyWrite, dbSeeChanges]");
  SetOrdProp(table, "TableType", 4);
  EXPECT_EQ(table.TableType, 4);

  database.Database = "db.mdb";
  SetStrProp(database, "DatabaseType", "ODBC");  // the setter runs: it empties Database
  EXPECT_EQ(database.Database, "");
  // For a component property the pointer itself is stored, and null clears it. The Font property
  // below behaves differently, since its object is copied into.
  SetObjectProp(table, "Database", &database);
  EXPECT_EQ(table.Database(), &database);
  SetObjectProp(table, "Database", nullptr);
  EXPECT_EQ(table.Database(), nullptr);

  TTestFont font;
  font.Height = -20;
  SetObjectProp(form, "Font", &font);  // assigns; the form keeps its own font
  EXPECT_EQ(form.Font.Height, -20);
  // The address is still that of the form's own member, so the write copied the contents and did
  // not replace the object.
  EXPECT_EQ(GetObjectProp(form, "Font"), &form.Font);

  struct Bad {
    std::function<void()> call;
    const char* message;
  };
  // The numbers sit just past a limit or far beyond it. Border style 6 follows the last ordinal,
  // 5; bit 12 follows the last TOO bit, 11; and 1 << 40 is 1099511627776, too large for an int.
  const Bad bad[] = {
      {[&] { SetOrdProp(table, "TableType", int64_t{1} << 40); },
       "Property TableType: 1099511627776 is out of range (-2147483648 to 2147483647)"},
      {[&] { SetOrdProp(form, "BorderStyle", 6); }, "Property BorderStyle: 6 is not a value of TFormBorderStyle"},
      {[&] { SetOrdProp(table, "OpenOptions", int64_t{1} << 12); },
       "Property OpenOptions: the set holds values that are not of TOO"},
      {[&] { SetEnumProp(form, "BorderStyle", "bsRound"); }, "'bsRound' is not a value of TFormBorderStyle"},
      {[&] { SetObjectProp(table, "Database", &form); }, "Property Database: the object is not a TTestDatabase"},
      {[&] { SetObjectProp(form, "Font", nullptr); }, "Property Font: no object to assign from"},
      {[&] { GetOrdProp(table, "Nope"); }, "TTestTable has no property named Nope"},
      {[&] { GetFloatProp(table, "TableName"); }, "Property TableName of TTestTable is a string"},
  };
  for (const Bad& b : bad) {
    try {
      b.call();
      // Reached when the call returns normally. An exception of another type is not caught here
      // and fails the test as well.
      ADD_FAILURE() << "no error for " << b.message;
    } catch (const EPropertyError& e) {
      EXPECT_EQ(e.Message(), b.message);
    }
  }
  // Still the 4 set earlier, so the refused out-of-range write did not store a cut-down value.
  EXPECT_EQ(table.TableType, 4);
}

TEST(PropertyAccess, EventsMoveAsMethodsOfTheirOwnType) {
  TImageDemoForm form(nullptr);
  TTestTable table(nullptr);
  TTestPanel panel(nullptr);
  // The handler captures form by reference. The form is declared before the panel and the grid, so
  // it outlives both events that hold the handler.
  panel.OnClick.Bind("Panel2Click", &form, [&form](TObject* sender) { form.Panel2Click(sender); });
  TMethod method = GetMethodProp(panel, "OnClick");
  EXPECT_EQ(method.name, "Panel2Click");
  EXPECT_EQ(method.target, &form);
  TTestGrid grid(nullptr);
  // OnClick and OnDblClick are both TNotifyEvent, so the method can move between classes.
  // OnFilterRecord takes a table and a bool reference, and the same method is refused there.
  SetMethodProp(grid, "OnDblClick", method);
  grid.OnDblClick(&grid);
  EXPECT_EQ(form.Clicks, std::vector<TObject*>{&grid});
  EXPECT_THROW(SetMethodProp(table, "OnFilterRecord", method), EPropertyError);
  // An empty TMethod unbinds the event, after which it tests as false.
  SetMethodProp(grid, "OnDblClick", TMethod{});
  EXPECT_FALSE(grid.OnDblClick);
}

TEST(PropertyAccess, VariantsConvertToThePropertysKind) {
  TTestForm form(nullptr);
  TTestTable table(nullptr);
  TTestDBImage image(nullptr);
  // The text "8" becomes the integer 8, and reading returns an integer variant rather than the
  // text that was written.
  SetPropValue(table, "TableType", Variant("8"));
  EXPECT_EQ(GetPropValue(table, "TableType"), Variant(int32_t{8}));
  // False is accepted without a database. True would reach open(), which throws when none is
  // connected.
  SetPropValue(table, "Active", Variant(false));
  EXPECT_EQ(GetPropValue(table, "UseBrackets"), Variant(true));
  SetPropValue(form, "Position", Variant("poScreenCenter"));
  EXPECT_EQ(GetPropValue(form, "Position"), Variant("poScreenCenter"));
  SetPropValue(image, "Zoom", Variant(int32_t{2}));
  EXPECT_EQ(GetPropValue(image, "Zoom"), Variant(2.0));
  // The line break splits the text into two strings, "select *" and "from t".
  SetPropValue(table, "SQL", Variant("select *\r\nfrom t"));
  EXPECT_EQ(table.SQL.Count(), 2);
  EXPECT_EQ(GetPropValue(table, "OpenOptions"), Variant("[]"));
  // Text that is no number fails in conversion, hence EConvertError. The next line fails because a
  // component reference has no variant form, hence EPropertyError.
  EXPECT_THROW(SetPropValue(table, "TableType", Variant("x")), EConvertError);
  EXPECT_THROW(GetPropValue(table, "Database"), EPropertyError);
  // The form, the table and the image hold one counter apiece. The count spans the process, so a
  // component leaked by an earlier test would show up here.
  EXPECT_EQ(LiveInstances(), 3);
}

}  // namespace
