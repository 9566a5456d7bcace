/*
 * Runs the cursor of a recordset: it opens a source, walks the slots of its keyset, and reads,
 * edits, searches and reloads records. The keyset, the deletion marks and the source live in one
 * SharedRecords that a recordset and its clones hold together, while position, edit buffer and row
 * reader belong to each recordset. A slot keeps its number for the life of the keyset, which is
 * what bookmarks rest on. Scripted calls arrive through Table() and Invoke, typed ones through
 * typedCall, and both end in the same lower-case methods. A change starts with edit or addNew,
 * goes through SetValue, and ends in update or cancelUpdate.
 */
#include "dao/recordset/Recordset.h"

#include <algorithm>
#include <unordered_set>

#include "dao/RecordsetMembers.h"
#include "dao/recordset/RecordsetField.h"
#include "dao/recordset/RowReader.h"
#include "dao/sql/DaoTypes.h"
#include "dao/sql/FieldFit.h"
#include "dao/sql/JetSql.h"
#include "dao/sql/Storage.h"
#include "dao/sql/TextCollation.h"
#include "dao/store/StoreCatalog.h"

namespace dao::recordset {

namespace {

constexpr int kOptionReadOnly = 4;
constexpr int kOptionAppendOnly = 8;
constexpr int kLockPessimistic = 2;
constexpr int kLockReadOnly = 4;
constexpr int kUpdateLockWaitMs = 1000;

// A temporary copy is named through SQLite's temp schema, so a user table of the same name cannot
// be hit instead.
std::string tableSql(const RecordSource& source) {
  return (source.temporary ? "temp." : "") + store::QuoteIdentifier(source.table);
}

std::vector<jetsql::ColumnInfo> fieldInfos(const RecordSource& source) {
  std::vector<jetsql::ColumnInfo> out;
  for (const ColumnMeta& c : source.columns) out.push_back({c.def.name, c.def.type, c.def.size});
  return out;
}

// The rows of the source as a subquery whose columns carry the field names and whose "__key" is
// the row id, so conditions written against field names run on it.
std::string keyedView(const RecordSource& source) {
  // The key comes first in the select list, so field i stands at result column i + 1; update()
  // counts on that when it compares the stored row.
  std::string sql = "SELECT rowid AS \"__key\"";
  for (const ColumnMeta& c : source.columns)
    sql += ", " + store::QuoteIdentifier(c.column) + " AS " + store::QuoteIdentifier(c.def.name);
  return sql + " FROM " + tableSql(source);
}

// Answers a condition with one statement and returns the row ids as a set. The set has no order:
// callers walk the keyset in record order and test each slot against it. Value i is bound to ?i+1
// with its DAO type.
std::unordered_set<int64_t> matchingKeys(store::Connection& c, const std::string& sql,
                                         const std::vector<std::pair<Variant, int>>& values) {
  store::Statement s = c.Prepare(sql);
  for (size_t i = 0; i < values.size(); ++i)
    jetsql::BindValue(s.Handle(), static_cast<int>(i + 1), values[i].first, values[i].second);
  std::unordered_set<int64_t> keys;
  while (s.Step()) keys.insert(s.Int(0));
  return keys;
}

bool isTextType(int type) { return type == store::type::Text || type == store::type::Memo || type == store::type::Char; }

// Snapshot and forward-only types ask OpenSource for a snapshot. The keyset reader also fills
// firstRows, which the first recordset built on this object takes over.
std::shared_ptr<SharedRecords> readRecords(const DatabaseContextPtr& db, const SourceSpec& spec, int type) {
  auto shared = std::make_shared<SharedRecords>();
  shared->db = db;
  shared->source = OpenSource(*db, spec, type == kSnapshot || type == kForwardOnly);
  // A negative maxRecords becomes 0, which the reader takes as no limit; cast directly to size_t
  // it would turn into a huge count.
  shared->keysetReader.emplace(*db, shared->source, shared->keys, static_cast<size_t>(std::max(spec.maxRecords, 0)),
                               &shared->firstRows);
  return shared;
}

// The source read afresh: its base table and keyset, cut to the spec's MaxRecords. The kept
// definitions it opens with are checked by the keyset's own statement; when another connection
// committed meanwhile (or the open failed on them), it is opened again on definitions checked first.
std::shared_ptr<SharedRecords> loadRecords(const DatabaseContextPtr& db, const SourceSpec& spec, int type) {
  std::shared_ptr<SharedRecords> shared;
  try {
    store::TableCache::DeferredCheck check(db->Store().Definitions());
    shared = readRecords(db, spec, type);
    if (!check.Confirmed()) shared.reset();
  } catch (const Exception&) {
    // The first attempt's error is not reported. The second attempt runs after the deferred check
    // has gone out of scope and raises the error again if it still holds.
    shared.reset();
  }
  if (!shared) shared = readRecords(db, spec, type);
  return shared;
}

}  // namespace

// Runs when the last recordset of the family lets go, so closing one of them leaves the temporary
// table in place for its clones.
SharedRecords::~SharedRecords() {
  if (db) DropTemporary(*db, source);
}

// --- opening --------------------------------------------------------------------------------

std::shared_ptr<RecordsetObject> RecordsetObject::Open(std::shared_ptr<ErrorLog> errors, DatabaseContextPtr db,
                                                       SourceSpec spec, int type, int options, int lockType) {
  store::NativeStore& store = db->Store();
  // Without a type given, a text that names a table opens as a table-type recordset and any other
  // text as a dynaset.
  if (type == 0) type = store.FindTable(spec.text) ? kTable : kDynaset;
  if (type == kDynamic) store::Fail(err::NotSupported);
  if (type != kTable && type != kDynaset && type != kSnapshot && type != kForwardOnly) store::Fail(err::InvalidArgument);
  auto shared = loadRecords(db, spec, type);
  if (type == kTable && !shared->source.isUserTable) store::Fail(err::InvalidOperation);
  bool writable = (type == kTable || type == kDynaset) && !(options & kOptionReadOnly) && lockType != kLockReadOnly;
  // Both sides must agree: the source has to allow updates, and the type, options and lock type
  // must not forbid them. A snapshot stays read-only even on a plain table.
  shared->source.updatable = shared->source.updatable && writable;
  auto rs = std::make_shared<RecordsetObject>(std::move(errors), shared, std::move(spec), type, options);
  rs->lockEdits_ = lockType == kLockPessimistic;
  // An append-only recordset is not placed on its first record, even when the source has rows.
  if (!(options & kOptionAppendOnly) && rs->count() > 0) rs->setPosition(0);
  return rs;
}

RecordsetObject::RecordsetObject(std::shared_ptr<ErrorLog> errors, std::shared_ptr<SharedRecords> shared, SourceSpec spec,
                                 int type, int options)
    : DaoObject(std::move(errors)),
      shared_(std::move(shared)),
      spec_(std::move(spec)),
      type_(type),
      options_(options),
      index_(spec_.index),
      reader_(std::make_unique<RowReader>(shared_->db->Store().Sql(), shared_->source)) {
  reader_->KeepFirst(std::move(shared_->firstRows));
  // Clones are built on the same shared object later; the list is left definitely empty so they do
  // not take rows that were handed over already.
  shared_->firstRows.clear();
  changed_.assign(shared_->source.columns.size(), false);
  holdTable();
}

RecordsetObject::~RecordsetObject() {
  // A recordset released in the middle of a locked edit rolls its unit back; otherwise the write
  // lock would stay on the connection with nobody left to end it.
  if (lock_) endLock(false);
}

// On failure the base table is checked before the error goes on: when another connection dropped
// the table, the caller gets the unknown-table error in place of whatever the failed statement
// said.
Variant RecordsetObject::Invoke(DispId id, InvokeKind kind, std::span<const Variant> args) {
  try {
    return DaoObject::Invoke(id, kind, args);
  } catch (const EOleException&) {
    requireBaseTable();
    throw;
  }
}

void* RecordsetObject::QueryInterface(std::string_view interfaceName) {
  return interfaceName == com::IRecordCursor::kInterfaceName ? static_cast<com::IRecordCursor*>(this) : nullptr;
}

// Gives the typed interface the behaviour of the scripted members: the open check, the error
// handling of AsMemberCall and the dropped-table check of Invoke. The return type is
// decltype(auto) at each level so that a body returning a reference is not turned into a copy.
template <class F>
decltype(auto) RecordsetObject::typedCall(F&& body) {
  try {
    return AsMemberCall([&]() -> decltype(auto) {
      RequireOpen();
      return body();
    });
  } catch (const EOleException&) {
    requireBaseTable();
    throw;
  }
}

bool RecordsetObject::AtBOF() {
  return typedCall([&] { return bof_; });
}

bool RecordsetObject::AtEOF() {
  return typedCall([&] { return eof_; });
}

void RecordsetObject::MoveFirst() {
  typedCall([&] { moveFirst(); });
}

void RecordsetObject::MoveNext() {
  typedCall([&] { moveNext(); });
}

void RecordsetObject::MovePrevious() {
  typedCall([&] { movePrevious(); });
}

int32_t RecordsetObject::RecordCount() {
  return typedCall([&] { return static_cast<int32_t>(recordCount()); });
}

int32_t RecordsetObject::BookmarkNumber() {
  // Bookmark numbers are slot + 1, so slot 0 gives 1 and 0 stays free to mean no bookmark, as
  // StepForward uses it for forward-only recordsets.
  return typedCall([&] { return static_cast<int32_t>(static_cast<uint32_t>(bookmarkSlot() + 1)); });
}

const std::vector<Variant>& RecordsetObject::CurrentValues() {
  // The explicit reference return type is needed: a deduced one would copy the vector, and the
  // caller would get a reference to a temporary. The reference is to the edit buffer during an
  // edit and to the reader's row otherwise, so a move or an edit call can make it stale.
  return typedCall([&]() -> const std::vector<Variant>& { return editMode_ != kEditNone ? edit_ : currentRow(); });
}

// Moves first and then describes the record it landed on, and returns false at the end where
// moveNext would raise. A true result has three forms: values set, deleted set, or neither when
// reading the row failed.
bool RecordsetObject::StepForward(Step& step) {
  return typedCall([&] {
    if (!eof_) moveNext();
    if (eof_) return false;
    step.bookmark = type_ == kForwardOnly ? 0 : static_cast<int32_t>(static_cast<uint32_t>(bookmarkSlot() + 1));
    step.values = nullptr;
    step.deleted = false;
    try {
      step.values = editMode_ != kEditNone ? &edit_ : presentRow();
      step.deleted = !step.values;
    } catch (const Exception&) {
      // Left to the reader's field by field reads, which raise it as the members do.
    }
    return true;
  });
}

bool RecordsetObject::NoMatch() {
  return AsMemberCall([&] { return noMatch_; });
}

int32_t RecordsetObject::AbsolutePosition() {
  return typedCall([&] {
    if (type_ == kForwardOnly) Raise(err::NotSupported);
    return static_cast<int32_t>(absolutePosition());
  });
}

const std::string& RecordsetObject::IndexName() {
  return typedCall([&]() -> const std::string& { return index_; });
}

// The bounds are those registered for Seek in Table(): the operator plus one to thirteen keys.
void RecordsetObject::Seek(std::span<const Variant> arguments) {
  static const std::string kSeek = "Seek";
  // A count the member refuses goes through the member, which raises its own error.
  if (arguments.size() < 2 || arguments.size() > 14) {
    Invoke(Table().IdOf(kSeek), InvokeKind::Method, arguments);
    return;
  }
  typedCall([&] { seek(com::Args(arguments, Table().TypeName(), kSeek)); });
}

void RecordsetObject::Close() {
  try {
    AsMemberCall([&] { close(); });
  } catch (const EOleException&) {
    requireBaseTable();
    throw;
  }
}

// The edit is cancelled first because that also ends its lock. The shared records stay until the
// object itself goes, so requireBaseTable still works after this call. Closing a second time does
// nothing more.
void RecordsetObject::close() {
  if (editMode_ != kEditNone) cancelUpdate();
  closed_ = true;
  tableUse_.reset();
}

void RecordsetObject::requireBaseTable() const {
  if (!BaseTableExists(*shared_->db, shared_->source)) Raise(err::NoSuchTableOrQuery, {shared_->source.table});
}

// Replaces this recordset's entry in the store's list of tables in use; the old one is dropped
// first, since reload may have changed the source. A temporary table gets no entry.
void RecordsetObject::holdTable() {
  tableUse_.reset();
  if (!shared_->source.temporary) tableUse_ = shared_->db->Store().InUse().Use(shared_->source.table);
}

store::TableDef RecordsetObject::baseTable() const {
  auto table = shared_->db->Store().FindTable(shared_->source.table);
  if (!table) Raise(err::NoSuchTableOrQuery, {shared_->source.table});
  return std::move(*table);
}

// A recordset is unusable in two cases: it was closed itself, or its database was closed under it
// and the store is gone.
void RecordsetObject::RequireOpen() const {
  if (closed_ || !shared_->db->store) Raise(err::ObjectInvalid);
}

const ColumnMeta& RecordsetObject::Column(int index) const {
  if (index < 0 || index >= ColumnCount()) Raise(err::ItemNotFound);
  return shared_->source.columns[static_cast<size_t>(index)];
}

// --- positions ------------------------------------------------------------------------------

void RecordsetObject::setPosition(int64_t slot) {
  row_ = nullptr;
  rowSlot_ = -1;
  pos_ = slot;
  bof_ = slot < 0;
  eof_ = slot >= count();
  if (slot >= 0 && slot < count()) shared_->visited = std::max(shared_->visited, slot + 1);
  if (noRecords()) bof_ = eof_ = true;
}

// Tells whether a slot exists and reads more of the keyset if needed, so count() may be larger
// after the call. A true result says nothing about deletion; callers test live() as well.
bool RecordsetObject::haveSlot(int64_t slot) const {
  if (slot < 0) return false;
  if (slot < count()) return true;
  return shared_->keysetReader->ReadTo(*shared_->db, shared_->source, shared_->keys, static_cast<size_t>(slot));
}

void RecordsetObject::readWholeKeyset() const {
  shared_->keysetReader->ReadAll(*shared_->db, shared_->source, shared_->keys);
}

// Cheap while one live id is held. When all ids read so far are deleted, it asks for the next one:
// with 20 ids held and 20 deleted it requests slot 20, and reports no records only when the source
// has no more.
bool RecordsetObject::noRecords() const {
  while (shared_->keys.size() == shared_->deleted)
    if (!haveSlot(count())) return true;
  return false;
}

void RecordsetObject::requireCurrent() const {
  if (!hasCurrent()) Raise(err::NoCurrentRecord);
}

void RecordsetObject::checkBackwards() const {
  if (type_ == kForwardOnly) Raise(err::NotSupported);
}

void RecordsetObject::moveFirst() {
  // A forward-only recordset may call this while it is still on its first slot or before it; from
  // slot 1 on it would be a step back.
  if (type_ == kForwardOnly && pos_ > 0) checkBackwards();
  int64_t slot = 0;
  while (haveSlot(slot) && !live(slot)) ++slot;
  // If only deleted slots are left, -1 is passed and setPosition sets both flags.
  setPosition(slot < count() ? slot : -1);
}

// The last record is unknown until the keyset is whole, so this reads every remaining id. A
// forward-only recordset already past the end is refused, since the last slot lies behind it.
void RecordsetObject::moveLast() {
  readWholeKeyset();
  int64_t slot = count() - 1;
  while (slot >= 0 && !live(slot)) --slot;
  if (type_ == kForwardOnly && slot < pos_) checkBackwards();
  setPosition(slot >= 0 ? slot : -1);
}

void RecordsetObject::moveNext() {
  // Stepping from the last record to the end is allowed; one more step from there raises. From
  // before the first record, slot -1, the step leads to slot 0.
  if (eof_ && !bof_) Raise(err::NoCurrentRecord);
  if (noRecords()) Raise(err::NoCurrentRecord);
  int64_t slot = pos_ + 1;
  while (haveSlot(slot) && !live(slot)) ++slot;
  // After the last live record the loop stops at count(), and setPosition turns that into EOF.
  setPosition(std::min(slot, count()));
}

void RecordsetObject::movePrevious() {
  checkBackwards();
  if (bof_) Raise(err::NoCurrentRecord);
  // From EOF, where the position is count(), this begins at the last slot. Running out of live
  // slots ends at -1, which is BOF and no error.
  int64_t slot = std::min(pos_, count()) - 1;
  while (slot >= 0 && !live(slot)) --slot;
  setPosition(slot);
}

// Moves by live records from the cursor or from a bookmark. Deleted slots are passed without
// counting: from slot 2, a move of 2 with slot 3 deleted goes over 3, counts 4 and 5, and ends on
// 5. Running off either end gives BOF or EOF.
void RecordsetObject::move(int64_t rows, const Variant& start) {
  int64_t slot = start.IsEmpty() ? pos_ : slotOfBookmark(start);
  if (start.IsEmpty() && !hasCurrent() && rows != 0) requireCurrent();
  if (rows < 0) checkBackwards();
  int64_t step = rows < 0 ? -1 : 1;
  for (int64_t left = rows < 0 ? -rows : rows; left > 0 && slot >= 0 && slot < count();) {
    slot += step;
    // haveSlot must come first: it extends the keyset, and the loop condition compares the slot
    // with the count after that extension.
    if (haveSlot(slot) && live(slot)) --left;
  }
  setPosition(std::clamp<int64_t>(slot, -1, count()));
}

// Zero-based rank among the live records, or -1 without a current one. The slot number is the
// answer while nothing is deleted; afterwards each call walks the slots before the cursor.
int64_t RecordsetObject::absolutePosition() const {
  if (!hasCurrent()) return -1;
  if (shared_->deleted == 0) return pos_;
  int64_t position = 0;
  for (int64_t slot = 0; slot < pos_; ++slot)
    if (live(slot)) ++position;
  return position;
}

void RecordsetObject::setAbsolutePosition(int64_t position) {
  if (position < 0) Raise(err::InvalidArgument);
  int64_t slot = 0;
  // The counter starts at -1 so that the first live record is number 0. Position 2 with slot 1
  // deleted counts slots 0, 2 and 3 and stops at slot 3. If the source ends first, the slot equals
  // count() and the position is refused.
  for (int64_t seen = -1; haveSlot(slot); ++slot)
    if (live(slot) && ++seen == position) break;
  if (slot >= count()) Raise(err::InvalidArgument);
  setPosition(slot);
}

// A table-type recordset always knows its count; the others count what they visited until the
// keyset is whole. Only visited records are deleted by this family, so they come off the visited.
int64_t RecordsetObject::recordCount() const {
  if (type_ == kTable) readWholeKeyset();
  if (keysetComplete()) return count() - static_cast<int64_t>(shared_->deleted);
  // Having visited five slots and deleted two of them, the recordset reports 3 until the rest of
  // the keyset is read.
  return std::max<int64_t>(shared_->visited - static_cast<int64_t>(shared_->deleted), 0);
}

int64_t RecordsetObject::bookmarkSlot() const {
  if (type_ == kForwardOnly) Raise(err::NotSupported);
  requireCurrent();
  return pos_;
}

Variant RecordsetObject::bookmark() const { return BookmarkOfSlot(bookmarkSlot()); }

// Takes a byte array or a string and uses its first four bytes. The number must fall among the ids
// read so far; the keyset is not read on to reach it. Bookmarks of a clone fit here because the
// family shares the slots.
int64_t RecordsetObject::slotOfBookmark(const Variant& value) const {
  std::string bytes;
  if (value.IsArray()) {
    try {
      bytes = value.AsBytes();
    } catch (const EVariantError&) {
      Raise(err::InvalidBookmark);
    }
  } else if (value.Type() == VarType::String) {
    bytes = value.AsString();
  }
  if (bytes.size() < 4) Raise(err::InvalidBookmark);
  uint32_t number = 0;
  // The low byte comes first, so the loop runs from byte 3 down. Bytes 2, 1, 0, 0 give 258, which
  // is slot 257.
  for (int i = 3; i >= 0; --i) number = (number << 8) | static_cast<uint8_t>(bytes[static_cast<size_t>(i)]);
  int64_t slot = static_cast<int64_t>(number) - 1;
  if (slot < 0 || slot >= count()) Raise(err::InvalidBookmark);
  return slot;
}

void RecordsetObject::setBookmark(const Variant& value) {
  if (type_ == kForwardOnly) Raise(err::NotSupported);
  int64_t slot = slotOfBookmark(value);
  // Going to the record the cursor stands on reads it again from the file, as DAO's idiom
  // "Bookmark = Bookmark" expects: what was read ahead may predate another's change.
  if (slot == pos_) forgetRow();
  // The record is read before the cursor moves, so a bookmark to a deleted record raises and
  // leaves the position as it was. live() is tested first because a deleted slot holds kDeletedKey
  // in place of a row id.
  if (!live(slot) || !reader_->Read(shared_->keys, slot)) Raise(err::RecordDeleted);
  setPosition(slot);
}

// --- values ---------------------------------------------------------------------------------

const std::vector<Variant>& RecordsetObject::currentRow() {
  const std::vector<Variant>* row = presentRow();
  if (!row) Raise(err::RecordDeleted);
  return *row;
}

// Returns null for a record that is gone, whether deleted through this family or by someone else,
// and raises only for no current record or a failed read. currentRow() turns the null into an
// error; StepForward reports it as a flag.
const std::vector<Variant>* RecordsetObject::presentRow() {
  requireCurrent();
  if (!live(pos_)) return nullptr;
  // The values of one visit serve every field read until the record changes or another is visited.
  if (rowSlot_ != pos_ || !row_) {
    try {
      row_ = reader_->Read(shared_->keys, pos_);
    } catch (const store::SqliteError&) {
      requireBaseTable();
      throw;
    }
    // Set after a successful read, so a read that throws is tried again on the next access. A null
    // row is not kept either: the condition above looks it up anew each time.
    rowSlot_ = pos_;
  }
  return row_;
}

// Drops the row pointer and the reader's stored rows too. Clearing the pointer alone would let the
// next read return the same old values from the reader.
void RecordsetObject::forgetRow() {
  row_ = nullptr;
  rowSlot_ = -1;
  reader_->Invalidate();
}

Variant RecordsetObject::Value(int index) {
  RequireOpen();
  // Called for its range check; the result is not needed.
  Column(index);
  // During an edit the buffer is what callers see, so a value just set reads back before update()
  // has written it.
  if (editMode_ != kEditNone) return edit_[static_cast<size_t>(index)];
  return currentRow()[static_cast<size_t>(index)];
}

Variant RecordsetObject::RecordValues() {
  RequireOpen();
  return Variant::FromArray(editMode_ != kEditNone ? edit_ : currentRow());
}

// Null and empty values have size 0, arrays their element count, and other values the length of
// the text they convert to.
int64_t RecordsetObject::ValueSize(int index) {
  Variant v = Value(index);
  if (v.IsEmptyOrNull()) return 0;
  if (v.IsArray()) return v.Array().Count();
  return static_cast<int64_t>(v.AsString().size());
}

void RecordsetObject::SetValue(int index, const Variant& value) {
  RequireOpen();
  const ColumnMeta& column = Column(index);
  if (editMode_ == kEditNone) Raise(err::UpdateWithoutEdit);
  if (!(column.def.attributes & store::fieldattr::UpdatableField) || column.sourceTable.empty())
    Raise(err::FieldNotUpdatable);
  // The conversion happens before the buffer is touched: a value that does not fit the field
  // raises here and leaves both the old value and the changed flag as they were.
  const Variant stored = jetsql::FieldValue(value, column.def.type, column.def.size);
  edit_[static_cast<size_t>(index)] = stored;
  changed_[static_cast<size_t>(index)] = true;
}

// --- editing --------------------------------------------------------------------------------

void RecordsetObject::requireUpdatable() const {
  if (!shared_->source.updatable) Raise(err::ReadOnlyObject);
}

// Starts the write unit at the time of the edit. The busy timeout is set to 0 so that a database
// locked by another raises at once instead of waiting. The timeout belongs to the whole
// connection, so it is put back on both the failing and the normal path.
void RecordsetObject::beginLock() {
  store::Connection& c = shared_->db->Store().Sql();
  sqlite3_busy_timeout(c.Handle(), 0);
  try {
    lock_ = store::BeginUnit(c);
  } catch (const store::SqliteError&) {
    sqlite3_busy_timeout(c.Handle(), kUpdateLockWaitMs);
    Raise(err::Locked);
  }
  sqlite3_busy_timeout(c.Handle(), kUpdateLockWaitMs);
}

void RecordsetObject::endLock(bool commit) {
  if (!lock_) return;
  // The member is cleared before the unit is ended, so if the commit or rollback throws, the
  // destructor does not try to end the same unit again. With the store already closed there is
  // nothing left to end.
  store::Unit unit = *lock_;
  lock_.reset();
  if (!shared_->db->store) return;
  if (commit) store::CommitUnit(shared_->db->store->Sql(), unit);
  else store::RollbackUnit(shared_->db->store->Sql(), unit);
}

void RecordsetObject::edit() {
  RequireOpen();
  requireUpdatable();
  requireCurrent();
  if (editMode_ != kEditNone) cancelUpdate();
  // The lock is taken before the record is read, so with pessimistic locking the values in the
  // buffer cannot be changed by others before update() writes them.
  if (lockEdits_) beginLock();
  try {
    // Without this the buffer could come from rows read ahead some time ago, and update() would
    // then see a conflict with a change made before the edit began.
    forgetRow();
    edit_ = currentRow();
  } catch (...) {
    endLock(false);
    throw;
  }
  // The untouched copy is what update() compares with the stored row when no lock was held in
  // between.
  original_ = edit_;
  changed_.assign(edit_.size(), false);
  editMode_ = kEditInProgress;
}

std::vector<Variant> RecordsetObject::defaults() {
  std::vector<Variant> values(shared_->source.columns.size(), Variant::Null());
  store::StoreCatalog catalog(shared_->db->Store());
  for (size_t i = 0; i < values.size(); ++i) {
    const store::FieldDef& def = shared_->source.columns[i].def;
    if (def.defaultValue.empty()) continue;
    // Jet evaluates a default when the record is added: translate it as an expression and ask
    // SQLite for its value in the field's type.
    try {
      jetsql::Translation t = jetsql::TranslateStatement("SELECT " + def.defaultValue, catalog);
      // A default that asks for a parameter or does not translate to exactly one statement is
      // skipped, and the field stays Null.
      if (!t.parameters.empty() || t.statements.size() != 1) continue;
      store::Statement s = shared_->db->Store().Sql().Prepare(t.statements[0]);
      if (s.Step()) values[i] = jetsql::ReadValue(s.Handle(), 0, def.type);
    } catch (const Exception&) {
      values[i] = Variant::Null();  // a default that does not evaluate leaves the field empty
    }
  }
  return values;
}

// Prepares a new record in the buffer without touching the table or moving the cursor. No lock is
// taken here, whatever the locking mode; update() opens its own unit for the insert.
void RecordsetObject::addNew() {
  RequireOpen();
  requireUpdatable();
  if (editMode_ != kEditNone) cancelUpdate();
  edit_ = defaults();
  original_.clear();
  changed_.assign(edit_.size(), false);
  editMode_ = kEditAdd;
}

// Raises when no edit is open, so callers that only want to clear a possible edit test the mode
// first.
void RecordsetObject::cancelUpdate() {
  if (editMode_ == kEditNone) Raise(err::UpdateWithoutEdit);
  editMode_ = kEditNone;
  edit_.clear();
  original_.clear();
  endLock(false);
  forgetRow();  // the record is read again, with whatever others changed meanwhile
}

void RecordsetObject::update() {
  RequireOpen();
  if (editMode_ == kEditNone) Raise(err::UpdateWithoutEdit);
  const auto& columns = shared_->source.columns;
  // The field rules are checked before any unit is begun. A violation leaves the edit open with
  // its values, so the caller can set the field and call update() again.
  for (size_t i = 0; i < columns.size(); ++i) {
    const store::FieldDef& def = columns[i].def;
    bool writable = (def.attributes & store::fieldattr::UpdatableField) && !columns[i].sourceTable.empty();
    if (!writable) continue;
    // A Null Yes/No value is stored as the field's default, so it never counts as missing.
    bool required = def.required && def.type != store::type::Boolean;
    if (required && edit_[i].IsEmptyOrNull()) Raise(err::RequiredField, {def.name});
    if (isTextType(def.type) && !def.allowZeroLength && edit_[i].Type() == VarType::String && edit_[i].AsString().empty())
      Raise(err::ZeroLengthNotAllowed, {def.name});
  }
  store::Connection& c = shared_->db->Store().Sql();
  std::optional<store::Unit> ownUnit;
  // With pessimistic locking the unit has been open since edit(). Otherwise one is begun here, so
  // that the conflict check and the write happen in the same unit and nobody can write between
  // them.
  if (!lock_) {
    sqlite3_busy_timeout(c.Handle(), kUpdateLockWaitMs);
    ownUnit = store::BeginUnit(c);
  }
  try {
    std::string table = tableSql(shared_->source);
    std::vector<std::pair<Variant, int>> values;
    std::string sql;
    if (editMode_ == kEditInProgress) {
      int64_t key = shared_->keys[pos_];
      store::Statement check = c.Prepare(keyedView(shared_->source) + " WHERE rowid = ?1");
      check.Bind(1, key);
      // No row under the key means another user deleted the record since it was read.
      if (!check.Step()) Raise(err::RecordDeleted);
      // Optimistic case: every column is compared with its value at edit time, not just the
      // changed ones, so another user's change to any field of the record stops the write.
      if (!lock_)
        for (size_t i = 0; i < columns.size(); ++i)
          if (!(jetsql::ReadValue(check.Handle(), static_cast<int>(i + 1), columns[i].def.type) == original_[i]))
            Raise(err::WriteConflict);
      std::string sets;
      for (size_t i = 0; i < columns.size(); ++i) {
        if (!changed_[i]) continue;
        // Marks are numbered by the values collected so far, not by column. With the first and
        // third columns changed the list reads first = ?1, third = ?2, matching the order in which
        // the values are bound.
        sets += (sets.empty() ? "" : ", ") + store::QuoteIdentifier(columns[i].column) + " = ?" + std::to_string(values.size() + 1);
        values.emplace_back(edit_[i], columns[i].def.type);
      }
      // An edit that set no field produces no statement; the steps that end the unit and the edit
      // still run.
      if (!sets.empty()) sql = "UPDATE " + table + " SET " + sets + " WHERE rowid = " + std::to_string(key);
    } else {
      std::string names, marks;
      for (size_t i = 0; i < columns.size(); ++i) {
        bool writable = (columns[i].def.attributes & store::fieldattr::UpdatableField) && !columns[i].sourceTable.empty();
        // A Null nobody set is left out of the insert, so the table's own default can apply. A
        // Null that was set on purpose is written, and so is a default filled in by addNew()
        // although it is not marked as changed.
        if (!writable || (edit_[i].IsEmptyOrNull() && !changed_[i])) continue;
        names += (names.empty() ? "" : ", ") + store::QuoteIdentifier(columns[i].column);
        marks += (marks.empty() ? "?" : ", ?") + std::to_string(values.size() + 1);
        values.emplace_back(edit_[i], columns[i].def.type);
      }
      // SQLite accepts no empty column list, so a record without any value needs the DEFAULT
      // VALUES form.
      sql = names.empty() ? "INSERT INTO " + table + " DEFAULT VALUES" : "INSERT INTO " + table + " (" + names + ") VALUES (" + marks + ")";
    }
    if (!sql.empty()) {
      store::Statement write = c.Prepare(sql);
      for (size_t i = 0; i < values.size(); ++i)
        jetsql::BindValue(write.Handle(), static_cast<int>(i + 1), values[i].first, values[i].second);
      write.Run();
    }
    // The edit may have changed an indexed value, and a new record goes to the end whatever its
    // key. From here on probeIndex declines, and Seek walks the keyset until a reload.
    shared_->inSourceOrder = false;
    // A record this family adds joins the end of the whole keyset.
    if (editMode_ == kEditAdd) readWholeKeyset();
    if (editMode_ == kEditAdd) {
      shared_->keys.push_back(c.LastInsertRowId());
      // The cursor does not move to the added record; its slot is just noted here.
      lastModified_ = count() - 1;
    } else {
      lastModified_ = pos_;
    }
    if (ownUnit) store::CommitUnit(c, *ownUnit);
    else endLock(true);
  } catch (...) {
    if (ownUnit) store::RollbackUnit(c, *ownUnit);
    throw;
  }
  editMode_ = kEditNone;
  edit_.clear();
  original_.clear();
  // The next field read fetches the row again and so shows what was really stored.
  forgetRow();
}

void RecordsetObject::remove() {
  RequireOpen();
  requireUpdatable();
  requireCurrent();
  if (!live(pos_)) Raise(err::RecordDeleted);
  if (editMode_ != kEditNone) cancelUpdate();
  store::Connection& c = shared_->db->Store().Sql();
  store::Statement s = c.Prepare("DELETE FROM " + tableSql(shared_->source) + " WHERE rowid = ?1");
  s.Bind(1, shared_->keys[pos_]);
  s.Run();
  // No row changed means another user deleted it first. The slot is not marked in that case.
  if (c.Changes() == 0) Raise(err::RecordDeleted);
  // The slot is marked rather than removed. Erasing it would shift all later slots and break the
  // bookmarks and positions of every clone. The cursor stays on the deleted slot: reading there
  // raises, and moveNext() goes on from it.
  shared_->keys[pos_] = kDeletedKey;
  ++shared_->deleted;
  // The lookup from row ids to slots was built from the old keys and has to be built again.
  shared_->positions.Forget();
  forgetRow();
}

// --- finding --------------------------------------------------------------------------------

void RecordsetObject::find(const std::string& condition, bool fromStart, bool forward) {
  RequireOpen();
  if (type_ == kForwardOnly) Raise(err::NotSupported);
  store::StoreCatalog catalog(shared_->db->Store());
  jetsql::Condition where = jetsql::TranslateCondition(condition, fieldInfos(shared_->source), catalog, {},
                                                       jetsql::UnknownNames::AreErrors);
  auto keys = matchingKeys(shared_->db->Store().Sql(), "SELECT \"__key\" FROM (" + keyedView(shared_->source) + ") WHERE " + where.sql, {});
  // Needed before the start is chosen: a backward search begins at count() - 1, which is the last
  // record only once all ids are read.
  readWholeKeyset();
  // A search from the cursor begins one slot beside it, so the current record cannot match itself
  // again. Without a current record it begins at the end that its direction starts from.
  int64_t slot = fromStart ? (forward ? 0 : count() - 1) : (hasCurrent() ? pos_ + (forward ? 1 : -1) : (forward ? 0 : count() - 1));
  for (; slot >= 0 && slot < count(); slot += forward ? 1 : -1)
    if (live(slot) && keys.count(shared_->keys[slot])) break;
  noMatch_ = slot < 0 || slot >= count();
  if (!noMatch_) setPosition(slot);
}

void RecordsetObject::seek(const com::Args& args) {
  RequireOpen();
  if (type_ != kTable) Raise(err::NotSupported);
  if (index_.empty()) Raise(err::NoCurrentIndex);
  // A kept index definition is checked after the search, by the file version its statement saw:
  // checking before would cost a statement of its own. After a commit (another connection may have
  // redefined the index) it is read again and the search runs again.
  auto& kept = shared_->seekIndex;
  // The kept definition is shared by the family, and a clone may have another index set, so its
  // name is compared before it is used.
  if (!kept || !store::SameName(kept->index.name, index_)) {
    seekOn(currentIndex(), args);
    return;
  }
  // A search the kept definition refuses may run no statement that would tell: it is tried again
  // on the definition read anew, which refuses it again if it still holds.
  const int64_t keptVersion = kept->version;
  bool refused = false;
  try {
    seekOn(*kept, args);
  } catch (const Exception&) {
    refused = true;
  }
  if (!refused && shared_->db->Store().Sql().SeenVersion() == keptVersion) return;
  // Dropped before the definition is read again, so that if the index is gone and the read raises,
  // the next Seek does not start from the old definition.
  kept.reset();
  seekOn(currentIndex(), args);
}

// Checks the operator and keys, then tries the quick way through probeIndex and falls back to
// collecting all matching ids and walking the keyset. Fewer keys than the index has fields are
// allowed; they compare with its leading fields.
void RecordsetObject::seekOn(const SharedRecords::SeekDefinitions& definitions, const com::Args& args) {
  const store::IndexDef* index = &definitions.index;
  std::string op = args.String(0);
  size_t keyCount = args.Count() - 1;
  if (keyCount == 0 || keyCount > index->fields.size() || keyCount > 13) Raise(err::InvalidArgument);
  static const char* const kOperators[] = {"=", ">=", ">", "<=", "<"};
  if (std::find(std::begin(kOperators), std::end(kOperators), op) == std::end(kOperators)) Raise(err::InvalidArgument);

  // The keys compare in index order: field by field, each in its own direction. A text key of a
  // text field adds a term to the predicate, so the kind of each key is part of the probe's key.
  std::vector<std::pair<Variant, int>> values;
  std::string probeKey = op;
  for (size_t i = 0; i < keyCount; ++i) {
    const store::IndexField& f = index->fields[i];
    auto column = std::find_if(shared_->source.columns.begin(), shared_->source.columns.end(),
                               [&](const ColumnMeta& c) { return store::SameName(c.column, f.name); });
    int type = column == shared_->source.columns.end() ? 0 : column->def.type;
    values.emplace_back(args[i + 1], type);
    // A text key and then a numeric key under >= give the probe key >=tv. It selects the stored
    // statement text, so keys that need different SQL must not share one.
    probeKey += jetsql::IsTextType(type) && args[i + 1].Type() == VarType::String ? 't' : 'v';
  }
  // The operators = and > want the first match in index order, < and <= the last, so those two
  // search from the end.
  bool forward = op == "=" || op[0] == '>';
  // Three answers are possible: a slot is a match, -1 means no record matches, and an empty result
  // means the probe could not decide and the walk below must.
  if (auto slot = probeIndex(definitions, forward, probeKey, values)) {
    noMatch_ = *slot < 0;
    if (!noMatch_) setPosition(*slot);
    return;
  }
  auto keys = matchingKeys(shared_->db->Store().Sql(),
                           "SELECT rowid FROM " + tableSql(shared_->source) + " WHERE " + seekPredicate(definitions, probeKey),
                           values);
  readWholeKeyset();
  int64_t slot = forward ? 0 : count() - 1;
  for (; slot >= 0 && slot < count(); slot += forward ? 1 : -1)
    if (live(slot) && keys.count(shared_->keys[slot])) break;
  noMatch_ = slot < 0 || slot >= count();
  if (!noMatch_) setPosition(slot);
}

// The condition of a Seek whose probe key is `probeKey`: its operator, then per key 't' for a text
// key of a text field, 'v' for any other.
std::string RecordsetObject::seekPredicate(const SharedRecords::SeekDefinitions& definitions, const std::string& probeKey) {
  const store::IndexDef& index = definitions.index;
  const store::TableDef& table = definitions.table;
  // None of the operators contains t or v, so the first such letter marks where the operator ends.
  const size_t opLength = probeKey.find_first_of("tv");
  const std::string op = probeKey.substr(0, opLength);
  const size_t keyCount = probeKey.size() - opLength;
  std::string equalPrefix, predicate;
  for (size_t i = 0; i < keyCount; ++i) {
    const store::IndexField& f = index.fields[i];
    std::string name = store::IndexKeySql(table, f);
    std::string mark = "?";
    mark += std::to_string(i + 1);
    bool last = i + 1 == keyCount;
    std::string cmp;
    if (op == "=") cmp = "=";
    else {
      bool greater = op[0] == '>';
      // In a descending field a later record has a smaller value, so the comparison turns round.
      if (f.descending) greater = !greater;
      bool inclusive = op.size() == 2;
      // Equality belongs to the last key alone. If an earlier field also used >=, a record equal
      // in that field would pass whatever its later fields hold.
      cmp = last ? std::string(greater ? ">" : "<") + (inclusive ? "=" : "") : (greater ? ">" : "<");
    }
    if (op == "=") {
      predicate += (predicate.empty() ? "" : " AND ") + name + " = " + mark;
      // The file's index is in NOCASE order: the range of the texts equal to the key in Jet's
      // order is a term that index serves, as in the translated statements.
      if (probeKey[opLength + i] == 't') predicate += " AND " + jetsql::NocaseRangeSql(store::QuoteIdentifier(f.name), mark);
    } else {
      predicate += (predicate.empty() ? "" : " OR ") + std::string("(") + equalPrefix + (equalPrefix.empty() ? "" : " AND ") +
                   name + " " + cmp + " " + mark + ")";
      equalPrefix += (equalPrefix.empty() ? "" : " AND ") + name + " = " + mark;
    }
  }
  if (op != "=") {
    // Implied by the predicate; it lets SQLite start the index scan at the first key.
    bool forward = op[0] == '>';
    // The bound follows the first field's direction: > on a descending first field needs <= here,
    // since the records after the key have smaller values.
    bool greater = forward != index.fields[0].descending;
    predicate = store::IndexKeySql(table, index.fields[0]) + (greater ? " >= ?1" : " <= ?1") + " AND (" + predicate + ")";
  }
  return predicate;
}

// Reads the current index from the stored table definition and keeps it for the family with the
// file version it was read at. The probe texts are stored inside the kept object, so they go when
// it is replaced and none outlives the index it was written for.
const SharedRecords::SeekDefinitions& RecordsetObject::currentIndex() {
  auto& kept = shared_->seekIndex;
  store::TableDef table = baseTable();
  auto index = std::find_if(table.indexes.begin(), table.indexes.end(),
                            [&](const store::IndexDef& i) { return store::SameName(i.name, index_); });
  if (index == table.indexes.end()) Raise(err::NotAnIndex, {index_});
  // Copied out because the table it sits in is moved in the next statement.
  store::IndexDef found = *index;
  kept.emplace(SharedRecords::SeekDefinitions{shared_->db->Store().Sql().SeenVersion(), std::move(found), std::move(table)});
  return *kept;
}

// While the keyset is in index order, the first row SQLite finds in that order is the first record
// that matches; a row that the keyset does not hold (another user added it) leaves the answer to the walk.
std::optional<int64_t> RecordsetObject::probeIndex(const SharedRecords::SeekDefinitions& definitions, bool forward,
                                                   const std::string& probeKey,
                                                   const std::vector<std::pair<Variant, int>>& values) {
  if (!shared_->inSourceOrder) return std::nullopt;
  // The probe's text is written once per kind of search; a search per keystroke only binds it.
  std::string& sql = definitions.probes[probeKey];
  if (sql.empty()) {
    std::string order;
    // Forward searches follow the index directions and backward ones reverse them, so LIMIT 1
    // gives the nearest match in either case. Ascending a and descending b are ordered a, b DESC
    // forward and a DESC, b backward. The row id settles ties in the same direction.
    for (const store::IndexField& f : definitions.index.fields)
      order += store::IndexKeySql(definitions.table, f) + (f.descending == forward ? " DESC, " : ", ");
    order += forward ? "rowid" : "rowid DESC";
    // The row comes with its id, so positioning on it reads nothing more.
    sql = "SELECT rowid" + reader_->Columns() + " FROM " + tableSql(shared_->source) + " WHERE " +
          seekPredicate(definitions, probeKey) + " ORDER BY " + order + " LIMIT 1";
  }
  store::CachedStatement lease = shared_->db->Store().Sql().Cached(sql);
  store::Statement& probe = *lease;
  for (size_t i = 0; i < values.size(); ++i)
    jetsql::BindValue(probe.Handle(), static_cast<int>(i + 1), values[i].first, values[i].second);
  if (!probe.Step()) return -1;
  int64_t rowid = probe.Int(0);
  auto slot = shared_->positions.SlotOf(shared_->keys, rowid);
  // The row may exist in the table but lie beyond the ids read so far, so the keyset is completed
  // before the probe gives up.
  if (!slot && !keysetComplete()) {
    readWholeKeyset();
    slot = shared_->positions.SlotOf(shared_->keys, rowid);
  }
  // The slot is trusted only if it still holds this row id; otherwise the walk decides.
  if (!slot || shared_->keys[static_cast<size_t>(*slot)] != rowid) return std::nullopt;
  // The field values begin at result column 1, behind the row id. setPosition() leaves the
  // reader's rows alone, so they are still there when the fields are read.
  reader_->Keep(*slot, probe, 1);
  return slot;
}

// --- derived recordsets ---------------------------------------------------------------------

Variant RecordsetObject::openRecordset(const com::Args& args) {
  RequireOpen();
  // Works on a copy: the filter and sort set on this recordset shape the new one and leave its own
  // spec as it is.
  SourceSpec spec = spec_;
  // Both conditions go in parentheses, since an OR inside one of them would otherwise bind wrongly
  // with the AND.
  if (!filter_.empty()) spec.filter = spec.filter.empty() ? filter_ : "(" + spec.filter + ") AND (" + filter_ + ")";
  if (!sort_.empty()) spec.sort = sort_;
  int defaultType = type_ == kTable && (spec.filter != spec_.filter || !sort_.empty()) ? kDynaset : type_;
  int type = args.Integer(0, defaultType);
  auto rs = Open(ErrorLogPtr(), shared_->db, spec, type, args.Integer(1, options_), args.Integer(2, lockEdits_ ? 2 : 3));
  return Variant(DispatchRef(rs));
}

// Discards an open edit, reads the source again and goes to the first record. Bookmarks taken
// earlier refer to the old keyset.
void RecordsetObject::requery() {
  RequireOpen();
  if (editMode_ != kEditNone) cancelUpdate();
  reload(spec_, std::nullopt);
}

void RecordsetObject::reload(const SourceSpec& spec, std::optional<int64_t> key) {
  // Loaded before anything of this recordset is replaced, so when the source cannot be opened the
  // old records and position remain.
  auto fresh = loadRecords(shared_->db, spec, type_);
  // The new source reports what it could allow; a recordset opened read-only has to stay that way.
  fresh->source.updatable = fresh->source.updatable && shared_->source.updatable;
  // The row pointer and the reader built on the old source go first, because the assignment below
  // may release that source. Clones that still hold it keep their old keyset.
  row_ = nullptr;
  reader_.reset();
  shared_ = fresh;
  reader_ = std::make_unique<RowReader>(shared_->db->Store().Sql(), shared_->source);
  reader_->KeepFirst(std::move(shared_->firstRows));
  shared_->firstRows.clear();
  holdTable();
  spec_ = spec;
  // The wanted record may lie beyond the first ids read. Without a key there is no need to read
  // further.
  if (key) readWholeKeyset();
  auto at = key ? std::find(fresh->keys.begin(), fresh->keys.end(), *key) : fresh->keys.end();
  // A record that is no longer in the source sends the cursor to the first record, or to no record
  // when the source is empty.
  setPosition(at != fresh->keys.end() ? at - fresh->keys.begin() : (count() > 0 ? 0 : -1));
}

Variant RecordsetObject::fields() {
  // The field objects are made once, so repeated reads of Fields hand out the same ones in a new
  // collection.
  if (fieldObjects_.empty()) {
    auto self = std::static_pointer_cast<RecordsetObject>(shared_from_this());
    for (int i = 0; i < ColumnCount(); ++i)
      fieldObjects_.push_back(std::make_shared<RecordsetField>(ErrorLogPtr(), self, i));
  }
  std::vector<DispatchRef> items = fieldObjects_;
  Collection::Hooks hooks;
  hooks.load = [items] { return items; };
  return Variant(DispatchRef(MakeCollection(ErrorLogPtr(), "Fields", hooks)));
}

// --- members --------------------------------------------------------------------------------

const com::MemberTable& RecordsetObject::Table() const {
  using R = RecordsetObject;
  // Built on first use and shared by all recordsets, which is why the handlers capture nothing and
  // get their recordset as an argument.
  static const com::MemberTable table = [] {
    com::MemberTableBuilder<R> members("Recordset");
    members.Property("Fields", [](R& r, const com::Args&) { r.RequireOpen(); return r.fields(); })
        .Property("RecordValues", [](R& r, const com::Args&) { return r.RecordValues(); });
    RecordsetMembers<R>::Add(members);
    members
        .Property("Bookmark", [](R& r, const com::Args&) { r.RequireOpen(); return r.bookmark(); },
                  [](R& r, const com::Args&, const Variant& v) { r.RequireOpen(); r.setBookmark(v); })
        .Property("Bookmarkable", [](R& r, const com::Args&) { return DaoBool(r.type_ != kForwardOnly); })
        .Property("AbsolutePosition", [](R& r, const com::Args&) {
                    r.RequireOpen();
                    if (r.type_ == kForwardOnly) r.Raise(err::NotSupported);
                    return Variant(static_cast<int32_t>(r.absolutePosition()));
                  },
                  [](R& r, const com::Args&, const Variant& v) { r.RequireOpen(); r.setAbsolutePosition(v.AsInt64()); })
        .Property("PercentPosition", &RecordsetMembers<R>::PercentPosition,
                  [](R& r, const com::Args&, const Variant& v) {
                    r.RequireOpen();
                    double percent = v.AsDouble();
                    if (percent < 0 || percent > 100) r.Raise(err::InvalidArgument);
                    // The percentage is taken of the full count, so all ids are read first.
                    r.readWholeKeyset();
                    int64_t n = r.recordCount();
                    // With 10 records 50 percent gives position 5, and 100 percent gives 10, which
                    // is cut to 9, the last one. Count and position both leave out deleted
                    // records.
                    if (n > 0) r.setAbsolutePosition(std::min<int64_t>(n - 1, static_cast<int64_t>(percent * n / 100.0)));
                  })
        .Property("Updatable", [](R& r, const com::Args&) { r.RequireOpen(); return DaoBool(r.shared_->source.updatable); })
        .Property("LockEdits", [](R& r, const com::Args&) { return DaoBool(r.lockEdits_); },
                  [](R& r, const com::Args&, const Variant& v) { r.RequireOpen(); r.lockEdits_ = v.AsBoolean(); })
        .Property("Sort", [](R& r, const com::Args&) { return Variant(r.sort_); },
                  [](R& r, const com::Args&, const Variant& v) {
                    if (r.type_ == kTable || r.type_ == kForwardOnly) r.Raise(err::NotSupported);
                    // Setting Sort or Filter changes nothing in this recordset; openRecordset()
                    // applies them to the recordset it opens.
                    r.sort_ = v.AsString();
                  })
        .Property("Filter", [](R& r, const com::Args&) { return Variant(r.filter_); },
                  [](R& r, const com::Args&, const Variant& v) {
                    if (r.type_ == kTable || r.type_ == kForwardOnly) r.Raise(err::NotSupported);
                    r.filter_ = v.AsString();
                  })
        .Property("Index", [](R& r, const com::Args&) { return Variant(r.index_); },
                  [](R& r, const com::Args&, const Variant& v) {
                    r.RequireOpen();
                    if (r.type_ != kTable) r.Raise(err::NotSupported);
                    std::optional<int64_t> key;
                    // The row id, not the slot, is remembered: the new index puts the same record
                    // in another slot. A deleted slot has no row id to return to.
                    if (r.hasCurrent() && r.live(r.pos_)) key = r.shared_->keys[r.pos_];
                    SourceSpec spec = r.spec_;
                    spec.index = v.AsString();
                    r.reload(spec, key);
                    // Set after the reload, so a failed change of index leaves the old name in
                    // force.
                    r.index_ = spec.index;
                  })
        .Method("Seek", [](R& r, const com::Args& a) { r.seek(a); return Variant(); }, 2, 14)
        .Method("Clone", [](R& r, const com::Args&) {
                  r.RequireOpen();
                  if (r.type_ == kForwardOnly) r.Raise(err::NotSupported);
                  // The clone gets the same shared records, so keys, deletions and bookmarks are
                  // common to both, while it starts with its own position, reader and edit state.
                  auto clone = std::make_shared<R>(r.ErrorLogPtr(), r.shared_, r.spec_, r.type_, r.options_);
                  clone->lockEdits_ = r.lockEdits_;
                  clone->pos_ = -1;
                  // Both flags are set only when there are no records. Otherwise the clone has
                  // neither BOF nor EOF, though it stands before the first slot until it is moved.
                  clone->bof_ = clone->eof_ = r.noRecords();
                  return Variant(DispatchRef(clone));
                })
        .Method("Close", [](R& r, const com::Args&) { r.close(); return Variant(); })
        .Property("DateCreated", [](R& r, const com::Args&) {
                    r.RequireOpen();
                    if (r.type_ != kTable) r.Raise(err::NotSupported);
                    return Variant::FromDate(r.baseTable().dateCreated);
                  })
        .Property("LastUpdated", [](R& r, const com::Args&) {
                    r.RequireOpen();
                    if (r.type_ != kTable) r.Raise(err::NotSupported);
                    return Variant::FromDate(r.baseTable().lastUpdated);
                  })
        .Property("Restartable", [](R& r, const com::Args&) { return DaoBool(r.type_ != kTable); });
    return members.Build();
  }();
  return table;
}

}  // namespace dao::recordset
