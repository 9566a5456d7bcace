/*
 * Presents one open native store to automation as a database object, and keeps its cached
 * collections in step with the store. Member calls arrive through the member table and reach the
 * store through the shared context, whose Store() raises 3420 once Close has emptied it. The
 * table, query and relation collections are created on first access from hooks that load, save and
 * drop store records. Transaction levels become numbered savepoints, which have to be ended in the
 * reverse order of their start. Rollbacks, executed statements and relation changes invalidate
 * collections whose contents they may have made stale.
 */
#include "dao/Database.h"

#include "dao/Execute.h"
#include "dao/Property.h"
#include "dao/recordset/Recordset.h"
#include "dao/QueryDef.h"
#include "dao/Relation.h"
#include "dao/SchemaObjects.h"

namespace dao {

// The context takes sole ownership of the store, while the error log stays shared with the engine,
// which is why errors is copied and not moved: the body still needs it. Containers and Recordsets
// get no hooks, so nothing loads into them.
DatabaseObject::DatabaseObject(std::shared_ptr<ErrorLog> errors, std::unique_ptr<store::NativeStore> store,
                               std::string name, std::string connect)
    : DaoObject(errors),
      context_(std::make_shared<DatabaseContext>(DatabaseContext{errors, std::move(store)})),
      name_(std::move(name)),
      connect_(std::move(connect)) {
  containers_ = MakeCollection(errors, "Containers", {});
  recordsets_ = MakeCollection(errors, "Recordsets", {});
}

DatabaseObject::~DatabaseObject() = default;

// A second call returns at once. SQLite reports autocommit as off while a transaction is open, so
// the rollback runs just then. It uses sqlite3_exec directly and ignores the result, so that a
// failing rollback does not stop the store from being released. The context itself survives for
// objects that still share it, and they get 3420 from Store().
void DatabaseObject::Close() {
  if (!context_->store) return;
  store::Connection& c = context_->store->Sql();
  if (!sqlite3_get_autocommit(c.Handle())) sqlite3_exec(c.Handle(), "ROLLBACK", nullptr, nullptr, nullptr);
  context_->store.reset();
}

namespace {
std::string savepointName(int level) { return "zeda_trans_" + std::to_string(level); }

// A read-only store has nothing to undo, and a mirror of a real Jet file fills its tables as they
// are first used: a savepoint would let a rollback empty them again.
bool takesSavepoints(const DatabaseContext& context) { return context.store && !context.store->ReadOnly(); }
}  // namespace

// SQLite opens a transaction when a savepoint is set outside one, so no separate BEGIN is needed.
// Level 1 sets zeda_trans_1, and a nested level 2 sets zeda_trans_2 inside it.
void DatabaseObject::BeginTrans(int level) {
  if (takesSavepoints(*context_)) context_->store->Sql().Exec("SAVEPOINT " + savepointName(level));
}

void DatabaseObject::CommitTrans(int level) {
  if (!takesSavepoints(*context_)) return;
  store::Connection& c = context_->store->Sql();
  try {
    // Releasing an inner savepoint merely merges its changes into the enclosing one, which can
    // still undo them. Releasing the outermost savepoint is the real commit, so this is where
    // write errors for the whole transaction can surface.
    c.Exec("RELEASE " + savepointName(level));
  } catch (...) {
    // An outermost commit that fails (a full disk, a foreign table that cannot write its file) has
    // undone the whole transaction, but SQLite leaves the connection inside one: end it, so that
    // what follows is not kept in a transaction that nobody commits.
    if (level == 1 && !sqlite3_get_autocommit(c.Handle())) {
      // Called directly so that an error of this cleanup cannot replace the commit error that is
      // rethrown below.
      sqlite3_exec(c.Handle(), "ROLLBACK", nullptr, nullptr, nullptr);
      c.NoteRollback();
      // Tables, queries or relations created in the lost transaction may already be cached, so the
      // collections must be read again.
      RefreshCaches();
    }
    throw;
  }
}

void DatabaseObject::Rollback(int level) {
  if (!takesSavepoints(*context_)) return;
  store::Connection& c = context_->store->Sql();
  if (level == 1 && sqlite3_get_autocommit(c.Handle())) return;  // a failed commit has ended it already
  // ROLLBACK TO undoes the changes but leaves the savepoint itself in place, so RELEASE has to
  // follow to remove it. At level 2 this leaves the work of level 1 pending; at the outermost
  // level the RELEASE also ends the transaction.
  c.Exec("ROLLBACK TO " + savepointName(level) + "; RELEASE " + savepointName(level));
  c.NoteRollback();
  RefreshCaches();  // a rolled-back schema change must not linger in TableDefs
}

// A collection that was never asked for is still null and has nothing to drop. The collection
// objects stay the same, so references that callers hold remain usable.
void DatabaseObject::RefreshCaches() {
  if (tableDefs_) tableDefs_->Invalidate();
  if (queryDefs_) queryDefs_->Invalidate();
  if (relations_) relations_->Invalidate();
}

namespace {

// A collection of the objects the store keeps: `records` reads them, each becomes an `Object`;
// `save` stores an appended one and `drop` deletes one by name.
template <class Object, class Records, class Save, class Drop>
std::shared_ptr<Collection> storeCollection(const DatabaseContextPtr& context, const std::shared_ptr<ErrorLog>& errors,
                                            const char* name, Records records, Save save, Drop drop) {
  // The hooks hold the context weakly, so a collection that a caller keeps does not by itself keep
  // the database's context alive.
  std::weak_ptr<DatabaseContext> weak = context;
  Collection::Hooks hooks;
  hooks.load = [weak, errors, records] {
    std::vector<DispatchRef> items;
    auto db = weak.lock();
    // A closed database loads as an empty list here instead of failing; the member table therefore
    // checks for a closed store before it hands out a collection.
    if (!db || !db->store) return items;
    for (auto& record : records(*db->store)) items.push_back(std::make_shared<Object>(errors, std::move(record), db));
    return items;
  };
  hooks.append = [weak, save](const Variant& item) {
    auto object = std::dynamic_pointer_cast<Object>(item.AsDispatch());
    // An object of another kind, such as a query definition appended to TableDefs, makes the cast
    // return null and ends in 3001 before anything is saved.
    if (!object) store::Fail(err::InvalidArgument);
    save(weak.lock(), *object);
  };
  hooks.remove = [weak, drop](const std::string& name) { drop(weak.lock()->Store(), name); };
  return MakeCollection(errors, name, hooks);
}

}  // namespace

std::shared_ptr<Collection> DatabaseObject::tableDefs() {
  if (!tableDefs_)
    tableDefs_ = storeCollection<TableDefObject>(
        context_, ErrorLogPtr(), "TableDefs", [](store::NativeStore& s) { return s.Tables(); },
        [](const DatabaseContextPtr& db, TableDefObject& table) {
          // The connect text decides the case: empty means a local table, anything else a link. A
          // link needs both the connect text and the source table name, and one without the other
          // is refused with 3001 before the store is touched.
          const store::TableDef def = table.Def();
          if (def.connect.empty()) {
            if (!def.sourceTableName.empty()) store::Fail(err::InvalidArgument);  // a link names its database
            db->Store().CreateTable(def);
            // The object is attached after the store has created the table, so a failed creation
            // leaves it unattached.
            table.Attach(db);
            return;
          }
          if (def.sourceTableName.empty()) store::Fail(err::InvalidArgument);
          db->Store().CreateLink(def);
          // The definition is looked up again after the link is made, so the object takes on what
          // the store now holds and not what the caller filled in.
          table.Linked(*db->Store().FindTable(def.name), db);
        },
        [](store::NativeStore& s, const std::string& name) { s.DropTable(name); });
  return tableDefs_;
}

std::shared_ptr<Collection> DatabaseObject::queryDefs() {
  if (!queryDefs_)
    queryDefs_ = storeCollection<QueryDefObject>(
        context_, ErrorLogPtr(), "QueryDefs", [](store::NativeStore& s) { return s.Queries(); },
        [](const DatabaseContextPtr& db, QueryDefObject& query) { query.Save(db); },
        [](store::NativeStore& s, const std::string& name) { s.DeleteQuery(name); });
  return queryDefs_;
}

std::shared_ptr<Collection> DatabaseObject::relations() {
  if (relations_) return relations_;
  // A relation adds or drops an index of its foreign table.
  std::weak_ptr<DatabaseObject> self = std::static_pointer_cast<DatabaseObject>(shared_from_this());
  // The database is captured weakly because it owns the Relations collection, whose hooks hold
  // this function; a strong pointer would form a cycle and neither would be freed. It runs after
  // the store call succeeds, so a failed change leaves the cached TableDefs alone.
  auto indexesChanged = [self] {
    if (auto d = self.lock(); d && d->tableDefs_) d->tableDefs_->Invalidate();
  };
  relations_ = storeCollection<RelationObject>(
      context_, ErrorLogPtr(), "Relations", [](store::NativeStore& s) { return s.Relations(); },
      [indexesChanged](const DatabaseContextPtr& db, RelationObject& relation) {
        store::RelationDef def = relation.Def();
        if (def.name.empty()) store::Fail(err::InvalidName, {def.name});
        db->Store().CreateRelation(def);
        relation.Attach(db);
        indexesChanged();
      },
      [indexesChanged](store::NativeStore& s, const std::string& name) {
        s.DropRelation(name);
        indexesChanged();
      });
  return relations_;
}

// The relation exists in memory only until it is appended to Relations, whose append hook checks
// the name and writes it to the store. Omitted arguments become empty texts or 0.
Variant DatabaseObject::createRelation(const com::Args& args) {
  context_->Store();  // a closed database makes nothing
  store::RelationDef def;
  def.name = args.String(0, "");
  def.table = args.String(1, "");
  def.foreignTable = args.String(2, "");
  def.attributes = args.Integer(3, 0);
  return Variant(DispatchRef(std::make_shared<RelationObject>(ErrorLogPtr(), std::move(def))));
}

// Builds a snapshot: the values are read now, and the load hook returns the same items each time.
// A collection fetched before an Execute therefore keeps the old RecordsAffected, while a new call
// shows the current one. On a closed database the Store() call raises 3420.
Variant DatabaseObject::properties() {
  auto e = ErrorLogPtr();
  auto prop = [&](const char* name, const Variant& value) -> DispatchRef {
    return std::make_shared<Property>(e, name, DaoTypeOfValue(value), value);
  };
  store::NativeStore& s = context_->Store();
  Collection::Hooks hooks;
  std::vector<DispatchRef> items = {prop("Name", Variant(name_)),
                                    prop("Connect", Variant(connect_)),
                                    prop("Transactions", DaoBool(true)),
                                    prop("Updatable", DaoBool(!s.ReadOnly())),
                                    prop("CollatingOrder", Variant(s.CollatingOrder())),
                                    prop("QueryTimeout", Variant(static_cast<int16_t>(context_->queryTimeoutSeconds))),
                                    prop("Version", Variant(s.Version())),
                                    prop("RecordsAffected", Variant(static_cast<int32_t>(recordsAffected_)))};
  hooks.load = [items] { return items; };
  return Variant(DispatchRef(MakeCollection(e, "Properties", hooks)));
}

// Nothing is written yet, and the combination of source name and connect text is not checked here
// but in the append hook of TableDefs.
Variant DatabaseObject::createTableDef(const com::Args& args) {
  context_->Store();  // a closed database makes nothing
  store::TableDef def;
  def.name = args.String(0, "");
  def.attributes = args.Integer(1, 0);
  def.sourceTableName = args.String(2, "");  // a linked table: the table's name in the other database
  def.connect = args.String(3, "");          // and that database's connect text
  return Variant(DispatchRef(std::make_shared<TableDefObject>(ErrorLogPtr(), std::move(def))));
}

// The table is built once and shared by all database objects, so its functions get the object as a
// parameter and must not capture one. Members that do not go through Store(), such as Name and
// Connect, still answer after Close.
const com::MemberTable& DatabaseObject::Table() const {
  using D = DatabaseObject;
  static const com::MemberTable table =
      com::MemberTableBuilder<D>("Database")
          .Property("Name", [](D& d, const com::Args&) { return Variant(d.name_); })
          .Property("Connect", [](D& d, const com::Args&) { return Variant(d.connect_); })
          .Property("Updatable", [](D& d, const com::Args&) { return DaoBool(!d.context_->Store().ReadOnly()); })
          .Property("Transactions", [](D&, const com::Args&) { return DaoBool(true); })
          .Property("Version", [](D& d, const com::Args&) { return Variant(d.context_->Store().Version()); })
          .Property("CollatingOrder", [](D& d, const com::Args&) { return Variant(d.context_->Store().CollatingOrder()); })
          .Property("QueryTimeout",
                    [](D& d, const com::Args&) { return Variant(static_cast<int16_t>(d.context_->queryTimeoutSeconds)); },
                    [](D& d, const com::Args&, const Variant& v) {
                      int value = v.AsInteger();
                      // The getter narrows the value to 16 bits, so the limit of 32767 keeps what
                      // is read equal to what was set. Zero is allowed and means waiting without
                      // end.
                      if (value < 0 || value > INT16_MAX) d.Raise(err::InvalidArgument);
                      d.context_->queryTimeoutSeconds = value;
                    })
          .Property("RecordsAffected", [](D& d, const com::Args&) { return Variant(static_cast<int32_t>(d.recordsAffected_)); })
          .Property("TableDefs", [](D& d, const com::Args&) { d.context_->Store(); return Variant(DispatchRef(d.tableDefs())); })
          .Property("QueryDefs", [](D& d, const com::Args&) { d.context_->Store(); return Variant(DispatchRef(d.queryDefs())); })
          .Property("Containers", [](D& d, const com::Args&) { return Variant(DispatchRef(d.containers_)); })
          .Property("Relations", [](D& d, const com::Args&) { d.context_->Store(); return Variant(DispatchRef(d.relations())); })
          .Property("Recordsets", [](D& d, const com::Args&) { return Variant(DispatchRef(d.recordsets_)); })
          .Property("Properties", [](D& d, const com::Args&) { return d.properties(); })
          .Method("CreateTableDef", [](D& d, const com::Args& a) { return d.createTableDef(a); }, 0, 4)
          .Method("CreateRelation", [](D& d, const com::Args& a) { return d.createRelation(a); }, 0, 4)
          .Method("CreateQueryDef", [](D& d, const com::Args& a) {
                    auto query = std::make_shared<QueryDefObject>(
                        d.ErrorLogPtr(), store::QueryDefRecord{a.String(0, ""), a.String(1, "")}, nullptr);
                    // A named query definition is saved at once; an unnamed one stays temporary.
                    if (!query->Name().empty()) {
                      // Saving comes before the invalidation, so the next load of QueryDefs
                      // already finds the new query. If saving fails, the cached list stays as it
                      // was.
                      query->Save(d.context_);
                      if (d.queryDefs_) d.queryDefs_->Invalidate();
                    } else {
                      query->BindTemporary(d.context_);
                    }
                    return Variant(DispatchRef(query));
                  }, 0, 2)
          .Method("OpenRecordset", [](D& d, const com::Args& a) {
                    d.context_->Store();
                    recordset::SourceSpec spec;
                    spec.text = a.String(0);
                    int type = a.Integer(1, 0);
                    // A linked table opens as a dynaset; its rows have no table-type access here.
                    constexpr int kTable = 1, kDynaset = 2;
                    // Type 0 means that the caller named none. For a linked table, 0 becomes 2, an
                    // explicit 1 raises 3219, and other values pass unchanged. For anything else 0
                    // is handed on as it is.
                    if ((type == 0 || type == kTable) && d.context_->Store().IsLink(spec.text)) {
                      if (type == kTable) store::Fail(err::InvalidOperation);
                      type = kDynaset;
                    }
                    return Variant(DispatchRef(recordset::RecordsetObject::Open(d.ErrorLogPtr(), d.context_, spec, type,
                                                                                a.Integer(2, 0), a.Integer(3, 3))));
                  }, 1, 4)
          .Method("Execute", [](D& d, const com::Args& a) {
                    // The count is assigned after the statement succeeds, so a failing one leaves
                    // the previous RecordsAffected. The caches are dropped whatever the statement
                    // was, since it may have changed the schema.
                    d.recordsAffected_ = ExecuteStatement(*d.context_, a.String(0), {}, a.Integer(1, 0));
                    d.RefreshCaches();
                    return Variant();
                  }, 1, 2)
          .Method("NewPassword", [](D& d, const com::Args& a) {
                    d.context_->Store().ChangePassword(a.String(0), a.String(1));
                    return Variant();
                  }, 2, 2)
          .Method("Close", [](D& d, const com::Args&) { d.Close(); return Variant(); })
          .Build();
  return table;
}

}  // namespace dao
