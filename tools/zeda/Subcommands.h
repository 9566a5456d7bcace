#pragma once
// The table of subcommands. Each lives in its own file and gives back its entry; a new
// subcommand is one more file and one more line in Subcommands.cpp.

#include <span>
#include <string_view>
#include <vector>

#include "tools/zeda/CommandLine.h"

namespace zedatool {

struct Subcommand {
  std::string_view name;
  std::string_view synopsis;  // the arguments after the name, as the usage shows them
  std::string_view summary;   // one line for the tool's --help
  std::string_view details;   // the subcommand's --help below its usage
  std::vector<OptionSpec> options;
  size_t minPositional = 0;
  size_t maxPositional = 0;
  // Returns the exit code; raises UsageError, ToolError or the engine's exceptions.
  int (*run)(const Arguments& arguments) = nullptr;
};

std::span<const Subcommand> Subcommands();

Subcommand CreateCommand();
Subcommand TablesCommand();
Subcommand SchemaCommand();
Subcommand SqlCommand();
Subcommand ExportCommand();
Subcommand Tiff2BmpCommand();
Subcommand SampleCommand();
Subcommand RenderCommand();
Subcommand MediaCommand();
Subcommand PicturesCommand();
Subcommand CopyCommand();
Subcommand LoadCommand();

}  // namespace zedatool
