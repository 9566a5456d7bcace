#include "dao/jetfile/JetHeader.h"

#include <cstring>
#include <fstream>
#include <vector>

#include "dao/jetfile/JetText.h"
#include "dao/jetfile/Rc4.h"

namespace dao::jetfile {

namespace {

constexpr size_t kSignatureOffset = 4;
constexpr size_t kVersionOffset = 0x14;
constexpr size_t kMaskedOffset = 0x18;
constexpr uint8_t kHeaderKey[] = {0xC7, 0xDA, 0x39, 0x6B};

// Where the masked facts lie (after unmasking), by format.
constexpr size_t kCodePage = 0x3C, kEncodingKey = 0x3E, kPassword = 0x42;
constexpr size_t kJet3SortOrder = 0x3A, kJet4SortOrder = 0x6E, kCreationDate = 0x72;
constexpr size_t kJet3PasswordBytes = 20, kJet4PasswordBytes = 40;
constexpr size_t kHeaderBytes = kCreationDate + 8 + 0x20;

uint32_t le(const std::vector<uint8_t>& b, size_t at, int width) {
  uint32_t value = 0;
  for (int i = width - 1; i >= 0; --i) value = (value << 8) | b[at + i];
  return value;
}

// Jet 4 masks the password a second time with the low four bytes of the whole part of the file's
// creation date (an OLE date), byte i with byte i % 4 of it, so an empty password reads as that
// mask repeated.
void unmaskJet4Password(std::vector<uint8_t>& header) {
  double created;
  std::memcpy(&created, header.data() + kCreationDate, sizeof created);
  uint8_t mask[4] = {};
  if (created > -2147483648.0 && created < 2147483648.0) {
    const auto whole = static_cast<uint32_t>(static_cast<int32_t>(created));
    for (int i = 0; i < 4; ++i) mask[i] = static_cast<uint8_t>(whole >> (8 * i));
  }
  for (size_t i = 0; i < kJet4PasswordBytes; ++i) header[kPassword + i] ^= mask[i % 4];
}

// The password's bytes up to the first zero character (one byte in Jet 3, two in Jet 4).
std::span<const uint8_t> passwordBytes(const std::vector<uint8_t>& header, bool jet3) {
  std::span<const uint8_t> field(header.data() + kPassword, jet3 ? kJet3PasswordBytes : kJet4PasswordBytes);
  const size_t width = jet3 ? 1 : 2;
  size_t length = 0;
  while (length < field.size() && (field[length] != 0 || (width == 2 && field[length + 1] != 0))) length += width;
  return field.first(length);
}

std::optional<JetFormat> formatOf(std::span<const uint8_t> head) {
  if (head.size() <= kVersionOffset) return std::nullopt;
  std::string signature(reinterpret_cast<const char*>(head.data()) + kSignatureOffset, 15);
  if (signature != "Standard Jet DB" && signature != "Standard ACE DB") return std::nullopt;
  return head[kVersionOffset] == 0 ? JetFormat::Jet3 : head[kVersionOffset] == 1 ? JetFormat::Jet4 : JetFormat::Ace;
}

}  // namespace

std::optional<JetHeaderFacts> ReadJetHeader(std::span<const uint8_t> page) {
  auto format = formatOf(page);
  if (!format || page.size() < kHeaderBytes) return std::nullopt;
  JetHeaderFacts facts;
  facts.versionCode = page[kVersionOffset];
  facts.format = *format;
  const bool jet3 = facts.format == JetFormat::Jet3;
  std::vector<uint8_t> header(page.begin(), page.begin() + kHeaderBytes);
  ApplyRc4(kHeaderKey, std::span(header).subspan(kMaskedOffset, jet3 ? 126 : 128));
  facts.codePage = static_cast<int>(le(header, kCodePage, 2));
  facts.sortOrder = jet3 ? le(header, kJet3SortOrder, 2) : le(header, kJet4SortOrder, 4);
  facts.encodingKey = le(header, kEncodingKey, 4);
  if (!jet3) unmaskJet4Password(header);
  for (size_t i = 0; i < (jet3 ? kJet3PasswordBytes : kJet4PasswordBytes); ++i)
    facts.hasPassword = facts.hasPassword || header[kPassword + i] != 0;
  const std::span<const uint8_t> password = passwordBytes(header, jet3);
  facts.password = jet3 ? Jet3Text(password, facts.codePage) : Utf16ToUtf8(password);
  return facts;
}

std::optional<JetHeaderFacts> ReadJetHeaderOf(const std::string& nativePath) {
  std::ifstream in(nativePath, std::ios::binary);
  std::vector<uint8_t> head(kHeaderBytes);
  if (!in.read(reinterpret_cast<char*>(head.data()), static_cast<std::streamsize>(head.size()))) return std::nullopt;
  return ReadJetHeader(head);
}

bool PasswordOpens(const JetHeaderFacts& facts, const std::string& given) {
  if (facts.format == JetFormat::Ace || !facts.hasPassword) return true;
  return given == facts.password;
}

std::optional<JetFormat> ReadJetFormat(const std::string& nativePath) {
  std::ifstream in(nativePath, std::ios::binary);
  std::vector<uint8_t> head(kVersionOffset + 1);
  if (!in.read(reinterpret_cast<char*>(head.data()), static_cast<std::streamsize>(head.size()))) return std::nullopt;
  return formatOf(head);
}

int PageSize(JetFormat format) { return format == JetFormat::Jet3 ? 2048 : 4096; }

const char* VersionText(JetFormat format) { return format == JetFormat::Jet3 ? "3.0" : "4.0"; }

}  // namespace dao::jetfile
