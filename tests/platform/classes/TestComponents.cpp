/*
 * Publishes the members of the test components by name and gives them the small behaviours that
 * tests observe. Each DeclarePublished lists a class's properties in order, and many of the
 * writers add an entry to the shared Log() before they store the value. Some setters do more: a
 * new database type empties the database name, connecting needs that name, and a table opens only
 * on a connected database. While a form loads, a table merely remembers Active and opens in
 * FinishLoading. Components that point at others clear those pointers in ComponentNotice when the
 * target is removed.
 */
#include "TestComponents.h"

#include <algorithm>

#include "platform/classes/ClassRegistry.h"
#include "platform/classes/Errors.h"

namespace testing_classes {

namespace {
// Changed only by LiveCounter's constructor and destructor. It is a plain int, so components must
// not be created or destroyed on several threads at once.
int liveInstances = 0;
}

// The list is created on the first call and shared from then on. Callers get a reference, so a
// test can clear old entries before it checks an order.
std::vector<std::string>& Log() {
  static std::vector<std::string> log;
  return log;
}

// Uses the name the component has at this moment. One that is still unnamed gives an entry that
// starts with the dot, such as ".Left".
void Note(const TComponent& component, const std::string& what) { Log().push_back(component.Name() + "." + what); }

int LiveInstances() { return liveInstances; }
LiveCounter::LiveCounter() { ++liveInstances; }
LiveCounter::~LiveCounter() { --liveInstances; }

// Makes these classes known by name to GetClass. TTestColumn is not listed, because the grid
// passes that class to its collection directly.
void RegisterTestClasses() {
  RegisterClasses<TTestLabel, TTestPanel, TTestForm, TTestDatabase, TTestTable, TTestDataSource, TTestGrid,
                  TTestDBImage, TImageDemoForm, TTestEncrypter>();
}

// The unnamed argument only selects the overload for the enumeration. Names are matched by
// position, so "fsItalic" in second place belongs to ordinal 1 and the list must follow the enum's
// order.
const TEnumInfo& TypeInfoOf(TFontStyle) {
  static const TEnumInfo info("TFontStyle", {"fsBold", "fsItalic", "fsUnderline", "fsStrikeOut"});
  return info;
}

// Pairs integer values with names, for example 0 with clBlack. TTestFont attaches this map to
// Color and the next one to Charset.
const TIdentMap kColorIdents = {{0, "clBlack"}, {-16777208, "clWindowText"}, {-16777201, "clBtnFace"}};
const TIdentMap kCharsetIdents = {{0, "ANSI_CHARSET"}, {1, "DEFAULT_CHARSET"}, {2, "SYMBOL_CHARSET"}};

void TTestFont::DeclarePublished(TPublished<TTestFont>& p) {
  // Takes a pointer to member and returns a setter that stores the value and raises Changes. It
  // counts a write even if the value is the same, while direct assignment to the field is not
  // counted.
  auto counted = [](auto field) {
    return [field](TTestFont& font, const auto& value) {
      font.*field = value;
      ++font.Changes;
    };
  };
  p.Property("Charset", &TTestFont::Charset, counted(&TTestFont::Charset)).Idents(kCharsetIdents);
  p.Property("Color", &TTestFont::Color, counted(&TTestFont::Color)).Idents(kColorIdents);
  p.Property("Height", &TTestFont::Height, counted(&TTestFont::Height));
  p.Property("Name", &TTestFont::Name, counted(&TTestFont::Name));
  p.Property("Style", &TTestFont::Style, counted(&TTestFont::Style));
}

// Copies the published values from another TTestFont and leaves any other source to the base
// class. The whole copy raises Changes by one, not by one per field, and the source's own count is
// not taken over.
void TTestFont::Assign(const TPersistent& source) {
  const auto* other = dynamic_cast<const TTestFont*>(&source);
  if (!other) return TPersistent::Assign(source);
  Charset = other->Charset, Color = other->Color, Height = other->Height, Name = other->Name;
  Style = other->Style;
  ++Changes;
}

// Changes is left out, so two fonts with equal settings compare equal however often they were
// written.
bool TTestFont::operator==(const TTestFont& other) const {
  return Charset == other.Charset && Color == other.Color && Height == other.Height && Name == other.Name &&
         Style == other.Style;
}

// Adds the binary Data entry on top of whatever the base class defines. The reader and writer must
// agree on the layout: one length byte, the class name, four size bytes, then the file. A
// 3-character name with a 10-byte file takes 1 + 3 + 4 + 10 = 18 bytes.
void TTestPicture::DefineProperties(TFiler& filer) {
  TPersistent::DefineProperties(filer);
  auto read = [this](TStream& stream) {
    uint8_t nameLength = 0;
    stream.ReadBuffer(&nameLength, 1);
    std::string name = stream.ReadString(nameLength);
    uint32_t size = 0;
    // A short read of the name or of the size ends here, before size is used.
    if (name.size() != nameLength || stream.Read(&size, 4) != 4) throw EReadError("Picture data is truncated");
    std::string file = stream.ReadString(size);
    if (file.size() != size) throw EReadError("Picture data is truncated");
    // Both members are set after the last length check, so truncated data leaves the picture as it
    // was.
    GraphicClass = name;
    File = file;
  };
  auto write = [this](TStream& stream) {
    auto nameLength = static_cast<uint8_t>(GraphicClass.size());
    auto size = static_cast<uint32_t>(File.size());
    stream.WriteBuffer(&nameLength, 1);
    stream.WriteString(GraphicClass);
    stream.WriteBuffer(&size, 4);
    stream.WriteString(File);
  };
  // The last argument is false for an empty File, so a picture without contents has no Data to
  // store.
  filer.DefineBinaryProperty("Data", read, write, !File.empty());
}

TTestControl::TTestControl(TComponent* owner) : TComponent(owner) {}

// Leaves the parent's list, which would otherwise keep a pointer to a destroyed control. Inside a
// destructor the call resolves to this class's own version.
TTestControl::~TTestControl() { SetParentComponent(nullptr); }

// Width and Height declare 0 as their default, the same value their fields start with. Left and
// Top declare none.
void TTestControl::DeclarePublished(TPublished<TTestControl>& p) {
  Logged(p, "Left", &TTestControl::Left);
  Logged(p, "Top", &TTestControl::Top);
  Logged(p, "Width", &TTestControl::Width).Default(0);
  Logged(p, "Height", &TTestControl::Height).Default(0);
}

TComponent* TTestControl::GetParentComponent() const { return parent_; }

// Keeps both sides of the link in step: out of the old parent's list first, then to the end of the
// new one's. A null parent, or one that is not a TTestWinControl, leaves the control without a
// parent. Setting the same parent again moves the control to the end.
void TTestControl::SetParentComponent(TComponent* parent) {
  if (parent_) std::erase(parent_->controls_, this);
  parent_ = dynamic_cast<TTestWinControl*>(parent);
  if (parent_) parent_->controls_.push_back(this);
}

void TTestControl::FinishLoading() {
  Inherited::FinishLoading();
  Note(*this, "FinishLoading");
}

// Runs before the base destructor and before controls_ is destroyed. Clearing the back pointers
// keeps the surviving controls from reaching into this list when they are destroyed later.
TTestWinControl::~TTestWinControl() {
  for (TTestControl* control : controls_) control->parent_ = nullptr;
}

void TTestWinControl::GetChildren(const ChildProc& proc, TComponent* root) {
  // Walks a copy, so proc may change the list of controls without upsetting the loop.
  for (TTestControl* control : std::vector<TTestControl*>(controls_)) proc(*control);
  // Components without a visual parent, such as a database, are reported for the root alone. Those
  // whose HasParent() is true are skipped, since they are reached through their parent's controls.
  if (root != this) return;
  for (int i = 0; i < ComponentCount(); ++i) {
    if (!Components(i)->HasParent()) proc(*Components(i));
  }
}

void TTestLabel::DeclarePublished(TPublished<TTestLabel>& p) { Logged(p, "Caption", &TTestLabel::Caption); }

// Font and OnClick are declared without Logged, so writing them leaves no entry in the log.
void TTestPanel::DeclarePublished(TPublished<TTestPanel>& p) {
  Logged(p, "Caption", &TTestPanel::Caption);
  p.Property("Font", &TTestPanel::Font);
  p.Property("OnClick", &TTestPanel::OnClick);
}

const TEnumInfo& TypeInfoOf(TFormBorderStyle) {
  static const TEnumInfo info("TFormBorderStyle",
                              {"bsNone", "bsSingle", "bsSizeable", "bsDialog", "bsToolWindow", "bsSizeToolWin"});
  return info;
}

const TEnumInfo& TypeInfoOf(TPosition) {
  static const TEnumInfo info("TPosition",
                              {"poDesigned", "poDefault", "poDefaultPosOnly", "poDefaultSizeOnly", "poScreenCenter"});
  return info;
}

void TTestForm::DeclarePublished(TPublished<TTestForm>& p) {
  // The default equals the field's initial value in the class. If one changes, the other has to
  // follow, or a new form would no longer match its declared default.
  Logged(p, "BorderStyle", &TTestForm::BorderStyle).Default(TFormBorderStyle::bsSizeable);
  Logged(p, "Caption", &TTestForm::Caption);
  Logged(p, "ClientHeight", &TTestForm::ClientHeight);
  Logged(p, "ClientWidth", &TTestForm::ClientWidth);
  p.Property("Font", &TTestForm::Font);
  Logged(p, "Position", &TTestForm::Position).Default(TPosition::poDesigned);
  Logged(p, "PixelsPerInch", &TTestForm::PixelsPerInch);
  Logged(p, "TextHeight", &TTestForm::TextHeight);
}

void TTestDatabase::DeclarePublished(TPublished<TTestDatabase>& p) {
  // The reader returns a fixed text, and the writer drops the value it is given but still notes
  // that it ran.
  p.Property("ComponentVersion", [](const TTestDatabase&) { return std::string("7.00"); },
             [](TTestDatabase& self, const std::string&) { Note(self, "ComponentVersion"); });
  Logged(p, "Exclusive", &TTestDatabase::Exclusive);
  Logged(p, "DatabaseLanguage", &TTestDatabase::DatabaseLanguage);
  // Stands before Database because its setter empties Database. With the order reversed, a
  // database name written first would be lost.
  p.Property("DatabaseType", &TTestDatabase::DatabaseType, &TTestDatabase::SetDatabaseType);
  Logged(p, "Database", &TTestDatabase::Database);
  Logged(p, "ReadOnly", &TTestDatabase::ReadOnly);
  Logged(p, "UserName", &TTestDatabase::UserName);
  // Both passwords can be set by name but are marked as not stored.
  Logged(p, "Password", &TTestDatabase::Password).NotStored();
  Logged(p, "DatabasePassword", &TTestDatabase::DatabasePassword).NotStored();
  Logged(p, "SystemDatabase", &TTestDatabase::SystemDatabase);
  Logged(p, "EngineType", &TTestDatabase::EngineType);
  Logged(p, "Version", &TTestDatabase::Version);
  Logged(p, "Workspace", &TTestDatabase::Workspace);
  Logged(p, "DefaultCursorDriver", &TTestDatabase::DefaultCursorDriver);
  Logged(p, "QueryTimeout", &TTestDatabase::QueryTimeout);
  p.Property("OnAfterConnect", &TTestDatabase::OnAfterConnect);
  // Declared last, because connecting needs Database and fires OnAfterConnect. Properties handled
  // in this order have both in place by then.
  p.Property("Connected", &TTestDatabase::Connected, &TTestDatabase::SetConnected).Default(false);
}

void TTestDatabase::SetDatabaseType(const std::string& value) {
  Note(*this, "DatabaseType");
  Database.clear();  // a stored form must hold DatabaseType before Database
  DatabaseType = value;
}

// The note comes before the check, so a refused connection is logged too. With an empty Database,
// true throws and leaves connected_ as it was; false is accepted. The setter takes effect at once,
// even during loading, and fires OnAfterConnect for each true, also when already connected.
void TTestDatabase::SetConnected(bool value) {
  Note(*this, "Connected");
  if (value && Database.empty()) throw EDatabaseError("Database property is not defined");
  ConnectedWhileLoading = IsLoading();
  connected_ = value;
  if (value) OnAfterConnect(this);
}

void TTestDatabase::FinishLoading() {
  Inherited::FinishLoading();
  Note(*this, "FinishLoading");
}

const TEnumInfo& TypeInfoOf(TOO) {
  static const TEnumInfo info("TOO", {"dbDenyWrite", "dbDenyRead", "dbReadOnly", "dbAppendOnly", "dbInconsistent",
                                      "dbConsistent", "dbSQLPassThrough", "dbFailOnError", "dbForwardOnly",
                                      "dbSeeChanges", "dbRunAsync", "dbExecDirect"});
  return info;
}

// Active comes last, after the database, table name and query. ComponentVersion and
// IndexFieldCount have fixed readers, and their writers ignore the value without a note.
void TTestTable::DeclarePublished(TPublished<TTestTable>& p) {
  p.Property("ComponentVersion", [](const TTestTable&) { return std::string("7.00"); },
             [](TTestTable&, const std::string&) {});
  Logged(p, "CacheBlobs", &TTestTable::CacheBlobs);
  p.Property("Database", &TTestTable::Database, &TTestTable::SetDatabase);
  p.Property("Encrypter", &TTestTable::Encrypter, &TTestTable::SetEncrypter);
  Logged(p, "TableName", &TTestTable::TableName);
  p.Property("SQL", &TTestTable::SQL, &TTestTable::SetSQL);
  Logged(p, "TableType", &TTestTable::TableType);
  Logged(p, "LockType", &TTestTable::LockType);
  Logged(p, "OpenOptions", &TTestTable::OpenOptions);
  p.Property("IndexFieldCount", [](const TTestTable&) { return 0; }, [](TTestTable&, int) {});
  Logged(p, "UseBrackets", &TTestTable::UseBrackets);
  p.Property("OnFilterRecord", &TTestTable::OnFilterRecord);
  p.Property("Active", &TTestTable::Active, &TTestTable::SetActive).Default(false);
}

// Cancels the notice from the old database before asking for one from the new. Without that notice
// the table could not learn that the database is going away and would keep a stale pointer. Null
// just detaches; Active is not touched here.
void TTestTable::SetDatabase(TTestDatabase* database) {
  Note(*this, "Database");
  if (database_) database_->RemoveFreeNotification(this);
  database_ = database;
  if (database_) database_->FreeNotification(this);
}

// Follows the same order as SetDatabase but accepts any component, since the encrypter is used
// through its property names.
void TTestTable::SetEncrypter(TComponent* encrypter) {
  Note(*this, "Encrypter");
  if (encrypter_) encrypter_->RemoveFreeNotification(this);
  encrypter_ = encrypter;
  if (encrypter_) encrypter_->FreeNotification(this);
}

void TTestTable::SetSQL(const TStrings& lines) {
  Note(*this, "SQL");
  // Copies the lines into the table's own list, so the source need not outlive the call.
  SQL.Assign(lines);
}

// The stored Active takes effect once the whole form is loaded, when the database is there.
void TTestTable::SetActive(bool value) {
  Note(*this, "Active");
  // During loading the value is only kept: true waits for FinishLoading, and a later false cancels
  // it. Outside loading, true opens at once and may throw.
  if (IsLoading()) {
    activeWhenLoaded_ = value;
  } else if (value) {
    open();
  } else {
    active_ = false;
  }
}

// Both checks come before active_ is set, so a failed open leaves the state unchanged. The table
// name "Missing" gives tests a way to make opening fail on a connected database.
void TTestTable::open() {
  if (!database_ || !database_->Connected()) throw EDatabaseError("Database is not connected");
  if (TableName == "Missing") throw EDatabaseError("Table Missing does not exist");
  active_ = true;
}

void TTestTable::FinishLoading() {
  Inherited::FinishLoading();
  Note(*this, "FinishLoading");
  // The database must be connected by now. Its own Connected setter acts during loading, so a
  // database set up in the same form qualifies. If it is not connected, the exception leaves this
  // method after the note was made.
  if (activeWhenLoaded_) open();
}

// Forgets a removed database or encrypter. The pointers are cleared directly, because the setters
// would add log entries and call back into a component that is being removed. Losing the database
// also closes the table; losing the encrypter does not.
void TTestTable::ComponentNotice(TComponent* component, TOperation operation) {
  Inherited::ComponentNotice(component, operation);
  if (operation != TOperation::opRemove) return;
  if (component == database_) {
    database_ = nullptr;
    active_ = false;
  }
  if (component == encrypter_) encrypter_ = nullptr;
}

void TTestDataSource::DeclarePublished(TPublished<TTestDataSource>& p) { Logged(p, "DataSet", &TTestDataSource::DataSet); }

void TTestDataSource::FinishLoading() {
  Inherited::FinishLoading();
  Note(*this, "FinishLoading");
}

// Drops the table pointer when that table is removed. Other operations and other components are
// ignored.
void TTestDataSource::ComponentNotice(TComponent* component, TOperation operation) {
  if (operation == TOperation::opRemove && component == DataSet) DataSet = nullptr;
}

void TTestColumn::DeclarePublished(TPublished<TTestColumn>& p) {
  p.Property("FieldName", &TTestColumn::FieldName);
  // The default of 64 matches the field's initial value.
  p.Property("Width", &TTestColumn::Width).Default(64);
}

// Copies the two published values from another column. Any other type of source goes to the base
// class.
void TTestColumn::Assign(const TPersistent& source) {
  const auto* other = dynamic_cast<const TTestColumn*>(&source);
  if (!other) return TCollectionItem::Assign(source);
  FieldName = other->FieldName;
  Width = other->Width;
}

const TEnumInfo& TypeInfoOf(TGridOption) {
  static const TEnumInfo info(
      "TGridOption", {"dgEditing", "dgAlwaysShowEditor", "dgTitles", "dgIndicator", "dgColumnResize", "dgColLines",
                      "dgRowLines", "dgTabs", "dgRowSelect", "dgAlwaysShowSelection", "dgConfirmDelete",
                      "dgCancelOnExit", "dgMultiSelect"});
  return info;
}

// Nine of the thirteen options. The four left out are dgAlwaysShowEditor, dgRowSelect,
// dgAlwaysShowSelection and dgMultiSelect. The grid uses this one constant both as initial value
// and as declared default, so the two cannot drift apart.
const TGridOptions kDefaultGridOptions = {
    TGridOption::dgEditing,  TGridOption::dgTitles,   TGridOption::dgIndicator,
    TGridOption::dgColumnResize, TGridOption::dgColLines, TGridOption::dgRowLines,
    TGridOption::dgTabs,     TGridOption::dgConfirmDelete, TGridOption::dgCancelOnExit};

void TTestGrid::DeclarePublished(TPublished<TTestGrid>& p) {
  Logged(p, "DataSource", &TTestGrid::DataSource);
  Logged(p, "TabOrder", &TTestGrid::TabOrder);
  p.Property("TitleFont", &TTestGrid::TitleFont);
  Logged(p, "Options", &TTestGrid::Options).Default(kDefaultGridOptions);
  p.Property("Columns", &TTestGrid::Columns);
  p.Property("OnDblClick", &TTestGrid::OnDblClick);
}

void TTestGrid::ComponentNotice(TComponent* component, TOperation operation) {
  if (operation == TOperation::opRemove && component == DataSource) DataSource = nullptr;
}

void TTestDBImage::DeclarePublished(TPublished<TTestDBImage>& p) {
  Logged(p, "Center", &TTestDBImage::Center);
  // Declared without a setter or a note; its contents come through the picture's own Data entry.
  p.Property("Picture", &TTestDBImage::Picture);
  Logged(p, "AddAccessHeader", &TTestDBImage::AddAccessHeader);
  Logged(p, "AddBDEHeader", &TTestDBImage::AddBDEHeader);
  Logged(p, "AutoDisplay", &TTestDBImage::AutoDisplay);
  Logged(p, "Zoom", &TTestDBImage::Zoom).Default(1.0);
  Logged(p, "DataField", &TTestDBImage::DataField);
  Logged(p, "DataSource", &TTestDBImage::DataSource);
  Logged(p, "ReadOnly", &TTestDBImage::ReadOnly);
}

void TTestDBImage::ComponentNotice(TComponent* component, TOperation operation) {
  if (operation == TOperation::opRemove && component == DataSource) DataSource = nullptr;
}

// Pairs each component field and handler with the name a form description uses for it. A renamed
// member therefore needs its old name kept here, or the descriptions that mention it must change
// too.
void TImageDemoForm::DeclarePublished(TPublished<TImageDemoForm>& p) {
  p.Field("ZedaDatabase1", &TImageDemoForm::ZedaDatabase1);
  p.Field("ZedaTable1", &TImageDemoForm::ZedaTable1);
  p.Field("DataSource1", &TImageDemoForm::DataSource1);
  p.Field("DBGrid1", &TImageDemoForm::DBGrid1);
  p.Field("ZedaDBImage1", &TImageDemoForm::ZedaDBImage1);
  p.Field("Label1", &TImageDemoForm::Label1);
  p.Field("Panel2", &TImageDemoForm::Panel2);
  p.Method("Panel2Click", &TImageDemoForm::Panel2Click);
  p.Method("TableFilter", &TImageDemoForm::TableFilter);
}

// Both setters write the two fields directly instead of going through the other property, so
// neither triggers the other. Reversal works byte by byte: "abc" gives "cba".
void TTestEncrypter::DeclarePublished(TPublished<TTestEncrypter>& p) {
  p.Property("EncodedString", &TTestEncrypter::encoded_, [](TTestEncrypter& self, const std::string& value) {
    self.encoded_ = value;
    self.decoded_.assign(value.rbegin(), value.rend());
  });
  p.Property("DecodedString", &TTestEncrypter::decoded_, [](TTestEncrypter& self, const std::string& value) {
    self.decoded_ = value;
    self.encoded_.assign(value.rbegin(), value.rend());
  });
}

}  // namespace testing_classes
