#pragma once
// The failures of the ISAM readers, as store::DaoFailure with DAO's number and a description that
// names the file.

#include <string>

namespace dao::isam {

// 3274 "External table isn't in the expected format." followed by the file and what is wrong
// with it: "... orders.csv, line 4: 5 fields where the table has 3."
[[noreturn]] void FailNotExpectedFormat(const std::string& file, const std::string& detail);

// 3024 "Could not find file '<file>'."
[[noreturn]] void FailFileNotFound(const std::string& file);

}  // namespace dao::isam
