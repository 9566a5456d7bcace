/*
 * Stores a DAO database in a SQLite file: the records sit in ordinary SQLite tables, while the
 * MSys tables hold what SQLite cannot express, such as DAO types, properties, queries and index
 * flags. Create and Open prepare a Connection and hand it to the constructor; the other methods
 * work through that one connection. Methods that change the design call RequireDesignWritable
 * first, check names and uses next, and then change the SQLite schema and its MSys description in
 * one transaction, so the two do not drift apart. Reads go the other way: FindTable and Tables
 * build definitions from the MSys rows, or from SQLite's own schema where those rows are missing.
 */
#include "dao/store/NativeStore.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>

#include "dao/DaoErrors.h"
#include "dao/sql/JetSql.h"
#include "dao/sql/Schema.h"
#include "dao/sql/TextCollation.h"
#include "dao/store/ReadAccess.h"
#include "dao/security/PasswordHash.h"
#include "platform/os/Files.h"
#include "platform/rtl/DateTime.h"

namespace dao::store {

namespace {

// Create stores this text under "Format" and Open compares it exactly, so changing it makes
// existing databases unrecognized.
constexpr const char* kFormatMarker = "Zeda native database 1";

// The system tables, created with every new database. Names compare without regard to case, as
// DAO names do.
constexpr const char* kSystemSchema = R"sql(
CREATE TABLE MSysDatabase (Property TEXT PRIMARY KEY COLLATE NOCASE, Value);
CREATE TABLE MSysTables (Name TEXT PRIMARY KEY COLLATE NOCASE, Attributes INTEGER NOT NULL,
  DateCreated REAL, LastUpdated REAL, Ordinal INTEGER NOT NULL);
CREATE TABLE MSysColumns (TableName TEXT COLLATE NOCASE, Name TEXT COLLATE NOCASE, Ordinal INTEGER,
  Type INTEGER, Size INTEGER, Attributes INTEGER, Required INTEGER, AllowZeroLength INTEGER,
  DefaultValue TEXT, PRIMARY KEY (TableName, Name));
CREATE TABLE MSysIndexes (TableName TEXT COLLATE NOCASE, Name TEXT COLLATE NOCASE, IsPrimary INTEGER,
  IsUnique INTEGER, IsRequired INTEGER, IgnoreNulls INTEGER, PRIMARY KEY (TableName, Name));
CREATE TABLE MSysIndexColumns (TableName TEXT COLLATE NOCASE, IndexName TEXT COLLATE NOCASE,
  Ordinal INTEGER, ColumnName TEXT, Descending INTEGER, PRIMARY KEY (TableName, IndexName, Ordinal));
CREATE TABLE MSysProperties (TableName TEXT COLLATE NOCASE, ColumnName TEXT COLLATE NOCASE,
  Name TEXT COLLATE NOCASE, Type INTEGER, Value TEXT, PRIMARY KEY (TableName, ColumnName, Name));
CREATE TABLE MSysQueries (Name TEXT PRIMARY KEY COLLATE NOCASE, SQL TEXT, MaxRecords INTEGER,
  ODBCTimeout INTEGER, DateCreated REAL, LastUpdated REAL);
)sql";

// A relation of a table with itself cascades through its own trigger, as deep as the records go.
constexpr const char* kConnectionPragmas = "PRAGMA recursive_triggers=ON";

// The position here becomes the table's Ordinal in MSysTables, 0 for MSysDatabase up to 7 for
// MSysRelationships, and Tables() lists by that number. MSysRelationships is not in kSystemSchema;
// Create makes it from kRelationsTableSql.
const char* const kSystemTables[] = {"MSysDatabase",    "MSysTables",     "MSysColumns", "MSysIndexes",
                                     "MSysIndexColumns", "MSysProperties", "MSysQueries", "MSysRelationships"};


// A missing row and a stored NULL both come back as nullopt, so callers cannot tell them apart.
// PasswordHash relies on this: NULL there means that the database has no password.
std::optional<std::string> databaseValue(Connection& c, const char* property) {
  Statement s = c.Prepare("SELECT Value FROM MSysDatabase WHERE Property = ?1");
  s.Bind(1, std::string_view(property));
  if (!s.Step() || s.IsNull(0)) return std::nullopt;
  return s.Text(0);
}

// Property is the primary key, so OR REPLACE overwrites an earlier value instead of failing.
// Passing nullopt keeps the row and stores NULL in it.
void setDatabaseValue(Connection& c, const char* property, const std::optional<std::string>& value) {
  Statement s = c.Prepare("INSERT OR REPLACE INTO MSysDatabase (Property, Value) VALUES (?1, ?2)");
  s.Bind(1, std::string_view(property));
  if (value) s.Bind(2, *value);
  else s.BindNull(2);
  s.Run();
}

// Indexes on text columns are kept in the engine's text order. A file that records an older
// order (or none) has them in that order, which this one cannot search: rebuild them once.
void refreshTextOrder(Connection& c) {
  // The version is compared as text because setDatabaseValue stores text. A database without the
  // entry yields nullopt, which equals no string, and so is rebuilt too.
  const std::string current = std::to_string(jetsql::kTextOrderVersion);
  if (databaseValue(c, "TextOrder") == current) return;
  // The rebuild and the new version number commit together. If the rebuild fails, the old number
  // stays and the next writable open tries again.
  InTransaction(c, [&] {
    // NOCASE names a collation here, not a table: SQLite rebuilds the indexes that use that
    // collation, whichever table they belong to.
    c.Exec("REINDEX NOCASE");
    setDatabaseValue(c, "TextOrder", current);
  });
}

// Leading bytes: "SQLite format 3\0" for our files; Jet and ACE files name themselves at 4.
enum class FileKind { Missing, Sqlite, Jet, Other };

// Tells files apart by content, not by extension. A path that cannot be opened for reading counts
// as Missing, whatever the cause, and an empty file counts as Other.
FileKind kindOf(const std::string& path) {
  std::ifstream in(os::NativePath(path), std::ios::binary);
  if (!in) return FileKind::Missing;
  char head[32] = {};
  in.read(head, sizeof head);
  // A file shorter than 32 bytes fills only part of the buffer; gcount keeps the unread zeros out
  // of the comparison.
  std::string bytes(head, static_cast<size_t>(in.gcount()));
  // The explicit length of 16 keeps the closing zero byte, which a plain C string would lose.
  // rfind with position 0 tests the start only and does not search further.
  if (bytes.rfind(std::string("SQLite format 3\0", 16), 0) == 0) return FileKind::Sqlite;
  // The name takes 15 bytes from offset 4, so 4 + 15 = 19 bytes must be present before it can be
  // compared.
  if (bytes.size() >= 19 && (bytes.compare(4, 15, "Standard Jet DB") == 0 || bytes.compare(4, 15, "Standard ACE DB") == 0))
    return FileKind::Jet;
  return FileKind::Other;
}

// Translates a DAO field for the SQL generator. Size 0 means "not given" and becomes the type's
// default size. The auto-increment attribute counts only on a Long field; on another type it is
// ignored here.
jetsql::FieldDef jetField(const FieldDef& f) {
  jetsql::FieldDef out;
  out.name = f.name;
  out.daoType = f.type;
  out.size = f.size ? f.size : DefaultFieldSize(f.type);
  out.autoIncrement = f.type == type::Long && (f.attributes & fieldattr::AutoIncrField);
  out.defaultValue = f.defaultValue;
  out.sqliteDefault = f.sqliteDefault;
  out.required = f.required;
  return out;
}

// A primary index is passed on as unique and required even if the caller set neither flag.
// writeIndexRows applies the same rule, so the SQL and the stored description agree.
jetsql::IndexDef jetIndex(const IndexDef& index) {
  jetsql::IndexDef out;
  out.name = index.name;
  for (const IndexField& f : index.fields) out.columns.push_back({f.name, f.descending});
  out.primary = index.primary;
  out.unique = index.unique || index.primary;
  out.required = index.required || index.primary;
  out.ignoreNulls = index.ignoreNulls;
  return out;
}

// Fails on the first fault it meets, in field order, so a list with several faults reports the
// earliest field's. complexAllowed lets complex types through for mirrored tables; other callers
// leave it false.
void validateFields(const std::vector<FieldDef>& fields, bool complexAllowed = false) {
  int autoIncrements = 0;
  for (size_t i = 0; i < fields.size(); ++i) {
    if (!IsValidObjectName(fields[i].name)) Fail(err::InvalidName, {fields[i].name});
    // Comparing with earlier fields only still covers each pair once. With three fields the pairs
    // are (1,0), (2,0) and (2,1). SameName decides, as it does in the other name lookups.
    for (size_t j = 0; j < i; ++j)
      if (SameName(fields[i].name, fields[j].name)) Fail(err::DefinedTwice);
    if (fields[i].type == type::Long && (fields[i].attributes & fieldattr::AutoIncrField)) ++autoIncrements;
    if (!IsKnownType(fields[i].type) && !(complexAllowed && IsComplexType(fields[i].type))) Fail(err::InvalidFieldType);
  }
  if (fields.empty()) Fail(err::NoFieldDefined);
  // A table may hold at most one auto-increment field, so this can be judged only after the whole
  // list has been counted.
  if (autoIncrements > 1) Fail(err::InvalidArgument);
}

// SQLite's failures on the database file itself, in DAO's numbers; `otherwise` for the rest.
[[noreturn]] void failOnFile(const SqliteError& e, const std::string& path, int otherwise) {
  struct Case {
    int sqliteCode;
    int daoNumber;
  };
  static constexpr Case kCases[] = {
      {SQLITE_FULL, err::DiskFull},          {SQLITE_IOERR, err::DiskError},        {SQLITE_CANTOPEN, err::CannotOpenFile},
      {SQLITE_PERM, err::CannotOpenFile},    {SQLITE_READONLY, err::CannotOpenFile}, {SQLITE_AUTH, err::CannotOpenFile},
      {SQLITE_BUSY, err::FileInUse},         {SQLITE_LOCKED, err::FileInUse},
  };
  for (const Case& c : kCases)
    if (c.sqliteCode == e.Code()) Fail(c.daoNumber, {path});
  Fail(otherwise, {path});
}

// A read-only open adds and changes no file (ReadAccess.h); 3051 where that is not possible.
Connection::Mode readOnlyMode(const std::string& native, const std::string& path) {
  switch (ChooseReadAccess(native)) {
    // The connection itself can write in this mode. What keeps it read-only is the RefuseWrites
    // call at the end of Open, so that call must stay.
    case ReadAccess::Shared: return Connection::Mode::ReadWrite;
    case ReadAccess::BesideWriter: return Connection::Mode::ReadOnly;
    case ReadAccess::Unchanging: return Connection::Mode::Immutable;
    // Leaves the switch and reaches the Fail below, as would a value that has no case.
    case ReadAccess::Refused: break;
  }
  Fail(err::CannotOpenFile, {path});
}

// SQLite would open a file it may not write read-only without saying so (and leave a -wal and
// -shm behind): an open for writing needs a writable file. A folder where the log cannot be made
// fails in SQLite, with the same number.
Connection::Mode writableMode(const std::string& native, const std::string& path) {
  if (!MayWrite(native)) Fail(err::CannotOpenFile, {path});
  return Connection::Mode::ReadWrite;
}

}  // namespace

