/*
 * Reads textual form descriptions into live components, writes them back and checks both
 * directions. Many tests start from one fixture file, often with a piece of its text replaced, so
 * expected values, orders and line numbers are tied to that file. The test components add entries
 * of the form Component.Property to a shared log, from which entriesOf and positionOf recover the
 * order in which setters and loaded notifications ran. SetUp registers the classes and empties the
 * log; TearDown checks that no component is left, which also covers what a failed read had
 * created.
 */
#include "platform/classes/FormReader.h"

#include <gtest/gtest.h>

#include <cstring>

#include "TestComponents.h"
#include "platform/classes/ClassRegistry.h"
#include "platform/classes/Errors.h"
#include "platform/classes/ExceptionHandler.h"
#include "platform/classes/FormResources.h"
#include "platform/classes/FormWriter.h"
#include "platform/classes/PropertyAccess.h"
#include "platform/rtl/Streams.h"

namespace {

using namespace testing_classes;

std::string fixture() { return ReadFileBytes(CLASSES_TEST_DIR "/ImageDemoForm.txt"); }

// The log entries of one component, without its name.
std::vector<std::string> entriesOf(const std::string& component) {
  std::vector<std::string> result;
  for (const std::string& entry : Log()) {
    // The dot keeps Label1 from matching an entry of Label10, and the + 1 skips it: for ZedaTable1
    // the entry ZedaTable1.Active becomes Active. The match respects case.
    if (entry.starts_with(component + ".")) result.push_back(entry.substr(component.size() + 1));
  }
  return result;
}

size_t positionOf(const std::string& entry) {
  // Gives the index of the first equal entry; for a missing one std::find returns end(), so the
  // result is the log's size.
  return static_cast<size_t>(std::find(Log().begin(), Log().end(), entry) - Log().begin());
}

class FormReaderTest : public testing::Test {
protected:
  void SetUp() override {
    // The class registry and the log are shared by the tests, and one test unregisters TTestGrid,
    // so both are set up anew each time.
    RegisterTestClasses();
    Log().clear();
  }
  void TearDown() override { EXPECT_EQ(LiveInstances(), 0) << "a component outlived its test"; }
};

TEST_F(FormReaderTest, ReadsTheImageFormIntoItsComponents) {
  TImageDemoForm form(nullptr);
  ReadRootComponent(form, fixture());

  EXPECT_EQ(form.Name(), "Form1");
  EXPECT_EQ(form.Left, 134);
  EXPECT_EQ(form.Top, 188);
  EXPECT_EQ(form.BorderStyle, TFormBorderStyle::bsDialog);
  EXPECT_EQ(form.Caption, "ZedaDBImage Demo");
  EXPECT_EQ(form.ClientHeight, 214);
  EXPECT_EQ(form.ClientWidth, 601);
  EXPECT_EQ(form.Font.Charset, 1);
  // The description says clWindowText and the reader stores its number, $FF000008, which as a
  // signed 32-bit integer is 4278190088 - 4294967296 = -16777208.
  EXPECT_EQ(form.Font.Color, -16777208);
  EXPECT_EQ(form.Font.Height, -11);
  EXPECT_EQ(form.Font.Name, "MS Sans Serif");
  EXPECT_TRUE(form.Font.Style.Empty());
  EXPECT_EQ(form.Font.Changes, 5);  // each nested property went through the font's own setter
  EXPECT_EQ(form.Position, TPosition::poScreenCenter);

  // Published fields point at the components; nesting gave the parents.
  ASSERT_TRUE(form.ZedaDBImage1 && form.Label1 && form.DBGrid1 && form.Panel2);
  ASSERT_TRUE(form.ZedaDatabase1 && form.ZedaTable1 && form.DataSource1);
  // Label2 counts here although it lies inside Panel2: the root owns nested components too, and
  // nesting decides just the parent. For the same reason Label2 is missing from the form's
  // Controls() below.
  EXPECT_EQ(form.ComponentCount(), 8);
  auto* label2 = dynamic_cast<TTestLabel*>(form.FindComponent("label2"));
  ASSERT_NE(label2, nullptr);
  EXPECT_EQ(label2->Owner(), &form);
  EXPECT_EQ(label2->Parent(), form.Panel2);
  EXPECT_EQ(form.Label1->Parent(), &form);
  EXPECT_EQ(form.ZedaDatabase1->GetParentComponent(), nullptr);
  std::vector<TTestControl*> controls = {form.ZedaDBImage1, form.Label1, form.DBGrid1, form.Panel2};
  EXPECT_EQ(form.Controls(), controls);

  TTestDBImage& image = *form.ZedaDBImage1;
  EXPECT_EQ(image.Left, 416);
  EXPECT_EQ(image.Width, 177);
  EXPECT_TRUE(image.Center);
  EXPECT_TRUE(image.AddAccessHeader);
  EXPECT_FALSE(image.AddBDEHeader);
  EXPECT_DOUBLE_EQ(image.Zoom, 1.5);
  EXPECT_EQ(image.DataField, "Image");
  EXPECT_EQ(image.DataSource, form.DataSource1);
  EXPECT_EQ(image.Picture.GraphicClass, "TBitmap");
  // A bitmap's 14-byte file header and 40-byte info header make 54 bytes, so the pixels start at
  // offset 54 and 70 - 54 = 16 bytes of them remain. The size is asserted because substr throws
  // when its start lies beyond the end.
  ASSERT_EQ(image.Picture.File.size(), 70u);
  EXPECT_EQ(image.Picture.File.substr(0, 2), "BM");
  EXPECT_EQ(image.Picture.File.substr(54, 4), std::string("\xFF\0\0\0", 4));  // first pixel: blue

  EXPECT_EQ(form.Label1->Caption, "Right click on image to display a context menu ...");
  EXPECT_EQ(form.Label1->Top, 192);

  TTestGrid& grid = *form.DBGrid1;
  EXPECT_EQ(grid.DataSource, form.DataSource1);
  EXPECT_EQ(grid.TitleFont, form.Font);
  EXPECT_EQ(grid.Options, kDefaultGridOptions);
  ASSERT_EQ(grid.Columns.Count(), 2);
  EXPECT_EQ(static_cast<TTestColumn*>(grid.Columns.Items(0))->FieldName, "Name");
  EXPECT_EQ(static_cast<TTestColumn*>(grid.Columns.Items(0))->Width, 64);
  EXPECT_EQ(static_cast<TTestColumn*>(grid.Columns.Items(1))->Width, 120);

  TTestPanel& panel = *form.Panel2;
  EXPECT_EQ(panel.Caption, "It's a panel\r\non two lines");
  EXPECT_EQ(panel.Font.Color, -16777201);
  EXPECT_EQ(panel.Font.Style, (TFontStyles{TFontStyle::fsBold, TFontStyle::fsUnderline}));
  EXPECT_EQ(label2->Caption,
            "A caption long enough to be stored in pieces, which the reader joins again: \xC3\x84\xC3\xB6\xE2\x82\xAC");

  // Events are bound to the form's handler methods.
  ASSERT_TRUE(panel.OnClick);
  EXPECT_EQ(panel.OnClick.HandlerName(), "Panel2Click");
  // Calling the events shows that they are bound to this very form: the handlers add their sender
  // to its Clicks, in the order of the calls.
  panel.OnClick(&panel);
  grid.OnDblClick(&grid);
  EXPECT_EQ(form.Clicks, (std::vector<TObject*>{&panel, &grid}));
  bool accept = true;
  // The event takes accept by reference; it starts as true, so false afterwards proves that the
  // form's handler ran.
  form.ZedaTable1->OnFilterRecord(form.ZedaTable1, accept);
  EXPECT_FALSE(accept);

  TTestDatabase& database = *form.ZedaDatabase1;
  EXPECT_EQ(database.DatabaseLanguage, "Bulgarian or Russian");
  EXPECT_EQ(database.Database, "C:\\Zeda\\Demos\\image.mdb");
  EXPECT_EQ(database.SystemDatabase, "system.mdb");
  EXPECT_EQ(database.DefaultCursorDriver, -1);
  EXPECT_TRUE(database.Connected());
  EXPECT_TRUE(database.ConnectedWhileLoading);
  EXPECT_EQ(database.DesignLeft(), 8);
  EXPECT_EQ(database.DesignTop(), 8);

  TTestTable& table = *form.ZedaTable1;
  EXPECT_EQ(table.Database(), &database);
  EXPECT_EQ(table.TableName, "Table1");
  EXPECT_TRUE(table.OpenOptions.Empty());
  EXPECT_TRUE(table.Active());
  EXPECT_EQ(table.DesignLeft(), 40);
  EXPECT_EQ(form.DataSource1->DataSet, &table);
  EXPECT_EQ(form.DataSource1->DesignLeft(), 72);

  // The state is a set of flags; an empty one means that loading has ended for the component and
  // that no other state was left behind.
  for (int i = 0; i < form.ComponentCount(); ++i) {
    EXPECT_TRUE(form.Components(i)->ComponentState().Empty()) << form.Components(i)->Name();
  }
  EXPECT_TRUE(form.ComponentState().Empty());
}

TEST_F(FormReaderTest, WritersRunInStoredOrderAndReferencesAfterTheWholeDescription) {
  TImageDemoForm form(nullptr);
  ReadRootComponent(form, fixture());

  // The database's writers in stored order; Connected, the last one, runs while loading.
  EXPECT_EQ(entriesOf("ZedaDatabase1"),
            (std::vector<std::string>{"ComponentVersion", "Exclusive", "DatabaseLanguage", "DatabaseType", "Database",
                                      "ReadOnly", "UserName", "SystemDatabase", "EngineType", "Version", "Workspace",
                                      "DefaultCursorDriver", "QueryTimeout", "Connected", "FinishLoading"}));
  // Active is logged before Database because a reference waits until the whole description is
  // read. The table therefore has no database yet when Active is set, and opening it has to wait
  // for its loaded notification.
  EXPECT_EQ(entriesOf("ZedaTable1"),
            (std::vector<std::string>{"CacheBlobs", "TableName", "TableType", "LockType", "OpenOptions",
                                      "UseBrackets", "Active", "Database", "FinishLoading"}));

  // References are set once everything is read, in stored order; then the loaded notifications
  // run, the root's first, the others in creation order.
  std::vector<std::string> afterRead(Log().begin() + static_cast<long>(positionOf("ZedaDBImage1.DataSource")),
                                     Log().end());
  // The tail of the log begins at the first reference that is set. A property setter running later
  // than that would appear in the list compared next and make it differ.
  EXPECT_GT(positionOf("ZedaDBImage1.DataSource"), positionOf("ZedaTable1.Active"));
  EXPECT_EQ(afterRead, (std::vector<std::string>{"ZedaDBImage1.DataSource", "DBGrid1.DataSource",
                                                 "ZedaTable1.Database", "DataSource1.DataSet",
                                                 "Form1.FinishLoading", "ZedaDBImage1.FinishLoading", "Label1.FinishLoading",
                                                 "DBGrid1.FinishLoading", "Panel2.FinishLoading",
                                                 "Label2.FinishLoading", "ZedaDatabase1.FinishLoading",
                                                 "ZedaTable1.FinishLoading", "DataSource1.FinishLoading"}));
}

TEST_F(FormReaderTest, WritingWhatWasReadGivesTheSameText) {
  TImageDemoForm form(nullptr);
  ReadRootComponent(form, fixture());
  std::string written = WriteComponentText(form);
  // Equality of the whole text needs a fixture in the writer's own layout, order and spelling. A
  // line the writer would phrase differently breaks this test even if it is read correctly.
  EXPECT_EQ(written, fixture());

  TImageDemoForm again(nullptr);
  ReadRootComponent(again, written);
  EXPECT_EQ(WriteComponentText(again), written);
}

TEST_F(FormReaderTest, AFailingLoadedNotificationIsReportedOnceAndTheFormStillLoads) {
  std::string text = fixture();
  // 20 is the length of the text replaced: 9 characters for the name, 3 for the equals sign with
  // its spaces and 8 for the quoted value.
  text.replace(text.find("TableName = 'Table1'"), 20, "TableName = 'Missing'");
  // An error in a loaded notification goes to the application's exception handler and not to the
  // caller of ReadRootComponent, so the capture has to be in place before the read.
  ApplicationExceptionCapture capture;
  TImageDemoForm form(nullptr);
  ReadRootComponent(form, text);

  ASSERT_EQ(capture.Entries().size(), 1u);
  EXPECT_EQ(capture.Entries()[0].message, "Table Missing does not exist");
  EXPECT_EQ(capture.Entries()[0].sender, form.ZedaTable1);
  EXPECT_FALSE(form.ZedaTable1->Active());
  // The reference was set before the loaded notifications ran, so the table's failure does not
  // undo it.
  EXPECT_EQ(form.DataSource1->DataSet, form.ZedaTable1);
  EXPECT_EQ(Log().back(), "DataSource1.FinishLoading");  // the components after it still heard
  for (int i = 0; i < form.ComponentCount(); ++i) EXPECT_FALSE(form.Components(i)->IsLoading());
}

TEST_F(FormReaderTest, PasswordsAreLoadedButNeverWritten) {
  auto root = CreateComponentFromText(
      "object Form1: TTestForm\n"
      "  object Db: TTestDatabase\n"
      "    UserName = 'Sam'\n"
      "    Password = 'secret'\n"
      "    DatabasePassword = 'file secret'\n"
      "  end\n"
      "end\n");
  auto* database = dynamic_cast<TTestDatabase*>(root->FindComponent("Db"));
  ASSERT_NE(database, nullptr);
  EXPECT_EQ(database->Password, "secret");
  EXPECT_EQ(database->DatabasePassword, "file secret");
  std::string written = WriteComponentText(*root);
  // Shows that the component and its ordinary properties were written; without this, the missing
  // passwords below would prove nothing.
  EXPECT_NE(written.find("UserName = 'Sam'"), std::string::npos);
  EXPECT_EQ(written.find("secret"), std::string::npos);
  // One search covers both properties, since DatabasePassword contains Password too. In the same
  // way "secret" above also matches "file secret".
  EXPECT_EQ(written.find("Password"), std::string::npos);
}

TEST_F(FormReaderTest, StringListsNilAndNamesInAnyCase) {
  auto root = CreateComponentFromText(
      "OBJECT Form1: ttestform\n"
      "  object Table: TTestTable\n"
      "    sql.strings = (\n"
      "      'select *'\n"
      "      'from ' + 'T')\n"
      "    DATABASE = nil\n"
      "    OnFilterRecord = nil\n"
      "  end\n"
      "  object Grid: TTestGrid\n"
      "    Columns = <>\n"
      "    Options = [dgTitles]\n"
      "  end\n"
      "end\n");
  // The class is found without regard to case, and the object reports the registered spelling, not
  // the one in the text.
  EXPECT_EQ(root->ClassName(), "TTestForm");
  auto* table = dynamic_cast<TTestTable*>(root->FindComponent("table"));
  ASSERT_NE(table, nullptr);
  EXPECT_EQ(table->SQL.Text(), "select *\r\nfrom T\r\n");
  // Assigning nil to Database still runs its setter, so it has an entry, after SQL like other
  // references.
  EXPECT_EQ(entriesOf("Table"), (std::vector<std::string>{"SQL", "Database", "FinishLoading"}));
  std::string written = WriteComponentText(*root);
  // The writer uses the declared spelling of the property and stores each line in one piece, not
  // in the two pieces that were read.
  EXPECT_NE(written.find("    SQL.Strings = (\n      'select *'\n      'from T')\n"), std::string::npos);
  EXPECT_NE(written.find("    Options = [dgTitles]\n"), std::string::npos);
  EXPECT_EQ(written.find("Columns"), std::string::npos);  // empty collections are not stored
}

// Each kind of bad description: the error names the line and the property or object, and every
// component the read created is gone again.
struct BadCase {
  // Becomes part of the test's name, so it must be unique and made of letters, digits or
  // underscores. The test also looks for SettersOwnError by this name.
  const char* name;
  // Must occur in the fixture, or the test stops. The first occurrence is the one replaced, so the
  // text has to be specific enough to hit the intended line.
  const char* replace;  // a line of the fixture...
  const char* with;     // ...and what it becomes
  // Compared in full, line number included; adding or removing a fixture line shifts the numbers
  // of the cases after it.
  const char* message;  // the error's message
};

const BadCase kBadCases[] = {
    {"Truncated", "    Top = 8\n  end\nend\n", "    Top = 8\n",
     "Line 122: DataSource1: the text ends inside DataSource1 (missing 'end')"},
    {"UnknownClass", "object DBGrid1: TTestGrid", "object DBGrid1: TTestGridX", "Line 41: DBGrid1: unknown class TTestGridX"},
    {"UnknownProperty", "    TabOrder = 0", "    TabOrdr = 0", "Line 47: DBGrid1.TabOrdr: TTestGrid has no property TabOrdr"},
    {"UnknownNestedProperty", "    TitleFont.Height = -11", "    TitleFont.Heigth = -11",
     "Line 50: DBGrid1.TitleFont.Heigth: TTestFont has no property Heigth"},
    {"StringForInteger", "    TabOrder = 0", "    TabOrder = '0'", "Line 47: DBGrid1.TabOrder: expected an integer, found a string"},
    {"IntegerForBoolean", "    Center = True", "    Center = 1", "Line 21: ZedaDBImage1.Center: expected a Boolean, found an integer"},
    {"UnknownEnumValue", "  BorderStyle = bsDialog", "  BorderStyle = bsDialogue",
     "Line 4: Form1.BorderStyle: bsDialogue is not a value of TFormBorderStyle"},
    {"UnknownSetValue", "    OpenOptions = []", "    OpenOptions = [dbDenyWrite, dbFast]",
     "Line 110: ZedaTable1.OpenOptions: dbFast is not a value of TOO"},
    {"UnknownIdent", "  Font.Color = clWindowText", "  Font.Color = clWindowTxt",
     "Line 9: Form1.Font.Color: unknown identifier clWindowTxt"},
    {"OutOfRange", "    TabOrder = 0", "    TabOrder = 4294967296",
     "Line 47: DBGrid1.TabOrder: 4294967296 is out of range (-2147483648 to 2147483647)"},
    {"ValueForObject", "  Font.Name = 'MS Sans Serif'", "  Font = 'MS Sans Serif'",
     "Line 11: Form1.Font: expected the object's own properties (Font.Name = ...), found a string"},
    {"UnresolvedReference", "    DataSet = ZedaTable1", "    DataSet = ZedaTable9",
     "Line 119: DataSource1.DataSet: no component named ZedaTable9"},
    {"ReferenceOfWrongClass", "    DataSet = ZedaTable1", "    DataSet = Label1",
     "Line 119: DataSource1.DataSet: Label1 is a TTestLabel, not a TTestTable"},
    {"NameClash", "object Label2: TTestLabel", "object Label1: TTestLabel",
     "Line 75: Label1: A component named Label1 already exists in Form1"},
    {"PropertyAfterObject", "  object ZedaDatabase1: TTestDatabase", "  Tag = 5\n  object ZedaDatabase1: TTestDatabase",
     "Line 85: Form1: property Tag after a nested object"},
    {"FieldOfOtherClass", "object Label1: TTestLabel", "object Label1: TTestPanel",
     "Line 34: Label1: Field Label1 of TImageDemoForm cannot hold a TTestPanel"},
    {"UnknownHandler", "    OnClick = Panel2Click", "    OnClick = Panel3Click",
     "Line 74: Panel2.OnClick: TImageDemoForm has no handler method Panel3Click"},
    {"HandlerOfOtherType", "    OnFilterRecord = TableFilter", "    OnFilterRecord = Panel2Click",
     "Line 113: ZedaTable1.OnFilterRecord: The handler Panel2Click does not fit this event"},
    {"CorruptBinary", "      0000FF00000000FF00000000FF00FFFFFF00}", "      0000FF00}",
     "Line 22: ZedaDBImage1.Picture.Data: Picture data is truncated"},
    {"OddHex", "      0000FF00000000FF00000000FF00FFFFFF00}", "      0000FF00000000FF00000000FF00FFFFFF0}",
     "Line 25: ZedaDBImage1.Picture.Data: binary data with an odd number of hexadecimal digits"},
    {"UnterminatedString", "    DataField = 'Image'", "    DataField = 'Image", "Line 30: ZedaDBImage1.DataField: unterminated string"},
    {"SettersOwnError", "    Database = 'C:\\Zeda\\Demos\\image.mdb'", "    Database = ''", "Database property is not defined"},
};

// Inherits SetUp and TearDown, so the classes are registered and the instances counted for each
// case separately.
class BadDescriptionTest : public FormReaderTest, public testing::WithParamInterface<BadCase> {};

TEST_P(BadDescriptionTest, RaisesNamingLineAndPropertyAndFreesWhatItCreated) {
  const BadCase& bad = GetParam();
  std::string text = fixture();
  size_t at = text.find(bad.replace);
  ASSERT_NE(at, std::string::npos) << bad.replace;
  text.replace(at, std::strlen(bad.replace), bad.with);

  ApplicationExceptionCapture capture;
  {
    TImageDemoForm form(nullptr);
    try {
      ReadRootComponent(form, text);
      // Not FAIL, which would return at once: the checks after the try block are meant to run in
      // this case too.
      ADD_FAILURE() << "no error";
    } catch (const Exception& e) {
      EXPECT_EQ(e.Message(), bad.message);
      // The two sides are equal when each case but SettersOwnError raises an EParserError and that
      // one raises some other Exception.
      EXPECT_EQ(dynamic_cast<const EParserError*>(&e) != nullptr, std::string(bad.name) != "SettersOwnError");
    }
    // The root belongs to the caller and survives the failed read, but it must be free of the
    // components, field values and parent links the read had added.
    EXPECT_EQ(form.ComponentCount(), 0);
    EXPECT_EQ(LiveInstances(), 1);  // the form itself
    EXPECT_EQ(form.Label1, nullptr);
    EXPECT_TRUE(form.Controls().empty());
    EXPECT_FALSE(form.IsLoading());
  }
  // An error that stops the read reaches the caller alone; it must not be reported to the
  // application's handler as well.
  EXPECT_TRUE(capture.Entries().empty());
  // Here the reader creates the root too, so after the error TearDown checks that the root itself
  // was freed.
  EXPECT_THROW(CreateComponentFromText(text), Exception);
}

INSTANTIATE_TEST_SUITE_P(Cases, BadDescriptionTest, testing::ValuesIn(kBadCases),
                         [](const testing::TestParamInfo<BadCase>& info) { return info.param.name; });

TEST_F(FormReaderTest, RootClassAndRegistration) {
  // TTestForm is the ancestor, and it cannot take a description of the derived TImageDemoForm. The
  // opposite direction, tested below, works because a derived form has all that its ancestor has.
  TTestForm plain(nullptr);
  try {
    ReadRootComponent(plain, fixture());
    FAIL() << "no error";
  } catch (const EParserError& e) {
    EXPECT_EQ(e.Line(), 1);
    EXPECT_EQ(e.Message(), "Line 1: Form1: the description is of class TImageDemoForm, not of TTestForm");
  }
  // A derived root takes its ancestor's description.
  TImageDemoForm derived(nullptr);
  ReadRootComponent(derived, "object Main: TTestForm\n  Caption = 'x'\nend\n");
  EXPECT_EQ(derived.Name(), "Main");
  EXPECT_EQ(derived.Caption, "x");

  EXPECT_THROW(CreateComponentFromText("object A: TNoSuchForm\nend\n"), EParserError);
}

TEST_F(FormReaderTest, ComponentClassesOfTheRootsFieldsNeedNoRegistration) {
  // With the registry entry gone, the class can still be found through the form's published field
  // DBGrid1. TTestForm has no such field, so the same object is an error there.
  UnregisterClass(TTestGrid::StaticClassInfo());
  TImageDemoForm form(nullptr);
  ReadRootComponent(form, "object F: TImageDemoForm\n  object DBGrid1: TTestGrid\n  end\nend\n");
  EXPECT_NE(form.DBGrid1, nullptr);
  TTestForm plain(nullptr);
  EXPECT_THROW(ReadRootComponent(plain, "object F: TTestForm\n  object DBGrid1: TTestGrid\n  end\nend\n"),
               EParserError);
  // The registry outlasts this test, so TTestGrid is put back.
  RegisterTestClasses();
}

TEST_F(FormReaderTest, InheritedDescriptionsBuildOnTheAncestors) {
  RegisterFormResource("TTestForm", "object Base: TTestForm\n  Caption = 'Base'\n"
                                    "  object Label1: TTestLabel\n    Caption = 'one'\n  end\nend\n");
  RegisterFormResource("TImageDemoForm", "inherited Derived: TImageDemoForm\n  ClientWidth = 300\n"
                                         "  inherited Label1: TTestLabel\n    Caption = 'two'\n  end\nend\n");
  TImageDemoForm form(nullptr);
  // Reads the ancestor's description first and the form's own on top of it. Caption therefore
  // stays "Base" where the derived text is silent, while the name and the label's caption are
  // replaced.
  EXPECT_TRUE(InitInheritedComponent(form));
  EXPECT_EQ(form.Name(), "Derived");
  EXPECT_EQ(form.Caption, "Base");
  EXPECT_EQ(form.ClientWidth, 300);
  ASSERT_NE(form.Label1, nullptr);
  EXPECT_EQ(form.Label1->Caption, "two");
  // "inherited Label1" changes the label made by the ancestor's description; a second label would
  // make this 2.
  EXPECT_EQ(form.ComponentCount(), 1);
  // The two descriptions are two complete reads, each ending with its own loaded notifications, so
  // a component of the ancestor is notified twice.
  EXPECT_EQ(entriesOf("Label1"), (std::vector<std::string>{"Caption", "FinishLoading", "Caption", "FinishLoading"}));

  // An inherited component that is not there, or of another class.
  TImageDemoForm other(nullptr);
  // Nothing was read into this form before, so there is no Label1 to build on, and the reader
  // raises an error and does not create one.
  EXPECT_THROW(ReadRootComponent(other, "inherited D: TImageDemoForm\n  inherited Label1: TTestLabel\n  end\nend\n"),
               EParserError);
  // Form resources are registered globally and would otherwise still be there for later tests.
  UnregisterFormResource("TTestForm");
  UnregisterFormResource("TImageDemoForm");
  TTestDataSource none(nullptr);
  // A class without a description is no error: the result is false and nothing is read.
  EXPECT_FALSE(InitInheritedComponent(none));
}

TEST_F(FormReaderTest, EveryTruncationOfTheFormIsAnErrorAndLeavesNothing) {
  std::string text = fixture();
  // The longest prefix tried has size() - 2 characters and ends in "en". One character more would
  // give a complete text, because the last "end" needs no line break after it.
  for (size_t length = 0; length + 1 < text.size(); ++length) {  // all but the final line break
    TImageDemoForm form(nullptr);
    EXPECT_THROW(ReadRootComponent(form, std::string_view(text).substr(0, length)), EParserError) << length;
    ASSERT_EQ(form.ComponentCount(), 0) << length;
  }
}

// Random damage to the description: it loads or raises, and never crashes or leaks.
TEST_F(FormReaderTest, DamagedDescriptionsLoadOrRaiseCleanly) {
  const std::string original = fixture();
  // Characters that carry meaning in the syntax, a null character, and two bytes that break UTF-8:
  // \xC3 opens a two-byte sequence and \xFF is not valid anywhere.
  const char replacements[] = {'\0', '\'', '#', '{', '}', '<', '>', '(', ')', '[', ']', '=', '.', '+', '-', '$',
                               '0', '9', 'x', ' ', '\n', '\xC3', '\xFF'};
  // A fixed seed gives the same 3000 texts in each run, so a failure can be repeated.
  uint32_t seed = 12345;
  // A linear congruential generator on wrapping 32-bit arithmetic. The comma operator advances the
  // seed first and then returns it without its low 8 bits, whose short periods would show in the
  // small remainders taken below.
  auto next = [&seed] { return seed = seed * 1103515245 + 12345, seed >> 8; };
  // Some damaged texts still read but fail in a loaded notification; those errors land here and
  // are not thrown.
  ApplicationExceptionCapture capture;
  for (int round = 0; round < 3000; ++round) {
    std::string text = original;
    for (int edits = 1 + next() % 3; edits > 0; --edits) {
      size_t at = next() % text.size();
      switch (next() % 3) {
        case 0: text[at] = replacements[next() % sizeof replacements]; break;
        // Removes 1 to 8 characters; erase stops at the end of the text if fewer are left. Three
        // edits take away 24 at most, so the text does not become empty and the remainder by its
        // size stays defined.
        case 1: text.erase(at, 1 + next() % 8); break;
        default: text.insert(at, 1, replacements[next() % sizeof replacements]); break;
      }
    }
    {
      TImageDemoForm form(nullptr);
      try {
        ReadRootComponent(form, text);
        EXPECT_FALSE(form.IsLoading());
      } catch (const Exception&) {
        EXPECT_EQ(form.ComponentCount(), 0) << text;
      }
    }
    // The inner block has destroyed the form by now, so the count must be 0 whether the text was
    // loaded or refused. ASSERT ends the test at the first text that leaks.
    ASSERT_EQ(LiveInstances(), 0) << text;
  }
}

TEST_F(FormReaderTest, ReferencesReachTheRootAndComponentsOfComponents) {
  TTestForm root(nullptr);
  // Made before the read and owned in two levels, so the description can refer to components it
  // does not contain itself.
  auto* holder = new TTestDatabase(&root);
  holder->SetName("Holder");
  auto* table = new TTestTable(holder);
  table->SetName("Table");
  ReadRootComponent(root,
                    "object Root: TTestForm\n"
                    "  object Source: TTestDataSource\n"
                    "    DataSet = Holder.Table\n"
                    "  end\n"
                    "  object Other: TTestTable\n"
                    "    Encrypter = root\n"
                    "  end\n"
                    "end\n");
  auto* source = dynamic_cast<TTestDataSource*>(root.FindComponent("Source"));
  auto* other = dynamic_cast<TTestTable*>(root.FindComponent("Other"));
  ASSERT_TRUE(source && other);
  EXPECT_EQ(source->DataSet, table);
  // The root is not among its own components, so a reference to it must be matched against its own
  // name, here set by the same description and written in another case.
  EXPECT_EQ(other->Encrypter(), &root);
  std::string written = WriteComponentText(root);
  // Table belongs to Holder and not to the root, so the writer has to give the path through its
  // owner for the reference to be found again.
  EXPECT_NE(written.find("DataSet = Holder.Table\n"), std::string::npos);
  EXPECT_NE(written.find("Encrypter = Root\n"), std::string::npos);
}

}  // namespace
