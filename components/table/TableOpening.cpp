// TZedaTable: opening the DAO recordset, describing its fields to the framework, closing.

#include <cstdio>

#include "components/database/DaoApi.h"
#include "components/database/DaoUtils.h"
#include "components/table/DaoCollections.h"
#include "components/table/TableMessages.h"
#include "components/table/ZedaTable.h"
#include "platform/classes/PropertyAccess.h"
#include "platform/com/Dispatch.h"
#include "platform/com/RecordCursor.h"
#include "platform/db/Field.h"
#include "platform/os/Files.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/NumberFormat.h"

using daoapi::Call;
using daoapi::Count;
using daoapi::Get;
using daoapi::Item;
using daoapi::Put;
namespace daotype = daoutils::daotype;
using tablecollections::CollectionContains;
using daoapi::SameText;

namespace {

constexpr int32_t kAutoIncrementBit = 16;
constexpr int32_t kUpdatableBit = 32;
constexpr int32_t kSystemFieldBit = 8192;
constexpr int16_t kParamInput = 1, kParamOutput = 2, kParamInputOutput = 3, kParamReturnValue = 4;

// Whether the object's class has a member of that name: the engine's recordsets hand over whole
// records, ODBC-direct ones do not.
bool hasMember(const Variant& object, std::string_view name) {
  try {
    object.AsDispatch()->GetIDOfName(name);
    return true;
  } catch (const Exception&) {
    return false;
  }
}

bool enclosedIn(const std::string& text, char mark) {
  // The size test keeps a lone mark from counting as both opening and closing one, so callers can
  // cut off two characters.
  return text.size() > 1 && text.front() == mark && text.back() == mark;
}

// "m/d/yyyy[ h:n:s]" as the table's time-stamp text; empty when it names no real moment.
std::string dateDefaultText(const std::string& text) {
  int month = 0, day = 0, year = 0, hour = 0, minute = 0, second = 0;
  int parsed = std::sscanf(text.c_str(), "%d/%d/%d %d:%d:%d", &month, &day, &year, &hour, &minute, &second);
  // The three date numbers are required; missing time parts stay 0. "3/15/2020" parses 3 and means
  // midnight, "3/15/2020 14:30" parses 5.
  if (parsed < 3) return {};
  auto date = TryEncodeDate(year, month, day);
  auto time = TryEncodeTime(hour, minute, second, 0);
  if (!date || !time) return {};
  TTimeStamp stamp = DateTimeToTimeStamp(*date + *time);
  // The first number counts days, the second milliseconds since midnight: 14:30:00 gives 52200000.
  return std::to_string(stamp.Date) + " " + std::to_string(stamp.Time);
}

// The date rule: the field's Format property decides between date, time and date-time.
TFieldType dateFieldType(const Variant& field) {
  Variant properties = Get(field, "Properties");
  // DAO lists Format only on a field that has one set, so its absence is tested first and means
  // date-time. Any format text other than the three time formats and "General Date" gives a plain
  // date.
  if (!CollectionContains(properties, "Format")) return TFieldType::ftDateTime;
  std::string format = Get(Item(properties, "Format"), "Value").AsString();
  for (const char* timeFormat : {"Long Time", "Medium Time", "Short Time"}) {
    if (SameText(format, timeFormat)) return TFieldType::ftTime;
  }
  return SameText(format, "General Date") ? TFieldType::ftDateTime : TFieldType::ftDate;
}

}  // namespace

void TZedaTable::idle() { database_->RefreshEngineCache(); }

// ---- OpenDaoRecordset --------------------------------------------------------------------------

void TZedaTable::checkOpenPreconditions() {
  // Comes first because the checks below, and the rest of the open, use database_ without testing
  // it again.
  if (!database_) throw EDatabaseError(tablemsg::kMissingDatabase);
  if (tableName_.empty() && sql_.Count() == 0 && queryDefName_.empty()) throw EDatabaseError(tablemsg::kMissingSource);
  if (!database_->Connected()) {
    if (!databaseAutoActivate_) throw EDatabaseError(tablemsg::kNotConnected);
    database_->SetConnected(true);
  }
  // Type 16 is DAO's dynamic recordset, which exists for ODBC only. The test waits until the
  // database is connected.
  if (tableType_ == 16 && database_->DatabaseType() != "ODBC") throw EDatabaseError(tablemsg::kDynamicNeedsOdbc);
}