// Builds the message from the DAO number and its inserts, then throws. It does not return, so code
// after a Fail call can rely on the checked condition.
void Fail(int number, std::initializer_list<std::string> inserts) {
  throw DaoFailure(number, DaoErrorText(number, inserts));
}

// Accepts 1 to 64 bytes. The limit counts bytes, not characters, so a name with multi-byte
// characters reaches it sooner. A leading space is refused, a space further in is not.
bool IsValidObjectName(const std::string& name) {
  if (name.empty() || name.size() > 64 || name.front() == ' ') return false;
  return std::none_of(name.begin(), name.end(), [](char c) {
    // The cast matters where char is signed: a byte above 127 would be negative there, hence below
    // 32, and accented letters would be refused as control characters.
    return static_cast<unsigned char>(c) < 32 || c == '.' || c == '!' || c == '`' || c == '[' || c == ']';
  });
}

// The later members are built from *connection_ and not from the parameter, which is empty after
// the move. connection_ must therefore be declared before them in the class, since members are
// initialised in declaration order.
NativeStore::NativeStore(std::unique_ptr<Connection> connection, bool readOnly)
    : connection_(std::move(connection)), foreignTables_(*connection_), readOnly_(readOnly), tableCache_(*connection_) {}

// Checks the path first, then creates the file and fills the system tables in one transaction. A
// SQLite failure on the way removes the partial files, so a later attempt does not stop at
// DatabaseExists.
std::unique_ptr<NativeStore> NativeStore::Create(const std::string& path, int collatingOrder,
                                                 const std::string& password) {
  std::string native = os::NativePath(path);
  if (kindOf(path) != FileKind::Missing) Fail(err::DatabaseExists);
  std::string folder = std::filesystem::path(native).parent_path().string();
  // An empty folder means a bare file name, which refers to the current directory and needs no
  // check.
  if (!folder.empty() && !os::DirectoryExists(folder)) Fail(err::NotValidPath, {path});
  std::unique_ptr<Connection> c;
  try {
    c = std::make_unique<Connection>(native, Connection::Mode::Create);
    // SQLite cannot switch to the write-ahead log inside a transaction, so this comes before
    // InTransaction.
    c->Exec("PRAGMA journal_mode=WAL");
    jetsql::RegisterJetFunctions(c->Handle());
    c->Exec(kConnectionPragmas);
    InTransaction(*c, [&] {
      c->Exec(kSystemSchema);
      c->Exec(kRelationsTableSql);
      setDatabaseValue(*c, "Format", std::string(kFormatMarker));
      setDatabaseValue(*c, "Version", std::string("4.0"));
      setDatabaseValue(*c, "CollatingOrder", std::to_string(collatingOrder));
      // Recording the current order now spares a new database the rebuild in refreshTextOrder when
      // it is next opened.
      setDatabaseValue(*c, "TextOrder", std::to_string(jetsql::kTextOrderVersion));
      setDatabaseValue(*c, "DateCreated", std::to_string(Now()));
      // An empty password is stored as NULL, not as the hash of an empty text. Open then skips
      // verification.
      setDatabaseValue(*c, "PasswordHash",
                       password.empty() ? std::nullopt : std::optional<std::string>(security::HashPassword(password)));
      int ordinal = 0;
      for (const char* table : kSystemTables) {
        // Parameter 3 is used twice, which gives DateCreated and LastUpdated the same moment.
        Statement s = c->Prepare("INSERT INTO MSysTables VALUES (?1, ?2, ?3, ?3, ?4)");
        s.Bind(1, std::string_view(table)).Bind(2, int64_t{tableattr::SystemObject}).Bind(3, Now()).Bind(4, int64_t{ordinal++});
        s.Run();
      }
    });
  } catch (const SqliteError& e) {
    // The connection has to be closed before its files are removed, since Windows refuses to
    // delete a file that is open. The reset does nothing if the constructor itself threw.
    c.reset();
    std::error_code ignored;
    // The empty suffix stands for the database file itself. Some of the four may not exist, so
    // removal errors are dropped and the SQLite error that led here is the one reported.
    for (const char* suffix : {"", "-wal", "-shm", "-journal"}) std::filesystem::remove(native + suffix, ignored);
    failOnFile(e, path, err::NotValidPath);
  }
  return std::unique_ptr<NativeStore>(new NativeStore(std::move(c), false));
}

