/*
 * Runs a workspace: it opens and creates databases, carries one nested transaction across them,
 * and shows the accounts of the workgroup file as collections. A native, Jet or ISAM database goes
 * through track, which brings it up to the current transaction level; from then on BeginTrans,
 * CommitTrans and Rollback move the open databases and transactionLevel_ together. ODBC databases
 * are returned without being tracked, so they are not in databases_. Table maps the members that
 * scripts call to these methods, and Close empties the shared state, after which requireOpen
 * raises.
 */
#include <algorithm>

#include "dao/Accounts.h"
#include "dao/ConnectText.h"
#include "dao/Database.h"
#include "dao/Engine.h"
#include "dao/isam/ExternalTables.h"
#include "dao/isam/ForeignStore.h"
#include "dao/Property.h"
#include "dao/jetfile/JetFile.h"
#include "dao/odbc/OdbcDatabase.h"
#include "dao/security/Workgroup.h"

namespace dao {

WorkspaceObject::WorkspaceObject(std::shared_ptr<EngineState> engine, std::string name, std::string user, int type)
    : DaoObject(engine->errors), engine_(engine), name_(std::move(name)), user_(std::move(user)), type_(type) {}

// Close sets closed_ and nothing here clears it, so a closed workspace stays closed. Call this
// before touching databases_ or the transaction level.
void WorkspaceObject::requireOpen() const {
  if (closed_) Raise(err::ObjectInvalid);
}

// A database opened in the middle of a transaction has to catch up: with transactionLevel_ at 2 it
// gets BeginTrans(1) and BeginTrans(2), so a later commit or rollback of level 2 finds that level
// in it. It joins the list only after that has worked.
Variant WorkspaceObject::track(std::shared_ptr<DatabaseObject> db) {
  for (int level = 1; level <= transactionLevel_; ++level) db->BeginTrans(level);
  databases_.push_back(db);
  // The engine holds databases weakly while databases_ owns them. Entries whose database is gone
  // are dropped at each open, which keeps the engine's list from growing without end.
  std::erase_if(engine_->databases, [](const auto& weak) { return weak.expired(); });
  engine_->databases.push_back(db);
  return Variant(DispatchRef(db));
}

// Tries the kinds in order: ODBC, then an ISAM format named by the connect text, then a Jet or
// native file when no type is given. The arguments are name, exclusive, read-only and connect
// text; only the name has no default.
Variant WorkspaceObject::OpenDatabase(const com::Args& args) {
  requireOpen();
  std::string name = args.String(0);
  ConnectText connect = ParseConnectText(args.String(3, ""));
  // A workspace of type 1 sends every open to ODBC, whatever type the connect text names; other
  // workspaces do so only for the type ODBC.
  if (type_ == 1 || store::SameName(connect.type, "ODBC"))
    return odbc::OpenOdbcDatabase(ErrorLogPtr(), args, type_ == 1, odbc::OdbcDatabase::Kind::Database);
  if (!connect.type.empty()) {
    const isam::IsamFormat* format = isam::FindIsamFormat(connect.type);
    // An unknown format is refused here, since the code below dereferences the pointer.
    if (!format) Raise(err::NoInstallableIsam);
    isam::IsamRequest request{name, connect, args.Boolean(1, false), args.Boolean(2, false)};
    auto store = isam::OpenIsamDatabase(*format, request);
    store->OpenExternalTablesWith(&isam::OpenExternalTable);
    return track(std::make_shared<DatabaseObject>(ErrorLogPtr(), std::move(store), name, args.String(3, "")));
  }
  store::OpenOptions options;
  options.exclusive = args.Boolean(1, false);
  options.readOnly = args.Boolean(2, false);
  // Without a PWD entry the password is empty, not an error.
  options.password = connect.Value("PWD").value_or("");
  auto store = jetfile::IsJetFile(name) ? jetfile::OpenJetFile(name, engine_->version, options.password, options.readOnly)
                                        : store::NativeStore::Open(name, options);
  // This has to come before the next statement, which moves the store into the database object and
  // leaves `store` null.
  store->OpenExternalTablesWith(&isam::OpenExternalTable);
  return track(std::make_shared<DatabaseObject>(ErrorLogPtr(), std::move(store), name, args.String(3, "")));
}

// The locale text does two jobs: it gives the collating order and, in a PWD entry, the password of
// the new file. The new database is tracked like an opened one, so it also joins a transaction
// already under way.
Variant WorkspaceObject::CreateDatabase(const com::Args& args) {
  requireOpen();
  if (type_ == 1) Raise(err::NotSupported);
  std::string name = args.String(0);
  std::string locale = args.String(1, ";LANGID=0x0409;CP=1252;COUNTRY=0");
  std::string password = ParseConnectText(locale).Value("PWD").value_or("");
  auto store = store::NativeStore::Create(name, CollatingOrderFromLocale(locale), password);
  store->OpenExternalTablesWith(&isam::OpenExternalTable);
  return track(std::make_shared<DatabaseObject>(ErrorLogPtr(), std::move(store), name, ""));
}

template <typename F>
void WorkspaceObject::forEachOpenDatabase(F&& action) {
  // A database that was closed on its own stays in databases_ until the workspace closes, so every
  // pass has to skip it.
  for (const auto& db : databases_)
    if (db->IsOpen()) action(*db);
}

// Starts the next level in all open databases or in none. If the third of three databases fails at
// level 2, the first two roll level 2 back, transactionLevel_ stays 1 and the caller gets the
// original error.
void WorkspaceObject::BeginTrans() {
  requireOpen();
  if (transactionLevel_ == kMaxTransactionLevels) Raise(err::TooManyTransactions);
  int level = transactionLevel_ + 1;
  std::vector<DatabaseObject*> begun;
  try {
    forEachOpenDatabase([&](DatabaseObject& db) {
      db.BeginTrans(level);
      begun.push_back(&db);
    });
  } catch (...) {
    for (DatabaseObject* db : begun) db->Rollback(level);
    throw;
  }
  // Raised only once every open database has begun, because the number must match the level they
  // are at.
  transactionLevel_ = level;
}

// dbForceOSFlush asks for what every commit here does anyway: SQLite syncs the log before COMMIT
// returns.
void WorkspaceObject::CommitTrans(int options) {
  requireOpen();
  constexpr int kForceOsFlush = 1;
  // Any bit besides the flush flag is refused: 1 passes, while 3 leaves bit 2 over and raises.
  if (options & ~kForceOsFlush) Raise(err::InvalidArgument);
  if (transactionLevel_ == 0) Raise(err::NoTransaction);
  // The databases are told the level that is ending, so the count drops afterwards: at level 2
  // they commit 2, and level 1 becomes the current one.
  forEachOpenDatabase([&](DatabaseObject& db) { db.CommitTrans(transactionLevel_); });
  --transactionLevel_;
}

// Undoes the innermost level only; the levels around it stay open and need their own commit or
// rollback.
void WorkspaceObject::Rollback() {
  requireOpen();
  if (transactionLevel_ == 0) Raise(err::NoTransaction);
  forEachOpenDatabase([&](DatabaseObject& db) { db.Rollback(transactionLevel_); });
  --transactionLevel_;
}

// Membership is looked up in the workgroup file at each call and not kept, so a change to the
// Admins group counts from the next append.
void WorkspaceObject::requireAdmin() {
  if (!security::Workgroup::Open(engine_->systemDb, false)->IsMember(user_, "Admins"))
    Raise(err::NoPermission, {"Users"});
}

// The Users or Groups collection: `names` lists the accounts of the workgroup file, `make` turns a
// name into its object, `add` stores an appended one (administrators only).
template <class Account, class Names, class Make, class Add>
Variant WorkspaceObject::accounts(const char* collection, Names names, Make make, Add add) {
  requireOpen();
  // The hooks hold this pointer, so the workspace lives at least as long as they do, even if the
  // caller keeps nothing but the collection.
  auto self = std::static_pointer_cast<WorkspaceObject>(shared_from_this());
  std::string systemDb = engine_->systemDb;
  Collection::Hooks hooks;
  hooks.load = [self, systemDb, names, make] {
    std::vector<DispatchRef> items;
    // Workspaces of a type other than 2 show an empty collection instead of raising an error.
    if (self->type_ != 2) return items;
    // Opened anew for every load, so the items reflect the accounts stored at that moment.
    auto workgroup = security::Workgroup::Open(systemDb, false);
    for (const std::string& name : names(*workgroup)) items.push_back(make(name));
    return items;
  };
  // The order matters: the object's kind is checked first, then the user's rights, then the
  // account is written. MarkSaved comes last, so an account whose write failed still counts as
  // new.
  hooks.append = [self, systemDb, add](const Variant& item) {
    auto account = std::dynamic_pointer_cast<Account>(item.AsDispatch());
    if (!account) store::Fail(err::InvalidArgument);
    self->requireAdmin();
    add(*security::Workgroup::Open(systemDb, false), account->Draft());
    account->MarkSaved();
  };
  return Variant(DispatchRef(MakeCollection(ErrorLogPtr(), collection, hooks)));
}

Variant WorkspaceObject::users() {
  auto errors = ErrorLogPtr();
  std::string systemDb = engine_->systemDb;
  return accounts<UserObject>(
      "Users", [](security::Workgroup& w) { return w.Users(); },
      [errors, systemDb](const std::string& name) -> DispatchRef {
        // A listed account carries its name only, with the PID and password left empty. The final
        // true marks it as saved, where CreateUser passes false.
        return std::make_shared<UserObject>(errors, AccountDraft{name, "", ""}, systemDb, true);
      },
      [](security::Workgroup& w, const AccountDraft& d) { w.AddUser(d.name, d.pid, d.password); });
}

// Works as users does, but a group has no password: AddGroup gets the name and PID, and the
// draft's third part stays empty.
Variant WorkspaceObject::groups() {
  auto errors = ErrorLogPtr();
  return accounts<GroupObject>(
      "Groups", [](security::Workgroup& w) { return w.Groups(); },
      [errors](const std::string& name) -> DispatchRef {
        return std::make_shared<GroupObject>(errors, AccountDraft{name, "", ""}, true);
      },
      [](security::Workgroup& w, const AccountDraft& d) { w.AddGroup(d.name, d.pid); });
}

const com::MemberTable& WorkspaceObject::Table() const {
  using W = WorkspaceObject;
  // Built once, at the first call, and shared by all workspaces. The handlers therefore capture
  // nothing and work on the workspace passed to them.
  static const com::MemberTable table =
      com::MemberTableBuilder<W>("Workspace")
          .Property("Name", [](W& w, const com::Args&) { return Variant(w.name_); },
                    [](W& w, const com::Args&, const Variant& v) { w.name_ = v.AsString(); })
          .Property("UserName", [](W& w, const com::Args&) { return Variant(w.user_); })
          .Property("Type", [](W& w, const com::Args&) { return Variant(w.type_); })
          .Property("IsolateODBCTrans", [](W&, const com::Args&) { return Variant(int16_t{0}); })
          .Property("LoginTimeout", [](W&, const com::Args&) { return Variant(int32_t{20}); })
          .Property("DefaultCursorDriver", [](W& w, const com::Args&) { return Variant(w.defaultCursorDriver_); },
                    [](W& w, const com::Args&, const Variant& v) {
                      // Only a workspace of type 1 accepts a new value; reading works for every
                      // type.
                      if (w.type_ != 1) w.Raise(err::NotSupported);
                      w.defaultCursorDriver_ = v.AsInteger();
                    })
          .Method("OpenDatabase", [](W& w, const com::Args& a) { return w.OpenDatabase(a); }, 1, 4)
          .Method("OpenConnection", [](W& w, const com::Args& a) -> Variant {
                    w.requireOpen();
                    if (w.type_ != 1) w.Raise(err::NotSupported);
                    return odbc::OpenOdbcDatabase(w.ErrorLogPtr(), a, true, odbc::OdbcDatabase::Kind::Connection);
                  }, 1, 4)
          .Method("CreateDatabase", [](W& w, const com::Args& a) { return w.CreateDatabase(a); }, 2, 3)
          .Method("BeginTrans", [](W& w, const com::Args&) { w.BeginTrans(); return Variant(); })
          .Method("CommitTrans", [](W& w, const com::Args& a) { w.CommitTrans(a.Integer(0, 0)); return Variant(); }, 0, 1)
          .Method("Rollback", [](W& w, const com::Args&) { w.Rollback(); return Variant(); })
          .Method("Close", [](W& w, const com::Args&) {
                    // The databases are closed before the list is cleared, while the list still
                    // owns them. A second Close finds the list empty and changes nothing.
                    for (const auto& db : w.databases_) db->Close();  // each rolls back what is pending
                    w.databases_.clear();
                    w.transactionLevel_ = 0;
                    w.closed_ = true;
                    return Variant();
                  })
          .Property("Databases", [](W& w, const com::Args&) {
                      auto self = std::static_pointer_cast<W>(w.shared_from_this());
                      Collection::Hooks hooks;
                      // Reads databases_ at each load, so databases opened or closed after the
                      // collection was made are taken into account. After Close it is simply
                      // empty.
                      hooks.load = [self] {
                        std::vector<DispatchRef> items;
                        for (const auto& db : self->databases_)
                          if (db->IsOpen()) items.push_back(db);
                        return items;
                      };
                      return Variant(DispatchRef(MakeCollection(w.ErrorLogPtr(), "Databases", hooks)));
                    })
          .Property("Users", [](W& w, const com::Args&) { return w.users(); })
          .Property("Groups", [](W& w, const com::Args&) { return w.groups(); })
          .Property("Properties", [](W& w, const com::Args&) {
                      auto log = w.ErrorLogPtr();
                      // The values are copied now, so a collection already handed out keeps the
                      // old Name after the workspace is renamed.
                      std::vector<DispatchRef> items = {
                          std::make_shared<Property>(log, "Name", store::type::Text, Variant(w.name_)),
                          std::make_shared<Property>(log, "UserName", store::type::Text, Variant(w.user_)),
                          std::make_shared<Property>(log, "Type", store::type::Long, Variant(w.type_))};
                      Collection::Hooks hooks;
                      hooks.load = [items] { return items; };
                      return Variant(DispatchRef(MakeCollection(log, "Properties", hooks)));
                    })
          .Method("CreateUser", [](W& w, const com::Args& a) {
                    // Nothing reaches the workgroup file here; the account is stored when it is
                    // appended to Users. Omitted arguments become empty text.
                    return Variant(DispatchRef(std::make_shared<UserObject>(
                        w.ErrorLogPtr(), AccountDraft{a.String(0, ""), a.String(1, ""), a.String(2, "")},
                        w.engine_->systemDb, false)));
                  }, 0, 3)
          .Method("CreateGroup", [](W& w, const com::Args& a) {
                    return Variant(DispatchRef(std::make_shared<GroupObject>(
                        w.ErrorLogPtr(), AccountDraft{a.String(0, ""), a.String(1, ""), ""}, false)));
                  }, 0, 2)
          .Build();
  return table;
}

}  // namespace dao
