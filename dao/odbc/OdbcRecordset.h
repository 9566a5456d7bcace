#pragma once
// DAO's Recordset over an ODBC data source.
//
// - Dynaset (2) and dynamic (16): a keyset of the base table's primary key (or of a unique index
//   whose fields are required), read once when the recordset opens; records' values are read by
//   key as they are visited, 100 records ahead in one statement, and read again at Edit, after
//   CancelUpdate, Update and Delete and when their window is read again, so others' changes show
//   and a row another connection deleted answers 3167. A dynamic recordset reads its keyset again at MoveFirst, MoveLast and Requery,
//   so rows others added join it.
// - Snapshot (4): every row read when the recordset opens.
// - Forward-only (8): rows read as the recordset moves on.
// A dynaset whose source has no single base table with such a key holds its rows like a
// snapshot and is read-only. A bookmark is four bytes: the record's slot plus one.
//
// Edits are optimistic: Update changes the row only where its key and every compared field
// still hold the values read at Edit; no row changed means another connection changed it (3197)
// or deleted it (3167). Values always travel as bound parameters.

#include <optional>
#include <unordered_map>

#include "dao/RecordsetMembers.h"
#include "dao/odbc/OdbcSchema.h"
#include "dao/odbc/OdbcSession.h"

namespace dao::odbc {

enum RecordsetType { kTable = 1, kDynaset = 2, kSnapshot = 4, kForwardOnly = 8, kDynamic = 16 };
// OpenRecordset options.
constexpr int kReadOnlyOption = 4, kSqlPassThrough = 64;

struct RecordsetSpec {
  std::string text;  // a table name or a Jet SQL statement (the server's own with pass-through)
  std::string filter, sort;
  int maxRecords = 0;         // 0: all
  int timeoutSeconds = -1;    // -1: the database's query timeout
};

struct OdbcColumn {
  store::FieldDef def;
  std::string table;  // the base table when the column is one of its fields
  bool writable = false;
};

struct OdbcRecord {
  std::vector<Variant> key;
  std::vector<Variant> values;  // empty until read (keyset recordsets)
  bool deleted = false;
};

// What a recordset and its clones share.
struct OdbcRecords {
  std::vector<OdbcRecord> records;
  size_t deleted = 0;
};

class OdbcRecordset : public OdbcObject, public FieldValues {
public:
  static std::shared_ptr<OdbcRecordset> Open(SessionPtr session, RecordsetSpec spec, int type, int options);
  OdbcRecordset(SessionPtr session, RecordsetSpec spec, int type, int options);

  Variant Value(int index) override;
  void SetValue(int index, const Variant& value) override;
  int64_t ValueSize(int index) override;

protected:
  const com::MemberTable& Table() const override;

private:
  friend struct RecordsetMembers<OdbcRecordset>;
  void load();
  void prepareSource();
  void describe(const Statement& statement);
  void readRows(const Statement& statement);
  void readKeys();
  bool keyed() const { return !keyColumns_.empty(); }
  std::string keyCondition() const;
  std::unique_ptr<Statement> readByKey(const std::vector<Variant>& key);
  std::vector<Variant> rowOf(const Statement& statement) const;

  // positions
  void RequireOpen() const;
  int64_t count() const { return static_cast<int64_t>(shared_->records.size()); }
  bool live(int64_t slot) const { return !shared_->records[static_cast<size_t>(slot)].deleted; }
  bool hasCurrent() const { return pos_ >= 0 && pos_ < count() && !bof_ && !eof_; }
  void requireCurrent() const;
  void setPosition(int64_t slot);
  void moveFirst();
  void moveLast();
  void moveNext();
  void movePrevious();
  void move(int64_t rows, const Variant& start);
  void checkBackwards() const;
  bool fetchForward();
  int64_t recordCount() const { return count() - static_cast<int64_t>(shared_->deleted); }
  int64_t absolutePosition() const;
  void setAbsolutePosition(int64_t position);
  int64_t slotOfBookmark(const Variant& bookmark) const;
  const std::vector<Variant>& currentRow();
  void readWindow();
  // Drops the rows read so far, so the next visit reads the server again.
  void forgetRows();

  // editing
  void requireUpdatable() const;
  void edit();
  void addNew();
  void update();
  void cancelUpdate();
  void remove();
  std::vector<Variant> insertRow();
  void updateRow();

  // finding and derived recordsets
  void find(const std::string& condition, bool fromStart, bool forward);
  Variant openRecordset(const com::Args& args);
  void requery();
  Variant fields();

  SessionPtr session_;
  RecordsetSpec spec_;
  int type_;
  int options_;
  ServerStatement source_;
  std::string table_;  // the base table, when the source has one
  std::vector<OdbcColumn> columns_;
  std::vector<size_t> keyColumns_;
  bool updatable_ = false;
  std::shared_ptr<OdbcRecords> shared_;
  std::unique_ptr<Statement> forward_;  // the open result of a forward-only recordset
  bool forwardDone_ = false;

  int64_t pos_ = -1;
  bool bof_ = true, eof_ = true;
  bool closed_ = false;
  bool noMatch_ = false;
  std::string filter_, sort_;
  int editMode_ = 0;
  std::vector<Variant> edit_, original_;
  std::vector<bool> changed_;
  std::optional<int64_t> lastModified_;
  std::vector<DispatchRef> fieldObjects_;
  std::vector<Variant> currentValues_;  // the keyset row read at this visit
  int64_t currentSlot_ = -1;
  std::unordered_map<std::string, std::vector<Variant>> window_;  // rows read ahead, by key
};

}  // namespace dao::odbc
