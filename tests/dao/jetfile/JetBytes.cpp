#include "JetBytes.h"

#include <cstring>
#include <fstream>
#include <iterator>
#include <utility>

namespace jetfiletest {

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::string file((std::istreambuf_iterator<char>(in)), {});
  // A file that cannot be opened reads as empty, so it is refused here too.
  require(!file.empty() && file.size() % kJet4PageSize == 0, "whole pages");
  return file;
}

std::string ReadFixture(const std::string& name) { return ReadFile(ZEDA_FIXTURES_DIR "/mdb/" + name); }

void WriteFile(const std::string& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  if (!out) throw std::runtime_error("cannot write " + path);
}

namespace {

void rc4(const uint8_t* key, size_t keyLength, std::string& bytes, size_t at, size_t length) {
  uint8_t state[256];
  for (int i = 0; i < 256; ++i) state[i] = static_cast<uint8_t>(i);
  for (size_t i = 0, j = 0; i < 256; ++i) {
    j = (j + state[i] + key[i % keyLength]) & 0xFF;
    std::swap(state[i], state[j]);
  }
  for (size_t n = 0, i = 0, j = 0; n < length; ++n) {
    i = (i + 1) & 0xFF;
    j = (j + state[i]) & 0xFF;
    std::swap(state[i], state[j]);
    bytes[at + n] = static_cast<char>(static_cast<uint8_t>(bytes[at + n]) ^ state[(state[i] + state[j]) & 0xFF]);
  }
}

}  // namespace

std::string WithDatabasePassword(std::string bytes, const std::u16string& password) {
  static constexpr uint8_t kHeaderKey[] = {0xC7, 0xDA, 0x39, 0x6B};
  constexpr size_t kMasked = 0x18, kPassword = 0x42, kCreated = 0x72;
  require(bytes.size() > 0x200 && bytes.compare(4, 15, "Standard Jet DB") == 0, "a Jet 3 or Jet 4 file");
  const bool jet3 = bytes[0x14] == 0;
  const size_t maskedLength = jet3 ? 126 : 128, field = jet3 ? 20 : 40;
  require(password.size() * (jet3 ? 1 : 2) <= field, "a password that fits");
  rc4(kHeaderKey, sizeof kHeaderKey, bytes, kMasked, maskedLength);
  for (size_t i = 0; i < field; ++i) bytes[kPassword + i] = 0;
  for (size_t i = 0; i < password.size(); ++i) {
    if (jet3) {
      require(password[i] < 0x100, "a Jet 3 password of one byte a character");
      bytes[kPassword + i] = static_cast<char>(password[i]);
    } else {
      putLittleEndian(bytes, kPassword + 2 * i, password[i], 2);
    }
  }
  if (!jet3) {
    double created;
    std::memcpy(&created, bytes.data() + kCreated, sizeof created);
    const auto whole = static_cast<uint32_t>(static_cast<int32_t>(created));
    for (size_t i = 0; i < field; ++i) bytes[kPassword + i] = static_cast<char>(bytes[kPassword + i] ^ ((whole >> (8 * (i % 4))) & 0xFF));
  }
  rc4(kHeaderKey, sizeof kHeaderKey, bytes, kMasked, maskedLength);
  return bytes;
}

}  // namespace jetfiletest
