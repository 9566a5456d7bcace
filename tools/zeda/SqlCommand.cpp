// zeda sql DB "STATEMENT" [--format tsv|csv|json] [--param NAME=VALUE ...]
#include <unistd.h>

#include <algorithm>
#include <array>
#include <utility>
#include <vector>

#include "platform/com/Dispatch.h"
#include "tools/zeda/DatabaseSession.h"
#include "tools/zeda/ExitCodes.h"
#include "tools/zeda/RecordStream.h"
#include "tools/zeda/Subcommands.h"
#include "tools/zeda/ToolErrors.h"
#include "tools/zeda/ValueFormats.h"

namespace zedatool {

namespace {

// QueryDef types whose statements return rows: select, crosstab, union.
constexpr std::array<int, 3> kRowReturningTypes = {0, 16, 128};
// Passed to Execute by runAction, so that a failing statement raises an exception instead of
// reporting a count.
constexpr int32_t kFailOnError = 128;  // dbFailOnError: an action query that fails changes nothing

using ParameterValues = std::vector<std::pair<std::string, std::string>>;

// Checked before the database opens, so a bad command line is reported as such.
ParameterValues parseParameters(const std::vector<std::string>& assignments) {
  ParameterValues values;
  for (const std::string& assignment : assignments) {
    // Only the first equals sign splits, so "a=b=c" gives the name a and the value "b=c". The
    // value may be empty, the name may not.
    const size_t equals = assignment.find('=');
    if (equals == std::string::npos || equals == 0) throw UsageError("--param wants NAME=VALUE, not '" + assignment + "'");
    std::string name = assignment.substr(0, equals);
    // The name as the statement writes it, brackets included, is taken too.
    if (name.size() > 2 && name.front() == '[' && name.back() == ']') name = name.substr(1, name.size() - 2);
    values.emplace_back(std::move(name), assignment.substr(equals + 1));
  }
  return values;
}

// Each value goes in as text under its parameter's name. Values are set in command-line order, so
// when a name is given twice the later one stands.
void setParameters(const Variant& queryDef, const ParameterValues& values) {
  const Variant parameters = com::Get(queryDef, "Parameters");
  for (const auto& [name, value] : values) com::Put(com::Get(parameters, "Item", {name}), "Value", Variant(value));
}

// The recordset is opened before the writer exists, so a statement that fails to open prints
// nothing to standard output. The exit code comes from how the streaming ended.
int runRowReturning(const Variant& queryDef, OutputFormat format) {
  const Variant recordset = com::Call(queryDef, "OpenRecordset", {kReadingRecordsetType, kReadOnlyOption});
  BufferedWriter out(STDOUT_FILENO);
  return StreamExitCode(StreamRecordset(recordset, out, format));
}

// RecordsAffected is read from the same query object that was executed, and only after Execute has
// returned; a failure leaves by exception before any count is printed.
int runAction(const Variant& queryDef) {
  com::Call(queryDef, "Execute", {kFailOnError});
  BufferedWriter out(STDOUT_FILENO);
  out.Append(std::to_string(com::Get(queryDef, "RecordsAffected").AsInt64()) + " rows affected\n");
  out.Flush();
  return exitcode::kSuccess;
}

// Options are parsed first, then the database is opened, the statement becomes a query object, its
// parameters are filled in, and only then does it run. Parameters must be set before OpenRecordset
// or Execute, which use them.
int run(const Arguments& arguments) {
  const OutputFormat format = ParseOutputFormat(arguments.Value("format"));
  const ParameterValues parameters = parseParameters(arguments.Values("param"));
  // Opened for writing even for a plain select, because the kind of statement is known only once
  // the open database has made a query of it.
  DatabaseSession session(*arguments.Positional(0), OpenMode::ReadWrite);
  const Variant queryDef = com::Call(session.Database(), "CreateQueryDef", {"", *arguments.Positional(1)});
  setParameters(queryDef, parameters);
  // The engine's own classification decides, not the first word of the text, so a select that
  // begins with a PARAMETERS clause is still recognised as one that returns rows.
  const int type = com::Get(queryDef, "Type").AsInteger();
  const bool returnsRows = std::find(kRowReturningTypes.begin(), kRowReturningTypes.end(), type) != kRowReturningTypes.end();
  // The output format matters only to statements that return rows; an action query ignores it,
  // though a bad format name has already been handed to ParseOutputFormat above.
  return returnsRows ? runRowReturning(queryDef, format) : runAction(queryDef);
}

}  // namespace

// Exactly two positional arguments are accepted, so a statement with spaces must be quoted in the
// shell; unquoted, its words count as too many arguments.
Subcommand SqlCommand() {
  return {"sql", "DB STATEMENT [--format tsv|csv|json] [--param NAME=VALUE ...]", "runs one Jet SQL statement",
          "Runs one Jet SQL statement. A statement that returns rows prints them as `zeda export`\n"
          "does (same formats and value forms); an action query prints \"N rows affected\" and\n"
          "changes nothing when it fails.\n"
          "  --format tsv|csv|json   the output format (default tsv)\n"
          "  --param NAME=VALUE      a value for a parameter of the statement (PARAMETERS clause or\n"
          "                          an unknown name in brackets), named with or without its\n"
          "                          brackets; repeat for each parameter. The value is text,\n"
          "                          converted to the parameter's declared type.\n",
          {{"format", true, false}, {"param", true, true}}, 2, 2, run};
}

}  // namespace zedatool
