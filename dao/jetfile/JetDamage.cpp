#include "dao/jetfile/JetDamage.h"

#include "dao/DaoErrors.h"

namespace dao::jetfile {

JetDamage::JetDamage(std::string description) : DaoFailure(err::UnrecognizedFormat, std::move(description)) {}

std::string JetDamageText(const std::string& path, const std::string& table, std::optional<uint32_t> page) {
  std::string text = DaoErrorText(err::UnrecognizedFormat, {table.empty() ? path : path + "', table '" + table});
  if (page && !text.empty() && text.back() == '.') text.back() = ',', text += " page " + std::to_string(*page) + ".";
  return text;
}

void FailJetDamage(const std::string& path, const std::string& table, std::optional<uint32_t> page) {
  throw JetDamage(JetDamageText(path, table, page));
}

}  // namespace dao::jetfile
