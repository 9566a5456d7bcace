// zeda copy SRC DEST
#include <cstdio>

#include "dao/ConnectText.h"
#include "dao/isam/IsamCopy.h"
#include "dao/jetfile/JetFile.h"
#include "tools/zeda/IsamTarget.h"
#include "tools/zeda/BufferedWriter.h"
#include "tools/zeda/DatabaseSession.h"
#include "tools/zeda/ExitCodes.h"
#include "tools/zeda/Interrupt.h"
#include "tools/zeda/StagedOutput.h"
#include "tools/zeda/Subcommands.h"

#include <unistd.h>

namespace zedatool {

namespace {

// The new database and the side files SQLite may keep beside it while it is open.
std::vector<std::string> databaseFiles(const StagedOutput& output) {
  // For an output path of "/d/x" the list is "/d/x", "/d/x-wal", "/d/x-shm", "/d/x-journal" and
  // then the folder.
  std::vector<std::string> paths;
  for (const char* suffix : {"", "-wal", "-shm", "-journal"}) paths.push_back(output.Path() + suffix);
  // The folder goes last: the interrupt handler removes paths in this order, and rmdir works only
  // on a folder that is already empty.
  paths.push_back(output.Folder());
  return paths;
}

// The copy is made under a private name beside DEST and put in place when complete, so an
// interrupt or a failure half-way leaves no DEST, and a DEST that appeared meanwhile stays as it is.
dao::jetfile::CopyReport copyInto(const std::string& source, const std::string& destination) {
  StagedOutput output(destination);
  dao::jetfile::CopyReport report;
  {
    // The guard lives for this block only, so it is disarmed before Publish and the handler no
    // longer unlinks these paths while the result is put in place.
    RemovedOnInterrupt removed(databaseFiles(output));
    try {
      // The ISAM reading is tried first; it declines a plain path, and a text whose first part
      // names no ISAM format, and those go on to the Jet branch.
      if (auto isam = ParseIsamTarget(source)) {
        dao::isam::IsamRequest request{isam->path, dao::ParseConnectText(isam->connect), false, true};
        const dao::isam::IsamCopyReport copied = dao::isam::CopyIsamSource(*isam->format, request, output.Path());
        // An ISAM source fills only these two counts; queries, relations and notCopied keep their
        // defaults.
        report.tables = copied.tables;
        report.records = copied.records;
      } else {
        // "a.mdb;PWD=x" is passed as file "a.mdb" and password "x"; a password file, when one was
        // read, takes the place of "x".
        report = dao::jetfile::CopyJetFile(TargetFile(source), output.Path(), DatabasePassword(source));
      }
    } catch (const dao::store::DaoFailure& e) {
      // Number and message are kept while the type changes to EOleException, the one the create
      // command also catches for engine errors.
      throw EOleException(e.Number(), "DAO.Database", e.Message());
    }
  }
  // Reached only when the copy raised nothing, which is what keeps a failed copy from ever
  // appearing as DEST.
  output.Publish();
  return report;
}

int run(const Arguments& arguments) {
  const dao::jetfile::CopyReport report = copyInto(*arguments.Positional(0), *arguments.Positional(1));
  // Goes to stderr so that stdout holds just the summary line.
  for (const std::string& left : report.notCopied) std::fprintf(stderr, "zeda copy: not copied: %s\n", left.c_str());
  BufferedWriter out(STDOUT_FILENO);
  out.Append(std::to_string(report.tables) + " tables, " + std::to_string(report.records) + " records, " +
             std::to_string(report.queries) + " queries, " + std::to_string(report.relations) + " relations copied\n");
  // Flushed by hand because the destructor swallows write errors; here a failed write still raises
  // instead of ending in kSuccess.
  out.Flush();
  return exitcode::kSuccess;
}

}  // namespace

Subcommand CopyCommand() {
  return {"copy", "SRC DEST", "a real .mdb or .accdb file, or an ISAM source, copied into a new native database",
          "Copies a Jet or ACE file (Access 97 to 2016, recognised by its header) into a new native\n"
          "database DEST that can be edited: its tables with their fields, indexes and records, and\n"
          "the saved queries whose SQL can be rebuilt. What could not be carried over (ACE complex\n"
          "columns, queries whose SQL cannot be rebuilt, ...) is listed on stderr, one line each.\n"
          "A file with a database password is named with it: \"SRC;PWD=password\".\n"
          "SRC may also be an ISAM source as a connect text (\"Text;DATABASE=folder\",\n"
          "\"Excel 8.0;DATABASE=book.xlsx\"): its tables with their fields and rows are copied. An\n"
          "existing DEST is left alone and reported (error 3204). The copy is written under a\n"
          "temporary name beside DEST and takes that name only when complete: a copy that fails or\n"
          "is interrupted (Ctrl-C, SIGTERM) leaves no DEST.\n",
          {}, 2, 2, run};
}

}  // namespace zedatool
