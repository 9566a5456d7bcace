#pragma once
// Reading a table's file whole and putting new contents in its place without a moment in which
// the file is half written: the new bytes go to a private file beside it (created exclusively,
// so never through a link), reach the disk, and then take the old file's name. A file that is a
// link is refused rather than replaced.

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace dao::isam {

// The bytes of a file; raises DaoFailure 3024 naming it when it is missing, 3043 when it cannot
// be read.
std::vector<uint8_t> ReadWholeFile(const std::string& path);

// Replaces the file at `path` with `bytes`, keeping its permissions; nothing at `path` changes
// when this fails. Raises DaoFailure: 3027 when `path` is a link, 3026 when the disk is full,
// 3043 for any other failure, each naming the file.
void ReplaceFile(const std::string& path, std::span<const uint8_t> bytes);

}  // namespace dao::isam
