/*
 * Maps class names to factories in one process-wide table guarded by a mutex, and creates objects
 * from it. Creation also depends on a separate per-thread count kept by CoInitialize and
 * CoUninitialize; registering and querying do not.
 */
#include "platform/com/ClassRegistry.h"

#include <algorithm>
#include <cctype>
#include <map>
#include <mutex>

namespace com {

namespace {

std::string key(const std::string& progId) {
  std::string out = progId;
  std::transform(out.begin(), out.end(), out.begin(), [](unsigned char c) { return std::tolower(c); });
  return out;
}

struct Registry {
  std::mutex mutex;
  std::map<std::string, std::pair<std::string, ClassFactory>> classes;  // key -> (name, factory)
};

// Built on first use, so a registration made during static initialisation of another source file
// finds it ready.
Registry& registry() {
  static Registry instance;
  return instance;
}

thread_local int initCount = 0;

}  // namespace

void RegisterClass(const std::string& progId, ClassFactory factory) {
  Registry& r = registry();
  std::lock_guard lock(r.mutex);
  // Registering a name again, in whatever case, replaces both the factory and the stored spelling.
  r.classes[key(progId)] = {progId, std::move(factory)};
}

void UnregisterClass(const std::string& progId) {
  Registry& r = registry();
  std::lock_guard lock(r.mutex);
  r.classes.erase(key(progId));
}

bool IsClassRegistered(const std::string& progId) {
  Registry& r = registry();
  std::lock_guard lock(r.mutex);
  return r.classes.count(key(progId)) > 0;
}

std::vector<std::string> RegisteredClasses() {
  Registry& r = registry();
  std::lock_guard lock(r.mutex);
  std::vector<std::string> names;
  // Gives the names as registered, but ordered by their lower-case keys.
  for (const auto& [k, entry] : r.classes) names.push_back(entry.first);
  return names;
}

Variant CreateOleObject(const std::string& progId) {
  if (initCount == 0) throw EOleSysError(CO_E_NOTINITIALIZED, "CoInitialize has not been called.");
  ClassFactory factory;
  {
    Registry& r = registry();
    std::lock_guard lock(r.mutex);
    auto it = r.classes.find(key(progId));
    if (it == r.classes.end()) throw EOleSysError(CO_E_CLASSSTRING, "Invalid class string: " + progId);
    // The factory is copied so that it can run after the lock is released. The mutex is not
    // recursive, so a factory that registers or creates another class would otherwise lock it
    // twice.
    factory = it->second.second;
  }
  return Variant(factory());
}

HRESULT CoInitialize() { return initCount++ == 0 ? S_OK : S_FALSE; }

void CoUninitialize() {
  // A surplus call is ignored, so the count cannot go below zero.
  if (initCount > 0) --initCount;
}

bool IsCoInitialized() { return initCount > 0; }

}  // namespace com
