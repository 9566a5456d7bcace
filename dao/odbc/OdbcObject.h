#pragma once
// The base of the ODBC back end's engine objects. A driver failure inside a member call reaches
// the caller as DAO's "ODBC--call failed." (3146, or 3151 for a failed connect), its description
// followed by the first driver record; the Errors collection holds each driver record
// ("[SQLSTATE] message (#native error)", numbered with the native error) and then the DAO error.

#include "dao/DaoObject.h"
#include "dao/odbc/OdbcHandles.h"

namespace dao::odbc {

// Records `failure` in `errors` under DAO error `number` and raises that error.
[[noreturn]] void RaiseFailure(ErrorLog& errors, const std::string& source, const OdbcFailure& failure,
                               int number = err::OdbcCallFailed, std::initializer_list<std::string> inserts = {});

// Runs `action`, raising a driver failure inside it as a DAO error (for work outside a member
// call of an ODBC object, such as a collection's load).
template <typename F>
auto Guarded(ErrorLog& errors, const std::string& source, F&& action) {
  try {
    return action();
  } catch (const OdbcFailure& failure) {
    RaiseFailure(errors, source, failure);
  }
}

class OdbcObject : public DaoObject {
public:
  using DaoObject::DaoObject;
  Variant Invoke(DispId id, InvokeKind kind, std::span<const Variant> args) override;
};

}  // namespace dao::odbc
