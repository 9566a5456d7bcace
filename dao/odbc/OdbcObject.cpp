/*
 * Turns a driver failure into a DAO error, both in the Errors collection and as the exception
 * thrown, with Invoke as the place where member calls are caught.
 */
#include "dao/odbc/OdbcObject.h"

namespace dao::odbc {

void RaiseFailure(ErrorLog& errors, const std::string& source, const OdbcFailure& failure, int number,
                  std::initializer_list<std::string> inserts) {
  std::vector<ErrorRecord> records;
  // "DAO.TableDefs" becomes "ODBC.TableDefs"; a source without a dot is used whole, since npos + 1
  // is 0.
  for (const Diagnostic& d : failure.Records())
    records.push_back({d.nativeError, "ODBC." + source.substr(source.find('.') + 1),
                       "[" + d.state + "] " + d.message + " (#" + std::to_string(d.nativeError) + ")", "", 0});
  std::string description = DaoErrorText(number, inserts);
  if (!records.empty()) description += " " + records.front().description;
  records.push_back({number, source, description, "", 0});
  errors.Set(records);
  throw EOleException(number, source, description);
}

Variant OdbcObject::Invoke(DispId id, InvokeKind kind, std::span<const Variant> args) {
  try {
    return DaoObject::Invoke(id, kind, args);
  } catch (const OdbcFailure& failure) {
    RaiseFailure(Errors(), Source(), failure);
  }
}

}  // namespace dao::odbc
