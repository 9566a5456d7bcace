// NativeStore's linked tables: links kept in the system tables, rows served from the source.
#include <cctype>

#include "dao/DaoErrors.h"
#include "dao/store/NativeStore.h"
#include "platform/rtl/DateTime.h"

namespace dao::store {
namespace {

// Keeps links to outside tables and serves their rows through foreignTables_. A link is stored as
// rows in MSysTables, MSysColumns and MSysLinks, the last holding the connect text and the source
// name. CreateLink opens the source, stores those rows and serves the result; linkedTable serves a
// stored link when it is asked for. servedLinks_ holds the served definitions by upper-case name
// and counts only while the matching virtual table exists. RefreshLink and dropLink therefore
// forget the served link before they go on.
constexpr const char* kLinksTable = "MSysLinks";

std::string UpperName(const std::string& name) {
  std::string upper;
  for (char c : name) upper += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return upper;
}

// The connect text without its PWD pair (the type and every other pair as given).
std::string WithoutPassword(const std::string& connect) {
  std::string kept;
  size_t start = 0;
  // The test is <= so that an empty last part is kept: "A;" gives "A" and "" and comes back as
  // "A;". ";DATABASE=x;PWD=y" gives "", "DATABASE=x" and "PWD=y" and comes back as ";DATABASE=x".
  for (bool first = true; start <= connect.size(); first = false) {
    size_t end = connect.find(';', start);
    if (end == std::string::npos) end = connect.size();
    const std::string part = connect.substr(start, end - start);
    start = end + 1;
    std::string key = UpperName(part.substr(0, part.find('=')));
    // For an all-blank key both searches give npos: this erase empties the key, and npos + 1 wraps
    // to 0 in the next.
    key.erase(0, key.find_first_not_of(' '));
    key.erase(key.find_last_not_of(' ') + 1);
    if (!first && key == "PWD") continue;
    kept += (first ? "" : ";") + part;
  }
  return kept;
}

}  // namespace

bool NativeStore::IsLink(const std::string& name) {
  CachedStatement read = connection_->Cached("SELECT Attributes FROM MSysTables WHERE Name = ?1");
  Statement& s = *read;
  s.Bind(1, name);
  return s.Step() && (s.Int(0) & tableattr::Attached) != 0;
}

// Runs inside CreateLink's transaction, so the table and its MSysTables row come or go together
// with the first link.
void NativeStore::ensureLinksTable() {
  if (connection_->HasTable(kLinksTable)) return;
  connection_->Exec(
      "CREATE TABLE MSysLinks (Name TEXT PRIMARY KEY COLLATE NOCASE, Connect TEXT NOT NULL, SourceTableName TEXT NOT NULL)");
  Statement s = connection_->Prepare(
      "INSERT INTO MSysTables VALUES (?1, ?2, ?3, ?3, (SELECT COALESCE(MAX(Ordinal), 0) + 1 FROM MSysTables))");
  s.Bind(1, std::string_view(kLinksTable)).Bind(2, int64_t{tableattr::SystemObject}).Bind(3, Now());
  s.Run();
}

// Leaves both members as they were when there is no links table or no row for the name.
void NativeStore::readLink(TableDef& link) {
  if (!connection_->HasTable(kLinksTable)) return;
  Statement s = connection_->Prepare("SELECT Connect, SourceTableName FROM MSysLinks WHERE Name = ?1");
  s.Bind(1, link.name);
  if (!s.Step()) return;
  link.connect = s.Text(0);
  link.sourceTableName = s.Text(1);
}

std::optional<TableDef> NativeStore::linkedTable(TableDef link) {
  readLink(link);
  const std::string key = UpperName(link.name);
  // Both tests are needed: a rollback can undo the virtual table while the servedLinks_ entry
  // stays, and the link must then be opened again.
  if (auto known = servedLinks_.find(key); known != servedLinks_.end() && foreignTables_.Has(link.name))
    return known->second;
  std::optional<ExternalTable> opened;
  // The stored connect text has no password, so a link reopened here is opened without one. With
  // no opener set, the link fails like one whose source is not found.
  if (externalOpener_) opened = externalOpener_(link.connect, link.sourceTableName);
  if (!opened) Fail(err::NoSuchTableOrQuery, {link.sourceTableName});
  return serveLink(std::move(link), std::move(*opened));
}

// Fields come from the source; name, attributes, dates and connect text come from the link.
TableDef NativeStore::serveLink(TableDef link, ExternalTable opened) {
  TableDef served = std::move(opened.definition);
  served.name = link.name;
  served.attributes = link.attributes;
  served.dateCreated = link.dateCreated;
  served.lastUpdated = link.lastUpdated;
  served.connect = link.connect;
  served.sourceTableName = link.sourceTableName;
  served.properties.clear();
  // Added before it is remembered, so a refused table leaves no entry in servedLinks_.
  foreignTables_.Add(served, std::move(opened.rows));
  servedLinks_[UpperName(link.name)] = served;
  return served;
}

void NativeStore::CreateLink(const TableDef& link) {
  RequireDesignWritable();
  if (!IsValidObjectName(link.name)) Fail(err::InvalidName, {link.name});
  if (connection_->HasTable(link.name) || IsLink(link.name) || FindQuery(link.name)) Fail(err::TableExists, {link.name});
  // Checked with the connect text as given (its password too); kept without the password.
  std::optional<ExternalTable> source;
  // Opened before anything is written, so a source that can't be opened leaves no trace of the
  // link.
  if (externalOpener_) source = externalOpener_(link.connect, link.sourceTableName);
  if (!source) Fail(err::NoSuchTableOrQuery, {link.sourceTableName});
  TableDef stored;
  stored.name = link.name;
  // A link is never stored as a system object, whatever the caller's attributes say.
  stored.attributes = (link.attributes & ~tableattr::SystemObject) | tableattr::AttachedTable;
  stored.fields = source->definition.fields;
  const std::string connect = WithoutPassword(link.connect);
  InTransaction(*connection_, [&] {
    ensureLinksTable();
    writeTableRows(stored);
    Statement s = connection_->Prepare("INSERT INTO MSysLinks VALUES (?1, ?2, ?3)");
    s.Bind(1, link.name).Bind(2, connect).Bind(3, link.sourceTableName);
    s.Run();
  });
  // Served as it was opened, so that a password given for it holds while this store is open.
  stored.connect = connect;
  stored.sourceTableName = link.sourceTableName;
  stored.dateCreated = stored.lastUpdated = Now();
  // Hands over the source already opened above; the definition it keeps has the connect text
  // without the password.
  serveLink(std::move(stored), std::move(*source));
}

void NativeStore::forgetServedLink(const std::string& name) {
  // The temp qualifier keeps the statement away from a table of the same name in the database
  // file.
  if (foreignTables_.Has(name)) connection_->Exec("DROP TABLE temp." + QuoteIdentifier(name));
  servedLinks_.erase(UpperName(name));
}

// Does nothing for a name that servedLinks_ doesn't hold, even if a foreign table has that name.
void NativeStore::forgetStaleLink(const std::string& name) {
  if (servedLinks_.count(UpperName(name))) forgetServedLink(name);
}

void NativeStore::RefreshLink(const std::string& name) {
  RequireDesignWritable();
  if (!IsLink(name)) Fail(err::InvalidOperation);
  // Checked before the link is forgotten, so a link in use keeps its virtual table.
  inUse_.RequireFree(name);
  // Without this, linkedTable would answer with the remembered definition and not look at the
  // source again.
  forgetServedLink(name);
  TableDef link;
  {
    Statement s = connection_->Prepare("SELECT Name, Attributes, DateCreated, LastUpdated FROM MSysTables WHERE Name = ?1");
    s.Bind(1, name);
    s.Step();
    link.name = s.Text(0);
    link.attributes = static_cast<int>(s.Int(1));
    link.dateCreated = s.Real(2);
    link.lastUpdated = s.Real(3);
  }
  // The source is opened before the column rows are touched, so a failure here leaves the old ones
  // in place.
  const TableDef served = *linkedTable(link);
  InTransaction(*connection_, [&] {
    Statement s = connection_->Prepare("DELETE FROM MSysColumns WHERE TableName = ?1");
    s.Bind(1, link.name);
    s.Run();
    for (size_t i = 0; i < served.fields.size(); ++i) writeFieldRows(link.name, served.fields[i], static_cast<int>(i));
    touchTable(link.name);
  });
}

// The link goes; the source and its rows stay as they are.
void NativeStore::dropLink(const std::string& name) {
  inUse_.RequireFree(name);
  forgetServedLink(name);
  InTransaction(*connection_, [&] {
    for (const char* system : {"MSysColumns", "MSysLinks", "MSysTables"}) {
      // A file may lack one of these tables, as MSysLinks is made only with the first link.
      if (!connection_->HasTable(system)) continue;
      Statement s = connection_->Prepare(std::string("DELETE FROM ") + system +
                                         (std::string(system) == "MSysColumns" ? " WHERE TableName = ?1" : " WHERE Name = ?1"));
      s.Bind(1, name);
      s.Run();
    }
  });
}

}  // namespace dao::store
