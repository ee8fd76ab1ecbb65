#pragma once

#include <string>

#include "core/Result.h"

namespace mj::server {

// argon2id password hashes (libsodium crypto_pwhash at its interactive limits), as the
// self-describing strings crypto_pwhash_str makes. Blocking and memory hungry: run it on the
// worker pool, at most one hash per core at a time.
class PasswordHasher {
 public:
  static Result<std::string> Hash(const std::string& password);
  static bool Verify(const std::string& hash, const std::string& password);
  // A fresh password: 32 random bytes as 64 lower-case hex digits.
  static std::string NewPassword();
  // The cost of one hash, for reports: "argon2id, N passes, M MiB".
  static std::string Cost();
};

}  // namespace mj::server
