/*
 * Splits a connect text into its ISAM format, its path and the text left for the engine, and
 * declines a target that names no known format.
 */
#include "tools/zeda/IsamTarget.h"

#include "dao/ConnectText.h"
#include "dao/store/Schema.h"
#include "tools/zeda/ToolErrors.h"

namespace zedatool {

std::optional<IsamTarget> ParseIsamTarget(const std::string& target) {
  if (target.find(';') == std::string::npos) return std::nullopt;
  const dao::ConnectText connect = dao::ParseConnectText(target);
  const dao::isam::IsamFormat* format = dao::isam::FindIsamFormat(connect.type);
  if (!format) return std::nullopt;
  IsamTarget parsed{format, connect.Value("DATABASE").value_or(""), connect.type};
  if (parsed.path.empty()) throw ToolError(connect.type, "an ISAM target needs DATABASE=<folder or file>");
  // "Excel 8.0;HDR=No;DATABASE=/data/book.xlsx" leaves "Excel 8.0;HDR=No" here.
  for (const auto& [name, value] : connect.pairs)
    if (!dao::store::SameName(name, "DATABASE")) parsed.connect += ";" + name + "=" + value;
  return parsed;
}

}  // namespace zedatool
