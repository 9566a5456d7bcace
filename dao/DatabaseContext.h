#pragma once
// What every object of one open database shares: the engine's error log and the store. Closing the
// database empties the store, after which the objects that belong to it answer DAO's error for an
// object that is no longer set.

#include <memory>

#include "dao/DaoErrors.h"
#include "dao/store/NativeStore.h"

namespace dao {

struct DatabaseContext {
  std::shared_ptr<ErrorLog> errors;
  std::unique_ptr<store::NativeStore> store;
  // Database.QueryTimeout: how long a statement waits for another connection's lock, in seconds
  // (0: without end).
  int queryTimeoutSeconds = 60;

  store::NativeStore& Store() const {
    if (!store) store::Fail(err::ObjectInvalid);
    return *store;
  }
};

using DatabaseContextPtr = std::shared_ptr<DatabaseContext>;

}  // namespace dao
