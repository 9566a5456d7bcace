/*
 * Checks a login against its stored hash and runs the slow verification only for a combination
 * this process has not yet accepted. VerifyLogin settles an empty stored hash first, then looks up
 * a digest of the login in one process-wide set and adds it only after VerifyPassword succeeds.
 * The mutex guards that set alone, since the key stays unchanged after construction.
 */
#include "dao/security/LoginPasswords.h"

#include <sodium.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <cstdint>
#include <initializer_list>
#include <mutex>
#include <set>

#include "dao/security/PasswordHash.h"
#include "platform/rtl/Exceptions.h"

namespace dao::security {

namespace {

using Digest = std::array<unsigned char, crypto_generichash_BYTES>;

class LoginDigests {
public:
  LoginDigests() {
    if (sodium_init() < 0) throw Exception("The password library cannot start");
    randombytes_buf(key_.data(), key_.size());
  }
  ~LoginDigests() { sodium_memzero(key_.data(), key_.size()); }

  // Each part is preceded by its length, so that no two different triples give the same input.
  Digest Of(const std::string& user, const std::string& storedHash, const std::string& password) const {
    // Folding lets "Admin" and "ADMIN" share one entry; the stored hash and the password go in
    // unchanged.
    std::string folded = user;
    std::transform(folded.begin(), folded.end(), folded.begin(), [](unsigned char c) { return std::tolower(c); });
    crypto_generichash_state state;
    crypto_generichash_init(&state, key_.data(), key_.size(), crypto_generichash_BYTES);
    for (const std::string* part : std::initializer_list<const std::string*>{&folded, &storedHash, &password}) {
      const uint64_t size = part->size();
      // Without the lengths, user "ab" with hash "c" would feed the same bytes as "a" with "bc".
      crypto_generichash_update(&state, reinterpret_cast<const unsigned char*>(&size), sizeof size);
      crypto_generichash_update(&state, reinterpret_cast<const unsigned char*>(part->data()), part->size());
    }
    Digest digest;
    crypto_generichash_final(&state, digest.data(), digest.size());
    sodium_memzero(&state, sizeof state);
    return digest;
  }

  bool Contains(const Digest& digest) {
    std::lock_guard lock(mutex_);
    return verified_.contains(digest);
  }
  void Add(const Digest& digest) {
    std::lock_guard lock(mutex_);
    verified_.insert(digest);
  }

private:
  std::array<unsigned char, crypto_generichash_KEYBYTES> key_{};
  std::mutex mutex_;
  std::set<Digest> verified_;
};

LoginDigests& processDigests() {
  // Built on the first call; if the constructor throws, the next call tries again.
  static LoginDigests digests;
  return digests;
}

}  // namespace

std::string StoredLoginPassword(const std::string& password) {
  return password.empty() ? std::string() : HashPassword(password);
}

bool VerifyLogin(const std::string& user, const std::string& storedHash, const std::string& password) {
  if (storedHash.empty()) return password.empty();
  LoginDigests& digests = processDigests();
  const Digest digest = digests.Of(user, storedHash, password);
  if (digests.Contains(digest)) return true;
  if (!VerifyPassword(storedHash, password)) return false;
  // The lock is not held during verification, so two threads may both verify the same login; the
  // second insert then changes nothing.
  digests.Add(digest);
  return true;
}

}  // namespace dao::security
