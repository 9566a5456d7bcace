#pragma once
// A target in one of the engine's ISAM formats, written as a connect text:
// "Text;DATABASE=/data/folder", "Excel 8.0;HDR=No;DATABASE=/data/book.xlsx". The type before the
// first ';' is a format of the engine's ISAM Formats table; DATABASE names the folder or file.

#include <optional>
#include <string>

#include "dao/isam/IsamFormats.h"

namespace zedatool {

struct IsamTarget {
  const dao::isam::IsamFormat* format = nullptr;
  std::string path;     // the DATABASE value
  std::string connect;  // the connect text without its DATABASE pair
};

// nullopt when the target is no ISAM connect text (a file path, an ODBC text). Raises ToolError
// for an ISAM text without DATABASE.
std::optional<IsamTarget> ParseIsamTarget(const std::string& target);

}  // namespace zedatool
