/*
 * Builds the command table once, on first use; spans and pointers into it stay valid until the
 * program exits.
 */
#include "tools/zeda/Subcommands.h"

namespace zedatool {

std::span<const Subcommand> Subcommands() {
  static const std::vector<Subcommand> table = {
      CreateCommand(), TablesCommand(), SchemaCommand(),   SqlCommand(),
      ExportCommand(), RenderCommand(), Tiff2BmpCommand(), SampleCommand(), MediaCommand(), PicturesCommand(), LoadCommand(), CopyCommand(),
  };
  return table;
}

}  // namespace zedatool
