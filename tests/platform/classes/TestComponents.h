/*
 * Declares a small family of components for testing properties, form loading and object lifetime.
 * Controls nest through a parent link that both sides keep, while a grid or image points to a data
 * source, the data source to a table, and the table to a database. These links do not own their
 * targets. Published members are registered in each class's DeclarePublished, and the Logged
 * helper makes their writers leave a trace. LiveCounter members let tests see whether components
 * were destroyed.
 */
#pragma once
// Test component classes shaped like the ones the form descriptions of the programs use: a form,
// visual controls that nest, a database, a table, a data source, a grid with columns, a picture
// control with binary picture data, and an "encrypter" reached only by property names. Their
// writers note themselves in Log() so tests can check the order in which they ran.

#include <string>
#include <vector>

#include "platform/classes/Collection.h"
#include "platform/classes/Component.h"

namespace testing_classes {

// "Component.Property" for each writer that ran, "Component.FinishLoading" for each loaded
// notification, in order.
std::vector<std::string>& Log();
// Adds one entry made of the component's current name, a dot and the given text.
void Note(const TComponent& component, const std::string& what);
// Instances of the test classes alive now.
int LiveInstances();

// Call it before looking one of these classes up by name.
void RegisterTestClasses();

// Counts the object that holds it. The component classes that derive directly from TComponent have
// one as a member, and controls inherit the one in TTestControl; a second in a derived control
// would count it twice. Copying is deleted, so no copy can lower the count without having raised
// it.
struct LiveCounter {
  LiveCounter();
  LiveCounter(const LiveCounter&) = delete;
  ~LiveCounter();
};

// A published data member whose writer notes itself.
template <typename T, typename V, typename B>
auto Logged(TPublished<T>& p, const char* name, V B::*field) {
  // The owner B of the field may be a base of T, so a class can publish an inherited member. The
  // setter keeps the name as a bare pointer, so pass a string literal. It notes the write before
  // storing the value, and the returned declaration can be extended, for example with Default().
  return p.Property(name, field, [field, name](T& self, const V& value) {
    Note(self, name);
    self.*field = value;
  });
}

// The order fixes the ordinals, and TypeInfoOf lists the names in the same order. Insert a value
// in both places.
enum class TFontStyle { fsBold, fsItalic, fsUnderline, fsStrikeOut };
const TEnumInfo& TypeInfoOf(TFontStyle);
using TFontStyles = TSet<TFontStyle>;

extern const TIdentMap kColorIdents;
extern const TIdentMap kCharsetIdents;

// A font held by value inside its component. Setting it through a property copies into the
// existing object by Assign, so its address stays the same.
class TTestFont : public TPersistent {
  ZEDA_CLASS(TTestFont, TPersistent)

public:
  int Charset = 1;
  int Color = 0;
  int Height = -11;
  std::string Name = "MS Sans Serif";
  TFontStyles Style;
  // Goes up by one for each property write and for each Assign from another font. It is not
  // published and takes no part in comparison.
  int Changes = 0;
  void Assign(const TPersistent& source) override;
  bool operator==(const TTestFont& other) const;

private:
  static void DeclarePublished(TPublished<TTestFont>& p);
};

// Bytes stored as Data: the graphic's class name as a length-prefixed text, the 32-bit length of
// the file that follows, and the file.
class TTestPicture : public TPersistent {
  ZEDA_CLASS(TTestPicture, TPersistent)

public:
  // The two parts of the stored data. Reading replaces both together, or neither if the data is
  // cut short.
  std::string GraphicClass;
  std::string File;
  void DefineProperties(TFiler& filer) override;
};

class TTestWinControl;

// Base of the visual classes. It holds the position, the link to the parent and the counter that
// derived controls share. The parent is separate from the owner passed to the constructor: the
// owner goes to TComponent, and the parent is set by SetParentComponent.
class TTestControl : public TComponent {
  ZEDA_CLASS(TTestControl, TComponent)

public:
  explicit TTestControl(TComponent* owner);
  ~TTestControl() override;
  int Left = 0;
  int Top = 0;
  int Width = 0;
  int Height = 0;
  TTestWinControl* Parent() const { return parent_; }

