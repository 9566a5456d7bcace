// Feeds arbitrary bytes to the TIFF converter as a file, with a display-sized and a tall, narrow
// bound. Besides the sanitizers' findings it traps when a failed conversion leaves a path in the
// buffer, when a written bitmap disagrees with its own header, or when a file is left behind in
// the temporary folder.

#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

#include "components/picture/TIFtoBMP.h"
#include "platform/os/MessageBox.h"
#include "platform/rtl/Streams.h"

namespace {

struct Sandbox {
  std::string tempFolder;
  std::string input;

  Sandbox() {
    std::string pattern = std::filesystem::temp_directory_path().string() + "/zeda_tiff_fuzz_XXXXXX";
    std::string root = std::string(::mkdtemp(pattern.data())) + "/";
    tempFolder = root + "tmp/";
    input = root + "input.tif";
    std::filesystem::create_directory(tempFolder);
    ::setenv("TMPDIR", tempFolder.c_str(), 1);
    os::SetMessageBoxHandler([](const os::MessageBoxRequest& request) { return os::FirstButtonResult(request.flags); });
  }
};

uint32_t LE32(const std::string& bytes, size_t at) {
  uint32_t v = 0;
  for (int i = 3; i >= 0; --i) v = v << 8 | static_cast<uint8_t>(bytes[at + i]);
  return v;
}

void CheckBitmap(const std::string& path) {
  std::string bytes = ReadFileBytes(path);
  if (bytes.size() < 54) __builtin_trap();
  uint32_t width = LE32(bytes, 18), height = LE32(bytes, 22);
  uint64_t rowSize = (24 * uint64_t{width} + 31) / 32 * 4;
  if (width == 0 || height == 0 || bytes.size() != 54 + rowSize * height || LE32(bytes, 2) != bytes.size())
    __builtin_trap();
  std::filesystem::remove(path);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static Sandbox sandbox;
  WriteFileBytes(sandbox.input, std::string(reinterpret_cast<const char*>(data), size));
  const int32_t bounds[][2] = {{177, 177}, {64, 4096}};
  for (const auto& bound : bounds) {
    char buffer[kTiffPathBufferSize];
    std::strcpy(buffer, sandbox.input.c_str());
    if (ConvertTiffFile(buffer, bound[0], bound[1])) CheckBitmap(buffer);
    else if (buffer[0] != '\0') __builtin_trap();
    if (!std::filesystem::is_empty(sandbox.tempFolder)) __builtin_trap();
  }
  return 0;
}
