/*
 * Builds the readers' failures: the format error joins DAO's text, the file and the detail itself,
 * the missing file goes through store::Fail.
 */
#include "dao/isam/IsamErrors.h"

#include "dao/DaoErrors.h"
#include "dao/store/NativeStore.h"

namespace dao::isam {

void FailNotExpectedFormat(const std::string& file, const std::string& detail) {
  throw store::DaoFailure(err::NotExpectedFormat, DaoErrorText(err::NotExpectedFormat) + " " + file + ": " + detail);
}

void FailFileNotFound(const std::string& file) { store::Fail(err::FileNotFound, {file}); }

}  // namespace dao::isam