void TZedaTable::forceReadOnly() {
  // Snapshots (4) and forward-only recordsets (8) cannot be edited. The flag is only ever set
  // here, so a later change of type does not make the table writable again.
  if (database_->ReadOnly() || tableType_ == 8 || tableType_ == 4) readOnly_ = true;
}

void TZedaTable::OpenDaoRecordset() {
  checkOpenPreconditions();
  forceReadOnly();
  daoOpenOptions_ = DaoOptionsOf(openOptions_);
  // A base recordset left from an earlier opening is closed now, since applyMasterRestriction may
  // store a new one below.
  if (!baseRecordset_.IsNull()) {
    Call(baseRecordset_, "Close");
    baseRecordset_ = Variant::Null();
  }
  recordsAffected_ = 0;
  const Variant& db = database_->DatabaseObject();
  if (!queryDefName_.empty()) {
    openFromQueryDef();
  } else {
    std::string source = tableName_;
    // A query definition goes before SQL text, and SQL text before the table name. The lines are
    // joined by blanks, so "SELECT *" and "FROM T" become "SELECT * FROM T".
    if (sql_.Count() > 0) {
      source.clear();
      for (int i = 0; i < sql_.Count(); ++i) source += (i ? " " : "") + sql_.Strings(i);
    }
    setRecordset(Call(db, "OpenRecordset", {source, tableType_, daoOpenOptions_, lockType_}));
    idle();
  }
  if (!Get(recordset_, "Updatable").AsBoolean()) readOnly_ = true;
  bookmarkable_ = Get(recordset_, "Bookmarkable").AsBoolean();
  bookmarkRecNos_.clear();
  bookmarkValues_.clear();
  idle();
  database_->RefreshCollections();
  recordsAffected_ = Get(db, "RecordsAffected").AsInteger();
  if (!indexName_.empty()) {
    // An index the recordset does not accept is passed over, and the table opens in the order it
    // has.
    try {
      Put(recordset_, "Index", indexName_);
    } catch (const Exception&) {
    }
  }
  // The order matters. Field properties are read from the recordset as first opened; sorting and
  // filtering then replace it, and the master restriction builds on their result. Field objects
  // and LockEdits come last because they must belong to the final recordset.
  readFieldProperties();
  applySortAndFilter();
  applyMasterRestriction();
  cacheFieldObjects();
  if (database_->DatabaseType() != "ODBC" && !database_->ReadOnly() && !readOnly_ && (tableType_ == 1 || tableType_ == 2)) {
    Put(recordset_, "LockEdits", daoapi::DaoBool(lockEdits_));
  }
  // Nothing is counted yet: -1 marks the count as unknown until it is asked for.
  countStale_ = true;
  cachedRecordCount_ = -1;
}

// Input parameters (direction 1 or 3) take the entries of QueryDefParameters in turn; output
// parameters take none. "NULL" (exactly) passes Null.
void TZedaTable::passQueryParameters(const Variant& queryDef) {
  Variant parameters = Get(queryDef, "Parameters");
  int32_t count = Count(parameters);
  int entry = 0;
  for (int32_t i = 0; i < count; ++i) {
    Variant parameter = Item(parameters, i);
    int32_t direction = Get(parameter, "Direction").AsInteger();
    if (direction != kParamInput && direction != kParamInputOutput) continue;
    try {
      // A missing entry is thrown inside the try, so it ends in the same error as a value DAO
      // refuses. With directions 1, 2, 3 and the entries "5" and "NULL", the first parameter gets
      // "5", the second is skipped and the third gets Null.
      if (entry >= queryDefParameters_.Count()) throw EListError("no entry");
      const std::string& text = queryDefParameters_.Strings(entry++);
      Put(parameter, "Value", text == "NULL" ? Variant::Null() : Variant(text));
    } catch (const Exception&) {
      throw EDatabaseError(tablemsg::kBadParameters);
    }
  }
}

void TZedaTable::openFromQueryDef() {
  Variant queryDef = Item(Get(database_->DatabaseObject(), "QueryDefs"), queryDefName_);
  // The parameters must have their values before OpenRecordset runs the query.
  passQueryParameters(queryDef);
  queryDefSQLText_.Clear();
  queryDefSQLText_.SetText(database_->QueryDefSQL(queryDefName_));
  Put(queryDef, "MaxRecords", queryDefODBCMaxRecords_);
  // A timeout of 60 leaves the query's own ODBCTimeout as it stands.
  if (database_->QueryTimeout() != 60) Put(queryDef, "ODBCTimeout", database_->QueryTimeout());
  setRecordset(Call(queryDef, "OpenRecordset", {tableType_, daoOpenOptions_, lockType_}));
  if (Count(Get(queryDef, "Parameters")) > 0) {
    collectOutputParameters(queryDef);
  } else {
    idle();
  }
}

