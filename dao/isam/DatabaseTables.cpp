/*
 * Serves a table of another native or Jet database as a foreign table of the engine, working
 * through that database's own SQLite connection. OpenDatabaseTable opens the file, looks up the
 * definition and pairs it with a DatabaseTable, whose RowCursor objects deliver rows identified by
 * their SQLite rowid. Values travel in the order of the definition's fields, both when read and
 * when bound. The engine's transaction becomes a stack of savepoints on that connection: Begin
 * opens the outer one, and Commit or Rollback ends it.
 */
#include "dao/isam/DatabaseTables.h"

#include <set>

#include "dao/DaoErrors.h"
#include "dao/jetfile/JetFile.h"

namespace dao::isam {
namespace {

using store::ForeignValue;

// Makes a name usable as an SQL identifier, whatever spaces, keywords or quotes it holds: a"b
// becomes "a""b". The statements below are put together as text, so every table and field name
// must pass through here.
std::string Quoted(const std::string& name) {
  std::string quoted = "\"";
  for (char c : name) quoted += c == '"' ? std::string("\"\"") : std::string(1, c);
  return quoted + "\"";
}

ForeignValue ColumnValue(store::Statement& statement, int column) {
  // SQLite types each stored value, not the column, so one column may give a number in one row and
  // text in the next. The type is asked before the value is read, as a conversion would make the
  // answer undefined.
  switch (sqlite3_column_type(statement.Handle(), column)) {
    case SQLITE_NULL: return std::monostate{};
    case SQLITE_INTEGER: return statement.Int(column);
    case SQLITE_FLOAT: return statement.Real(column);
    case SQLITE_BLOB: {
      // Kept in a variable so that begin and end belong to the same string.
      const std::string bytes = statement.Blob(column);
      return std::vector<uint8_t>(bytes.begin(), bytes.end());
    }
    default: return statement.Text(column);
  }
}

// The reverse of ColumnValue. `index` counts from 1, as SQLite parameters do, while the columns
// read above count from 0.
void BindValue(store::Statement& statement, int index, const ForeignValue& value) {
  if (std::holds_alternative<std::monostate>(value)) statement.BindNull(index);
  else if (auto* number = std::get_if<int64_t>(&value)) statement.Bind(index, *number);
  else if (auto* real = std::get_if<double>(&value)) statement.Bind(index, *real);
  else if (auto* text = std::get_if<std::string>(&value)) statement.Bind(index, std::string_view(*text));
  else {
    const auto& bytes = std::get<std::vector<uint8_t>>(value);
    statement.BindBlob(index, std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
  }
}

// Expects a statement that selects the rowid first and the fields after it, as Scan and Find do.
// Next must have returned true before RowId or Value is used.
class RowCursor : public store::ForeignCursor {
public:
  explicit RowCursor(store::Statement statement) : statement_(std::move(statement)) {}
  bool Next() override { return statement_.Step(); }
  int64_t RowId() const override { return statement_.Int(0); }
  // Skips the rowid in column 0: field 0 is column 1 of the statement.
  ForeignValue Value(int column) override { return ColumnValue(statement_, column + 1); }

private:
  store::Statement statement_;
};

// The rows of one table of `database`, read and changed by row id through its connection. The
// other database keeps its own rules: its read-only connection refuses a change with 3027.
class DatabaseTable : public store::ForeignTable {
public:
  // Prepares the SQL pieces once. For fields A and B, columns_ is "A", "B" and sets_ is "A" = ?,
  // "B" = ?, so the field order also fixes the parameter numbers.
  DatabaseTable(std::shared_ptr<store::NativeStore> database, const store::TableDef& table)
      : database_(std::move(database)), table_(Quoted(table.name)) {
    for (const auto& field : table.fields) {
      columns_ += (columns_.empty() ? "" : ", ") + Quoted(field.name);
      sets_ += (sets_.empty() ? "" : ", ") + Quoted(field.name) + " = ?";
    }
    count_ = static_cast<int>(table.fields.size());
  }

  int64_t EstimatedRows() override {
    // The figure is an exact count, which SQLite gets by walking the table or one of its indexes.
    store::Statement count = database_->Sql().Prepare("SELECT count(*) FROM " + table_);
    return count.Step() ? count.Int(0) : 0;
  }
  std::unique_ptr<store::ForeignCursor> Scan() override {
    return std::make_unique<RowCursor>(database_->Sql().Prepare("SELECT rowid, " + columns_ + " FROM " + table_ + " ORDER BY rowid"));
  }
  // Holds because of the ORDER BY in Scan; the two must change together.
  bool ScansInRowIdOrder() override { return true; }
  // For a row id that does not exist, the cursor's first Next returns false.
  std::unique_ptr<store::ForeignCursor> Find(int64_t rowId) override {
    store::Statement find = database_->Sql().Prepare("SELECT rowid, " + columns_ + " FROM " + table_ + " WHERE rowid = ?");
    find.Bind(1, rowId);
    return std::make_unique<RowCursor>(std::move(find));
  }
  int64_t Insert(const std::vector<ForeignValue>& values) override {
    requireWritable();
    std::string marks;
    for (int i = 0; i < count_; ++i) marks += i == 0 ? "?" : ", ?";
    store::Statement insert = database_->Sql().Prepare("INSERT INTO " + table_ + " (" + columns_ + ") VALUES (" + marks + ")");
    // With fewer values than fields the remaining marks stay unbound, which SQLite takes as NULL;
    // surplus values are ignored.
    for (int i = 0; i < count_ && i < static_cast<int>(values.size()); ++i) BindValue(insert, i + 1, values[i]);
    insert.Run();
    // This belongs to the connection, not to the statement, so it has to be read before another
    // insert runs.
    return database_->Sql().LastInsertRowId();
  }
  // Sets every field, so `values` must hold the whole row: a field left without a value is written
  // as NULL.
  void Update(int64_t rowId, const std::vector<ForeignValue>& values) override {
    requireWritable();
    store::Statement update = database_->Sql().Prepare("UPDATE " + table_ + " SET " + sets_ + " WHERE rowid = ?");
    for (int i = 0; i < count_ && i < static_cast<int>(values.size()); ++i) BindValue(update, i + 1, values[i]);
    // The row id's mark follows those of the fields: with three fields it is parameter 4.
    update.Bind(count_ + 1, rowId);
    update.Run();
  }
  void Delete(int64_t rowId) override {
    requireWritable();
    store::Statement remove = database_->Sql().Prepare("DELETE FROM " + table_ + " WHERE rowid = ?");
    remove.Bind(1, rowId);
    remove.Run();
  }

  // The engine's transaction, carried out by the other database's savepoints: "zeda_link" from
  // Begin to Commit, and "zeda_link_n" inside it for each savepoint n of the engine marked here.
  void Begin() override {
    // Outside a transaction, SQLite lets a savepoint start one, so no separate BEGIN is needed.
    database_->Sql().Exec("SAVEPOINT zeda_link");
    marked_.clear();
  }
  void Commit() override {
    marked_.clear();
    // Releasing the outer savepoint also releases those still open inside it, which is why marked_
    // can just be cleared.
    database_->Sql().Exec("RELEASE zeda_link");
  }
  void Rollback() override {
    marked_.clear();
    // ROLLBACK TO undoes the changes but leaves the savepoint open; only the RELEASE ends it.
    database_->Sql().Exec("ROLLBACK TO zeda_link; RELEASE zeda_link");
  }
  void Savepoint(int level) override {
    Release(level);  // marked again: the state now is savepoint `level`
    database_->Sql().Exec("SAVEPOINT " + savepointName(level));
    // Release has just removed everything at or above `level`, so this is now the highest mark.
    // The order of the set is thus the nesting order, which Release and RollbackTo rely on.
    marked_.insert(level);
  }
  void Release(int level) override {
    // Releasing the lowest one at or above `level` releases those inside it too.
    auto from = marked_.lower_bound(level);
    // The marks may have gaps, and naming a savepoint that was never set is an SQL error. With 1
    // and 3 marked, Release(2) releases 3, and Release(4) does nothing.
    if (from == marked_.end()) return;
    database_->Sql().Exec("RELEASE " + savepointName(*from));
    marked_.erase(from, marked_.end());
  }
  void RollbackTo(int level) override {
    // An unmarked savepoint's state is the state at Begin.
    const bool marked = marked_.count(level) != 0;
    database_->Sql().Exec("ROLLBACK TO " + (marked ? savepointName(level) : std::string("zeda_link")));
    // The savepoint rolled back to remains open and keeps its mark: with 1, 2 and 3 marked,
    // RollbackTo(2) drops only 3. Going back to Begin drops them all.
    marked_.erase(marked ? marked_.upper_bound(level) : marked_.begin(), marked_.end());
  }

private:
  static std::string savepointName(int level) { return "zeda_link_" + std::to_string(level); }
  // Called before a change is prepared, so the caller gets the engine's read-only error and not
  // one from SQLite.
  void requireWritable() {
    if (database_->ReadOnly()) store::Fail(err::ReadOnlyObject);
  }

  std::shared_ptr<store::NativeStore> database_;
  std::string table_;
  std::string columns_;  // the quoted field names, ", " between them
  std::string sets_;     // "name" = ?, one per field
  int count_ = 0;
  std::set<int> marked_;  // the engine's savepoints this table has marked
};

}  // namespace

// Returns nullopt when the database has no such table or it is a system table; a connect text
// without a path fails at once.
std::optional<store::NativeStore::ExternalTable> OpenDatabaseTable(const ConnectText& connect, const std::string& table) {
  const std::string path = connect.Value("DATABASE").value_or("");
  if (path.empty()) store::Fail(err::FileNotFound, {path});
  store::OpenOptions options;
  options.password = connect.Value("PWD").value_or("");
  std::shared_ptr<store::NativeStore> database =
      jetfile::IsJetFile(path) ? jetfile::OpenJetFile(path, "3.6") : store::NativeStore::Open(path, options);
  std::optional<store::TableDef> found = database->FindTable(table);
  // All bits of the SystemObject mask must be set, so sharing just some of them does not hide a
  // table.
  if (!found || (found->attributes & store::tableattr::SystemObject) == store::tableattr::SystemObject)
    return std::nullopt;
  store::TableDef definition = *found;
  definition.indexes.clear();  // the other database keeps them; here the rows are read by row id
  definition.properties.clear();
  // Has to be built before the return moves `definition` away. It shares ownership of the
  // database, which keeps the connection open as long as the table exists.
  auto rows = std::make_unique<DatabaseTable>(database, definition);
  return store::NativeStore::ExternalTable{std::move(definition), std::move(rows)};
}

}  // namespace dao::isam
