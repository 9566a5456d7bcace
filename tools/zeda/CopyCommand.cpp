// zeda copy SRC DEST
#include <cstdio>

#include "dao/jetfile/JetFile.h"
#include "tools/zeda/BufferedWriter.h"
#include "tools/zeda/ExitCodes.h"
#include "tools/zeda/Subcommands.h"

#include <unistd.h>

namespace zedatool {

namespace {

// Both positional arguments are dereferenced without a check, so the caller must have made sure
// there are two.
int run(const Arguments& arguments) {
  dao::jetfile::CopyReport report;
  try {
    report = dao::jetfile::CopyJetFile(*arguments.Positional(0), *arguments.Positional(1));
  } catch (const dao::store::DaoFailure& e) {
    // Rethrown with the same number and message as the exception type used for OLE errors.
    throw EOleException(e.Number(), "DAO.Database", e.Message());
  }
  // Items left behind go to stderr, so stdout carries only the summary. They do not change the
  // exit code: an incomplete copy still returns kSuccess.
  for (const std::string& left : report.notCopied) std::fprintf(stderr, "zeda copy: not copied: %s\n", left.c_str());
  BufferedWriter out(STDOUT_FILENO);
  out.Append(std::to_string(report.tables) + " tables, " + std::to_string(report.records) + " records, " +
             std::to_string(report.queries) + " queries copied\n");
  // The writer's destructor swallows write errors. Flushing here lets a failed write raise before
  // success is returned.
  out.Flush();
  return exitcode::kSuccess;
}

}  // namespace

Subcommand CopyCommand() {
  return {"copy", "SRC DEST", "a real .mdb or .accdb file copied into a new native database",
          "Copies a Jet or ACE file (Access 97 to 2016, recognised by its header) into a new native\n"
          "database DEST that can be edited: its tables with their fields, indexes and records, and\n"
          "the saved queries whose SQL can be rebuilt. What could not be carried over (ACE complex\n"
          "columns, queries whose SQL cannot be rebuilt, ...) is listed on stderr, one line each. An\n"
          "existing DEST is left alone and reported (error 3204).\n",
          {}, 2, 2, run};
}

}  // namespace zedatool
