#pragma once
// Recognising a Jet or ACE database file by its first page, whatever its name ends with.

#include <optional>
#include <string>

namespace dao::jetfile {

// The file formats the engine reads: Jet 3 (Access 97), Jet 4 (Access 2000-2003) and ACE (.accdb).
enum class JetFormat { Jet3, Jet4, Ace };

// The format named by the file's header page (the signature at byte 4 and the version byte at
// 0x14); nullopt for a file that is no Jet or ACE file or cannot be read.
std::optional<JetFormat> ReadJetFormat(const std::string& nativePath);

// The page size of a format: 2048 bytes for Jet 3, 4096 for the others.
int PageSize(JetFormat format);

// The version text DAO's Database.Version gives for a file of this format: "3.0" or "4.0".
const char* VersionText(JetFormat format);

}  // namespace dao::jetfile
