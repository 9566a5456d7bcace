// zeda tables DB [--system]
#include "tools/zeda/BufferedWriter.h"
#include "tools/zeda/DatabaseSession.h"
#include "tools/zeda/ExitCodes.h"
#include "tools/zeda/SchemaReader.h"
#include "tools/zeda/Subcommands.h"

#include <unistd.h>

namespace zedatool {

namespace {

// Uses ReadTableNames, which skips fields and indexes, since only the name and the system flag are
// needed here. A database with no table to show prints nothing and still succeeds.
int run(const Arguments& arguments) {
  DatabaseSession session(*arguments.Positional(0), OpenMode::ReadOnly);
  const bool withSystem = arguments.Flag("system");
  BufferedWriter out(STDOUT_FILENO);
  for (const TableInfo& table : ReadTableNames(session.Database())) {
    // Without the flag, system tables are left out and the others keep their order.
    if (table.system && !withSystem) continue;
    out.Append(table.name);
    out.Append('\n');
  }
  out.Flush();
  return exitcode::kSuccess;
}

}  // namespace

// One positional argument is both the minimum and the maximum, so run can dereference
// Positional(0).
Subcommand TablesCommand() {
  return {"tables", "DB [--system]", "the names of the tables, one a line",
          "Prints the name of each table, one a line, in the database's order.\n"
          "  --system   include the system tables\n",
          {{"system", false, false}}, 1, 1, run};
}

}  // namespace zedatool
