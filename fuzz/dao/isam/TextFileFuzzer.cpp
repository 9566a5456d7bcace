// Feeds bytes as a text folder to OpenDatabase "Text;": the input's first byte picks the connect
// text's HDR, FMT and CharacterSet, the rest up to a line "[[data]]" is the folder's schema.ini and
// what follows it the file data.csv. What opened is read (every field of every record of every
// table) and a row is appended. Besides the sanitizers' findings it traps when anything but a DAO
// error comes back, and when a refused folder gives any DAO error but those of bad text files.

#include <cstdint>
#include <string>
#include <string_view>

#include "InputFile.h"
#include "PrivateWorkspace.h"
#include "ReadTables.h"
#include "platform/rtl/Exceptions.h"

using daoapi::Call;

namespace {

// 3274 a file or schema.ini not in the expected format, 3421 and 3163 a value the file cannot take.
constexpr int kRefusals[] = {3274, 3421, 3163};

struct Folder : PrivateWorkspace {
  std::string data;
  Folder() : PrivateWorkspace("zeda_text_file_fuzz") {
    data = folder + "/data";
    std::filesystem::create_directory(data);
  }
};

void RequireRefusal(const EOleException& e) {
  for (int number : kRefusals)
    if (e.Number() == number) return;
  __builtin_trap();
}

void ReadAndAppend(const Variant& database) {
  ReadEveryValue(database, [&](const std::string& table) {
    try {
      Call(database, "Execute", {"INSERT INTO [" + table + "] SELECT TOP 1 * FROM [" + table + "]"});
    } catch (const EOleException& e) {
      RequireRefusal(e);
    }
  });
}

constexpr const char* kConnects[] = {"Text;", "Text;HDR=No", "Text;FMT=Delimited(;)", "Text;CharacterSet=65001",
                                     "Text;FMT=TabDelimited;HDR=No", "Text;CharacterSet=UNICODE", "Text;CharacterSet=OEM",
                                     "Text;FMT=CSVDelimited;HDR=Yes"};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t size) {
  static Folder folder;
  RenewNowAndThen(folder);
  if (size == 0) return 0;
  std::string_view input(reinterpret_cast<const char*>(bytes) + 1, size - 1);
  const char* connect = kConnects[bytes[0] % std::size(kConnects)];
  size_t split = input.find("[[data]]\n");
  std::string_view ini = split == std::string_view::npos ? std::string_view() : input.substr(0, split);
  std::string_view csv = split == std::string_view::npos ? input : input.substr(split + 9);
  std::filesystem::remove(folder.data + "/schema.ini");
  if (!ini.empty()) WriteInputFile(folder.data + "/schema.ini", ini.data(), ini.size());
  WriteInputFile(folder.data + "/data.csv", csv.data(), csv.size());
  Variant database;
  try {
    database = Call(folder.workspace, "OpenDatabase", {folder.data, false, false, connect});
  } catch (const EOleException& e) {
    RequireRefusal(e);
    return 0;
  }
  ReadAndAppend(database);
  Call(database, "Close");
  return 0;
}
