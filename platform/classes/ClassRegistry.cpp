/*
 * Keeps a process-wide list of pointers to class descriptions, searched from front to back by
 * name. The descriptions are not copied, so each must outlive its registration. The functions that
 * touch the list hold the mutex while they do.
 */
#include "platform/classes/ClassRegistry.h"

#include <algorithm>
#include <mutex>
#include <vector>

#include "platform/classes/Errors.h"
#include "platform/classes/Identifiers.h"

namespace {

std::mutex registryMutex;

// A function-local static is built on first use, so registering from another unit's static
// initializers also works.
std::vector<const TClassInfo*>& registry() {
  static std::vector<const TClassInfo*> classes;
  return classes;
}

// The caller must hold registryMutex, which cannot be locked twice by one thread.
const TClassInfo* findLocked(std::string_view name) {
  for (const TClassInfo* info : registry()) {
    if (SameName(info->Name(), name)) return info;
  }
  return nullptr;
}

}  // namespace

void RegisterClass(const TClassInfo& info) {
  std::lock_guard lock(registryMutex);
  const TClassInfo* existing = findLocked(info.Name());
  if (existing == &info) return;
  if (existing) throw EComponentError("A class named " + info.Name() + " is already registered");
  registry().push_back(&info);
}

void UnregisterClass(const TClassInfo& info) {
  std::lock_guard lock(registryMutex);
  std::erase(registry(), &info);
}

const TClassInfo* FindClass(std::string_view name) {
  std::lock_guard lock(registryMutex);
  return findLocked(name);
}

const TClassInfo& GetClass(std::string_view name) {
  const TClassInfo* info = FindClass(name);
  if (!info) throw EClassNotFound("Class " + std::string(name) + " not found");
  return *info;
}