// One output value as itself; several in an array indexed by parameter position. DAO errors end
// the collection quietly: the values are optional information.
void TZedaTable::collectOutputParameters(const Variant& queryDef) {
  if (!database_->Connected()) return;
  if (!outputParameters_.IsNull()) outputParameters_ = Variant::Null();
  try {
    Variant parameters = Get(queryDef, "Parameters");
    int32_t count = Count(parameters);
    std::vector<int32_t> outputs;
    for (int32_t i = 0; i < count; ++i) {
      int32_t direction = Get(Item(parameters, i), "Direction").AsInteger();
      if (direction == kParamOutput || direction == kParamInputOutput || direction == kParamReturnValue) {
        outputs.push_back(i);
      }
      idle();
    }
    if (outputs.empty()) return;
    if (outputs.size() == 1) {
      outputParameters_ = Get(Item(parameters, outputs[0]), "Value");
      return;
    }
    // Sized by the parameters' positions, so each value lies at its parameter's index.
    Variant values = Variant::CreateArray(0, count, VarType::Empty);
    // With four parameters and outputs at 1 and 3, the array has four items, of which 0 and 2 stay
    // empty.
    for (int32_t position : outputs) values.SetArrayItem(position, Get(Item(parameters, position), "Value"));
    outputParameters_ = values;
  } catch (const Exception&) {
  }
}

void TZedaTable::readFieldProperties() {
  const Variant fields = Get(recordset_, "Fields");
  const int32_t count = Count(fields);
  // The starting state, each field updatable and without a default, is also the final one for a
  // read-only table or one that does not use DAO's properties.
  fieldUpdatable_.assign(static_cast<size_t>(count), 1);
  defaultValues_.Clear();
  for (int32_t i = 0; i < count; ++i) defaultValues_.Add("");
  if (readOnly_ || !useDaoProperties_) return;
  for (int32_t i = 0; i < count; ++i) {
    Variant field = Item(fields, i);
    int32_t type = Get(field, "Type").AsInteger();
    int32_t attributes = Get(field, "Attributes").AsInteger();
    // A field needs the updatable bit and neither of the other two: 32 passes, 48 (32 + 16, a
    // counter field) does not.
    bool updatable = (attributes & kUpdatableBit) && !(attributes & (kAutoIncrementBit | kSystemFieldBit));
    fieldUpdatable_[static_cast<size_t>(i)] = updatable ? 1 : 0;
    defaultValues_.SetStrings(i, defaultTextOf(field, type));
  }
}

// DAO's default value text in the table's value form; empty when it has none or DAO fails.
std::string TZedaTable::defaultTextOf(const Variant& field, int32_t type) {
  try {
    if (database_->EngineType() != daoapi::dbUseJet) return {};
    std::string text = Get(field, "DefaultValue").AsString();
    if ((type == daotype::Text || type == daotype::Memo) && enclosedIn(text, '"')) {
      text = text.substr(1, text.size() - 2);
    }
    // Only a literal between "#" marks is converted; an expression such as Date() gives no
    // default.
    if (type == daotype::Date) text = enclosedIn(text, '#') ? dateDefaultText(text.substr(1, text.size() - 2)) : "";
    if (SameText(text, "Null")) text.clear();
    return text;
  } catch (const Exception&) {
    return {};
  }
}

// The field objects are fetched when something first needs them (a post, a field read, the field
// definitions): a detail opens a new recordset on every master move and is mostly only read.
void TZedaTable::cacheFieldObjects() {
  daoFields_.clear();
  fieldObjectsPending_ = true;
  readsWholeRecords_ = hasMember(recordset_, "RecordValues");
}

// Recordset and cursor interface change together here. Assigning recordset_ alone would leave
// cursor_ on the old recordset, and searches in place would run there.
void TZedaTable::setRecordset(Variant recordset) {
  recordset_ = std::move(recordset);
  cursor_ = com::QueryInterface<com::IRecordCursor>(recordset_);
}

