#pragma once
// Password hashes in libsodium's self-describing Argon2id string form (salt and cost inside).

#include <cstdint>
#include <string>

namespace dao::security {

std::string HashPassword(const std::string& password);
// Runs Argon2id on `password` with the salt and cost inside `hash`: tens of milliseconds and
// tens of MiB each time, so a login verifies once (LoginPasswords.h).
bool VerifyPassword(const std::string& hash, const std::string& password);
// How many times VerifyPassword ran in this process.
int64_t PasswordVerificationCount();

}  // namespace dao::security
