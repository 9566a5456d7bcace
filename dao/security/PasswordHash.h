#pragma once
// Password hashes in libsodium's self-describing Argon2id string form (salt and cost inside).

#include <string>

namespace dao::security {

std::string HashPassword(const std::string& password);
bool VerifyPassword(const std::string& hash, const std::string& password);

}  // namespace dao::security