// Judges the file by its leading bytes, chooses a connection mode, and then checks format and
// password before handing out a store. SQLite errors on the way turn into DAO numbers in
// failOnFile.
std::unique_ptr<NativeStore> NativeStore::Open(const std::string& path, const OpenOptions& options) {
  FileKind kind = kindOf(path);
  if (kind == FileKind::Missing) {
    // A directory cannot be read as a file, so kindOf may call it Missing. It exists all the same,
    // and is reported as a wrong format instead of as not found.
    if (os::DirectoryExists(path)) Fail(err::UnrecognizedFormat, {path});
    Fail(err::FileNotFound, {path});
  }
  if (kind != FileKind::Sqlite) Fail(err::UnrecognizedFormat, {path});
  const std::string native = os::NativePath(path);
  const Connection::Mode mode = options.readOnly ? readOnlyMode(native, path) : writableMode(native, path);
  std::unique_ptr<Connection> c;
  try {
    c = std::make_unique<Connection>(native, mode);
    // The table is looked for first because the SELECT in databaseValue would raise a SQLite error
    // without it. A SQLite file made by another program fails one of the two tests.
    if (!c->HasTable("MSysDatabase") || databaseValue(*c, "Format") != std::string(kFormatMarker))
      Fail(err::UnrecognizedFormat, {path});
    jetsql::RegisterJetFunctions(c->Handle());
    c->Exec(kConnectionPragmas);
    // Verification happens only where a hash is stored. A NULL hash leaves the optional empty and
    // the supplied password unused.
    if (auto hash = databaseValue(*c, "PasswordHash"); hash && !security::VerifyPassword(*hash, options.password))
      Fail(err::BadDatabasePassword);
    // Rebuilding indexes writes to the file, so a read-only open leaves the recorded order as it
    // is.
    if (!options.readOnly) refreshTextOrder(*c);
    if (options.exclusive) {
      c->Exec("PRAGMA locking_mode=EXCLUSIVE");
      // With no waiting time, a database in use elsewhere fails at once with SQLITE_BUSY, reported
      // as FileInUse. The 5000 milliseconds set afterwards let ordinary work wait for a lock
      // again.
      sqlite3_busy_timeout(c->Handle(), 0);
      // A plain BEGIN takes no lock until something is read, hence the SELECT in the read-only
      // form. BEGIN EXCLUSIVE locks by itself.
      c->Exec(options.readOnly ? "BEGIN; SELECT 1 FROM MSysDatabase; COMMIT" : "BEGIN EXCLUSIVE; COMMIT");
      sqlite3_busy_timeout(c->Handle(), 5000);
    }
    if (options.readOnly) c->RefuseWrites();
  } catch (const SqliteError& e) {
    failOnFile(e, path, err::UnrecognizedFormat);
  }
  return std::unique_ptr<NativeStore>(new NativeStore(std::move(c), options.readOnly));
}