const std::vector<Variant>& TZedaTable::daoFields() {
  if (!fieldObjectsPending_) return daoFields_;
  const Variant fields = Get(recordset_, "Fields");
  const int32_t count = Count(fields);
  // The same objects are kept a second time as a variant array, which BuildFieldDefs reads and
  // closeDaoRecordset empties.
  Variant objects = Variant::CreateArray(0, count, VarType::Empty);
  daoFields_.clear();
  for (int32_t i = 0; i < count; ++i) {
    daoFields_.push_back(Item(fields, i));
    objects.SetArrayItem(i, daoFields_.back());
  }
  fieldObjects_ = objects;
  // Cleared only after all fields were fetched, so after a failure halfway the next call starts
  // over.
  fieldObjectsPending_ = false;
  return daoFields_;
}

void TZedaTable::closeDaoRecordset() {
  if (fieldObjects_.IsArray()) {
    // The references to the field objects are let go before their recordset is closed.
    for (int32_t i = fieldObjects_.ArrayLowBound(); i <= fieldObjects_.ArrayHighBound(); ++i) {
      fieldObjects_.SetArrayItem(i, Variant::Null());
    }
  }
  daoFields_.clear();
  // With nothing pending, daoFields() returns the empty list instead of asking a closed recordset.
  fieldObjectsPending_ = false;
  try {
    // baseRecordset_ is left open, because RefreshDetail closes through here and then requeries
    // it.
    daoClose();
  } catch (const Exception&) {
  }
}

// ---- The framework's open and close ----------------------------------------------------------------

void TZedaTable::ActivateTable() {
  // The cached index fields hold for one opening only; the index may have changed since.
  indexFields_.reset();
  OpenDaoRecordset();
  // The name is the key under which the database lists the table and ShutRecordset finds it again,
  // so an unnamed table gets one first.
  if (Name().empty()) SetName("ZedaTable_" + std::to_string(os::GetTickCount()));
  database_->ActiveTables().AddObject(Name(), this);
  try {
    describeFields();
  } catch (...) {
    // The framework closes only what it saw open: the recordset and the registration go here.
    definingFields_ = false;
    closeDaoRecordset();
    int index = database_->ActiveTables().IndexOfObject(this);
    if (index >= 0) database_->ActiveTables().Delete(index);
    throw;
  }
  // Set only when everything before has succeeded; the property setters and ShutRecordset take it
  // as the sign of an open table.
  cursorOpen_ = true;
  MoveToStart();
}

void TZedaTable::describeFields() {
  // Tells BuildFieldDefs that the recordset is already open, so it neither opens nor closes one
  // itself.
  definingFields_ = true;
  BuildFieldDefs();
  definingFields_ = false;
  if (DefaultFields()) CreateDefaultFields();
  if (cacheLookups_) {
    for (TField* field : Fields()) {
      if (field->Lookup()) field->SetLookupCache(true);
    }
  }
  BindFieldObjects();
  bindFieldComponents();
  if (useCaptions_) {
    // Captions and field definitions are parallel lists, as BuildFieldDefs adds one of each per
    // field. A definition without a field component is passed over.
    for (int i = 0; i < FieldDefs().Count() && i < fieldCaptions_.Count(); ++i) {
      if (TField* field = FindField(FieldDefs()[i].Name())) field->SetDisplayLabel(fieldCaptions_.Strings(i));
    }
  }
  currentRecNo_ = -1;
  highestRecNo_ = -1;
  SetBookmarkSize(bookmarkable_ ? 4 : 0);
  // Rounds the header size up to a multiple of 16, where the calculated fields start: 20 becomes
  // 32, and 32 stays 32.
  calcOffset_ = static_cast<int32_t>((sizeof(TZedaRecordHeader) + 15) / 16 * 16);
  bufferLength_ = calcOffset_ + CalcFieldsSize();
  prepareFieldComponents();
  oldValuesBuffer_ = nullptr;
  findEncrypterProperties();
}

void TZedaTable::prepareFieldComponents() {
  for (int i = 0; i < FieldDefs().Count(); ++i) {
    TField* field = FindField(FieldDefs()[i].Name());
    if (!field) continue;
    if (!FieldUpdatable(i)) field->SetReadOnly(true);
    std::string expression = field->DefaultExpression();
    if (!expression.empty()) {
      // One quote is taken off each end, so 'abc' gives abc. A lone quote is empty after the first
      // step, hence the second test. The result replaces the default that readFieldProperties took
      // from DAO.
      if (expression.front() == '\'') expression.erase(0, 1);
      if (!expression.empty() && expression.back() == '\'') expression.pop_back();
      defaultValues_.SetStrings(i, expression);
    }
    if (field->DataType() == TFieldType::ftDateTime) field->SetDisplayWidth(20);
    if (field->DataType() == TFieldType::ftMemo && cacheMemos_) {
      field->SetDisplayWidth(30);
      field->OnGetText = [this](TField* f, std::string& text, bool display) { MemoDisplayText(f, text, display); };
    }
  }
}

