#pragma once
// How the workgroup file keeps and checks a user's password.
//
// A password is kept as its Argon2id hash (PasswordHash.h); a user without a password (the empty
// one, as a new workgroup's Admin) is kept as the empty text, as a database without a password
// keeps none: hashing a password that everyone knows protects nothing and would cost every login
// a memory-hard hash.
//
// A login costs at most one Argon2id verification however many workspaces it opens (a program's
// workspace and the engine's default workspace are two): the logins this process has verified
// are remembered, in memory only, and only for the same user, the same stored hash and exactly
// the same password. An entry is a keyed BLAKE2b digest of the three under a random key made when
// the process first needs it, so neither the password nor anything that could be tested against
// it outside the process is kept. A changed password has another stored hash and is verified
// afresh; a wrong password is verified, and refused, every time.

#include <string>

namespace dao::security {

// What the Users table keeps for `password`.
std::string StoredLoginPassword(const std::string& password);
// True when `password` is the one `stored` (StoredLoginPassword's result) was made from.
bool VerifyLogin(const std::string& user, const std::string& stored, const std::string& password);

}  // namespace dao::security