// From here on design changes are refused, and FindTable calls the loader before each lookup so
// that it can supply the table asked for.
void NativeStore::ServeReadOnly(TableLoader loader) {
  readOnly_ = true;
  loader_ = std::move(loader);
}

// Only stores the text. RequireDesignWritable appends it to the standard message when a read-only
// store refuses a design change; with an empty text the standard message stands alone.
void NativeStore::AllowRowChanges(std::string designRefusal) { designRefusal_ = std::move(designRefusal); }

// schemaFixed_ is tested first and refuses even where readOnly_ is false. Methods that change
// tables, indexes, properties, queries or the password call this before they touch anything.
void NativeStore::RequireDesignWritable() {
  if (schemaFixed_) Fail(err::ReadOnlyObject);
  if (!readOnly_) return;
  if (designRefusal_.empty()) Fail(err::ReadOnlyObject);
  throw DaoFailure(err::ReadOnlyObject, DaoErrorText(err::ReadOnlyObject, {}) + " " + designRefusal_);
}

// A database without the entry gets 1033. Text that is not a number gives 0, because atoi reports
// no error.
int NativeStore::CollatingOrder() {
  auto value = databaseValue(*connection_, "CollatingOrder");
  return value ? std::atoi(value->c_str()) : 1033;
}

std::string NativeStore::Version() { return databaseValue(*connection_, "Version").value_or("4.0"); }

// An empty field name selects the table's own properties, which are stored with an empty
// ColumnName. Sorting by rowid gives the order in which they were first added.
std::vector<PropertyDef> NativeStore::readProperties(const std::string& table, const std::string& field) {
  std::vector<PropertyDef> out;
  CachedStatement s = connection_->Cached(
      "SELECT Name, Type, Value FROM MSysProperties WHERE TableName = ?1 AND ColumnName = ?2 ORDER BY rowid");
  s->Bind(1, table).Bind(2, field);
  while (s->Step()) out.push_back({s->Text(0), static_cast<int>(s->Int(1)), s->Text(2)});
  return out;
}

// Reads MSysColumns first and asks SQLite itself when that holds nothing for the table. If SQLite
// does not know the table either, the result is an empty list, not an error.
std::vector<FieldDef> NativeStore::readFields(const std::string& table) {
  std::vector<FieldDef> fields;
  CachedStatement read = connection_->Cached(
      "SELECT Name, Type, Size, Attributes, Required, AllowZeroLength, DefaultValue FROM MSysColumns "
      "WHERE TableName = ?1 ORDER BY Ordinal");
  Statement& s = *read;
  s.Bind(1, table);
  while (s.Step()) {
    FieldDef f;
    f.name = s.Text(0);
    f.type = static_cast<int>(s.Int(1));
    f.size = static_cast<int>(s.Int(2));
    f.attributes = static_cast<int>(s.Int(3));
    f.required = s.Int(4) != 0;
    f.allowZeroLength = s.Int(5) != 0;
    f.defaultValue = s.Text(6);
    fields.push_back(std::move(f));
  }
  if (fields.empty()) {
    // A table made by another SQLite tool, or one of the system tables: describe its columns.
    Statement info = connection_->Prepare("SELECT name, type FROM pragma_table_info(?1)");
    info.Bind(1, sqlName(table));
    while (info.Step()) {
      FieldDef f;
      f.name = info.Text(0);
      f.type = DaoTypeFromSqlite(info.Text(1));
      f.size = DefaultFieldSize(f.type);
      // SQLite's column list carries no DAO attributes, so these fields get a fixed pair.
      // Required, zero length and default keep what FieldDef starts with.
      f.attributes = fieldattr::VariableField | fieldattr::UpdatableField;
      fields.push_back(std::move(f));
    }
  }
  for (FieldDef& f : fields) f.properties = readProperties(table, f.name);
  return fields;
}

// Reads the flags from MSysIndexes and the columns from MSysIndexColumns, in key order.
// markForeignIndexes runs last because it works on the finished list.
std::vector<IndexDef> NativeStore::readIndexes(const std::string& table) {
  std::vector<IndexDef> indexes;
  CachedStatement read = connection_->Cached(
      "SELECT Name, IsPrimary, IsUnique, IsRequired, IgnoreNulls FROM MSysIndexes WHERE TableName = ?1 ORDER BY rowid");
  Statement& s = *read;
  s.Bind(1, table);
  while (s.Step()) {
    IndexDef index;
    index.name = s.Text(0);
    index.primary = s.Int(1) != 0;
    index.unique = s.Int(2) != 0;
    index.required = s.Int(3) != 0;
    index.ignoreNulls = s.Int(4) != 0;
    CachedStatement cols = connection_->Cached(
        "SELECT ColumnName, Descending FROM MSysIndexColumns WHERE TableName = ?1 AND IndexName = ?2 ORDER BY Ordinal");
    cols->Bind(1, table).Bind(2, index.name);
    while (cols->Step()) index.fields.push_back({cols->Text(0), cols->Int(1) != 0});
    indexes.push_back(std::move(index));
  }
  markForeignIndexes(table, indexes);
  return indexes;
}

// Returns the table's name as SQLite spells it, whatever case the caller used. An unknown name
// comes back unchanged, so the result does not prove that the table exists.
std::string NativeStore::sqlName(const std::string& table) {
  CachedStatement s = connection_->Cached("SELECT name FROM sqlite_schema WHERE type = 'table' AND name = ?1 COLLATE NOCASE");
  s->Bind(1, table);
  return s->Step() ? s->Text(0) : table;
}

// Needs table.name to be set already. The empty field name asks readProperties for the properties
// of the table itself.
void NativeStore::readShape(TableDef& table) {
  table.fields = readFields(table.name);
  table.indexes = readIndexes(table.name);
  table.properties = readProperties(table.name, "");
}

