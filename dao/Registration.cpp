/*
 * Publishes the DAO engine classes and the registry keys that components read to find them. A
 * fixed table of classes drives both the automation class registry and the HKEY_CLASSES_ROOT
 * entries. Shared classes hand out one live engine per reported version, while private ones create
 * an engine for each request. The Jet keys are written once per Jet version from the list of
 * supported formats, and one DAO version can later be hidden or restored without touching those
 * Jet keys.
 */
#include "dao/Registration.h"

#include <cstdlib>
#include <map>
#include <mutex>

#include "dao/Engine.h"
#include "dao/isam/IsamFormats.h"
#include "platform/com/ClassRegistry.h"
#include "platform/os/Registry.h"

namespace dao {

namespace {

struct EngineClass {
  const char* progId;
  const char* daoVersion;  // "3.5" or "3.6"
  const char* reported;    // DBEngine.Version
  const char* clsid;
  bool isPrivate;
};

// The class identifiers are this engine's own; components only test that the keys exist.
constexpr EngineClass kClasses[] = {
    {"DAO.DBEngine.35", "3.5", "3.51", "{5A1D0E35-0000-4E5A-8EDA-000000000035}", false},
    {"DAO.DBEngine.36", "3.6", "3.6", "{5A1D0E36-0000-4E5A-8EDA-000000000036}", false},
    {"DAO.PrivateDBEngine.35", "3.5", "3.51", "{5A1D0E35-0001-4E5A-8EDA-000000000035}", true},
    {"DAO.PrivateDBEngine.36", "3.6", "3.6", "{5A1D0E36-0001-4E5A-8EDA-000000000036}", true},
};

// Picks the first usable base: a non-empty XDG_DATA_HOME, then HOME, then /tmp. With HOME=/home/u
// and no XDG_DATA_HOME the result is /home/u/.local/share/zeda/System.mdw.
std::string defaultWorkgroupPath() {
  if (const char* data = std::getenv("XDG_DATA_HOME"); data && *data) return std::string(data) + "/zeda/System.mdw";
  const char* home = std::getenv("HOME");
  return std::string(home && *home ? home : "/tmp") + "/.local/share/zeda/System.mdw";
}

// The shared (non-private) engine of each version: one per process while anybody holds it, as
// the platform's engine object is.
DispatchRef sharedEngine(const std::string& reported) {
  static std::mutex mutex;
  // Weak pointers let an engine die with its last holder. An expired or newly made entry locks to
  // null, and the next request replaces it.
  static std::map<std::string, std::weak_ptr<IDispatch>> engines;
  // Held through lookup and creation, so two threads asking at once cannot each make an engine.
  std::lock_guard lock(mutex);
  if (auto existing = engines[reported].lock()) return existing;
  auto engine = std::make_shared<EngineObject>(reported);
  engines[reported] = engine;
  return engine;
}

void registerClass(const EngineClass& c) {
  // The factories outlive this call, so they capture their own copy of the version string.
  std::string reported = c.reported;
  if (c.isPrivate) com::RegisterClass(c.progId, [reported] { return std::make_shared<EngineObject>(reported); });
  else com::RegisterClass(c.progId, [reported] { return sharedEngine(reported); });
  os::BuiltinRegistry().SetValue(HKEY_CLASSES_ROOT, std::string(c.progId) + "\\CLSID", "", c.clsid);
  os::BuiltinRegistry().SetValue(HKEY_CLASSES_ROOT, c.progId, "", std::string("DAO engine ") + c.daoVersion);
}

// The "ISAM Formats" key of one Jet version, a subkey for each format that opens, with the values
// that describe it as Jet's keys do.
void registerIsamFormats(const std::string& key, bool jet35) {
  auto& registry = os::BuiltinRegistry();
  registry.CreateKey(HKEY_LOCAL_MACHINE, key);
  for (const isam::IsamFormat& format : isam::IsamFormats()) {
    // The older Jet version lists a subset: formats not marked for it get no subkey.
    if (jet35 && !format.inJet35) continue;
    std::string subkey = key + "\\" + format.name;
    registry.SetValue(HKEY_LOCAL_MACHINE, subkey, "Engine", format.engine);
    // A format named F with file kinds K is described as "F (K)".
    registry.SetValue(HKEY_LOCAL_MACHINE, subkey, "ImportFilter",
                      std::string(format.name) + " (" + format.fileKinds + ")");
    registry.SetValue(HKEY_LOCAL_MACHINE, subkey, "OneTablePerFile",
                      format.kind == isam::SourceKind::Folder ? "Yes" : "No");
  }
}

}  // namespace

void RegisterEngine() {
  for (const EngineClass& c : kClasses) registerClass(c);
  std::string workgroup = defaultWorkgroupPath();
  for (const char* jet : {"3.5", "4.0"}) {
    std::string base = std::string("SOFTWARE\\Microsoft\\JET\\") + jet;
    // The loop variable is a char pointer, so it is compared through std::string to test the text
    // and not the address.
    registerIsamFormats(base + "\\ISAM Formats", jet == std::string("3.5"));
    os::BuiltinRegistry().SetValue(HKEY_LOCAL_MACHINE, base + "\\Engines", "SystemDB", workgroup);
  }
}

// Matches on the DAO version, so "3.6" affects both the shared and the private class of that
// version; an unknown version changes nothing. Engines already created are not closed.
void SetEngineVersionInstalled(const std::string& version, bool installed) {
  for (const EngineClass& c : kClasses) {
    if (version != c.daoVersion) continue;
    if (installed) {
      registerClass(c);
    } else {
      com::UnregisterClass(c.progId);
      os::BuiltinRegistry().DeleteKey(HKEY_CLASSES_ROOT, c.progId);
    }
  }
}

}  // namespace dao
