#pragma once
// The base of every engine object reached by automation. It names the object's error source
// ("DAO.Database") and makes sure that whatever fails inside a member call reaches the caller as
// a DAO error recorded in the engine's error log: DAO failures from the store get their source,
// SQLite failures become DAO errors, and argument errors of the dispatch layer pass unchanged.

#include <memory>
#include <string>

#include "dao/DaoErrors.h"
#include "platform/com/AutoObject.h"

namespace dao {

class DaoObject : public com::AutoObject {
public:
  explicit DaoObject(std::shared_ptr<ErrorLog> errors) : errors_(std::move(errors)) {}

  Variant Invoke(DispId id, InvokeKind kind, std::span<const Variant> args) override;

  // Runs the body of a typed-interface call with the error handling of a member call, so that
  // both paths raise the same DAO errors and record them alike.
  template <class F>
  decltype(auto) AsMemberCall(F&& body) {
    try {
      return body();
    } catch (...) {
      raiseFailure();
    }
  }

  ErrorLog& Errors() const { return *errors_; }
  const std::shared_ptr<ErrorLog>& ErrorLogPtr() const { return errors_; }
  // Raises a DAO error from this object.
  [[noreturn]] void Raise(int number, std::initializer_list<std::string> inserts = {}) const;
  std::string Source() const { return "DAO." + TypeName(); }

private:
  // Raises the exception being handled as the DAO error a caller gets.
  [[noreturn]] void raiseFailure() const;

  std::shared_ptr<ErrorLog> errors_;
};

// DAO's Booleans are automation Booleans (true reads as -1).
inline Variant DaoBool(bool value) { return Variant(value); }

}  // namespace dao
