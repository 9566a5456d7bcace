#pragma once
// Recognising a Jet or ACE database file by its first page, whatever its name ends with, and the
// facts of that page a reader of the other pages needs.
//
// The header page keeps 126 (Jet 3) or 128 (Jet 4, ACE) bytes from offset 0x18 masked by RC4 with
// a fixed key; the code page, sort order, database password and page encoding key lie in them.

#include <cstdint>
#include <optional>
#include <span>
#include <string>

namespace dao::jetfile {

// The file formats the engine reads: Jet 3 (Access 97), Jet 4 (Access 2000-2003) and ACE (.accdb).
enum class JetFormat { Jet3, Jet4, Ace };

// The facts of a header page.
struct JetHeaderFacts {
  JetFormat format = JetFormat::Jet4;
  int versionCode = 0;       // the byte at 0x14: 0 Jet 3, 1 Jet 4, 2 and up the ACE versions
  int codePage = 0;          // of Jet 3 texts (1252 in every file seen)
  uint32_t sortOrder = 0;    // the file's collating order (0x409 General)
  uint32_t encodingKey = 0;  // 0 when the other pages are stored plainly
  bool hasPassword = false;  // a database password is set
  std::string password;      // the database password as UTF-8, empty when none is set
};

// The facts of `page` (at least its first 0x9A bytes, the whole page in practice); nullopt for a
// page that is no Jet or ACE header.
std::optional<JetHeaderFacts> ReadJetHeader(std::span<const uint8_t> page);

// The header facts of the file at `nativePath`; nullopt for a file that is no Jet or ACE file or
// whose header page cannot be read whole.
std::optional<JetHeaderFacts> ReadJetHeaderOf(const std::string& nativePath);

// True when `given` opens a file of these facts: any password opens a file without one (as a
// native database without a password ignores one), and a Jet 3 or Jet 4 file with one opens only
// with that password, letter case included.
bool PasswordOpens(const JetHeaderFacts& facts, const std::string& given);

// The format named by the file's header page (the signature at byte 4 and the version byte at
// 0x14); nullopt for a file that is no Jet or ACE file or cannot be read.
std::optional<JetFormat> ReadJetFormat(const std::string& nativePath);

// The page size of a format: 2048 bytes for Jet 3, 4096 for the others.
int PageSize(JetFormat format);

// The version text DAO's Database.Version gives for a file of this format: "3.0" or "4.0".
const char* VersionText(JetFormat format);

}  // namespace dao::jetfile
