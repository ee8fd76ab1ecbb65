/*
 * Hashes, checks and generates passwords with libsodium, whose start-up runs once on first use.
 */
#include "server/accounts/PasswordHasher.h"

#include <sodium.h>

#include <array>

namespace mj::server {
namespace {

bool SodiumReady() {
  // The static runs sodium_init once, even with several threads arriving together. It returns 1 if
  // already started, hence the test for >= 0.
  static const bool ready = sodium_init() >= 0;
  return ready;
}

}  // namespace

Result<std::string> PasswordHasher::Hash(const std::string& password) {
  if (!SodiumReady()) return Error("libsodium did not start");
  std::array<char, crypto_pwhash_STRBYTES> out{};
  if (crypto_pwhash_str_alg(out.data(), password.data(), password.size(),
                            crypto_pwhash_OPSLIMIT_INTERACTIVE, crypto_pwhash_MEMLIMIT_INTERACTIVE,
                            crypto_pwhash_ALG_ARGON2ID13) != 0) {
    return Error("password hashing ran out of memory");
  }
  return std::string(out.data());
}

bool PasswordHasher::Verify(const std::string& hash, const std::string& password) {
  // A hash that fills the whole buffer is refused, because crypto_pwhash_str_verify needs a
  // terminating zero; the zero-filled array below supplies it.
  if (!SodiumReady() || hash.empty() || hash.size() >= crypto_pwhash_STRBYTES) return false;
  std::array<char, crypto_pwhash_STRBYTES> stored{};
  hash.copy(stored.data(), hash.size());
  return crypto_pwhash_str_verify(stored.data(), password.data(), password.size()) == 0;
}

std::string PasswordHasher::NewPassword() {
  (void)SodiumReady();
  std::array<unsigned char, 32> bytes{};
  randombytes_buf(bytes.data(), bytes.size());
  // 64 digits plus the terminating zero that sodium_bin2hex writes; the string below takes only
  // the digits.
  std::array<char, 65> hex{};
  sodium_bin2hex(hex.data(), hex.size(), bytes.data(), bytes.size());
  sodium_memzero(bytes.data(), bytes.size());
  std::string password(hex.data(), 64);
  sodium_memzero(hex.data(), hex.size());
  return password;
}

std::string PasswordHasher::Cost() {
  std::string text = "argon2id, ";
  text += std::to_string(crypto_pwhash_OPSLIMIT_INTERACTIVE);
  text += " passes, ";
  text += std::to_string(crypto_pwhash_MEMLIMIT_INTERACTIVE / (1024 * 1024));
  text += " MiB";
  return text;
}

}  // namespace mj::server
