/*
 * Keeps one process-wide map from class name to description text, guarded by a single mutex, and
 * applies the stored texts to a component. Registering, unregistering and finding each touch the
 * map under the lock. InitInheritedComponent gathers the texts for a whole class chain under the
 * same lock and reads them after releasing it.
 */
#include "platform/classes/FormResources.h"

#include <algorithm>
#include <map>
#include <memory>
#include <mutex>
#include <vector>

#include "platform/classes/FormReader.h"

namespace {

// Class names compare without regard to ASCII case.
struct NameLess {
  static char lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }
  bool operator()(const std::string& a, const std::string& b) const {
    return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(),
                                        [](char x, char y) { return lower(x) < lower(y); });
  }
};

std::mutex resourceMutex;

// Texts are held by shared pointers, so a pointer handed out stays valid until the resource is
// replaced or removed.
std::map<std::string, std::shared_ptr<const std::string>, NameLess>& resources() {
  static std::map<std::string, std::shared_ptr<const std::string>, NameLess> texts;
  return texts;
}

}  // namespace

void RegisterFormResource(std::string_view className, std::string_view text) {
  std::lock_guard lock(resourceMutex);
  resources()[std::string(className)] = std::make_shared<const std::string>(text);
}

void UnregisterFormResource(std::string_view className) {
  std::lock_guard lock(resourceMutex);
  resources().erase(std::string(className));
}

const std::string* FindFormResource(std::string_view className) {
  std::lock_guard lock(resourceMutex);
  auto it = resources().find(std::string(className));
  return it == resources().end() ? nullptr : it->second.get();
}

bool InitInheritedComponent(TComponent& instance) {
  // Shared pointers keep these texts alive for the reads below even if another thread replaces or
  // removes one meanwhile.
  std::vector<std::shared_ptr<const std::string>> texts;
  {
    std::lock_guard lock(resourceMutex);
    for (const TClassInfo* info = &instance.ClassInfo(); info; info = info->Parent()) {
      auto it = resources().find(info->Name());
      // The walk climbs from the class to its ancestors, so inserting at the front reverses it.
      if (it != resources().end()) texts.insert(texts.begin(), it->second);
    }
  }
  // Runs unlocked: reading creates components, whose constructors may call back into this unit,
  // and the mutex is not recursive.
  for (const auto& text : texts) ReadRootComponent(instance, *text);
  return !texts.empty();
}
