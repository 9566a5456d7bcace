/*
 * Answers for the root automation object, keeping login defaults, workspaces and weak links to
 * databases in a state shared with the workspaces. Opening, creating and transaction calls are
 * forwarded to the default workspace, which is made on first need from the defaults in force at
 * that moment. SystemDB, DefaultUser, DefaultPassword and DefaultType therefore have to be set
 * before that to affect it. The engine creates the error log, and its Errors collection presents
 * copies of the log's records.
 */
#include "dao/Engine.h"

#include <cstdlib>

#include "dao/Database.h"
#include "dao/Property.h"
#include "dao/security/Workgroup.h"
#include "platform/os/Registry.h"

namespace dao {

namespace {

// One entry of the Errors collection.
class ErrorObject : public DaoObject {
public:
  // Keeps its own copy of the record, so an Error already handed out does not change when a later
  // failure replaces the log.
  ErrorObject(std::shared_ptr<ErrorLog> errors, ErrorRecord record) : DaoObject(std::move(errors)), record_(std::move(record)) {}

protected:
  const com::MemberTable& Table() const override {
    using E = ErrorObject;
    // Description is the default member, so using the object as a plain value yields the error
    // text.
    static const com::MemberTable table =
        com::MemberTableBuilder<E>("Error")
            .Property("Number", [](E& e, const com::Args&) { return Variant(e.record_.number); })
            .Property("Source", [](E& e, const com::Args&) { return Variant(e.record_.source); })
            .Property("Description", [](E& e, const com::Args&) { return Variant(e.record_.description); })
            .Property("HelpFile", [](E& e, const com::Args&) { return Variant(e.record_.helpFile); })
            .Property("HelpContext", [](E& e, const com::Args&) { return Variant(e.record_.helpContext); })
            .Default("Description")
            .Build();
    return table;
  }

private:
  ErrorRecord record_;
};

// A bit to test for, not a value to compare with, so it may be combined with other options.
constexpr int kIdleRefreshCache = 8;

}  // namespace

// Opens the key for reading only. Without the key the path is empty, which the caller gets as an
// ordinary value, not as an error.
std::string DefaultSystemDatabase() {
  TRegistry registry(HKEY_LOCAL_MACHINE);
  if (registry.OpenKeyReadOnly("SOFTWARE\\Microsoft\\JET\\4.0\\Engines")) return registry.ReadString("SystemDB");
  return {};
}

// The log is created for the base class, which is built before state_, and the body then puts the
// same log into the state. Both must share one log, or failures recorded through the state would
// not appear in Errors.
EngineObject::EngineObject(std::string version)
    : DaoObject(std::make_shared<ErrorLog>()), state_(std::make_shared<EngineState>()) {
  state_->errors = ErrorLogPtr();
  state_->version = std::move(version);
  // Read once per engine. Setting SystemDB later changes only this state, not the registry.
  state_->systemDb = DefaultSystemDatabase();
}

// Workspaces keep the engine's state; the state lets go of them so neither keeps the other.
EngineObject::~EngineObject() { state_->workspaces.clear(); }

// The new workspace is returned but not listed; the caller has to append it to Workspaces. Only
// type 2 logs in against the workgroup file, and a rejected account raises before any workspace
// exists.
Variant EngineObject::createWorkspace(const std::string& name, const std::string& user, const std::string& password,
                                      int type) {
  if (type != 1 && type != 2) Raise(err::InvalidArgument);
  if (type == 2) {
    // Compared with the registry at each login, since SystemDB may have been pointed elsewhere
    // since the engine was built.
    bool isDefault = state_->systemDb == DefaultSystemDatabase();
    auto workgroup = security::Workgroup::Open(state_->systemDb, isDefault);
    if (!workgroup->Authenticate(user, password)) Raise(err::BadAccount);
  }
  return Variant(DispatchRef(std::make_shared<WorkspaceObject>(state_, name, user, type)));
}

// The default workspace is by definition the first in the list. If creating it raises, the list
// stays empty, so the next call tries again with whatever defaults are set by then.
std::shared_ptr<WorkspaceObject> EngineObject::defaultWorkspace() {
  if (state_->workspaces.empty()) {
    Variant ws = createWorkspace("#Default Workspace#", state_->defaultUser, state_->defaultPassword, state_->defaultType);
    state_->workspaces.push_back(std::static_pointer_cast<WorkspaceObject>(ws.AsDispatch()));
  }
  return state_->workspaces.front();
}

Variant EngineObject::errors() {
  Collection::Hooks hooks;
  auto log = ErrorLogPtr();
  // The log is read when the collection loads, not when it is made. Records() returns a copy, so
  // the loop does not depend on the log staying unchanged.
  hooks.load = [log] {
    std::vector<DispatchRef> items;
    for (const ErrorRecord& record : log->Records()) items.push_back(std::make_shared<ErrorObject>(log, record));
    return items;
  };
  return Variant(DispatchRef(MakeCollection(log, "Errors", hooks)));
}

// Databases are held weakly so that this list does not keep them alive; entries whose database is
// gone are skipped.
void EngineObject::RefreshCaches() {
  for (const auto& weak : state_->databases)
    if (auto db = weak.lock()) db->RefreshCaches();
}

const com::MemberTable& EngineObject::Table() const {
  using E = EngineObject;
  // One table serves all engines, so each lambda reaches its data through the object passed in.
  // DefaultPassword is given a setter but no getter, so it can be assigned and not read back.
  static const com::MemberTable table =
      com::MemberTableBuilder<E>("DBEngine")
          .Property("Version", [](E& e, const com::Args&) { return Variant(e.state_->version); })
          .Property("SystemDB", [](E& e, const com::Args&) { return Variant(e.state_->systemDb); },
                    [](E& e, const com::Args&, const Variant& v) { e.state_->systemDb = v.AsString(); })
          .Property("DefaultUser", [](E& e, const com::Args&) { return Variant(e.state_->defaultUser); },
                    [](E& e, const com::Args&, const Variant& v) { e.state_->defaultUser = v.AsString(); })
          .Property("DefaultPassword", {}, [](E& e, const com::Args&, const Variant& v) { e.state_->defaultPassword = v.AsString(); })
          .Property("DefaultType", [](E& e, const com::Args&) { return Variant(e.state_->defaultType); },
                    [](E& e, const com::Args&, const Variant& v) {
                      int type = v.AsInteger();
                      // The same rule as in createWorkspace, applied early: a type of 3 fails at
                      // the assignment and leaves the old default, instead of failing when the
                      // default workspace is first needed.
                      if (type != 1 && type != 2) e.Raise(err::InvalidArgument);
                      e.state_->defaultType = type;
                    })
          .Property("LoginTimeout", [](E&, const com::Args&) { return Variant(int16_t{20}); })
          .Property("IniPath", [](E&, const com::Args&) { return Variant(""); })
          .Method("CreateWorkspace", [](E& e, const com::Args& a) {
                    // Without a fourth argument the type is the DefaultType of the moment, so
                    // changing that property affects later calls.
                    return e.createWorkspace(a.String(0), a.String(1), a.String(2), a.Integer(3, e.state_->defaultType));
                  }, 3, 4)
          .Property("Workspaces", [](E& e, const com::Args&) {
                      // Must come before the hooks can append anything. On an empty list the first
                      // appended workspace would land in front and be taken for the default one.
                      e.defaultWorkspace();
                      auto state = e.state_;
                      Collection::Hooks hooks;
                      // The hook holds the state, not the engine. The engine's destructor clears
                      // the list, so a collection loaded after that is empty.
                      hooks.load = [state] { return std::vector<DispatchRef>(state->workspaces.begin(), state->workspaces.end()); };
                      hooks.append = [state](const Variant& item) {
                        auto ws = std::dynamic_pointer_cast<WorkspaceObject>(item.AsDispatch());
                        // The cast is null for any other kind of object, and such an item never
                        // enters the list.
                        if (!ws) store::Fail(err::InvalidArgument);
                        state->workspaces.push_back(ws);
                      };
                      return Variant(DispatchRef(MakeCollection(e.ErrorLogPtr(), "Workspaces", hooks)));
                    })
          .Property("Errors", [](E& e, const com::Args&) { return e.errors(); })
          .Property("Properties", [](E& e, const com::Args&) {
                      auto log = e.ErrorLogPtr();
                      // Values as of this call; a DefaultType set afterwards shows up only in a
                      // newly requested Properties collection.
                      std::vector<DispatchRef> items = {
                          std::make_shared<Property>(log, "Version", store::type::Text, Variant(e.state_->version)),
                          std::make_shared<Property>(log, "DefaultType", store::type::Long, Variant(e.state_->defaultType))};
                      Collection::Hooks hooks;
                      hooks.load = [items] { return items; };
                      return Variant(DispatchRef(MakeCollection(log, "Properties", hooks)));
                    })
          .Method("Idle", [](E& e, const com::Args& a) {
                    // An argument of 9 contains the bit (9 & 8 is 8) and refreshes; 1 or a missing
                    // argument gives 0 and the call does nothing.
                    if (a.Integer(0, 0) & kIdleRefreshCache) e.RefreshCaches();
                    return Variant();
                  }, 0, 1)
          .Method("OpenDatabase", [](E& e, const com::Args& a) { return e.defaultWorkspace()->OpenDatabase(a); }, 1, 4)
          .Method("BeginTrans", [](E& e, const com::Args&) { e.defaultWorkspace()->BeginTrans(); return Variant(); })
          .Method("CommitTrans", [](E& e, const com::Args& a) {
                    e.defaultWorkspace()->CommitTrans(a.Integer(0, 0));
                    return Variant();
                  }, 0, 1)
          .Method("Rollback", [](E& e, const com::Args&) { e.defaultWorkspace()->Rollback(); return Variant(); })
          .Method("CreateDatabase", [](E& e, const com::Args& a) { return e.defaultWorkspace()->CreateDatabase(a); }, 2, 3)
          .Build();
  return table;
}

}  // namespace dao
