// zeda export DB TABLE [--format tsv|csv|json]
#include <unistd.h>

#include "dao/sql/DaoErrors.h"
#include "platform/com/Dispatch.h"
#include "tools/zeda/DatabaseSession.h"
#include "tools/zeda/RecordStream.h"
#include "tools/zeda/SchemaReader.h"
#include "tools/zeda/Subcommands.h"
#include "tools/zeda/ValueFormats.h"

namespace zedatool {

namespace {

// Carries the parsed command line into one stream from the engine to standard output. Both
// positional arguments are dereferenced unchecked, which holds because ExportCommand requires
// exactly two of them.
int run(const Arguments& arguments) {
  // Settled before the session exists, so the output format is known before the database file is
  // opened.
  const OutputFormat format = ParseOutputFormat(arguments.Value("format"));
  const std::string table = *arguments.Positional(1);
  DatabaseSession session(*arguments.Positional(0), OpenMode::ReadOnly);
  // The engine would take any SQL text as a source; only a name is exported.
  if (!IsTableOrQuery(session.Database(), table)) jetsql::ThrowInputNotFound(table);
  // There is no Close in this function: StreamRecordset closes the recordset whether the stream
  // ends, is interrupted or throws.
  const Variant recordset =
      com::Call(session.Database(), "OpenRecordset", {table, kReadingRecordsetType, kReadOnlyOption});
  // Declared after the session, so it is destroyed before the database session is.
  BufferedWriter out(STDOUT_FILENO);
  return StreamExitCode(StreamRecordset(recordset, out, format));
}

}  // namespace

// The two numbers near the end are the lowest and highest count of positional arguments; run
// depends on both being 2. The first flag of the option entry says that --format takes a value.
Subcommand ExportCommand() {
  return {"export", "DB TABLE [--format tsv|csv|json]", "every row of a table (or stored query)",
          "Prints every row of TABLE (a table or a stored query) in the chosen format, as it reads\n"
          "them, so a table of any size streams. A progress bar shows on stderr when stderr is a\n"
          "terminal; Ctrl-C stops with the rows written so far (exit code 130).\n"
          "  --format tsv   (default) a header line, tab-separated values; tab, newline, carriage\n"
          "                 return and backslash escaped as \\t \\n \\r \\\\; Null as \\N\n"
          "  --format csv   RFC 4180: a header line, quoting where needed, CRLF line ends; Null as an\n"
          "                 empty field, an empty text as \"\"\n"
          "  --format json  JSON Lines: one object per row, keys in column order; Null as null\n"
          "Values: numbers as numbers (currency with four decimals), Booleans True/False (json\n"
          "true/false), dates yyyy-mm-ddThh:nn:ss, binary values 0x and lowercase hex.\n",
          {{"format", true, false}}, 2, 2, run};
}

}  // namespace zedatool
