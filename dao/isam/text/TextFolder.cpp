/*
 * Opens a folder as a set of text tables. OpenTextFolder checks the folder, reads the connect
 * text's defaults and schema.ini's sections over them, and only then pairs each file with its
 * section or, failing that, the defaults. TextTableName decides which files are candidates and
 * what they are called. The native path goes to the file system, while the path as the caller gave
 * it goes into the names shown.
 */
#include "dao/isam/text/TextFolder.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "dao/DaoErrors.h"
#include "dao/isam/CodePages.h"
#include "dao/isam/text/SchemaIni.h"
#include "dao/isam/text/TextTable.h"
#include "dao/store/NativeStore.h"
#include "platform/os/Files.h"

namespace dao::isam {

namespace {

constexpr const char* kExtensions[] = {"txt", "csv", "tab", "asc"};

std::string upper(std::string text) {
  for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return text;
}

std::string lower(std::string text) {
  for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return text;
}

std::map<std::string, TextSpec> readSchemaIni(const std::filesystem::path& folder, const TextSpec& defaults,
                                              const std::string& shownFolder) {
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    // The name is compared in lower case, so SCHEMA.INI is found on a file system that tells cases
    // apart too.
    if (lower(entry.path().filename().string()) != "schema.ini" || !entry.is_regular_file()) continue;
    std::ifstream in(entry.path(), std::ios::binary);
    std::ostringstream content;
    content << in.rdbuf();
    // schema.ini is written in the ANSI code page, file names with accents included.
    return ReadSchemaIni(DecodeToUtf8(content.str(), kWindowsLatin1), defaults,
                         os::IncludeTrailingPathDelimiter(shownFolder) + entry.path().filename().string());
  }
  return {};
}

}  // namespace

// Only the last dot is replaced and the extension keeps its case: "a.b.CSV" becomes "a.b#CSV".
// ".csv" has nothing before its dot and gives an empty name.
std::string TextTableName(const std::string& fileName) {
  size_t dot = fileName.rfind('.');
  if (dot == std::string::npos || dot == 0) return {};
  std::string extension = lower(fileName.substr(dot + 1));
  if (std::find(std::begin(kExtensions), std::end(kExtensions), extension) == std::end(kExtensions)) return {};
  return fileName.substr(0, dot) + "#" + fileName.substr(dot + 1);
}

IsamSource OpenTextFolder(const IsamRequest& request) {
  std::string shownFolder = request.path.empty() ? request.connect.Value("DATABASE").value_or("") : request.path;
  std::filesystem::path folder(os::NativePath(shownFolder));
  std::error_code error;
  // The error_code overload makes a path that cannot be examined fail as a DAO error rather than a
  // filesystem exception.
  if (shownFolder.empty() || !std::filesystem::is_directory(folder, error)) store::Fail(err::NotValidPath, {shownFolder});
  TextSpec defaults = DefaultTextSpec(request.connect);
  std::map<std::string, TextSpec> sections = readSchemaIni(folder, defaults, shownFolder);

  std::vector<std::filesystem::path> files;
  for (const auto& entry : std::filesystem::directory_iterator(folder, error))
    if (entry.is_regular_file() && !TextTableName(entry.path().filename().string()).empty()) files.push_back(entry.path());
  // Directory iteration has no defined order; sorting lists the tables alike on each opening.
  std::sort(files.begin(), files.end());

  IsamSource source;
  source.writable = !request.readOnly;
  for (const auto& file : files) {
    std::string fileName = file.filename().string();
    std::string name = TextTableName(fileName);
    if (!store::IsValidObjectName(name)) continue;  // a file DAO could not name is no table
    // ReadSchemaIni keys its sections by the upper-case file name, extension included, not by the
    // table name.
    auto section = sections.find(upper(fileName));
    TextSpec spec = section != sections.end() ? section->second : defaults;
    auto table = std::make_unique<TextTable>(file.string(), os::IncludeTrailingPathDelimiter(shownFolder) + fileName, spec,
                                             source.writable);
    store::TableDef definition = table->Definition(name);
    source.tables.push_back({std::move(definition), std::move(table)});
  }
  return source;
}

}  // namespace dao::isam
