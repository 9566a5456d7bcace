// zeda sample image|media DIR
#include <filesystem>
#include <map>

#include "platform/rtl/Exceptions.h"
#include "tools/zeda/ExitCodes.h"
#include "tools/zeda/NativeDatabase.h"
#include "tools/zeda/Subcommands.h"
#include "tools/zeda/ToolErrors.h"

namespace zedatool {

namespace {

struct SampleDatabase {
  const char* fileName;
  std::vector<std::string> statements;
};

const std::map<std::string, SampleDatabase, std::less<>>& samples() {
  static const std::map<std::string, SampleDatabase, std::less<>> table = {
      {"image",
       {"image.mdb",
        {"CREATE TABLE Table1 (ID COUNTER CONSTRAINT PrimaryKey PRIMARY KEY, Name TEXT(50), Kind TEXT(20), "
         "[Image] LONGBINARY)"}}},
      {"media",
       {"Media.mdb",
        {"CREATE TABLE Table1 (ID COUNTER CONSTRAINT PrimaryKey PRIMARY KEY, Title TEXT(100), [Media] LONGBINARY)"}}},
  };
  return table;
}

int run(const Arguments& arguments) {
  auto sample = samples().find(*arguments.Positional(0));
  if (sample == samples().end()) throw UsageError("unknown sample '" + *arguments.Positional(0) + "' (image or media)");
  const std::filesystem::path folder = *arguments.Positional(1);
  const std::string path = (folder / sample->second.fileName).string();
  try {
    std::filesystem::create_directories(folder);
    CreateNativeDatabase(path, sample->second.statements);
  } catch (const EOleException& e) {
    throw ToolError(path, "error " + std::to_string(e.Number()) + ": " + e.Description());
  } catch (const std::filesystem::filesystem_error& e) {
    throw ToolError(folder.string(), e.code().message());
  }
  return exitcode::kSuccess;
}

}  // namespace

Subcommand SampleCommand() {
  return {"sample", "image|media DIR", "writes a demonstration program's sample database",
          "Writes the sample database of a demonstration program into DIR (made if missing):\n"
          "  image   image.mdb: Table1 (ID auto-increment key, Name, Kind, Image long binary)\n"
          "  media   Media.mdb: Table1 (ID auto-increment key, Title, Media long binary)\n"
          "The tables have no rows yet. An existing file is left alone and reported.\n",
          {}, 2, 2, run};
}

}  // namespace zedatool
