// zeda create DB
#include "dao/DaoErrors.h"
#include "platform/rtl/Exceptions.h"
#include "tools/zeda/DatabaseSession.h"
#include "tools/zeda/ExitCodes.h"
#include "tools/zeda/NativeDatabase.h"
#include "tools/zeda/Subcommands.h"
#include "tools/zeda/ToolErrors.h"

namespace zedatool {

namespace {

int run(const Arguments& arguments) {
  const std::string target = *arguments.Positional(0);
  try {
    // The password is cut from the target and passed on its own, so "a.db;PWD=x" makes a file
    // named "a.db".
    CreateNativeDatabase(TargetFile(target), {}, DatabasePassword(target));
  } catch (const EOleException& e) {
    // Only the error for an existing path is reworded, with the path stripped of its password so
    // the message cannot show it; every other error goes on unchanged through the bare throw.
    if (e.Number() == dao::err::DatabaseExists) throw ExistingPathError(TargetFile(target), e);
    throw;
  }
  return exitcode::kSuccess;
}

}  // namespace

Subcommand CreateCommand() {
  return {"create", "DB", "a new, empty native database",
          "Makes a new native database (one SQLite file) with no tables. An existing file or directory\n"
          "is left alone and reported (error 3204, saying which it is). A database password comes\n"
          "from --password-file FILE (or \"DB;PWD=password\"); the database then opens only with it\n"
          "(error 3031 otherwise).\n",
          {}, 1, 1, run};
}

}  // namespace zedatool
