#pragma once
// A DAO collection: Count, Item (by position from 0 or by name, without regard to case), Refresh,
// Append and Delete. The owner supplies what Refresh reads, what Append and Delete do and how an
// item is named; a collection without an append or delete hook refuses those calls with DAO's
// error for an operation the object does not support.

#include <functional>
#include <string>
#include <vector>

#include "dao/DaoObject.h"
#include "dao/store/Schema.h"

namespace dao {

using store::SameName;

class Collection : public DaoObject {
public:
  struct Hooks {
    std::function<std::vector<DispatchRef>()> load;     // the current items, for Refresh
    std::function<void(const Variant& item)> append;    // checks and stores a new item
    std::function<void(const std::string& name)> remove;
    int duplicateError = err::AlreadyInCollection;  // appending a name that is there already
  };

  Collection(std::shared_ptr<ErrorLog> errors, std::string typeName, Hooks hooks);

  int Count();
  DispatchRef Item(const Variant& key);  // 3265 when there is no such item
  DispatchRef Find(const std::string& name);  // nullptr when missing
  void Refresh();
  void Append(const Variant& item);
  void Delete(const std::string& name);
  // Items as held now, without reloading.
  const std::vector<DispatchRef>& Items();
  // The next access reloads (after a change by another object).
  void Invalidate() { loaded_ = false; }

protected:
  const com::MemberTable& Table() const override;

private:
  void ensureLoaded();
  static std::string nameOf(const DispatchRef& item);

  std::string typeName_;
  Hooks hooks_;
  std::vector<DispatchRef> items_;
  bool loaded_ = false;
};

std::shared_ptr<Collection> MakeCollection(std::shared_ptr<ErrorLog> errors, std::string typeName,
                                           Collection::Hooks hooks);

}  // namespace dao
