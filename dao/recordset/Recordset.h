#pragma once
// DAO's Recordset over a RecordSource: table (1), dynaset (2), snapshot (4) and forward-only (8)
// cursors with moves, bookmarks, positions, field values, editing with optimistic or pessimistic
// locking, finds, Seek on the current index, and recordsets opened from this one.
//
// Records are the keyset's row ids, in order. The keyset is read in steps (KeysetReader): the first
// ids at open, more as the recordset moves on, the rest when something needs them all (MoveLast,
// Find, Seek, PercentPosition, an addition, a table-type RecordCount). Until then a dynaset's,
// snapshot's or forward-only recordset's RecordCount is the number of records visited so far. A bookmark is four bytes: the record's slot in the
// keyset plus one, so bookmarks are never 0, increase in record order and are shared by clones.
// A row is read when it is visited; one that another connection deleted answers 3167 when its
// values are read. Rows this recordset deletes are skipped from then on; rows it adds join the end.

#include <optional>
#include <unordered_map>
#include <utility>

#include "dao/Collection.h"
#include "dao/RecordsetMembers.h"
#include "dao/recordset/KeyPositions.h"
#include "dao/recordset/RecordSource.h"
#include "platform/com/RecordCursor.h"

namespace dao::recordset {

enum RecordsetType { kTable = 1, kDynaset = 2, kSnapshot = 4, kForwardOnly = 8, kDynamic = 16 };
enum EditMode { kEditNone = 0, kEditInProgress = 1, kEditAdd = 2 };

class RowReader;

// What a recordset and its clones share.
struct SharedRecords {
  DatabaseContextPtr db;
  RecordSource source;
  std::vector<int64_t> keys;  // kDeletedKey marks a row this recordset family deleted
  // Reads the rest of the keyset as the family needs it; the keyset is whole once it is Complete.
  std::optional<KeysetReader> keysetReader;
  // One past the furthest slot the family has stood on: what RecordCount reports until the keyset
  // is whole.
  int64_t visited = 0;
  std::vector<std::vector<Variant>> firstRows;  // read with the keys, until the first reader takes them
  size_t deleted = 0;
  KeyPositions positions;
  // False once this family has changed or added a row: the keys may then have left the source's order.
  bool inSourceOrder = true;
  // The definitions Seek used last - the index and its table - and the file's version
  // (store::Connection::SeenVersion) when they were read: a search per keystroke reads them once,
  // and again after any commit.
  struct SeekDefinitions {
    int64_t version = 0;
    store::IndexDef index;
    store::TableDef table;
    // The probe statements' texts written so far, by the search's kind (RecordsetObject::seekOn).
    mutable std::unordered_map<std::string, std::string> probes;
  };
  std::optional<SeekDefinitions> seekIndex;
  ~SharedRecords();
};
constexpr int64_t kDeletedKey = INT64_MIN;

// Besides its members, a recordset offers com::IRecordCursor, the typed interface of a reader of
// whole records.
class RecordsetObject : public DaoObject, public com::IRecordCursor {
public:
  // Opens `spec` as a recordset of `type` (0 picks table for a table name, else dynaset).
  static std::shared_ptr<RecordsetObject> Open(std::shared_ptr<ErrorLog> errors, DatabaseContextPtr db,
                                               SourceSpec spec, int type, int options, int lockType);
  RecordsetObject(std::shared_ptr<ErrorLog> errors, std::shared_ptr<SharedRecords> shared, SourceSpec spec, int type,
                  int options);
  ~RecordsetObject() override;

  // Used by the recordset's Field objects.
  const ColumnMeta& Column(int index) const;
  int ColumnCount() const { return static_cast<int>(shared_->source.columns.size()); }
  Variant Value(int index);
  // Every field's value of the current record in one array, as Value gives them one by one: a
  // reader of whole records makes one call a record instead of one a field.
  Variant RecordValues();
  void SetValue(int index, const Variant& value);
  int64_t ValueSize(int index);
  void RequireOpen() const;

  // A member call whose SQLite work fails because another connection dropped the base table
  // raises 3078 for that table.
  Variant Invoke(DispId id, InvokeKind kind, std::span<const Variant> args) override;
  void* QueryInterface(std::string_view interfaceName) override;

