#include "components/database/DaoApi.h"

#include <algorithm>
#include <cctype>
#include <map>
#include <string>

#include "platform/com/Dispatch.h"

namespace daoapi {

namespace {

// One cached member per name and thread: com::Member keeps its id without locking.
const com::Member& member(std::string_view name) {
  thread_local std::map<std::string, com::Member, std::less<>> members;
  auto it = members.find(name);
  if (it == members.end()) it = members.emplace(std::string(name), com::Member(std::string(name))).first;
  return it->second;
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
  return std::ranges::equal(a, b, [](unsigned char x, unsigned char y) { return std::tolower(x) == std::tolower(y); });
}

}  // namespace daoapi
