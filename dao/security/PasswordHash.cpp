/*
 * Makes and checks password hashes with libsodium, which each call initialises first, and counts
 * the checks in an atomic that threads share.
 */
#include "dao/security/PasswordHash.h"

#include <sodium.h>

#include <atomic>

#include "platform/rtl/Exceptions.h"

namespace dao::security {

namespace {
std::atomic<int64_t> verifications{0};

void ensureSodium() {
  // Repeated calls return 1, so only a negative result is a failure.
  if (sodium_init() < 0) throw Exception("The password library cannot start");
}
}  // namespace

std::string HashPassword(const std::string& password) {
  ensureSodium();
  char hash[crypto_pwhash_STRBYTES];
  if (crypto_pwhash_str(hash, password.data(), password.size(), crypto_pwhash_OPSLIMIT_INTERACTIVE,
                        crypto_pwhash_MEMLIMIT_INTERACTIVE) != 0)
    throw Exception("Out of memory while hashing a password");
  return hash;
}

bool VerifyPassword(const std::string& hash, const std::string& password) {
  ensureSodium();
  // Counted before the outcome is known, so refused passwords count too.
  ++verifications;
  return crypto_pwhash_str_verify(hash.c_str(), password.data(), password.size()) == 0;
}

int64_t PasswordVerificationCount() { return verifications.load(); }

}  // namespace dao::security