// Reads the names first and the shapes afterwards, so the listing statements are not stepped while
// further queries run. Unlike FindTable, it uses neither the loader nor the table cache.
std::vector<TableDef> NativeStore::Tables() {
  std::vector<TableDef> tables;
  std::vector<std::string> known;
  {
    Statement s = connection_->Prepare("SELECT Name, Attributes, DateCreated, LastUpdated FROM MSysTables ORDER BY Ordinal");
    while (s.Step()) {
      TableDef t;
      t.name = s.Text(0);
      t.attributes = static_cast<int>(s.Int(1));
      t.dateCreated = s.Real(2);
      t.lastUpdated = s.Real(3);
      tables.push_back(std::move(t));
    }
  }
  // Tables that other SQLite tools made appear too, after ours.
  Statement other = connection_->Prepare(
      "SELECT name FROM sqlite_schema WHERE type = 'table' AND name NOT LIKE 'sqlite!_%' ESCAPE '!' "
      "AND name NOT IN (SELECT Name FROM MSysTables) ORDER BY rowid");
  // The underscore is escaped in the query because LIKE would take it for any character:
  // "sqlite_sequence" is left out, but a table called "sqlites" stays. These tables have no
  // MSysTables row, so attributes and dates keep their initial values.
  while (other.Step()) {
    TableDef t;
    t.name = other.Text(0);
    tables.push_back(std::move(t));
  }
  for (TableDef& t : tables) {
    readShape(t);
    if (t.attributes & tableattr::Attached) readLink(t);
  }
  return tables;
}

// Tries the loader, then the cache, then MSysTables, then SQLite's schema. A linked table takes
// its own way through linkedTable and is not kept in the cache here. The caller gets a copy, so
// changing it does not alter the kept definition.
std::optional<TableDef> NativeStore::FindTable(const std::string& name) {
  // Must come before the cache and the queries, since the loader may first have to put the table
  // in place.
  if (loader_) loader_(*connection_, name);
  if (const TableDef* kept = tableCache_.Find(name)) return *kept;
  TableDef t;
  CachedStatement read = connection_->Cached("SELECT Name, Attributes, DateCreated, LastUpdated FROM MSysTables WHERE Name = ?1");
  Statement& s = *read;
  s.Bind(1, name);
  if (s.Step()) {
    t.name = s.Text(0);
    t.attributes = static_cast<int>(s.Int(1));
    t.dateCreated = s.Real(2);
    t.lastUpdated = s.Real(3);
    if (t.attributes & tableattr::Attached) {
      // The statement still stands on its row. Resetting it ends that read before linkedTable goes
      // to work; the values needed are already in t.
      s.Reset();
      return linkedTable(std::move(t));
    }
    if (!servedLinks_.empty()) {
      s.Reset();
      forgetStaleLink(t.name);  // another connection deleted the link this one served
    }
  } else if (connection_->HasTable(name) && name.rfind("sqlite_", 0) != 0) {
    t.name = sqlName(name);
  } else {
    return std::nullopt;
  }
  readShape(t);
  // Kept only once the shape is complete, so a failure in readShape leaves no half-filled entry
  // behind.
  tableCache_.Keep(t);
  return t;
}

// Writes the description only; the SQLite column is the caller's work. Size 0 is replaced by the
// type's default, as in jetField, so both sides record the same size.
void NativeStore::writeFieldRows(const std::string& table, const FieldDef& f, int ordinal) {
  Statement s = connection_->Prepare("INSERT INTO MSysColumns VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9)");
  int size = f.size ? f.size : DefaultFieldSize(f.type);
  int attributes = f.attributes | fieldattr::UpdatableField;
  // The flag was just set for the field, whatever its type. An auto-increment Long loses it again,
  // because its value is assigned by the engine and not by the user.
  if (f.type == type::Long && (f.attributes & fieldattr::AutoIncrField)) attributes &= ~fieldattr::UpdatableField;
  s.Bind(1, table).Bind(2, f.name).Bind(3, int64_t{ordinal}).Bind(4, int64_t{f.type}).Bind(5, int64_t{size});
  s.Bind(6, int64_t{attributes}).Bind(7, int64_t{f.required}).Bind(8, int64_t{f.allowZeroLength}).Bind(9, f.defaultValue);
  s.Run();
  for (const PropertyDef& p : f.properties) SetProperty(table, f.name, p);
}

void NativeStore::CreateTable(const TableDef& table, const std::vector<RelationDef>& relations) {
  createTable(table, relations, false);
}

// Differs from CreateTable in two ways: it takes no relations, and the final true lets complex
// field types pass validateFields.
void NativeStore::CreateMirroredTable(const TableDef& table) { createTable(table, {}, true); }

// Runs the checks before the transaction and the changes inside it. If an index or relation fails,
// the new table and its rows are undone with it.
void NativeStore::createTable(const TableDef& table, const std::vector<RelationDef>& relations, bool complexAllowed) {
  RequireDesignWritable();
  if (!IsValidObjectName(table.name)) Fail(err::InvalidName, {table.name});
  validateFields(table.fields, complexAllowed);
  // Tables, links and queries share one set of names, so a new table must be free in each of the
  // three.
  if (connection_->HasTable(table.name) || IsLink(table.name) || FindQuery(table.name)) Fail(err::TableExists, {table.name});
  jetsql::TableDef jet;
  jet.name = table.name;
  for (const FieldDef& f : table.fields) jet.fields.push_back(jetField(f));
  InTransaction(*connection_, [&] {
    for (const std::string& sql : jetsql::CreateTableSql(jet)) connection_->Exec(sql);
    // Relations come after this call because it also creates the table's indexes and describes its
    // fields.
    writeTableRows(table);
    for (const RelationDef& relation : relations) createRelation(relation);
  });
}

// Describes a table whose rows come from the given ForeignTable object, which the store takes
// over. A store whose Path() is not empty refuses it. With mirrored set, complex types are allowed
// and the SystemObject attribute is kept.
void NativeStore::CreateForeignTable(const TableDef& table, std::unique_ptr<ForeignTable> rows, bool mirrored) {
  RequireDesignWritable();
  if (!Path().empty()) Fail(err::InvalidArgument);
  if (!IsValidObjectName(table.name)) Fail(err::InvalidName, {table.name});
  validateFields(table.fields, mirrored);
  if (connection_->HasTable(table.name) || IsLink(table.name) || FindQuery(table.name)) Fail(err::TableExists, {table.name});
  InTransaction(*connection_, [&] {
    // Must precede writeTableRows: createIndex asks foreignTables_.Has there, and would run CREATE
    // INDEX on the table if it were not registered yet.
    foreignTables_.Add(table, std::move(rows));
    writeTableRows(table, mirrored);
  });
}

