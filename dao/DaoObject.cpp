#include "dao/DaoObject.h"

#include "dao/store/NativeStore.h"
#include "dao/store/Sqlite.h"

namespace dao {

Variant DaoObject::Invoke(DispId id, InvokeKind kind, std::span<const Variant> args) {
  return AsMemberCall([&] { return com::AutoObject::Invoke(id, kind, args); });
}

void DaoObject::raiseFailure() const {
  try {
    throw;
  } catch (const store::DaoFailure& e) {
    errors_->RaiseText(e.Number(), Source(), e.Message());
  } catch (const store::SqliteError& e) {
    if (e.Code() == SQLITE_BUSY || e.Code() == SQLITE_LOCKED) errors_->Raise(err::Locked, Source());
    if (e.Code() == SQLITE_READONLY) errors_->Raise(err::ReadOnlyObject, Source());
    errors_->RaiseText(e.DaoError().Number(), Source(), e.DaoError().Description());
  } catch (const EOleException& e) {
    // Raised by another engine object or by the SQL layer: record it as the last failure, unless
    // the object that raised it recorded it already with the records that led to it.
    auto records = errors_->Records();
    if (records.empty() || records.back().number != e.Number() || records.back().description != e.Description())
      errors_->Set({{e.Number(), e.Source(), e.Description(), e.HelpFile(), e.HelpContext()}});
    throw;
  }
}

void DaoObject::Raise(int number, std::initializer_list<std::string> inserts) const {
  errors_->Raise(number, Source(), inserts);
}

}  // namespace dao
