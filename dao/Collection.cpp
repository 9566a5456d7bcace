/*
 * Keeps a lazily loaded list of named objects and leaves the storage work to its hooks. Reads go
 * through Items, which calls the load hook while loaded_ is false. Append and Delete check the
 * request against that list, run their hook and then clear loaded_, so the next read fetches the
 * list again; items_ is not edited in place.
 */
#include "dao/Collection.h"

#include <algorithm>
#include <cctype>
#include <map>

namespace dao {

Collection::Collection(std::shared_ptr<ErrorLog> errors, std::string typeName, Hooks hooks)
    : DaoObject(std::move(errors)), typeName_(std::move(typeName)), hooks_(std::move(hooks)) {}

std::shared_ptr<Collection> MakeCollection(std::shared_ptr<ErrorLog> errors, std::string typeName,
                                           Collection::Hooks hooks) {
  return std::make_shared<Collection>(std::move(errors), std::move(typeName), std::move(hooks));
}

void Collection::ensureLoaded() {
  if (loaded_) return;
  // loaded_ is set last, so a load hook that throws leaves the collection unloaded and the next
  // access tries again.
  items_ = hooks_.load ? hooks_.load() : std::vector<DispatchRef>{};
  loaded_ = true;
}

const std::vector<DispatchRef>& Collection::Items() {
  ensureLoaded();
  return items_;
}

int Collection::Count() { return static_cast<int>(Items().size()); }

std::string Collection::nameOf(const DispatchRef& item) { return com::Get(Variant(item), "Name").AsString(); }

DispatchRef Collection::Find(const std::string& name) {
  // Items are asked for their Name on each search, so a renamed item is found under its new name.
  // The first match wins.
  for (const DispatchRef& item : Items()) {
    if (SameName(nameOf(item), name)) return item;
  }
  return nullptr;
}

DispatchRef Collection::Item(const Variant& key) {
  // A string is taken as a name even when it holds digits: "0" looks for an item named 0, not for
  // the first item.
  if (key.Type() == VarType::String) {
    if (DispatchRef item = Find(key.AsString())) return item;
    Raise(err::ItemNotFound);
  }
  if (!key.IsNumeric()) Raise(err::ItemNotFound);
  int64_t index = key.AsInt64();
  if (index < 0 || index >= static_cast<int64_t>(Items().size())) Raise(err::ItemNotFound);
  return Items()[static_cast<size_t>(index)];
}

void Collection::Refresh() { loaded_ = false; }

void Collection::Append(const Variant& item) {
  if (!hooks_.append) Raise(err::NotSupported);
  if (!item.IsDispatch()) Raise(err::InvalidArgument);
  // The comparison ignores case, so "orders" is refused when "Orders" is there.
  if (Find(nameOf(item.AsDispatch()))) Raise(hooks_.duplicateError);
  hooks_.append(item);
  loaded_ = false;
}

void Collection::Delete(const std::string& name) {
  if (!hooks_.remove) Raise(err::NotSupported);
  if (!Find(name)) Raise(err::ItemNotFound);
  // The hook gets the caller's spelling, which may differ in case from the item's own Name.
  hooks_.remove(name);
  loaded_ = false;
}

const com::MemberTable& Collection::Table() const {
  // One member table per collection type name, so ids cached for "Fields" stay valid for every
  // Fields collection.
  static std::map<std::string, std::unique_ptr<com::MemberTable>> tables;
  auto& table = tables[typeName_];
  // operator[] puts a null pointer under a type name not seen before, so the table is built on
  // first use and shared from then on.
  if (!table)
    table = std::make_unique<com::MemberTable>(
        com::MemberTableBuilder<Collection>(typeName_)
            .Property("Count", [](Collection& c, const com::Args&) { return Variant(c.Count()); })
            .Method("Item", [](Collection& c, const com::Args& a) { return Variant(c.Item(a[0])); }, 1, 1)
            .Method("Refresh", [](Collection& c, const com::Args&) { c.Refresh(); return Variant(); })
            .Method("Append", [](Collection& c, const com::Args& a) { c.Append(a[0]); return Variant(); }, 1, 1)
            .Method("Delete", [](Collection& c, const com::Args& a) { c.Delete(a.String(0)); return Variant(); }, 1, 1)
            .Default("Item")
            .Build());
  return *table;
}

}  // namespace dao
