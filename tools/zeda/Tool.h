#pragma once
// The zeda tool's entry: picks the subcommand, parses its arguments and turns every outcome into
// an exit code (see ExitCodes.h).

namespace zedatool {

int RunTool(int argc, char** argv);

}  // namespace zedatool
