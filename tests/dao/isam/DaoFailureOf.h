#pragma once
// The DAO number of a reader's failure, for tests that drive the readers without the engine.

#include "dao/store/NativeStore.h"

// The number of the store::DaoFailure a call raises; 0 when it raises none.
template <typename F>
int DaoFailureOf(F&& call) {
  try {
    call();
  } catch (const dao::store::DaoFailure& e) {
    return e.Number();
  }
  return 0;
}
