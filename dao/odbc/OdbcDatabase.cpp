/*
 * Serves DAO's Database and Connection objects over one ODBC session, which is handed on to the
 * recordsets and query definitions opened from here. Members are answered through a member table
 * built once for each of the two kinds. The table and query collections are created on first
 * request and fill themselves through hooks, which hold weak references to the session or the
 * database. Running a statement or adding a named query invalidates the collection it may have
 * changed, so the next use loads it again. Named queries live in a list owned by the database
 * object, never on the server.
 */
#include "dao/odbc/OdbcDatabase.h"

#include "dao/Collection.h"
#include "dao/Property.h"
#include "dao/odbc/OdbcCatalog.h"
#include "dao/odbc/OdbcQueryDef.h"
#include "dao/odbc/OdbcRecordset.h"
#include "dao/odbc/OdbcSchema.h"
#include "dao/store/NativeStore.h"

namespace dao::odbc {

namespace {

// The login timeout the workspace reports (LoginTimeout): a server that does not answer ends the
// connect after it.
constexpr int kLoginTimeoutSeconds = 20;

}  // namespace

// The base class is initialised before the members, so session->errors is read before the pointer
// is moved into session_.
OdbcDatabase::OdbcDatabase(SessionPtr session, Kind kind)
    : OdbcObject(session->errors), session_(std::move(session)), kind_(kind) {}

// Closes the connection but keeps the Session object, which recordsets and query definitions may
// still share. A second call does nothing, because Connection::Close returns early once it is
// closed.
void OdbcDatabase::Close() {
  if (session_->connection) session_->connection->Close();
}

// A Connection has the TableDefs member too, but is refused here at run time. For a Database the
// collection object is made once and then handed out again, while its items come from the load
// hook.
Variant OdbcDatabase::tableDefs() {
  if (kind_ == Kind::Connection) Raise(err::NotSupported);
  session_->Live();
  if (!tableDefs_) {
    std::weak_ptr<Session> weak = session_;
    auto errors = ErrorLogPtr();
    Collection::Hooks hooks;
    // The hook may run long after this call, so it looks the session up again and gives an empty
    // list when the session is gone or its connection is closed.
    hooks.load = [weak, errors] {
      std::vector<DispatchRef> items;
      auto session = weak.lock();
      if (!session || !session->connection || !session->connection->IsOpen()) return items;
      // A load can be triggered from the collection, outside OdbcObject::Invoke, so a driver
      // failure has to be turned into a DAO error here.
      return Guarded(*errors, "DAO.TableDefs", [&] {
        session->ForgetTables();
        // A listed name for which the session gives no definition is left out of the collection.
        for (const std::string& name : TableNames(session->Live()))
          if (const store::TableDef* table = session->Table(name))
            items.push_back(std::make_shared<OdbcTableDef>(errors, *table, session->connect));
        return items;
      });
    };
    tableDefs_ = MakeCollection(errors, "TableDefs", hooks);
  }
  return Variant(DispatchRef(tableDefs_));
}

Variant OdbcDatabase::properties() {
  auto e = ErrorLogPtr();
  auto prop = [&](const char* name, const Variant& value) -> DispatchRef {
    return std::make_shared<Property>(e, name, DaoTypeOfValue(value), value);
  };
  // The values are taken at this moment: a collection already handed out does not follow a later
  // change of QueryTimeout or RecordsAffected.
  std::vector<DispatchRef> items = {prop("Name", Variant(session_->name)),
                                    prop("Connect", Variant(session_->connect)),
                                    prop("Transactions", DaoBool(true)),
                                    prop("Updatable", DaoBool(!session_->readOnly)),
                                    prop("QueryTimeout", Variant(static_cast<int16_t>(session_->queryTimeoutSeconds))),
                                    prop("RecordsAffected", Variant(static_cast<int32_t>(session_->recordsAffected)))};
  return FixedCollection(e, "Properties", items);
}

Variant OdbcDatabase::openRecordset(const com::Args& args) {
  session_->Live();
  RecordsetSpec spec;
  spec.text = args.String(0);
  return Variant(DispatchRef(OdbcRecordset::Open(session_, spec, args.Integer(1, 0), args.Integer(2, 0))));
}

// The statement may have created, changed or dropped a table, so a TableDefs collection that was
// already handed out has to load again.
void OdbcDatabase::execute(const std::string& text, int options) {
  ExecuteOnServer(*session_, text, options & kSqlPassThrough);
  if (tableDefs_) tableDefs_->Invalidate();
}

Variant OdbcDatabase::queryDefs() {
  if (!queryDefs_) {
    // The database owns the collection and the collection owns its hooks, so a strong pointer here
    // would form a cycle and neither would ever be freed.
    std::weak_ptr<OdbcDatabase> self = std::static_pointer_cast<OdbcDatabase>(shared_from_this());
    Collection::Hooks hooks;
    hooks.load = [self] {
      auto d = self.lock();
      return d ? d->namedQueries_ : std::vector<DispatchRef>{};
    };
    hooks.remove = [self](const std::string& name) {
      if (auto d = self.lock())
        std::erase_if(d->namedQueries_, [&](const DispatchRef& q) { return store::SameName(static_cast<OdbcQueryDef&>(*q).Name(), name); });
    };
    queryDefs_ = MakeCollection(ErrorLogPtr(), "QueryDefs", hooks);
  }
  return Variant(DispatchRef(queryDefs_));
}

// An unnamed query is only returned to the caller. A named one is also kept in namedQueries_,
// after a check that raises ObjectExists when the name is already taken, so names in the list stay
// unique under SameName.
Variant OdbcDatabase::createQueryDef(const com::Args& args) {
  session_->Live();
  auto query = std::make_shared<OdbcQueryDef>(session_, args.String(0, ""), args.String(1, ""));
  if (!query->Name().empty()) {
    for (const DispatchRef& q : namedQueries_)
      if (store::SameName(static_cast<OdbcQueryDef&>(*q).Name(), query->Name())) Raise(err::ObjectExists, {query->Name()});
    namedQueries_.push_back(query);
    if (queryDefs_) queryDefs_->Invalidate();
  }
  return Variant(DispatchRef(query));
}

// Both tables have the same members and differ in the type name. They are static, so they are
// built on the first call and shared by all databases; the handlers must therefore work on the
// object passed in and capture nothing of this one.
const com::MemberTable& OdbcDatabase::Table() const {
  using D = OdbcDatabase;
  // The returned handler keeps the bare pointer, so `name` must be a string literal or something
  // else that lives as long as the static tables.
  auto empty = [](const char* name) {
    return [name](D& d, const com::Args&) { return FixedCollection(d.ErrorLogPtr(), name, {}); };
  };
  auto build = [&](const char* typeName) {
    return com::MemberTableBuilder<D>(typeName)
        .Property("Name", [](D& d, const com::Args&) { return Variant(d.session_->name); })
        .Property("Connect", [](D& d, const com::Args&) { return Variant(d.session_->connect); })
        .Property("Updatable", [](D& d, const com::Args&) { return DaoBool(!d.session_->readOnly); })
        .Property("Transactions", [](D&, const com::Args&) { return DaoBool(true); })
        .Property("Version", [](D& d, const com::Args&) { return Variant(d.session_->Live().Info(SQL_DBMS_VER)); })
        .Property("CollatingOrder", [](D&, const com::Args&) { return Variant(int32_t{-1}); })
        .Property("StillExecuting", [](D&, const com::Args&) { return DaoBool(false); })
        .Property("QueryTimeout",
                  [](D& d, const com::Args&) { return Variant(static_cast<int16_t>(d.session_->queryTimeoutSeconds)); },
                  [](D& d, const com::Args&, const Variant& v) {
                    int value = v.AsInteger();
                    // The property is read back as a 16-bit integer, so larger values are refused:
                    // 40000 would otherwise come back as -25536.
                    if (value < 0 || value > INT16_MAX) d.Raise(err::InvalidArgument);
                    d.session_->queryTimeoutSeconds = value;
                  })
        .Property("RecordsAffected", [](D& d, const com::Args&) { return Variant(static_cast<int32_t>(d.session_->recordsAffected)); })
        .Property("TableDefs", [](D& d, const com::Args&) { return d.tableDefs(); })
        .Property("QueryDefs", [](D& d, const com::Args&) { d.session_->Live(); return d.queryDefs(); })
        .Property("Containers", empty("Containers"))
        .Property("Relations", empty("Relations"))
        .Property("Recordsets", empty("Recordsets"))
        .Property("Properties", [](D& d, const com::Args&) { return d.properties(); })
        .Method("OpenRecordset", [](D& d, const com::Args& a) { return d.openRecordset(a); }, 1, 4)
        .Method("Execute", [](D& d, const com::Args& a) {
                  d.session_->Live();
                  d.execute(a.String(0), a.Integer(1, 0));
                  return Variant();
                }, 1, 2)
        .Method("CreateQueryDef", [](D& d, const com::Args& a) { return d.createQueryDef(a); }, 0, 2)
        .Method("Close", [](D& d, const com::Args&) { d.Close(); return Variant(); })
        .Build();
  };
  static const com::MemberTable database = build("Database");
  static const com::MemberTable connection = build("Connection");
  return kind_ == Kind::Database ? database : connection;
}

// The connect text is argument 3 and falls back to "ODBC;" when it is left out. The login timeout
// is fixed here and cannot be set by the caller.
Variant OpenOdbcDatabase(std::shared_ptr<ErrorLog> errors, const com::Args& args, bool direct, OdbcDatabase::Kind kind) {
  SessionPtr session =
      OpenSession(errors, args.String(0), args.String(3, "ODBC;"), args.Boolean(2, false), direct, kLoginTimeoutSeconds);
  return Variant(DispatchRef(std::make_shared<OdbcDatabase>(session, kind)));
}

}  // namespace dao::odbc
