#pragma once
// The errors of the dBASE files, each naming the file it is about.

#include <string>

#include "dao/store/NativeStore.h"

namespace dao::isam::dbase {

// Jet's 3274 for a file that is not what its header says, with what is wrong and where.
[[noreturn]] inline void FailDamaged(const std::string& fileName, const std::string& what) {
  throw store::DaoFailure(3274, "External table isn't in the expected format: '" + fileName + "' " + what + ".");
}

}  // namespace dao::isam::dbase