// Guards design changes that need a real SQLite table. A link reports LinkedDefinition, a foreign
// table ReadOnlyObject.
void NativeStore::requireNativeTable(const std::string& table) {
  if (IsLink(table)) Fail(err::LinkedDefinition);
  if (foreignTables_.Has(table)) Fail(err::ReadOnlyObject);
}

// Adds the description of a table without creating it. Unless it is foreign, the SQLite table must
// already exist, because describing its indexes also creates them there.
void NativeStore::AdoptTable(const TableDef& table) {
  RequireDesignWritable();
  auto work = [&] { writeTableRows(table); };
  InTransaction(*connection_, work);  // a savepoint inside an open transaction
}

void NativeStore::writeTableRows(const TableDef& table, bool keepSystemObject) {
  // The new table goes last: beside the system tables' 0 to 7, the first user table gets 8.
  // Numbers left free by dropped tables in between are not filled again.
  Statement s = connection_->Prepare(
      "INSERT INTO MSysTables VALUES (?1, ?2, ?3, ?3, (SELECT COALESCE(MAX(Ordinal), 0) + 1 FROM MSysTables))");
  // A caller's SystemObject flag is normally removed, since DropTable refuses tables that carry
  // it.
  const int attributes = keepSystemObject ? table.attributes : table.attributes & ~tableattr::SystemObject;
  s.Bind(1, table.name).Bind(2, int64_t{attributes}).Bind(3, Now());
  s.Run();
  // Fields go in before indexes, because createIndex looks up the index columns with readFields.
  for (size_t i = 0; i < table.fields.size(); ++i) writeFieldRows(table.name, table.fields[i], static_cast<int>(i));
  for (const PropertyDef& p : table.properties) SetProperty(table.name, "", p);
  for (const IndexDef& index : table.indexes) createIndex(table.name, index);
}

// A link goes to dropLink. Another table must exist, not be a system table, not be in use and take
// part in no relation before anything is removed.
void NativeStore::DropTable(const std::string& name) {
  RequireDesignWritable();
  if (IsLink(name)) return dropLink(name);
  auto table = FindTable(name);
  if (!table) Fail(err::ItemNotFound);
  if (table->attributes & tableattr::SystemObject) Fail(err::InvalidArgument);
  inUse_.RequireFree(name);
  requireTableUnrelated(table->name);
  // The description rows must go together with the table: a leftover MSysColumns row would be read
  // as a field of a later table with the same name.
  InTransaction(*connection_, [&] {
    connection_->Exec("DROP TABLE " + QuoteIdentifier(sqlName(name)));
    for (const char* system : {"MSysColumns", "MSysIndexes", "MSysIndexColumns", "MSysProperties"}) {
      // A table name cannot be a bound parameter, so it is joined into the text from the fixed
      // list. The TableName columns are NOCASE, so the caller's spelling still matches.
      Statement s = connection_->Prepare(std::string("DELETE FROM ") + system + " WHERE TableName = ?1");
      s.Bind(1, name);
      s.Run();
    }
    Statement s = connection_->Prepare("DELETE FROM MSysTables WHERE Name = ?1");
    s.Bind(1, name);
    s.Run();
  });
}

// The name is a key in several system tables, so each must follow the SQLite rename within the
// same transaction. Records are not copied.
void NativeStore::RenameTable(const std::string& from, const std::string& to) {
  RequireDesignWritable();
  if (!IsValidObjectName(to)) Fail(err::InvalidName, {to});
  if (IsLink(from)) Fail(err::LinkedDefinition);
  if (!FindTable(from)) Fail(err::ItemNotFound);
  inUse_.RequireFree(from);
  // A change of case only, such as "orders" to "Orders", skips the check; otherwise FindTable
  // would find the table itself and report it as taken.
  if (!SameName(from, to) && (FindTable(to) || FindQuery(to))) Fail(err::TableExists, {to});
  InTransaction(*connection_, [&] {
    connection_->Exec("ALTER TABLE " + QuoteIdentifier(sqlName(from)) + " RENAME TO " + QuoteIdentifier(to));
    for (const char* system : {"MSysColumns", "MSysIndexes", "MSysIndexColumns", "MSysProperties"}) {
      Statement s = connection_->Prepare(std::string("UPDATE ") + system + " SET TableName = ?2 WHERE TableName = ?1");
      s.Bind(1, from).Bind(2, to);
      s.Run();
    }
    Statement s = connection_->Prepare("UPDATE MSysTables SET Name = ?2, LastUpdated = ?3 WHERE Name = ?1");
    s.Bind(1, from).Bind(2, to).Bind(3, Now());
    s.Run();
    if (connection_->HasTable("MSysRelationships")) {
      // The table may stand on either side of a relation, so both columns are updated. A relation
      // of a table with itself gets both.
      for (const char* column : {"TableName", "ForeignTableName"}) {
        Statement r = connection_->Prepare(std::string("UPDATE MSysRelationships SET ") + column + " = ?2 WHERE " + column + " = ?1");
        r.Bind(1, from).Bind(2, to);
        r.Run();
      }
    }
    rebuildRelationTriggers(to);  // their error texts name the tables
  });
}

// A table without an MSysTables row, such as one made by another tool, matches nothing and is left
// without a date.
void NativeStore::touchTable(const std::string& name) {
  Statement s = connection_->Prepare("UPDATE MSysTables SET LastUpdated = ?2 WHERE Name = ?1");
  s.Bind(1, name).Bind(2, Now());
  s.Run();
}

