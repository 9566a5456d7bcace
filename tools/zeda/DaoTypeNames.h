#pragma once

#include <string>

namespace zedatool {

// DAO's name of a field type code ("Long", "Text", "Date/Time", ...); "Type N" for a code DAO
// does not name.
std::string DaoTypeName(int daoType);

}  // namespace zedatool
