#pragma once

#include <string>

namespace zedatool {

// DAO's name of a field type code ("Long", "Text", "Date/Time", ...); "Type N" for a code DAO
// does not name.
std::string DaoTypeName(int daoType);
// True for the types of an ACE file's complex columns (attachments, multi-valued lists, version
// history), whose values the engine does not read.
bool IsComplexType(int daoType);

}  // namespace zedatool