  // Tells that this kind of component belongs inside a parent, and is true even while none is set.
  // GetChildren relies on it to leave controls out of the root's list of parentless components.
  bool HasParent() const override { return true; }
  TComponent* GetParentComponent() const override;
  void SetParentComponent(TComponent* parent) override;
  void FinishLoading() override;

private:
  // Lets the parent's destructor clear parent_ in its children.
  friend class TTestWinControl;
  static void DeclarePublished(TPublished<TTestControl>& p);
  // Not owned. When set, this control appears in the parent's controls_ list; SetParentComponent
  // and both destructors keep it so.
  TTestWinControl* parent_ = nullptr;
  LiveCounter counter_;
};

// A control that can contain others. Its destructor detaches the children but does not delete
// them.
class TTestWinControl : public TTestControl {
  ZEDA_CLASS(TTestWinControl, TTestControl)

public:
  using TTestControl::TTestControl;
  ~TTestWinControl() override;
  const std::vector<TTestControl*>& Controls() const { return controls_; }
  // Its controls; for the root, then the owned components without a parent.
  void GetChildren(const ChildProc& proc, TComponent* root) override;

private:
  friend class TTestControl;
  // Not owned, in the order the controls were attached. GetChildren reports them in that order.
  std::vector<TTestControl*> controls_;
};

class TTestLabel : public TTestControl {
  ZEDA_CLASS(TTestLabel, TTestControl)

public:
  using TTestControl::TTestControl;
  std::string Caption;

private:
  static void DeclarePublished(TPublished<TTestLabel>& p);
};

class TTestPanel : public TTestWinControl {
  ZEDA_CLASS(TTestPanel, TTestWinControl)

public:
  using TTestWinControl::TTestWinControl;
  std::string Caption;
  // Part of the panel itself, so it needs no allocation and is never null.
  TTestFont Font;
  TNotifyEvent OnClick;

private:
  static void DeclarePublished(TPublished<TTestPanel>& p);
};

enum class TFormBorderStyle { bsNone, bsSingle, bsSizeable, bsDialog, bsToolWindow, bsSizeToolWin };
const TEnumInfo& TypeInfoOf(TFormBorderStyle);
enum class TPosition { poDesigned, poDefault, poDefaultPosOnly, poDefaultSizeOnly, poScreenCenter };
const TEnumInfo& TypeInfoOf(TPosition);

// The top of a visual tree. As the root it also reports the owned components that have no visual
// place.
class TTestForm : public TTestWinControl {
  ZEDA_CLASS(TTestForm, TTestWinControl)

public:
  using TTestWinControl::TTestWinControl;
  // Turns the answer of TTestControl around: a form stands on its own, so it is not expected
  // inside a parent.
  bool HasParent() const override { return false; }
  TFormBorderStyle BorderStyle = TFormBorderStyle::bsSizeable;
  std::string Caption;
  int ClientHeight = 0;
  int ClientWidth = 0;
  TTestFont Font;
  TPosition Position = TPosition::poDesigned;
  int PixelsPerInch = 96;
  int TextHeight = 13;

private:
  static void DeclarePublished(TPublished<TTestForm>& p);
};

// Imitates a database connection without opening anything. Connecting succeeds as soon as Database
// is not empty.
class TTestDatabase : public TComponent {
  ZEDA_CLASS(TTestDatabase, TComponent)

public:
  explicit TTestDatabase(TComponent* owner) : TComponent(owner) {}
  std::string DatabaseType = "Access";
  std::string Database;
  std::string DatabaseLanguage;
  bool Exclusive = false;
  bool ReadOnly = false;
  std::string UserName = "Admin";
  std::string Password;
  std::string DatabasePassword;
  std::string SystemDatabase;
  int EngineType = 2;
  std::string Version = "3.5";
  std::string Workspace = "DaoWorkspace";
  int DefaultCursorDriver = -1;
  int QueryTimeout = 60;
  bool Connected() const { return connected_; }
  void SetConnected(bool value);
  void SetDatabaseType(const std::string& value);
  // Records whether the last successful SetConnected call, true or false, came during loading.
  bool ConnectedWhileLoading = false;
  TNotifyEvent OnAfterConnect;
  void FinishLoading() override;

private:
  static void DeclarePublished(TPublished<TTestDatabase>& p);
  // Written by SetConnected alone, so a true value means that a database name was present at that
  // moment.
  bool connected_ = false;
  LiveCounter counter_;
};

enum class TOO {
  dbDenyWrite, dbDenyRead, dbReadOnly, dbAppendOnly, dbInconsistent, dbConsistent,
  dbSQLPassThrough, dbFailOnError, dbForwardOnly, dbSeeChanges, dbRunAsync, dbExecDirect
};
const TEnumInfo& TypeInfoOf(TOO);
using TOOSet = TSet<TOO>;

// A table that can be active only while it has a database. Activation is delayed during loading,
// because the database may be set up later than the table.
class TTestTable : public TComponent {
  ZEDA_CLASS(TTestTable, TComponent)

public:
  explicit TTestTable(TComponent* owner) : TComponent(owner) {}
  bool CacheBlobs = false;
  std::string TableName;
  TStringList SQL;
  int TableType = 2;
  int LockType = 3;
  TOOSet OpenOptions;
  bool UseBrackets = true;
  TTestDatabase* Database() const { return database_; }
  void SetDatabase(TTestDatabase* database);
  TComponent* Encrypter() const { return encrypter_; }
  void SetEncrypter(TComponent* encrypter);
  void SetSQL(const TStrings& lines);
  bool Active() const { return active_; }
  void SetActive(bool value);
  // The bool is passed by reference, so a handler gives its answer by changing it.
  TEvent<TTestTable*, bool&> OnFilterRecord;
  void FinishLoading() override;

protected:
  void ComponentNotice(TComponent* component, TOperation operation) override;

private:
  static void DeclarePublished(TPublished<TTestTable>& p);
  void open();
  // Not owned. Each non-null pointer is matched by a free notification, so change it through its
  // setter; ComponentNotice clears it on removal.
  TTestDatabase* database_ = nullptr;
  TComponent* encrypter_ = nullptr;
  bool active_ = false;
  // Holds the value given to SetActive during loading. FinishLoading reads it and opens the table
  // if it is true.
  bool activeWhenLoaded_ = false;
  LiveCounter counter_;
};

class TTestDataSource : public TComponent {
  ZEDA_CLASS(TTestDataSource, TComponent)

public:
  explicit TTestDataSource(TComponent* owner) : TComponent(owner) {}
  // A plain pointer that is not owned. ComponentNotice sets it to null when the table is removed.
  TTestTable* DataSet = nullptr;
  void FinishLoading() override;

protected:
  void ComponentNotice(TComponent* component, TOperation operation) override;

private:
  static void DeclarePublished(TPublished<TTestDataSource>& p);
  LiveCounter counter_;
};

// One item of the grid's Columns. It has no counter, so LiveInstances() does not include columns.
class TTestColumn : public TCollectionItem {
  ZEDA_CLASS(TTestColumn, TCollectionItem)

public:
  // Takes the collection it belongs to, not an owner as components do.
  explicit TTestColumn(TCollection& collection) : TCollectionItem(collection) {}
  std::string FieldName;
  int Width = 64;
  void Assign(const TPersistent& source) override;

private:
  static void DeclarePublished(TPublished<TTestColumn>& p);
};

// Thirteen options, whose order must match the names in TypeInfoOf.
enum class TGridOption {
  dgEditing, dgAlwaysShowEditor, dgTitles, dgIndicator, dgColumnResize, dgColLines, dgRowLines,
  dgTabs, dgRowSelect, dgAlwaysShowSelection, dgConfirmDelete, dgCancelOnExit, dgMultiSelect
};
const TEnumInfo& TypeInfoOf(TGridOption);
using TGridOptions = TSet<TGridOption>;
extern const TGridOptions kDefaultGridOptions;

class TTestGrid : public TTestControl {
  ZEDA_CLASS(TTestGrid, TTestControl)

public:
  // The collection receives the description of TTestColumn, which tells it the class of its items.
  explicit TTestGrid(TComponent* owner) : TTestControl(owner), Columns(TTestColumn::StaticClassInfo()) {}
  TTestDataSource* DataSource = nullptr;
  int TabOrder = 0;
  TTestFont TitleFont;
  // Starts equal to the default that DeclarePublished names. The constant is defined in another
  // source file, so a grid should not be created during static initialization.
  TGridOptions Options = kDefaultGridOptions;
  TCollection Columns;
  TNotifyEvent OnDblClick;

protected:
  void ComponentNotice(TComponent* component, TOperation operation) override;

private:
  static void DeclarePublished(TPublished<TTestGrid>& p);
};

class TTestDBImage : public TTestControl {
  ZEDA_CLASS(TTestDBImage, TTestControl)

public:
  using TTestControl::TTestControl;
  bool Center = false;
  TTestPicture Picture;
  bool AddAccessHeader = false;
  bool AddBDEHeader = false;
  bool AutoDisplay = true;
  // Starts at 1.0, the default declared for it. An integer variant such as 2 is converted to 2.0
  // on writing.
  double Zoom = 1.0;
  std::string DataField;
  TTestDataSource* DataSource = nullptr;
  bool ReadOnly = false;

protected:
  void ComponentNotice(TComponent* component, TOperation operation) override;

private:
  static void DeclarePublished(TPublished<TTestDBImage>& p);
};

// The image program's main window class: its component fields and one handler.
class TImageDemoForm : public TTestForm {
  ZEDA_CLASS(TImageDemoForm, TTestForm)

public:
  using TTestForm::TTestForm;
  // These fields start as null and do not own what they point to. DeclarePublished ties them to
  // component names, so name and type both matter.
  TTestDatabase* ZedaDatabase1 = nullptr;
  TTestTable* ZedaTable1 = nullptr;
  TTestDataSource* DataSource1 = nullptr;
  TTestGrid* DBGrid1 = nullptr;
  TTestDBImage* ZedaDBImage1 = nullptr;
  TTestLabel* Label1 = nullptr;
  TTestPanel* Panel2 = nullptr;
  // Senders in the order of the clicks, with repeats kept. The pointers are not owned, so compare
  // them rather than use them once a sender may be gone.
  std::vector<TObject*> Clicks;
  void Panel2Click(TObject* sender) { Clicks.push_back(sender); }
  // Rejects each record by setting accept to false, whatever it was before.
  void TableFilter(TTestTable*, bool& accept) { accept = false; }

private:
  static void DeclarePublished(TPublished<TImageDemoForm>& p);
};

// Encodes by reversing the text: setting one property computes the other.
class TTestEncrypter : public TComponent {
  ZEDA_CLASS(TTestEncrypter, TComponent)

public:
  explicit TTestEncrypter(TComponent* owner) : TComponent(owner) {}

private:
  static void DeclarePublished(TPublished<TTestEncrypter>& p);
  // Each text is the reverse of the other. Both start empty, and the two property setters update
  // them together, so keep that pairing in new code.
  std::string encoded_;
  std::string decoded_;
  LiveCounter counter_;
};

}  // namespace testing_classes
