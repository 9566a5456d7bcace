// zeda tiff2bmp IN.tif OUT.bmp [--max WxH]
#include <filesystem>

#include "components/picture/TIFtoBMP.h"
#include "tools/zeda/ExitCodes.h"
#include "tools/zeda/SizeArgument.h"
#include "tools/zeda/Subcommands.h"
#include "tools/zeda/ToolErrors.h"

namespace zedatool {

namespace {

// Without --max the converter gets bounds no picture it accepts can exceed (its rows stop at 63000
// bytes), so it keeps the full size.
constexpr int32_t kUnbounded = 1 << 30;

// The converter writes into the temporary folder; the result is moved (or, across file systems,
// copied) to where the user wants it.
void moveInto(const std::string& from, const std::string& to) {
  std::error_code error;
  std::filesystem::rename(from, to, error);
  if (!error) return;
  std::filesystem::copy_file(from, to, std::filesystem::copy_options::overwrite_existing, error);
  std::filesystem::remove(from);
  if (error) throw ToolError(to, "cannot write: " + error.message());
}

int run(const Arguments& arguments) {
  const std::string in = *arguments.Positional(0);
  const std::string out = *arguments.Positional(1);
  const auto bounds = ParsePixelSize(arguments.Value("max"), "max");
  if (!std::filesystem::is_regular_file(in)) throw ToolError(in, "no such file");
  if (in.size() >= kTiffPathBufferSize) throw ToolError(in, "path too long for the converter");
  char path[kTiffPathBufferSize] = {};
  in.copy(path, in.size());
  if (!ConvertTiffFile(path, bounds ? bounds->width : kUnbounded, bounds ? bounds->height : kUnbounded))
    throw ToolError(in, "not a TIFF file the converter reads (strips or tiles, uncompressed, PackBits, LZW, "
                        "Deflate or JPEG, 1 to 8-bit grey or palette, RGB, CMYK or CIELab) or a damaged one");
  moveInto(path, out);
  return exitcode::kSuccess;
}

}  // namespace

Subcommand Tiff2BmpCommand() {
  return {"tiff2bmp", "IN.tif OUT.bmp [--max WxH]", "converts a TIFF file to a 24-bit bitmap",
          "Converts the first picture of a TIFF file (uncompressed, PackBits, LZW, Deflate or JPEG) with\n"
          "the components' TIFF converter into a 24-bit bitmap file.\n"
          "  --max WxH   scale down to fit W x H, keeping the aspect ratio (default: full size)\n",
          {{"max", true, false}}, 2, 2, run};
}

}  // namespace zedatool
