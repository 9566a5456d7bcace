#pragma once
// Connect texts as DAO takes them: an optional source type before the first ';' ("ODBC",
// "dBASE IV", empty for an Access database), then ';'-separated NAME=value pairs (UID, PWD, DSN,
// DATABASE, ...). Names compare without regard to case.

#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace dao {

struct ConnectText {
  std::string type;  // empty for a native (Access) database
  std::vector<std::pair<std::string, std::string>> pairs;

  std::optional<std::string> Value(const std::string& name) const;
};

ConnectText ParseConnectText(const std::string& text);

// The collating order named by a CreateDatabase locale text (";LANGID=0x0409;CP=1252;COUNTRY=0"):
// the language id as a number, 1033 when the text names none.
int CollatingOrderFromLocale(const std::string& locale);

}  // namespace dao