void NativeStore::AddField(const std::string& tableName, const FieldDef& field) {
  RequireDesignWritable();
  auto table = FindTable(tableName);
  if (!table) Fail(err::TableMissing, {tableName});
  inUse_.RequireFree(tableName);
  requireNativeTable(tableName);
  std::vector<FieldDef> all = table->fields;
  // Validating the old fields together with the new one lets validateFields catch a name that the
  // table already has.
  all.push_back(field);
  validateFields(all);
  if (field.type == type::Long && (field.attributes & fieldattr::AutoIncrField))
    Fail(err::InvalidArgument);  // SQLite cannot add a row-id column to an existing table
  InTransaction(*connection_, [&] {
    connection_->Exec("ALTER TABLE " + QuoteIdentifier(sqlName(tableName)) + " ADD COLUMN " + jetsql::ColumnSql(jetField(field)));
    writeFieldRows(tableName, field, static_cast<int>(table->fields.size()));
    touchTable(tableName);
  });
}

void NativeStore::DropField(const std::string& tableName, const std::string& fieldName) {
  RequireDesignWritable();
  auto table = FindTable(tableName);
  if (!table) Fail(err::TableMissing, {tableName});
  inUse_.RequireFree(tableName);
  requireNativeTable(tableName);
  // The comparison goes through SameName, so the caller's spelling may differ. The found field's
  // own name is then used in the ALTER statement.
  auto it = std::find_if(table->fields.begin(), table->fields.end(), [&](const FieldDef& f) { return SameName(f.name, fieldName); });
  if (it == table->fields.end()) Fail(err::ItemNotFound);
  // Relations are checked before indexes, so a field used by both reports the relation.
  requireFieldUnrelated(table->name, it->name);
  for (const IndexDef& index : table->indexes)
    for (const IndexField& f : index.fields)
      if (SameName(f.name, fieldName)) Fail(err::FieldInIndex);
  InTransaction(*connection_, [&] {
    connection_->Exec("ALTER TABLE " + QuoteIdentifier(sqlName(tableName)) + " DROP COLUMN " + QuoteIdentifier(it->name));
    // The name columns in both tables are NOCASE, so the caller's spelling of the field finds its
    // rows.
    for (const char* sql : {"DELETE FROM MSysColumns WHERE TableName = ?1 AND Name = ?2",
                            "DELETE FROM MSysProperties WHERE TableName = ?1 AND ColumnName = ?2"}) {
      Statement s = connection_->Prepare(sql);
      s.Bind(1, tableName).Bind(2, fieldName);
      s.Run();
    }
    touchTable(tableName);
  });
}

// Stores a primary index as unique and required, as jetIndex does for the SQL. Column positions
// count from 0, and readIndexes sorts by them, which preserves the key order.
void NativeStore::writeIndexRows(const std::string& table, const IndexDef& index) {
  Statement s = connection_->Prepare("INSERT INTO MSysIndexes VALUES (?1, ?2, ?3, ?4, ?5, ?6)");
  s.Bind(1, table).Bind(2, index.name).Bind(3, int64_t{index.primary}).Bind(4, int64_t{index.unique || index.primary});
  s.Bind(5, int64_t{index.required || index.primary}).Bind(6, int64_t{index.ignoreNulls});
  s.Run();
  for (size_t i = 0; i < index.fields.size(); ++i) {
    Statement c = connection_->Prepare("INSERT INTO MSysIndexColumns VALUES (?1, ?2, ?3, ?4, ?5)");
    c.Bind(1, table).Bind(2, index.name).Bind(3, static_cast<int64_t>(i)).Bind(4, index.fields[i].name);
    c.Bind(5, int64_t{index.fields[i].descending});
    c.Run();
  }
}

// The public entry turns away links and foreign tables. writeTableRows calls createIndex directly
// instead, because a foreign table's indexes still have to be described.
void NativeStore::CreateIndex(const std::string& tableName, const IndexDef& index) {
  RequireDesignWritable();
  requireNativeTable(tableName);
  createIndex(tableName, index);
}

// A foreign table's indexes are only described here: its rows live outside SQLite.
void NativeStore::createIndex(const std::string& tableName, const IndexDef& index) {
  if (!IsValidObjectName(index.name)) Fail(err::InvalidName, {index.name});
  if (index.fields.empty()) Fail(err::NoFieldDefined);
  inUse_.RequireFree(tableName);
  std::vector<FieldDef> fields = readFields(tableName);
  std::vector<IndexDef> existing = readIndexes(tableName);
  // Names must differ within the table, and it can have one primary index. Indexes with the same
  // columns but different names are not refused here.
  for (const IndexDef& other : existing) {
    if (SameName(other.name, index.name)) Fail(err::IndexExists);
    if (other.primary && index.primary) Fail(err::PrimaryKeyExists);
  }
  IndexDef stored = index;
  for (IndexField& f : stored.fields) {
    auto field = std::find_if(fields.begin(), fields.end(), [&](const FieldDef& d) { return SameName(d.name, f.name); });
    if (field == fields.end()) Fail(err::ItemNotFound);
    // Stores the field's own spelling: an index asked for on "orderid" over a field "OrderID" is
    // recorded and created with "OrderID".
    f.name = field->name;
  }
  auto work = [&] {
    jetsql::IndexDef sqlIndex = jetIndex(stored);
    std::vector<jetsql::FieldDef> columns;
    for (const FieldDef& f : fields) columns.push_back(jetField(f));
    // Runs on the complete column list before the SQL is generated, since CreateIndexSql receives
    // the index definition but not the columns.
    jetsql::MarkTextColumns(sqlIndex, columns);
    if (!foreignTables_.Has(tableName))
      for (const std::string& sql : jetsql::CreateIndexSql(sqlName(tableName), sqlIndex)) connection_->Exec(sql);
    writeIndexRows(tableName, stored);
    touchTable(tableName);
  };
  // Creating a unique index tests the rows already present. Only a constraint failure becomes
  // DuplicateKey; other SQLite errors pass on unchanged.
  try {
    InTransaction(*connection_, work);  // a savepoint inside an open transaction
  } catch (const SqliteError& e) {
    if (e.Code() == SQLITE_CONSTRAINT) Fail(err::DuplicateKey);  // existing rows break the uniqueness
    throw;
  }
}

