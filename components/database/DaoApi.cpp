#include "components/database/DaoApi.h"

#include <algorithm>
#include <cctype>
#include <map>
#include <mutex>
#include <string>

#include "platform/com/Dispatch.h"

namespace daoapi {

namespace {

using MemberCache = std::map<std::string, com::Member, std::less<>>;

const com::Member& cached(MemberCache& members, std::string_view name) {
  auto it = members.find(name);
  if (it == members.end()) it = members.emplace(std::string(name), com::Member(std::string(name))).first;
  return it->second;
}

// A thread's cache is destroyed at its exit before the program's static objects are; a component
// that a static object owns still calls DAO while it is destroyed (a database disconnects), and
// then gets its members from a cache that lives on to the end, shared under a lock.
thread_local bool threadCacheGone = false;

struct ThreadMemberCache {
  MemberCache members;
  ~ThreadMemberCache() { threadCacheGone = true; }
};

const com::Member& lateMember(std::string_view name) {
  static std::mutex lock;
  static auto* members = new MemberCache;
  std::lock_guard guard(lock);
  return cached(*members, name);
}

// One cached member per name and thread: com::Member keeps its id without locking.
const com::Member& member(std::string_view name) {
  if (threadCacheGone) return lateMember(name);
  thread_local ThreadMemberCache cache;
  return cached(cache.members, name);
}

}  // namespace

Variant Get(const Variant& object, std::string_view name, std::initializer_list<Variant> args) {
  return member(name).Get(object, args);
}

void Put(const Variant& object, std::string_view name, const Variant& value) { member(name).Put(object, value); }

Variant Call(const Variant& object, std::string_view name, std::initializer_list<Variant> args) {
  return member(name).Call(object, args);
}

int32_t Count(const Variant& collection) { return Get(collection, "Count").AsInteger(); }

Variant Item(const Variant& collection, const Variant& indexOrName) { return Get(collection, "Item", {indexOrName}); }

bool SameText(std::string_view a, std::string_view b) {
  // Names mostly come spelt alike: equal bytes are not folded.
  return std::ranges::equal(a, b, [](unsigned char x, unsigned char y) { return x == y || std::tolower(x) == std::tolower(y); });
}

}  // namespace daoapi