void TZedaTable::findEncrypterProperties() {
  encrypterReady_ = false;
  // Reset first, so no property of an earlier encrypter remains. The encrypter counts as ready
  // only when it has both string properties.
  encoderProperty_ = decoderProperty_ = nullptr;
  if (!encrypter_) return;
  encoderProperty_ = GetPropInfo(*encrypter_, "EncodedString", PropKind::String);
  decoderProperty_ = GetPropInfo(*encrypter_, "DecodedString", PropKind::String);
  encrypterReady_ = encoderProperty_ && decoderProperty_;
}

void TZedaTable::BuildFieldDefs() {
  FieldDefs().Clear();
  fieldCaptions_.Clear();
  // True when the definitions are asked for while the table is closed; the recordset is then
  // opened for this call alone and closed at its end.
  const bool openedHere = !definingFields_ && !cursorOpen_;
  if (openedHere) {
    OpenDaoRecordset();
    cacheFieldObjects();
  }
  // Called for its effect: it fills fieldObjects_, which the loop reads.
  daoFields();
  const int32_t count = fieldObjects_.ArrayHighBound() + 1;
  for (int32_t i = 0; i < count; ++i) {
    Variant field = fieldObjects_.ArrayItem(i);
    int32_t type = Get(field, "Type").AsInteger();
    std::string name = Get(field, "Name").AsString();
    int32_t size = daoutils::DaoFieldSize(type, Get(field, "Size").AsInteger());
    TFieldType fieldType = daoutils::DaoTypeToFieldType(type);
    if (type == daotype::Date) fieldType = dateFieldType(field);
    // A counter is a Long field with the auto-increment bit; a Long without it keeps the type from
    // the general mapping.
    if (type == daotype::Long && (Get(field, "Attributes").AsInteger() & kAutoIncrementBit)) {
      fieldType = TFieldType::ftAutoInc;
    }
    if (type == daotype::Text && size == 0) size = 255;
    bool required = !readOnly_ && useDaoProperties_ && Get(field, "Required").AsBoolean();
    FieldDefs().Add(name, fieldType, size, required);
    if (fieldType == TFieldType::ftBlob && i < defaultValues_.Count()) defaultValues_.SetStrings(i, "");
    // The field name stands in when there is no caption or DAO fails to give one, so the caption
    // list never falls behind the definitions.
    std::string caption = name;
    if (useCaptions_) {
      try {
        Variant properties = Get(field, "Properties");
        if (CollectionContains(properties, "Caption")) caption = Get(Item(properties, "Caption"), "Value").AsString();
      } catch (const Exception&) {
      }
    }
    fieldCaptions_.Add(caption);
  }
  ReadIndexDefs();
  if (openedHere) closeDaoRecordset();
}

void TZedaTable::ShutRecordset() {
  if (!cursorOpen_) return;
  if (State() == TDataSetState::dsEdit) {
    try {
      Call(recordset_, "CancelUpdate");
    } catch (const Exception&) {
    }
  }
  // Cleared before the teardown, so code called from here on sees the table as closed.
  cursorOpen_ = false;
  daoOpenOptions_ = 0;
  sortText_.clear();
  fieldOfDef_.clear();
  // Fields are unbound before the default ones are destroyed and before the recordset they read
  // from is closed.
  UnbindFieldObjects();
  if (DefaultFields()) DestroyDefaultFields();
  closeDaoRecordset();
  if (!baseRecordset_.IsNull()) {
    try {
      Call(baseRecordset_, "Close");
    } catch (const Exception&) {
    }
    baseRecordset_ = Variant::Null();
  }
  if (!database_ || closedByDatabase_) {
    // When the database does the closing, its list is left untouched here, and the flag is reset
    // so that the next ordinary close removes the entry again.
    closedByDatabase_ = false;
  } else {
    int index = database_->ActiveTables().IndexOf(Name());
    if (index >= 0) database_->ActiveTables().Delete(index);
  }
  indexDefinitions_.Clear();
  dropOldValues();
}
