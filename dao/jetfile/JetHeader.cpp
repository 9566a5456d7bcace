/*
 * Tells a database file's format from its first 21 bytes, and gives the page size and version text
 * that follow from the format.
 */
#include "dao/jetfile/JetHeader.h"

#include <fstream>

namespace dao::jetfile {

namespace {
constexpr size_t kSignatureOffset = 4;
constexpr size_t kVersionOffset = 0x14;
}  // namespace

std::optional<JetFormat> ReadJetFormat(const std::string& nativePath) {
  std::ifstream in(nativePath, std::ios::binary);
  // Just long enough to include the version byte at 0x14; a shorter file fails the read and gives
  // nullopt.
  char head[kVersionOffset + 1] = {};
  if (!in.read(head, sizeof head)) return std::nullopt;
  std::string signature(head + kSignatureOffset, 15);
  if (signature != "Standard Jet DB" && signature != "Standard ACE DB") return std::nullopt;
  switch (static_cast<unsigned char>(head[kVersionOffset])) {
    case 0: return JetFormat::Jet3;
    case 1: return JetFormat::Jet4;
    // Any version byte above 1 counts as ACE, whichever signature was found.
    default: return JetFormat::Ace;
  }
}

int PageSize(JetFormat format) { return format == JetFormat::Jet3 ? 2048 : 4096; }

const char* VersionText(JetFormat format) { return format == JetFormat::Jet3 ? "3.0" : "4.0"; }

}  // namespace dao::jetfile
