// zeda create DB
#include "tools/zeda/ExitCodes.h"
#include "tools/zeda/NativeDatabase.h"
#include "tools/zeda/Subcommands.h"

namespace zedatool {

namespace {

// Needs one positional argument, which is dereferenced unchecked. Success is returned only if
// CreateNativeDatabase comes back without raising.
int run(const Arguments& arguments) {
  CreateNativeDatabase(*arguments.Positional(0));
  return exitcode::kSuccess;
}

}  // namespace

Subcommand CreateCommand() {
  // The empty braces mean that create declares no options of its own.
  return {"create", "DB", "a new, empty native database",
          "Makes a new native database (one SQLite file) with no tables. An existing file is left\n"
          "alone and reported (error 3204).\n",
          {}, 1, 1, run};
}

}  // namespace zedatool
