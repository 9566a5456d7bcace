#pragma once
// Runs a body and then a closing step, the closing step also when the body raises (after which
// the body's exception goes on). Unlike a destructor, the closing step may itself raise.

#include <utility>

template <typename Body, typename Closing>
void RunFinally(Body&& body, Closing&& closing) {
  try {
    std::forward<Body>(body)();
  } catch (...) {
    closing();
    throw;
  }
  closing();
}
