/*
 * Locates the ODBC ini files through environment variables with fallbacks, and turns their lines
 * into sections. ReadOdbcEntries takes the path from OdbcFilePath, ReadIniFile feeds the lines one
 * by one to readLine, and the sections that are no driver or source are erased last. No state is
 * kept between calls; the result is the caller's own copy.
 */
#include "components/database/OdbcConfig.h"

#include <pwd.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>

#include "platform/os/Registry.h"

#ifndef ZEDA_ODBC_SYSCONFDIR
#define ZEDA_ODBC_SYSCONFDIR "/etc"
#endif

namespace odbc {

namespace {

// An unset variable and an empty one both give the empty text, so either selects the default in
// the callers.
std::string environment(const char* name) {
  const char* value = std::getenv(name);
  return value ? value : "";
}

std::string homeDirectory() {
  std::string home = environment("HOME");
  if (!home.empty()) return home;
  // Without HOME the password database is asked; getpwuid may return null, which ends as an empty
  // home and the path "/.odbc.ini".
  const passwd* entry = ::getpwuid(::getuid());
  return entry && entry->pw_dir ? entry->pw_dir : "";
}

std::string systemDirectory() {
  std::string directory = environment("ODBCSYSINI");
  return directory.empty() ? ZEDA_ODBC_SYSCONFDIR : directory;
}

std::string trim(const std::string& text) {
  const char* blanks = " \t\r\n";
  size_t first = text.find_first_not_of(blanks);
  if (first == std::string::npos) return {};
  return text.substr(first, text.find_last_not_of(blanks) - first + 1);
}

bool isOdbcOwnSection(const std::string& name) {
  return os::SameKeyName(name, "ODBC") || os::SameKeyName(name, "ODBC Data Sources");
}

void readLine(const std::string& raw, std::vector<IniSection>& sections) {
  std::string line = trim(raw);
  if (line.empty() || line.front() == '#' || line.front() == ';') return;
  if (line.front() == '[' && line.back() == ']') {
    sections.push_back({trim(line.substr(1, line.size() - 2)), {}});
    return;
  }
  // Only the first '=' splits the line, so "Driver = a=b" gives the name "Driver" and the value
  // "a=b".
  size_t equals = line.find('=');
  if (equals == std::string::npos || sections.empty()) return;
  sections.back().entries.emplace_back(trim(line.substr(0, equals)), trim(line.substr(equals + 1)));
}

}  // namespace

std::optional<std::string> IniSection::Value(const std::string& wanted) const {
  for (const auto& [key, value] : entries)
    if (os::SameKeyName(key, wanted)) return value;
  return std::nullopt;
}

std::string OdbcFilePath(OdbcFile file) {
  switch (file) {
    case OdbcFile::Drivers: {
      std::string name = environment("ODBCINSTINI");
      return systemDirectory() + "/" + (name.empty() ? "odbcinst.ini" : name);
    }
    case OdbcFile::SystemSources:
      return systemDirectory() + "/odbc.ini";
    case OdbcFile::UserSources: {
      std::string path = environment("ODBCINI");
      return path.empty() ? homeDirectory() + "/.odbc.ini" : path;
    }
  }
  return {};
}

std::optional<std::vector<IniSection>> ReadIniFile(const std::string& path) {
  std::ifstream in(path);
  // A readable but empty file gives an empty list instead, which callers must keep apart from
  // nullopt.
  if (!in) return std::nullopt;
  std::vector<IniSection> sections;
  for (std::string line; std::getline(in, line);) readLine(line, sections);
  return sections;
}

std::optional<std::vector<IniSection>> ReadOdbcEntries(OdbcFile file) {
  auto sections = ReadIniFile(OdbcFilePath(file));
  if (sections) std::erase_if(*sections, [](const IniSection& s) { return isOdbcOwnSection(s.name); });
  return sections;
}

}  // namespace odbc