  // com::IRecordCursor, each call with the errors of its member.
  bool AtBOF() override;
  bool AtEOF() override;
  void MoveFirst() override;
  void MoveNext() override;
  void MovePrevious() override;
  int32_t RecordCount() override;
  int32_t BookmarkNumber() override;
  const std::vector<Variant>& CurrentValues() override;
  bool StepForward(Step& step) override;
  bool NoMatch() override;
  int32_t AbsolutePosition() override;
  const std::string& IndexName() override;
  void Seek(std::span<const Variant> arguments) override;
  void Close() override;

protected:
  const com::MemberTable& Table() const override;

private:
  friend struct RecordsetMembers<RecordsetObject>;
  // Runs a typed call of an open recordset as its member would run.
  template <class F>
  decltype(auto) typedCall(F&& body);

  // positions
  int64_t count() const { return static_cast<int64_t>(shared_->keys.size()); }
  bool live(int64_t slot) const { return shared_->keys[slot] != kDeletedKey; }
  // Reads the keyset on until it holds `slot`; false when the recordset has no such slot.
  bool haveSlot(int64_t slot) const;
  void readWholeKeyset() const;
  bool keysetComplete() const { return shared_->keysetReader->Complete(); }
  // No record left: every id read is one this family deleted, and there are no more.
  bool noRecords() const;
  void moveFirst();
  void moveLast();
  void moveNext();
  void movePrevious();
  void move(int64_t rows, const Variant& start);
  void setPosition(int64_t slot);
  bool hasCurrent() const { return pos_ >= 0 && pos_ < count() && !bof_ && !eof_; }
  void requireCurrent() const;
  void checkBackwards() const;
  int64_t absolutePosition() const;
  void setAbsolutePosition(int64_t position);
  int64_t recordCount() const;
  // The slot the current record's bookmark names (3251 for forward-only, 3021 without a record).
  int64_t bookmarkSlot() const;
  Variant bookmark() const;
  void setBookmark(const Variant& value);
  int64_t slotOfBookmark(const Variant& value) const;

  // The base table while it is open; its definition, or 3078 when another connection dropped it.
  void holdTable();
  store::TableDef baseTable() const;
  void requireBaseTable() const;

  // values
  const std::vector<Variant>& currentRow();
  // The current record's values, null when the row is gone (3167 for currentRow).
  const std::vector<Variant>* presentRow();
  void forgetRow();

  // editing
  void edit();
  void addNew();
  void update();
  void cancelUpdate();
  void remove();
  void beginLock();
  void endLock(bool commit);
  void requireUpdatable() const;
  std::vector<Variant> defaults();

  // finding
  void find(const std::string& condition, bool fromStart, bool forward);
  void seek(const com::Args& args);
  // Reads the definition of the current index and keeps it (3078 for a dropped table, 3800 for a
  // missing index); Seek reads it again after a commit.
  const SharedRecords::SeekDefinitions& currentIndex();
  void seekOn(const SharedRecords::SeekDefinitions& definitions, const com::Args& args);
  // The slot of the first record in index order (the last for "<" and "<=") that the search of
  // `probeKey` (seekPredicate) finds, asked of the index itself; -1 when no row matches, nullopt
  // when the keyset cannot answer that way.
  std::optional<int64_t> probeIndex(const SharedRecords::SeekDefinitions& definitions, bool forward,
                                    const std::string& probeKey, const std::vector<std::pair<Variant, int>>& values);
  std::string seekPredicate(const SharedRecords::SeekDefinitions& definitions, const std::string& probeKey);

  // derived recordsets
  Variant openRecordset(const com::Args& args);
  void close();
  void requery();
  // Reads the source of `spec` again and stands on the record of row id `key` (the first without).
  void reload(const SourceSpec& spec, std::optional<int64_t> key);
  Variant fields();

  std::shared_ptr<SharedRecords> shared_;
  store::TableUse tableUse_;  // keeps the base table from being dropped or altered while open
  SourceSpec spec_;
  int type_;
  int options_;
  int64_t pos_ = -1;
  bool bof_ = true, eof_ = true;
  bool closed_ = false;
  bool noMatch_ = false;
  bool lockEdits_ = false;
  std::optional<store::Unit> lock_;  // the unit of work a pessimistic Edit holds until Update
  std::string filter_, sort_, index_;

  int editMode_ = kEditNone;
  std::vector<Variant> edit_, original_;
  std::vector<bool> changed_;
  std::optional<int64_t> lastModified_;

  std::unique_ptr<RowReader> reader_;
  const std::vector<Variant>* row_ = nullptr;  // the current record's values while valid
  int64_t rowSlot_ = -1;
  std::vector<DispatchRef> fieldObjects_;
};

}  // namespace dao::recordset
