// Feeds bytes as a text folder to OpenDatabase "Text;": the input's first byte picks the connect
// text's HDR, FMT and CharacterSet, the rest up to a line "[[data]]" is the folder's schema.ini and
// what follows it the file data.csv. What opened is read (every field of every record of every
// table) and a row is appended. Besides the sanitizers' findings it traps when anything but a DAO
// error comes back, and when a refused folder gives any DAO error but those of bad text files.

#include <fcntl.h>
#include <unistd.h>

#include <cstdint>
#include <string>
#include <string_view>

#include "PrivateWorkspace.h"
#include "platform/rtl/Exceptions.h"

using daoapi::Call;
using daoapi::Count;
using daoapi::Get;
using daoapi::Item;

namespace {

constexpr int kSnapshot = 4;
// 3274 a file or schema.ini not in the expected format, 3421 and 3163 a value the file cannot take.
constexpr int kRefusals[] = {3274, 3421, 3163};

struct Folder : PrivateWorkspace {
  std::string data;
  Folder() : PrivateWorkspace("zeda_text_file_fuzz") {
    data = folder + "/data";
    std::filesystem::create_directory(data);
  }
};

void Write(const std::string& path, std::string_view bytes) {
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, 0600);
  if (fd < 0) __builtin_trap();
  for (size_t done = 0; done < bytes.size();) {
    const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n <= 0) __builtin_trap();
    done += static_cast<size_t>(n);
  }
  ::close(fd);
}

void RequireRefusal(const EOleException& e) {
  for (int number : kRefusals)
    if (e.Number() == number) return;
  __builtin_trap();
}

void ReadAndAppend(const Variant& database) {
  const Variant tables = Get(database, "TableDefs");
  for (int t = 0, n = Count(tables); t < n; ++t) {
    const Variant table = Item(tables, t);
    if (Get(table, "Attributes").AsInteger() & 0x80000002) continue;
    const Variant recordset = Call(database, "OpenRecordset", {Get(table, "Name"), kSnapshot});
    const Variant fields = Get(recordset, "Fields");
    const int count = Count(fields);
    for (; !Get(recordset, "EOF").AsBoolean(); Call(recordset, "MoveNext"))
      for (int i = 0; i < count; ++i) Get(Item(fields, i), "Value");
    Call(recordset, "Close");
    try {
      Call(database, "Execute", {"INSERT INTO [" + Get(table, "Name").AsString() + "] SELECT TOP 1 * FROM [" +
                                     Get(table, "Name").AsString() + "]"});
    } catch (const EOleException& e) {
      RequireRefusal(e);
    }
  }
}

constexpr const char* kConnects[] = {"Text;", "Text;HDR=No", "Text;FMT=Delimited(;)", "Text;CharacterSet=65001",
                                     "Text;FMT=TabDelimited;HDR=No", "Text;CharacterSet=UNICODE", "Text;CharacterSet=OEM",
                                     "Text;FMT=CSVDelimited;HDR=Yes"};

// The workspace keeps every database it opened until it closes (about 19 KiB each, see
// docs/fuzzing.md), so each thousand inputs get a new one and the run's memory stays flat.
void RenewNowAndThen(PrivateWorkspace& world) {
  static int inputs = 0;
  if (++inputs % 1000 != 0) return;
  Call(world.workspace, "Close");
  world.workspace = Call(com::CreateOleObject("DAO.PrivateDBEngine.36"), "CreateWorkspace", {"Fuzz", "Admin", "", 2});
}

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
  if (!ini.empty()) Write(folder.data + "/schema.ini", ini);
  Write(folder.data + "/data.csv", csv);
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
