/*
 * Runs a query on an ODBC server and walks its result as a DAO recordset. A dynaset or dynamic
 * recordset with a usable key holds only the records' keys and reads values by key in windows as
 * the cursor moves; the others store rows, the forward-only one just the current row. load()
 * prepares the SQL, runs it, describes the columns and then reads records, in that order, because
 * describe() finds the key that decides what is stored. Edits gather in a buffer until update()
 * sends one INSERT or UPDATE. Clones share the record list, so a slot names the same record in
 * each.
 */
#include "dao/odbc/OdbcRecordset.h"

#include <algorithm>
#include <set>

#include "dao/odbc/OdbcCatalog.h"
#include "dao/sql/FieldFit.h"
#include "dao/sql/Parser.h"
#include "dao/store/NativeStore.h"
#include "platform/rtl/NumberFormat.h"

namespace dao::odbc {

namespace type = store::type;
namespace attr = store::fieldattr;

namespace {

enum EditMode { kEditNone = 0, kEditInProgress = 1, kEditAdd = 2 };
// Keyset rows read by one statement as the recordset walks.
constexpr int64_t kWindowRows = 100;

// The one table a SELECT reads from, when it reads plain rows of a single table.
std::string singleTable(const jetsql::Statement& statement) {
  if (statement.kind != jetsql::StatementKind::Select || statement.select->cores.size() != 1) return {};
  const jetsql::SelectCore& core = statement.select->cores.front();
  if (core.from.size() != 1 || core.from.front().kind != jetsql::TableRef::Kind::Named ||
      !core.from.front().database.empty())
    return {};
  // With grouping, a quantifier or INTO, a result row need not stand for one row of the table, so
  // no table is named and the result stays read-only.
  if (!core.groupBy.empty() || core.having || core.quantifier != jetsql::Quantifier::All || core.into) return {};
  return core.from.front().name;
}

// The type number and the closing separator keep keys apart that would otherwise read alike: the
// number 1 and the text "1", or the fields "a", "bc" and "ab", "c". Keys match only when read
// under the same types, so reads of key columns pass the column's DAO type.
std::string keyText(const std::vector<Variant>& key) {
  std::string text;
  for (const Variant& v : key) text += std::to_string(static_cast<int>(v.Type())) + ":" + v.AsString() + '\x1f';
  return text;
}

std::string bracketsRemoved(const std::string& text) {
  // A bare "[]" is left as it is, since nothing would remain of the name.
  if (text.size() > 2 && text.front() == '[' && text.back() == ']') return text.substr(1, text.size() - 2);
  return text;
}

// Fields whose values round-trip exactly, so the optimistic check may compare them with the server's.
bool comparable(int daoType) { return daoType != type::Single && daoType != type::LongBinary; }

}  // namespace

// The base is initialised first and takes the error log from `session` before the member
// initialiser moves that pointer away.
OdbcRecordset::OdbcRecordset(SessionPtr session, RecordsetSpec spec, int type, int options)
    : OdbcObject(session->errors), session_(std::move(session)), spec_(std::move(spec)), type_(type), options_(options) {}

std::shared_ptr<OdbcRecordset> OdbcRecordset::Open(SessionPtr session, RecordsetSpec spec, int type, int options) {
  // Type 0 means the caller named none and gets a dynaset. A table-type recordset is refused for
  // an ODBC source.
  if (type == 0) type = kDynaset;
  if (type == kTable) store::Fail(err::InvalidOperation);
  if (type != kDynaset && type != kSnapshot && type != kForwardOnly && type != kDynamic) store::Fail(err::InvalidArgument);
  session->Live();
  auto rs = std::make_shared<OdbcRecordset>(std::move(session), std::move(spec), type, options);
  rs->load();
  return rs;
}

// --- loading --------------------------------------------------------------------------------

void OdbcRecordset::prepareSource() {
  const Dialect& dialect = session_->dialect;
  source_ = {};
  table_.clear();
  if (options_ & kSqlPassThrough) {
    // The text goes to the server untranslated and table_ stays empty, so describe() finds no key
    // and the recordset cannot be updated.
    source_.sql = spec_.text;
  } else if (const store::TableDef* table = session_->Table(bracketsRemoved(spec_.text))) {
    table_ = table->name;
    source_.sql = "SELECT * FROM " + dialect.QuoteName(table_);
  } else {
    // A single name that is no table of the source is a missing table, not a statement.
    if (spec_.text.find_first_of(" \t\r\n") == std::string::npos) store::Fail(err::NoSuchTableOrQuery, {spec_.text});
    jetsql::Statement parsed = jetsql::ParseStatement(spec_.text);
    if (parsed.kind != jetsql::StatementKind::Select) store::Fail(err::InvalidOperation);
    std::string name = singleTable(parsed);
    // table_ takes the schema's spelling of the name. For a join, a union or a grouped query it
    // stays empty, which later means whole rows and no editing.
    if (const store::TableDef* table = name.empty() ? nullptr : session_->Table(name)) table_ = table->name;
    source_ = TranslateStatement(spec_.text, dialect);
  }
  if (spec_.filter.empty() && spec_.sort.empty()) return;
  // Filter and sort go round the finished source, so they can name its result columns whatever
  // statement lies inside: a filter on table T gives SELECT * FROM (SELECT * FROM T) zq WHERE and
  // the condition. The inner parameters are copied first because their marks come first in the
  // text.
  ServerStatement wrapped;
  wrapped.sql = "SELECT * FROM (" + source_.sql + ") zq";
  wrapped.parameters = source_.parameters;
  if (!spec_.filter.empty()) {
    wrapped.sql += " WHERE";
    TranslateCondition(spec_.filter, dialect, wrapped);
  }
  if (!spec_.sort.empty()) {
    wrapped.sql += " ORDER BY";
    TranslateOrder(spec_.sort, dialect, wrapped);
  }
  source_ = std::move(wrapped);
}

void OdbcRecordset::describe(const Statement& statement) {
  SQLSMALLINT count = 0;
  statement.Check(SQLNumResultCols(statement.Handle(), &count));
  const store::TableDef* table = table_.empty() ? nullptr : session_->Table(table_);
  columns_.clear();
  for (SQLUSMALLINT i = 1; i <= count; ++i) {
    SQLWCHAR name[256];
    SQLSMALLINT nameLength = 0, sqlType = 0, digits = 0, nullable = 0;
    SQLULEN size = 0;
    statement.Check(SQLDescribeColW(statement.Handle(), i, name, static_cast<SQLSMALLINT>(std::size(name)), &nameLength,
                                    &sqlType, &size, &digits, &nullable));
    OdbcColumn column;
    // ODBC reports a name's full length even when it had to cut the name to fit, so the length is
    // capped at 255 characters, the buffer without its terminator.
    column.def.name = Utf8(name, std::min<size_t>(static_cast<size_t>(nameLength), std::size(name) - 1));
    auto field = table ? std::find_if(table->fields.begin(), table->fields.end(),
                                      [&](const store::FieldDef& f) { return store::SameName(f.name, column.def.name); })
                       : std::vector<store::FieldDef>::const_iterator{};
    // A column found in the table takes its definition from the schema and carries the table's
    // name. A computed or renamed column keeps an empty table name, which leaves it out of the key
    // and out of the comparison in updateRow().
    if (table && field != table->fields.end()) {
      column.def = *field;
      column.table = table_;
      // The server numbers an auto-increment field itself, so it is never written.
      column.writable = !(field->attributes & attr::AutoIncrField);
    } else {
      DaoColumnType t = DaoTypeOf(sqlType, size, digits);
      column.def.type = t.type;
      column.def.size = t.size;
      column.def.attributes = t.type == type::Text || t.type == type::Memo ? attr::VariableField : attr::FixedField;
    }
    columns_.push_back(std::move(column));
  }
  keyColumns_.clear();
  if (!table || type_ == kSnapshot || type_ == kForwardOnly) {
    if (table) {
      // A snapshot of one table still knows its records' keys, for the find members.
      for (const std::string& key : KeyFields(*table))
        for (size_t c = 0; c < columns_.size(); ++c)
          if (store::SameName(columns_[c].def.name, key) && !columns_[c].table.empty()) keyColumns_.push_back(c);
      if (keyColumns_.size() != KeyFields(*table).size()) keyColumns_.clear();
    }
  } else {
    auto keys = KeyFields(*table);
    for (const std::string& key : keys)
      for (size_t c = 0; c < columns_.size(); ++c)
        if (store::SameName(columns_[c].def.name, key) && !columns_[c].table.empty()) keyColumns_.push_back(c);
    // Part of a key does not name one row. When a SELECT leaves out one field of a two-field key,
    // the key counts as missing, so the recordset stores whole rows and is read-only.
    if (keyColumns_.size() != keys.size()) keyColumns_.clear();
  }
  // Key vectors follow the column order from here on, not the index's order, so whoever adds
  // values for keyCondition() must go through them in this order. Reading from left to right also
  // suits drivers that deliver a row's columns only in increasing order.
  std::sort(keyColumns_.begin(), keyColumns_.end());
  bool keyset = keyed() && (type_ == kDynaset || type_ == kDynamic);
  updatable_ = keyset && !session_->readOnly && !(options_ & (kReadOnlyOption | kSqlPassThrough));
  // The flag is set or cleared on every column because a definition copied from the schema brings
  // its own. SetValue(), updateRow() and insertRow() all go by it.
  for (OdbcColumn& column : columns_) {
    if (updatable_ && column.writable) column.def.attributes |= attr::UpdatableField;
    else column.def.attributes &= ~attr::UpdatableField;
  }
}

std::vector<Variant> OdbcRecordset::rowOf(const Statement& statement) const {
  std::vector<Variant> values;
  values.reserve(columns_.size());
  for (size_t c = 0; c < columns_.size(); ++c)
    values.push_back(ReadColumn(statement, static_cast<SQLUSMALLINT>(c + 1), columns_[c].def.type));
  return values;
}

void OdbcRecordset::readRows(const Statement& statement) {
  bool keyset = keyed() && (type_ == kDynaset || type_ == kDynamic);
  auto& records = shared_->records;
  // The limit is tested before Fetch, so no row is fetched only to be dropped. A limit of zero or
  // less means none.
  while ((spec_.maxRecords <= 0 || static_cast<int64_t>(records.size()) < spec_.maxRecords) && Fetch(statement)) {
    OdbcRecord record;
    if (keyset) {
      // Only the key is kept, though the statement selects every column. The empty `values` tells
      // currentRow() to read the row from the server when it is asked for.
      for (size_t c : keyColumns_)
        record.key.push_back(ReadColumn(statement, static_cast<SQLUSMALLINT>(c + 1), columns_[c].def.type));
    } else {
      record.values = rowOf(statement);
      for (size_t c : keyColumns_) record.key.push_back(record.values[c]);
    }
    records.push_back(std::move(record));
  }
  statement.CloseCursor();
}

void OdbcRecordset::load() {
  window_.clear();
  // A new list replaces the old one instead of being emptied, so clones made earlier keep their
  // records and positions when this recordset is queried again.
  shared_ = std::make_shared<OdbcRecords>();
  forward_.reset();
  forwardDone_ = false;
  // The field objects were made from the old columns; fields() builds them again from the new
  // ones.
  fieldObjects_.clear();
  prepareSource();
  auto statement = session_->NewStatement(spec_.timeoutSeconds);
  Execute(*statement, source_.sql, source_.parameters);
  describe(*statement);
  if (type_ == kForwardOnly) {
    // The statement stays open as the source of later rows. The first row is fetched at once so
    // that BOF and EOF are right before the first move.
    forward_ = std::move(statement);
    fetchForward();
  } else {
    readRows(*statement);
  }
  setPosition(count() > 0 ? 0 : -1);
}

// Reads the key set again, keeping what this family deleted out of it.
void OdbcRecordset::readKeys() {
  std::optional<std::string> current;
  // The current record is remembered by its key, since its slot may change when rows were added or
  // removed on the server. If the key is gone, the cursor goes to the first record.
  if (hasCurrent()) current = keyText(shared_->records[static_cast<size_t>(pos_)].key);
  window_.clear();
  auto statement = session_->NewStatement(spec_.timeoutSeconds);
  Execute(*statement, source_.sql, source_.parameters);
  shared_->records.clear();
  // Rows this family deleted are gone from the server too and do not come back with the new keys,
  // so the count starts again at zero.
  shared_->deleted = 0;
  readRows(*statement);
  int64_t slot = -1;
  for (int64_t s = 0; current && s < count(); ++s)
    if (keyText(shared_->records[static_cast<size_t>(s)].key) == *current) slot = s;
  setPosition(slot >= 0 ? slot : (count() > 0 ? 0 : -1));
}

std::string OdbcRecordset::keyCondition() const {
  std::string sql;
  // For key fields A and B this gives A = ? AND B = ?, with both names quoted. The caller adds the
  // key's values straight after the parameters of the text before it.
  for (size_t c : keyColumns_) sql += (sql.empty() ? "" : " AND ") + session_->dialect.QuoteName(columns_[c].def.name) + " = ?";
  return sql;
}

std::unique_ptr<Statement> OdbcRecordset::readByKey(const std::vector<Variant>& key) {
  auto statement = session_->NewStatement(spec_.timeoutSeconds);
  ServerStatement query;
  // The row is looked up through the recordset's own source, so one that no longer meets its
  // filter is not found either.
  query.sql = "SELECT * FROM (" + source_.sql + ") zq WHERE " + keyCondition();
  query.parameters = source_.parameters;
  for (const Variant& v : key) query.parameters.Add(v);
  Execute(*statement, query.sql, query.parameters);
  return statement;
}

// --- positions ------------------------------------------------------------------------------

void OdbcRecordset::RequireOpen() const {
  if (closed_) Raise(err::ObjectInvalid);
  session_->Live();
}

void OdbcRecordset::requireCurrent() const {
  if (!hasCurrent()) Raise(err::NoCurrentRecord);
}

// Slot -1 stands before the first record and count() after the last: with three records, slot 3
// sets EOF. The cached row is dropped because it belonged to the old slot.
void OdbcRecordset::setPosition(int64_t slot) {
  pos_ = slot;
  currentSlot_ = -1;
  bof_ = slot < 0;
  eof_ = slot >= count();
  // An empty list arrives here as slot -1, which alone would set only BOF, while DAO reports both.
  // A list whose records are all deleted gets both as well.
  if (recordCount() == 0 && (type_ != kForwardOnly || forwardDone_)) bof_ = eof_ = true;
}

void OdbcRecordset::checkBackwards() const {
  if (type_ == kForwardOnly) Raise(err::NotSupported);
}

bool OdbcRecordset::fetchForward() {
  if (forwardDone_ || !forward_) return false;
  if (!Fetch(*forward_)) {
    forwardDone_ = true;
    forward_->CloseCursor();
    return false;
  }
  // Only the current row is kept: a forward-only recordset never goes back.
  if (!shared_->records.empty()) shared_->records.back().values.clear();
  // Rows already passed stay in the list as emptied records, so count() is the number fetched so
  // far and slots keep in step with pos_.
  shared_->records.push_back({{}, rowOf(*forward_), false});
  // At the limit the cursor is closed early, but the row just fetched still counts, so the result
  // is true.
  if (spec_.maxRecords > 0 && count() >= spec_.maxRecords) {
    forwardDone_ = true;
    forward_->CloseCursor();
  }
  return true;
}

void OdbcRecordset::moveFirst() {
  if (type_ == kForwardOnly) {
    // MoveFirst is harmless while the cursor still stands on the first row; after that it would
    // mean going back.
    if (pos_ > 0) checkBackwards();
    setPosition(count() > 0 ? 0 : -1);
    return;
  }
  // A dynamic recordset reads its keys again here and in moveLast(), so rows that others added or
  // removed since then show.
  if (type_ == kDynamic) readKeys();
  int64_t slot = 0;
  while (slot < count() && !live(slot)) ++slot;
  setPosition(slot < count() ? slot : -1);
}

void OdbcRecordset::moveLast() {
  // The last row can only be found by fetching all the rest. The common code below then lands on
  // it.
  if (type_ == kForwardOnly)
    while (fetchForward()) {
    }
  if (type_ == kDynamic) readKeys();
  int64_t slot = count() - 1;
  while (slot >= 0 && !live(slot)) --slot;
  setPosition(slot >= 0 ? slot : -1);
}

void OdbcRecordset::moveNext() {
  // One step past the last record is allowed and sets EOF; the next one raises. An empty recordset
  // has both flags set and passes this test.
  if (eof_ && !bof_) Raise(err::NoCurrentRecord);
  if (type_ == kForwardOnly) {
    if (pos_ + 1 >= count()) fetchForward();
    setPosition(pos_ + 1);
    return;
  }
  if (recordCount() == 0) Raise(err::NoCurrentRecord);
  int64_t slot = pos_ + 1;
  while (slot < count() && !live(slot)) ++slot;
  setPosition(slot);
}

void OdbcRecordset::movePrevious() {
  checkBackwards();
  if (bof_) Raise(err::NoCurrentRecord);
  // The shared list can have become shorter than pos_ when a clone read its keys again, so the
  // position is capped before stepping back.
  int64_t slot = std::min(pos_, count()) - 1;
  while (slot >= 0 && !live(slot)) --slot;
  setPosition(slot);
}

void OdbcRecordset::move(int64_t rows, const Variant& start) {
  if (rows < 0) checkBackwards();
  if (type_ == kForwardOnly) {
    if (!start.IsEmpty()) Raise(err::NotSupported);
    for (int64_t i = 0; i < rows && !eof_; ++i) moveNext();
    return;
  }
  int64_t slot = start.IsEmpty() ? pos_ : slotOfBookmark(start);
  // A relative move needs a record to start from, while a bookmark brings its own. Move 0 is let
  // through without one.
  if (start.IsEmpty() && !hasCurrent() && rows != 0) requireCurrent();
  int64_t step = rows < 0 ? -1 : 1;
  // Deleted slots are crossed without being counted: from slot 1 with slot 2 deleted, Move 2
  // passes slot 2 and ends on slot 4. Running off either end stops the loop and leaves BOF or EOF.
  for (int64_t left = rows < 0 ? -rows : rows; left > 0 && slot >= 0 && slot < count();) {
    slot += step;
    if (slot >= 0 && slot < count() && live(slot)) --left;
  }
  setPosition(std::clamp<int64_t>(slot, -1, count()));
}

int64_t OdbcRecordset::absolutePosition() const {
  if (!hasCurrent()) return -1;
  // Positions count live records only: with slot 1 deleted, slot 3 is position 2.
  // setAbsolutePosition() makes the same count the other way.
  int64_t position = 0;
  for (int64_t slot = 0; slot < pos_; ++slot)
    if (live(slot)) ++position;
  return position;
}

void OdbcRecordset::setAbsolutePosition(int64_t position) {
  if (position < 0 || position >= recordCount()) Raise(err::InvalidArgument);
  int64_t slot = 0;
  // `seen` starts at -1 so that the first live record is position 0.
  for (int64_t seen = -1; slot < count(); ++slot)
    if (live(slot) && ++seen == position) break;
  setPosition(slot);
}

int64_t OdbcRecordset::slotOfBookmark(const Variant& value) const {
  std::string bytes;
  try {
    if (value.IsArray()) bytes = value.AsBytes();
    else if (value.Type() == VarType::String) bytes = value.AsString();
  } catch (const EVariantError&) {
    Raise(err::InvalidBookmark);
  }
  // The first four bytes hold slot + 1, lowest byte first: 3, 0, 0, 0 is slot 2. A value that is
  // neither array nor text leaves `bytes` empty and fails here. Deleting only marks a record, so
  // it does not shift the slots of other bookmarks.
  if (bytes.size() < 4) Raise(err::InvalidBookmark);
  uint32_t number = 0;
  for (int i = 3; i >= 0; --i) number = (number << 8) | static_cast<uint8_t>(bytes[static_cast<size_t>(i)]);
  int64_t slot = static_cast<int64_t>(number) - 1;
  if (slot < 0 || slot >= count()) Raise(err::InvalidBookmark);
  return slot;
}

const std::vector<Variant>& OdbcRecordset::currentRow() {
  requireCurrent();
  OdbcRecord& record = shared_->records[static_cast<size_t>(pos_)];
  if (record.deleted) Raise(err::RecordDeleted);
  // Stored rows are returned directly. For keyset records the search goes from the copy of the
  // current row to the window and then to one new read from the server.
  if (!record.values.empty() || columns_.empty()) return record.values;
  if (currentSlot_ == pos_) return currentValues_;
  auto cached = window_.find(keyText(record.key));
  if (cached == window_.end()) {
    readWindow();
    cached = window_.find(keyText(record.key));
  }
  // The server was just asked for this key and gave no row, so the record was deleted, got another
  // key or left the recordset's filter.
  if (cached == window_.end()) Raise(err::RecordDeleted);
  // The row is copied so that the reference handed out does not depend on an entry of window_,
  // which readWindow() replaces.
  currentValues_ = cached->second;
  currentSlot_ = pos_;
  return currentValues_;
}

// The rows of the live records from the current one on, read by key in one statement (the current
// row alone for a key of several fields).
void OdbcRecordset::readWindow() {
  window_.clear();
  ServerStatement query;
  query.sql = "SELECT * FROM (" + source_.sql + ") zq WHERE ";
  query.parameters = source_.parameters;
  if (keyColumns_.size() == 1) {
    std::string marks;
    // At most 100 keys go into one statement: from slot 250 with none deleted, slots 250 to 349
    // are read, and the next 99 moves forward need no call to the server.
    for (int64_t slot = pos_, taken = 0; slot < count() && taken < kWindowRows; ++slot) {
      if (!live(slot)) continue;
      marks += marks.empty() ? "?" : ", ?";
      query.parameters.Add(shared_->records[static_cast<size_t>(slot)].key[0]);
      ++taken;
    }
    query.sql += session_->dialect.QuoteName(columns_[keyColumns_[0]].def.name) + " IN (" + marks + ")";
  } else {
    query.sql += keyCondition();
    for (const Variant& v : shared_->records[static_cast<size_t>(pos_)].key) query.parameters.Add(v);
  }
  auto statement = session_->NewStatement(spec_.timeoutSeconds);
  Execute(*statement, query.sql, query.parameters);
  while (Fetch(*statement)) {
    std::vector<Variant> values = rowOf(*statement);
    std::vector<Variant> key;
    for (size_t c : keyColumns_) key.push_back(values[c]);
    // The server may return the rows of an IN list in any order, so each is filed under its own
    // key instead of being matched to slots by position.
    window_[keyText(key)] = std::move(values);
  }
}

// --- values ---------------------------------------------------------------------------------

Variant OdbcRecordset::Value(int index) {
  RequireOpen();
  if (index < 0 || index >= static_cast<int>(columns_.size())) Raise(err::ItemNotFound);
  // During an edit or an addition the caller sees the buffer, with fields already set, and the
  // record itself is not read.
  if (editMode_ != kEditNone) return edit_[static_cast<size_t>(index)];
  return currentRow()[static_cast<size_t>(index)];
}

int64_t OdbcRecordset::ValueSize(int index) {
  Variant v = Value(index);
  if (v.IsEmptyOrNull()) return 0;
  if (v.IsArray()) return v.Array().Count();
  return static_cast<int64_t>(v.AsString().size());
}

void OdbcRecordset::SetValue(int index, const Variant& value) {
  RequireOpen();
  if (index < 0 || index >= static_cast<int>(columns_.size())) Raise(err::ItemNotFound);
  if (editMode_ == kEditNone) Raise(err::UpdateWithoutEdit);
  const OdbcColumn& column = columns_[static_cast<size_t>(index)];
  if (!(column.def.attributes & attr::UpdatableField)) Raise(err::FieldNotUpdatable);
  // The value is converted to the field's type before the buffer is touched, so a conversion that
  // raises leaves the field and its changed mark as they were.
  const Variant stored = jetsql::FieldValue(value, column.def.type, column.def.size);
  edit_[static_cast<size_t>(index)] = stored;
  changed_[static_cast<size_t>(index)] = true;
}

// --- editing --------------------------------------------------------------------------------

void OdbcRecordset::requireUpdatable() const {
  if (!updatable_) Raise(err::ReadOnlyObject);
}

void OdbcRecordset::edit() {
  requireUpdatable();
  requireCurrent();
  // A pending edit or addition is dropped without an error, and only then does the new edit begin.
  if (editMode_ != kEditNone) cancelUpdate();
  // Forgetting the cached rows makes currentRow() read keyset records from the server again.
  // `original_` then holds fresh values, which narrows the time in which another user's change
  // leads to a write conflict.
  forgetRows();
  edit_ = currentRow();
  original_ = edit_;
  changed_.assign(edit_.size(), false);
  editMode_ = kEditInProgress;
}

void OdbcRecordset::addNew() {
  requireUpdatable();
  if (editMode_ != kEditNone) cancelUpdate();
  // The fields start as Null, not with their defaults; insertRow() leaves Null fields out so that
  // the server supplies them. pos_ does not move, so the old current record stays current.
  edit_.assign(columns_.size(), Variant::Null());
  original_.clear();
  changed_.assign(edit_.size(), false);
  editMode_ = kEditAdd;
}

void OdbcRecordset::cancelUpdate() {
  // Cancelling with nothing pending is an error, so callers inside this class test editMode_
  // first.
  if (editMode_ == kEditNone) Raise(err::UpdateWithoutEdit);
  editMode_ = kEditNone;
  forgetRows();  // the record is read again, with whatever others changed meanwhile
  edit_.clear();
  original_.clear();
}

void OdbcRecordset::updateRow() {
  const Dialect& d = session_->dialect;
  OdbcRecord& record = shared_->records[static_cast<size_t>(pos_)];
  ServerStatement write;
  std::string sets;
  for (size_t i = 0; i < columns_.size(); ++i) {
    if (!changed_[i] || !(columns_[i].def.attributes & attr::UpdatableField)) continue;
    // Null is written into the text and takes no parameter, so the marks and the values added
    // below stay in step.
    sets += (sets.empty() ? "" : ", ") + d.QuoteName(columns_[i].def.name) + (edit_[i].IsEmptyOrNull() ? " = NULL" : " = ?");
    if (!edit_[i].IsEmptyOrNull()) write.parameters.Add(edit_[i]);
  }
  // With no field changed there is nothing to send, and Update succeeds without asking the server.
  if (sets.empty()) return;
  write.sql = "UPDATE " + d.QuoteName(table_) + " SET " + sets + " WHERE " + keyCondition();
  for (const Variant& v : record.key) write.parameters.Add(v);
  // The WHERE also demands the values read at Edit, so the row is changed only if nobody else has
  // changed those fields. For key Id and field Qty set to a new value, the parameters are the new
  // Qty, the key, then the old Id and the old Qty. Null needs IS NULL because "= ?" never matches
  // it.
  for (size_t i = 0; i < columns_.size(); ++i) {
    if (columns_[i].table.empty() || !comparable(columns_[i].def.type)) continue;
    std::string name = d.QuoteName(columns_[i].def.name);
    if (original_[i].IsEmptyOrNull()) {
      write.sql += " AND " + name + " IS NULL";
    } else {
      write.sql += " AND " + name + " = ?";
      write.parameters.Add(original_[i]);
    }
  }
  auto statement = session_->NewStatement();
  Execute(*statement, write.sql, write.parameters);
  SQLLEN changed = 0;
  statement->Check(SQLRowCount(statement->Handle(), &changed));
  if (changed == 0) {
    // The row no longer holds what was read: another connection changed or deleted it.
    auto probe = readByKey(record.key);
    Raise(Fetch(*probe) ? err::WriteConflict : err::RecordDeleted);
  }
  // The edit may have changed key fields. Without the new key the next read would look for the old
  // one and report the record as deleted.
  for (size_t k = 0; k < keyColumns_.size(); ++k) record.key[k] = edit_[keyColumns_[k]];
  if (!record.values.empty()) record.values = edit_;
}

std::vector<Variant> OdbcRecordset::insertRow() {
  const Dialect& d = session_->dialect;
  ServerStatement write;
  std::string names, marks;
  for (size_t i = 0; i < columns_.size(); ++i) {
    // Null fields are not named in the INSERT, so the server applies its own defaults to them and
    // numbers an auto-increment field.
    if (!(columns_[i].def.attributes & attr::UpdatableField) || edit_[i].IsEmptyOrNull()) continue;
    names += (names.empty() ? "" : ", ") + d.QuoteName(columns_[i].def.name);
    marks += marks.empty() ? "?" : ", ?";
    write.parameters.Add(edit_[i]);
  }
  write.sql = "INSERT INTO " + d.QuoteName(table_) + (names.empty() ? " DEFAULT VALUES" : " (" + names + ") VALUES (" + marks + ")");
  std::vector<Variant> key;
  for (size_t c : keyColumns_) key.push_back(edit_[c]);
  // A key the caller filled in completely is already known. Otherwise the server made part of it,
  // and it must be asked for in the server's own way.
  bool keyGiven = std::none_of(key.begin(), key.end(), [](const Variant& v) { return v.IsEmptyOrNull(); });
  // PostgreSQL returns the generated key from the INSERT itself, which saves a second statement.
  bool returning = !keyGiven && d.kind == ServerKind::PostgreSql;
  if (returning) {
    std::string keys;
    for (size_t c : keyColumns_) keys += (keys.empty() ? "" : ", ") + d.QuoteName(columns_[c].def.name);
    write.sql += " RETURNING " + keys;
  }
  auto statement = session_->NewStatement();
  Execute(*statement, write.sql, write.parameters);
  if (keyGiven) return key;
  if (returning) {
    if (!Fetch(*statement)) return {};
    for (size_t k = 0; k < keyColumns_.size(); ++k)
      key[k] = ReadColumn(*statement, static_cast<SQLUSMALLINT>(k + 1), columns_[keyColumns_[k]].def.type);
    return key;
  }
  if (d.kind == ServerKind::Sqlite && keyColumns_.size() == 1) {
    // A SQLite table's one integer key is its row id.
    Parameters none;
    // SQLite keeps this number for each connection, so it must be asked for on the same session
    // before another insert replaces it.
    Execute(*statement, "SELECT last_insert_rowid()", none);
    if (Fetch(*statement)) key[0] = ReadColumn(*statement, 1, columns_[keyColumns_[0]].def.type);
    return key;
  }
  return {};
}

void OdbcRecordset::update() {
  RequireOpen();
  if (editMode_ == kEditNone) Raise(err::UpdateWithoutEdit);
  if (editMode_ == kEditInProgress) {
    requireCurrent();
    updateRow();
    lastModified_ = pos_;
  } else {
    std::vector<Variant> key = insertRow();
    // A row whose key the server does not tell cannot be found again; it shows after Requery.
    if (!key.empty()) {
      // The new record goes to the end of the list whatever the sort order. It carries only its
      // key, so the first read fetches the row as the server stored it, with its defaults.
      shared_->records.push_back({key, {}, false});
      lastModified_ = count() - 1;
      // An ODBC direct recordset stands on the record it added.
      if (session_->direct) setPosition(count() - 1);
    }
  }
  // This point is reached only when the write succeeded. A failure above leaves the edit mode and
  // the buffer alone, so the caller can correct a field and call Update again, or cancel.
  editMode_ = kEditNone;
  edit_.clear();
  original_.clear();
  // The window still holds the rows as they were before the write, so it is dropped and the next
  // read shows the server's values.
  forgetRows();
}

void OdbcRecordset::remove() {
  requireUpdatable();
  requireCurrent();
  if (!live(pos_)) Raise(err::RecordDeleted);
  if (editMode_ != kEditNone) cancelUpdate();
  OdbcRecord& record = shared_->records[static_cast<size_t>(pos_)];
  ServerStatement write;
  // The row is deleted by key alone. Unlike updateRow(), this does not compare the old values, so
  // a row that others changed meanwhile is deleted too.
  write.sql = "DELETE FROM " + session_->dialect.QuoteName(table_) + " WHERE " + keyCondition();
  for (const Variant& v : record.key) write.parameters.Add(v);
  auto statement = session_->NewStatement();
  Execute(*statement, write.sql, write.parameters);
  SQLLEN changed = 0;
  statement->Check(SQLRowCount(statement->Handle(), &changed));
  if (changed == 0) Raise(err::RecordDeleted);
  // The record keeps its slot and is only marked, which clones see through the shared list. The
  // cursor stays on it, and reading a value raises RecordDeleted until it moves.
  record.deleted = true;
  ++shared_->deleted;
  forgetRows();
}

void OdbcRecordset::forgetRows() {
  window_.clear();
  currentSlot_ = -1;
}

// --- finding and derived recordsets ---------------------------------------------------------

void OdbcRecordset::find(const std::string& condition, bool fromStart, bool forward) {
  RequireOpen();
  if (type_ == kForwardOnly || !keyed()) Raise(err::NotSupported);
  ServerStatement query;
  std::string keys;
  // The server evaluates the condition and returns only keys; the walk below then finds the
  // nearest match in this recordset's own order. A row added by others since loading can match on
  // the server but has no slot here, so it is not found.
  for (size_t c : keyColumns_) keys += (keys.empty() ? "" : ", ") + session_->dialect.QuoteName(columns_[c].def.name);
  query.sql = "SELECT " + keys + " FROM (" + source_.sql + ") zq WHERE";
  query.parameters = source_.parameters;
  TranslateCondition(condition, session_->dialect, query);
  auto statement = session_->NewStatement(spec_.timeoutSeconds);
  Execute(*statement, query.sql, query.parameters);
  std::set<std::string> matches;
  while (Fetch(*statement)) {
    std::vector<Variant> key;
    for (size_t k = 0; k < keyColumns_.size(); ++k)
      key.push_back(ReadColumn(*statement, static_cast<SQLUSMALLINT>(k + 1), columns_[keyColumns_[k]].def.type));
    matches.insert(keyText(key));
  }
  // FindFirst starts at slot 0 and FindLast at the last one; FindNext and FindPrevious start
  // beside the current record. Without a current record these two start at the end their direction
  // comes from.
  int64_t slot = fromStart ? (forward ? 0 : count() - 1) : (hasCurrent() ? pos_ + (forward ? 1 : -1) : (forward ? 0 : count() - 1));
  for (; slot >= 0 && slot < count(); slot += forward ? 1 : -1)
    if (live(slot) && matches.count(keyText(shared_->records[static_cast<size_t>(slot)].key))) break;
  // Without a match the cursor stays where it was and only noMatch_ tells the caller.
  noMatch_ = slot < 0 || slot >= count();
  if (!noMatch_) setPosition(slot);
}

Variant OdbcRecordset::openRecordset(const com::Args& args) {
  RequireOpen();
  RecordsetSpec spec = spec_;
  // The Filter property narrows the filter this recordset was opened with: "A = 1" and "B = 2 OR C
  // = 3" give "(A = 1) AND (B = 2 OR C = 3)". Without the brackets the OR would let in rows the
  // first filter excludes. Sort replaces the old order instead.
  if (!filter_.empty()) spec.filter = spec.filter.empty() ? filter_ : "(" + spec.filter + ") AND (" + filter_ + ")";
  if (!sort_.empty()) spec.sort = sort_;
  return Variant(DispatchRef(Open(session_, spec, args.Integer(0, type_), args.Integer(1, options_))));
}

void OdbcRecordset::requery() {
  RequireOpen();
  if (editMode_ != kEditNone) cancelUpdate();
  // The session forgets its table definitions first, so load() describes the columns and key from
  // the schema as it is now. Filter and Sort play no part here, since load() goes by spec_.
  session_->ForgetTables();
  load();
}

Variant OdbcRecordset::fields() {
  if (fieldObjects_.empty()) {
    // The recordset owns its field objects, so they point back weakly; a strong pointer would keep
    // both alive for ever.
    std::weak_ptr<FieldValues> self = std::static_pointer_cast<OdbcRecordset>(shared_from_this());
    for (size_t i = 0; i < columns_.size(); ++i)
      fieldObjects_.push_back(std::make_shared<OdbcField>(ErrorLogPtr(), columns_[i].def, static_cast<int>(i), columns_[i].table, self));
  }
  return FixedCollection(ErrorLogPtr(), "Fields", fieldObjects_);
}

// --- members --------------------------------------------------------------------------------

const com::MemberTable& OdbcRecordset::Table() const {
  using R = OdbcRecordset;
  auto notSupported = [](R& r, const com::Args&) -> Variant { r.Raise(err::NotSupported); };
  // The table is built once, at the first call, and shared by every recordset, so the members
  // reach an object's state only through `r`.
  static const com::MemberTable table = [&] {
    com::MemberTableBuilder<R> members("Recordset");
    members.Property("Fields", [](R& r, const com::Args&) { r.RequireOpen(); return r.fields(); });
    RecordsetMembers<R>::Add(members);
    members
        .Property("Bookmark", [](R& r, const com::Args&) {
                    r.RequireOpen();
                    r.checkBackwards();
                    r.requireCurrent();
                    return BookmarkOfSlot(r.pos_);
                  },
                  [](R& r, const com::Args&, const Variant& v) {
                    r.RequireOpen();
                    r.checkBackwards();
                    int64_t slot = r.slotOfBookmark(v);
                    // A bookmark of a deleted record is refused before the position changes, so
                    // the cursor stays where it was.
                    if (!r.live(slot)) r.Raise(err::RecordDeleted);
                    // Going to the record the cursor stands on reads it from the server again,
                    // as DAO's idiom "Bookmark = Bookmark" expects.
                    if (slot == r.pos_) r.window_.clear();
                    r.setPosition(slot);
                  })
        .Property("Bookmarkable", [](R& r, const com::Args&) { return DaoBool(r.type_ != kForwardOnly); })
        .Property("AbsolutePosition", [](R& r, const com::Args&) {
                    r.RequireOpen();
                    r.checkBackwards();
                    return Variant(static_cast<int32_t>(r.absolutePosition()));
                  },
                  [](R& r, const com::Args&, const Variant& v) {
                    r.RequireOpen();
                    r.checkBackwards();
                    r.setAbsolutePosition(v.AsInt64());
                  })
        .Property("PercentPosition", &RecordsetMembers<R>::PercentPosition,
                  [](R& r, const com::Args&, const Variant& v) {
                    r.RequireOpen();
                    r.checkBackwards();
                    double percent = v.AsDouble();
                    if (percent < 0 || percent > 100) r.Raise(err::InvalidArgument);
                    int64_t n = r.recordCount();
                    // Of 10 records, 50 percent is position 5. 100 percent would be position 10,
                    // one past the end, so it is capped at 9.
                    if (n > 0) r.setAbsolutePosition(std::min<int64_t>(n - 1, static_cast<int64_t>(percent * n / 100.0)));
                  })
        .Property("Updatable", [](R& r, const com::Args&) { r.RequireOpen(); return DaoBool(r.updatable_); })
        // Edits of ODBC sources are always optimistic: the server holds no lock between Edit and Update.
        .Property("LockEdits", [](R&, const com::Args&) { return DaoBool(false); },
                  [](R& r, const com::Args&, const Variant& v) {
                    if (v.AsBoolean()) r.Raise(err::NotSupported);
                  })
        .Property("Sort", [](R& r, const com::Args&) { return Variant(r.sort_); },
                  [](R& r, const com::Args&, const Variant& v) {
                    if (r.type_ == kForwardOnly) r.Raise(err::NotSupported);
                    // The text is only kept here, as with Filter below; it takes effect in a
                    // recordset opened from this one.
                    r.sort_ = v.AsString();
                  })
        .Property("Filter", [](R& r, const com::Args&) { return Variant(r.filter_); },
                  [](R& r, const com::Args&, const Variant& v) {
                    if (r.type_ == kForwardOnly) r.Raise(err::NotSupported);
                    r.filter_ = v.AsString();
                  })
        .Property("Index", [](R&, const com::Args&) { return Variant(""); },
                  [](R& r, const com::Args&, const Variant&) { r.Raise(err::NotSupported); })
        .Method("Seek", notSupported, 2, 14)
        .Method("Clone", [](R& r, const com::Args&) {
                  r.RequireOpen();
                  r.checkBackwards();
                  // The clone shares the records, and so deletions and additions, but has its own
                  // cursor, row cache and edit buffer. The source, columns and key are copied
                  // instead of asking the server again.
                  auto clone = std::make_shared<R>(r.session_, r.spec_, r.type_, r.options_);
                  clone->source_ = r.source_;
                  clone->table_ = r.table_;
                  clone->columns_ = r.columns_;
                  clone->keyColumns_ = r.keyColumns_;
                  clone->updatable_ = r.updatable_;
                  clone->shared_ = r.shared_;
                  // A clone starts without a current record. Both flags stay false unless the
                  // recordset is empty, so the caller has to move or set a bookmark before
                  // reading.
                  clone->pos_ = -1;
                  clone->bof_ = clone->eof_ = r.recordCount() == 0;
                  return Variant(DispatchRef(clone));
                })
        .Method("Close", [](R& r, const com::Args&) {
                  if (r.editMode_ != kEditNone) r.cancelUpdate();
                  // Releasing the statement ends a forward-only result that was not read to its
                  // end. From then on RequireOpen() raises for this object, while its clones keep
                  // the shared records.
                  r.forward_.reset();
                  r.closed_ = true;
                  return Variant();
                })
        .Property("DateCreated", notSupported)
        .Property("LastUpdated", notSupported)
        .Property("Restartable", [](R&, const com::Args&) { return DaoBool(true); });
    return members.Build();
  }();
  return table;
}

}  // namespace dao::odbc
