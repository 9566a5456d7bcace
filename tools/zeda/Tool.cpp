/*
 * Takes one invocation from the raw argument vector to an exit code. RunTool prepares the process,
 * answers the tool-wide help and version requests itself, and hands the rest to runCommand with
 * the matching table entry. Parsing comes first and running second, and whatever the command
 * throws while running ends in runCommand as an exit code. Help that was asked for goes to stdout
 * with success; usage shown because of a mistake goes to stderr with the usage code.
 */
#include "tools/zeda/Tool.h"

#include <QString>
#include <QtGlobal>

#include <signal.h>
#include <stdlib.h>

#include <algorithm>
#include <cstdio>
#include <span>
#include <string>

#include "tools/zeda/BufferedWriter.h"
#include "tools/zeda/DatabaseSession.h"
#include "tools/zeda/ExitCodes.h"
#include "tools/zeda/Subcommands.h"
#include "tools/zeda/ToolErrors.h"

namespace zedatool {

namespace {

void print(std::FILE* stream, const std::string& text) { std::fwrite(text.data(), 1, text.size(), stream); }

// Qt's own notes (a missing runtime folder, font fallbacks) mean nothing to the tool's user and
// would mix with its error lines; only Qt's critical and fatal messages are shown.
void qtMessages(QtMsgType type, const QMessageLogContext&, const QString& message) {
  if (type == QtCriticalMsg || type == QtFatalMsg) print(stderr, "zeda: " + message.toStdString() + "\n");
}

std::string toolUsage() {
  std::string text =
      "usage: zeda COMMAND ARGUMENTS...\n"
      "       zeda --help | --version\n\n"
      "A DB argument is a database file (a native database, or any format the engine recognises by\n"
      "its content), such a file with its database password (\"FILE;PWD=password\"), or an ODBC\n"
      "connect text (\"ODBC;DSN=name;UID=user;PWD=password\"), or an ISAM connect text naming a\n"
      "folder or file (\"Text;DATABASE=folder\", \"Excel 8.0;HDR=No;DATABASE=book.xlsx\"). A command\n"
      "whose first argument is a\n"
      "DB also takes --password-file FILE: the password (the database password of a file, the PWD\n"
      "of an ODBC text) is the first line of FILE, so that it shows in no process list.\n\n"
      "Commands:\n";
  for (const Subcommand& command : Subcommands()) {
    std::string name(command.name);
    // Pads to 10 columns so that the summaries line up: "tiff2bmp" gets two spaces. The max keeps
    // resize from cutting off a longer name.
    name.resize(std::max<size_t>(name.size(), 10), ' ');
    text += "  " + name + std::string(command.summary) + "\n";
  }
  text += "\nRun \"zeda COMMAND --help\" for the arguments of one command.\n";
  return text;
}

std::string commandUsage(const Subcommand& command) {
  return "usage: zeda " + std::string(command.name) + " " + std::string(command.synopsis) + "\n";
}

const Subcommand* findCommand(std::string_view name) {
  auto commands = Subcommands();
  auto found = std::find_if(commands.begin(), commands.end(), [&](const Subcommand& c) { return c.name == name; });
  // The pointer outlives the local span because the entries themselves sit in the static table.
  return found == commands.end() ? nullptr : &*found;
}

// The commands whose first argument is a DB take its password from a file as well.
bool takesDatabase(const Subcommand& command) {
  // The space matters: "DB" must be the whole first word, so a synopsis such as "IN.tif OUT.bmp"
  // or one starting with "DBX" does not match.
  return command.synopsis == "DB" || command.synopsis.starts_with("DB ");
}

constexpr OptionSpec kPasswordFileOption{"password-file", true, false};

Arguments parseFor(const Subcommand& command, std::span<char* const> args) {
  std::vector<OptionSpec> options = command.options;
  // Added to a local copy, so the shared table entry keeps its own options.
  if (takesDatabase(command)) options.push_back(kPasswordFileOption);
  Arguments arguments = ParseArguments(args, options);
  // Help returns before the counts are checked, so "zeda tiff2bmp --help" works although that
  // command needs two arguments.
  if (arguments.Flag("help")) return arguments;
  const size_t count = arguments.Positional().size();
  if (count < command.minPositional) throw UsageError("too few arguments");
  if (count > command.maxPositional) throw UsageError("too many arguments");
  return arguments;
}

// Serves mistakes found while parsing as well as those a command finds only once it runs, such as
// a malformed --max.
int usageFailure(const Subcommand& command, const UsageError& error) {
  print(stderr, "zeda " + std::string(command.name) + ": " + error.what() + "\n" + commandUsage(command));
  return exitcode::kUsage;
}

int runCommand(const Subcommand& command, std::span<char* const> args) {
  // Declared outside the try blocks because the failure handler below still needs the first
  // argument.
  Arguments arguments;
  try {
    arguments = parseFor(command, args);
  } catch (const UsageError& e) {
    return usageFailure(command, e);
  }
  if (arguments.Flag("help")) {
    print(stdout, commandUsage(command) + "\n" + std::string(command.details));
    return exitcode::kSuccess;
  }
  try {
    if (const auto passwordFile = arguments.Value(kPasswordFileOption.name)) UsePasswordFile(*passwordFile);
    return command.run(arguments);
  } catch (const UsageError& e) {
    return usageFailure(command, e);
  } catch (const OutputClosed&) {
    // Nothing is printed here; the exit code alone tells that the output was closed.
    return exitcode::kOutputClosed;
  } catch (...) {
    // The first argument is only the default subject: a ToolError brings its own, and a command
    // given no arguments falls back to an empty text.
    ReportFailure(TargetDisplayName(arguments.Positional(0).value_or("")), std::current_exception());
    return exitcode::kFailure;
  }
}

}  // namespace

int RunTool(int argc, char** argv) {
  // The components bring up Qt for parts of their work; the tool never shows a window, so it
  // needs no display.
  ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
  qInstallMessageHandler(qtMessages);
  // A closed pipe shows as a failed write, so the database is still closed properly.
  ::signal(SIGPIPE, SIG_IGN);

  // The max guards against an argc of 0, where -1 would turn into a huge size_t. With argc 3 the
  // span holds two arguments.
  std::span<char* const> args(argv + 1, static_cast<size_t>(std::max(argc - 1, 0)));
  if (args.empty()) {
    print(stderr, toolUsage());
    return exitcode::kUsage;
  }
  const std::string_view first = args[0];
  if (first == "--help" || first == "-h" || first == "help") {
    print(stdout, toolUsage());
    return exitcode::kSuccess;
  }
  if (first == "--version") {
    print(stdout, std::string("zeda ") + ZEDA_VERSION + "\n");
    return exitcode::kSuccess;
  }
  const Subcommand* command = findCommand(first);
  if (!command) {
    print(stderr, "zeda: unknown command '" + std::string(first) + "'\n" + toolUsage());
    return exitcode::kUsage;
  }
  return runCommand(*command, args.subspan(1));
}

}  // namespace zedatool
