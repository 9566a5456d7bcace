// zeda create DB
#include "tools/zeda/DatabaseSession.h"
#include "tools/zeda/ExitCodes.h"
#include "tools/zeda/NativeDatabase.h"
#include "tools/zeda/Subcommands.h"

namespace zedatool {

namespace {

int run(const Arguments& arguments) {
  const std::string target = *arguments.Positional(0);
  CreateNativeDatabase(TargetFile(target), {}, DatabasePassword(target));
  return exitcode::kSuccess;
}

}  // namespace

Subcommand CreateCommand() {
  return {"create", "DB", "a new, empty native database",
          "Makes a new native database (one SQLite file) with no tables. An existing file is left\n"
          "alone and reported (error 3204). A database password comes from --password-file FILE\n"
          "(or \"DB;PWD=password\"); the database then opens only with it (error 3031 otherwise).\n",
          {}, 1, 1, run};
}

}  // namespace zedatool