// The index is looked up first, then use, table kind and relations are checked, all before the
// first change. Its SQLite index, the helper triggers and the two sets of description rows are
// removed in one transaction.
void NativeStore::DropIndex(const std::string& tableName, const std::string& indexName) {
  RequireDesignWritable();
  std::vector<IndexDef> existing = readIndexes(tableName);
  auto it = std::find_if(existing.begin(), existing.end(), [&](const IndexDef& i) { return SameName(i.name, indexName); });
  if (it == existing.end()) Fail(err::ItemNotFound);
  inUse_.RequireFree(tableName);
  requireNativeTable(tableName);
  requireIndexUnrelated(tableName, *it);
  auto work = [&] {
    const std::string sqliteIndex = jetsql::SqliteIndexName(sqlName(tableName), it->name);
    connection_->Exec("DROP INDEX IF EXISTS " + QuoteIdentifier(sqliteIndex));
    for (const std::string& drop : jetsql::DropIndexTriggersSql(sqliteIndex)) connection_->Exec(drop);
    for (const char* sql : {"DELETE FROM MSysIndexes WHERE TableName = ?1 AND Name = ?2",
                            "DELETE FROM MSysIndexColumns WHERE TableName = ?1 AND IndexName = ?2"}) {
      Statement s = connection_->Prepare(sql);
      s.Bind(1, tableName).Bind(2, it->name);
      s.Run();
    }
    touchTable(tableName);
  };
  InTransaction(*connection_, work);  // a savepoint inside an open transaction
}

// Adds or replaces a property; an empty field name means the table itself. Updating on conflict
// keeps the row's rowid, and with it the property's place in readProperties. INSERT OR REPLACE
// would move it to the end.
void NativeStore::SetProperty(const std::string& table, const std::string& field, const PropertyDef& property) {
  RequireDesignWritable();
  Statement s = connection_->Prepare(
      "INSERT INTO MSysProperties VALUES (?1, ?2, ?3, ?4, ?5) "
      "ON CONFLICT (TableName, ColumnName, Name) DO UPDATE SET Type = excluded.Type, Value = excluded.Value");
  s.Bind(1, table).Bind(2, field).Bind(3, property.name).Bind(4, int64_t{property.type}).Bind(5, property.value);
  s.Run();
}

// Changes the stored description only: no ALTER TABLE is run and existing records are not
// examined. A field without an MSysColumns row is passed over without an error.
void NativeStore::SetFieldRequired(const std::string& table, const std::string& field, bool required) {
  RequireDesignWritable();
  Statement s = connection_->Prepare("UPDATE MSysColumns SET Required = ?3 WHERE TableName = ?1 AND Name = ?2");
  s.Bind(1, table).Bind(2, field).Bind(3, int64_t{required});
  s.Run();
}

// Like SetFieldRequired, this updates the MSysColumns row and leaves the SQLite column's own
// declaration alone. Existing records keep their values.
void NativeStore::SetFieldDefault(const std::string& table, const std::string& field, const std::string& defaultValue) {
  RequireDesignWritable();
  Statement s = connection_->Prepare("UPDATE MSysColumns SET DefaultValue = ?3 WHERE TableName = ?1 AND Name = ?2");
  s.Bind(1, table).Bind(2, field).Bind(3, defaultValue);
  s.Run();
}

std::vector<QueryDefRecord> NativeStore::Queries() {
  std::vector<QueryDefRecord> out;
  CachedStatement read = connection_->Cached(
      "SELECT Name, SQL, MaxRecords, ODBCTimeout, DateCreated, LastUpdated FROM MSysQueries ORDER BY rowid");
  Statement& s = *read;
  while (s.Step())
    out.push_back({s.Text(0), s.Text(1), static_cast<int>(s.Int(2)), static_cast<int>(s.Int(3)), s.Real(4), s.Real(5)});
  return out;
}

// Reads the whole list and compares with SameName. Moving the match out avoids a copy, as the list
// is discarded on return.
std::optional<QueryDefRecord> NativeStore::FindQuery(const std::string& name) {
  for (QueryDefRecord& q : Queries())
    if (SameName(q.name, name)) return std::move(q);
  return std::nullopt;
}

// Inserts a new query or replaces one of the same name. A replaced query keeps its creation date
// and the spelling of its name, while LastUpdated becomes the present. Its row gets a new rowid,
// so Queries() then lists it last.
void NativeStore::SaveQuery(const QueryDefRecord& query) {
  RequireDesignWritable();
  if (!IsValidObjectName(query.name)) Fail(err::InvalidName, {query.name});
  auto old = FindQuery(query.name);
  // A new query must not take a table's name. For an existing one the test is unnecessary, as its
  // name is already its own.
  if (!old && connection_->HasTable(query.name)) Fail(err::ObjectExists, {query.name});
  double now = Now();
  Statement s = connection_->Prepare(
      "INSERT OR REPLACE INTO MSysQueries VALUES (?1, ?2, ?3, ?4, ?5, ?6)");
  s.Bind(1, old ? old->name : query.name).Bind(2, query.sql).Bind(3, int64_t{query.maxRecords});
  s.Bind(4, int64_t{query.odbcTimeout}).Bind(5, old ? old->dateCreated : now).Bind(6, now);
  s.Run();
}

void NativeStore::DeleteQuery(const std::string& name) {
  RequireDesignWritable();
  // DELETE succeeds even when no row matches, so a missing query has to be detected beforehand.
  if (!FindQuery(name)) Fail(err::ItemNotFound);
  Statement s = connection_->Prepare("DELETE FROM MSysQueries WHERE Name = ?1");
  s.Bind(1, name);
  s.Run();
}

// The old password must fit before the new one is stored. Where no hash exists, only an empty old
// password is accepted.
void NativeStore::ChangePassword(const std::string& oldPassword, const std::string& newPassword) {
  RequireDesignWritable();
  auto hash = databaseValue(*connection_, "PasswordHash");
  if (hash ? !security::VerifyPassword(*hash, oldPassword) : !oldPassword.empty()) Fail(err::BadDatabasePassword);
  // An empty new password stores NULL and so removes the protection, the same form that Create
  // writes for a database without a password.
  setDatabaseValue(*connection_, "PasswordHash",
                   newPassword.empty() ? std::nullopt : std::optional<std::string>(security::HashPassword(newPassword)));
}

}  // namespace dao::store
