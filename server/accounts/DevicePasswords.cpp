/*
 * Hashes device passwords with a keyed BLAKE2b and checks them against stored strings of either
 * form. No salt goes in, so Verify can hash the offered password again and compare whole strings;
 * a different key would make the stored keyed hashes stop matching.
 */
#include "server/accounts/DevicePasswords.h"

#include <sodium.h>

#include "server/accounts/PasswordHasher.h"

namespace mj::server {
namespace {

constexpr const char* kPrefix = "$blake2b-keyed$";
// Must equal the length of kPrefix, since IsKeyed expects 15 + 64 = 79 characters.
constexpr std::size_t kPrefixSize = 15;

}  // namespace

std::string DevicePasswords::Hash(const std::string& password) const {
  std::array<unsigned char, 32> digest{};
  crypto_generichash(digest.data(), digest.size(),
                     reinterpret_cast<const unsigned char*>(password.data()), password.size(),
                     key_.data(), key_.size());
  // 64 digits and the terminating zero that sodium_bin2hex writes; the returned string leaves the
  // zero out.
  std::array<char, 65> hex{};
  sodium_bin2hex(hex.data(), hex.size(), digest.data(), digest.size());
  return std::string(kPrefix) + std::string(hex.data(), 64);
}

bool DevicePasswords::IsKeyed(const std::string& stored) {
  return stored.size() == kPrefixSize + 64 && stored.compare(0, kPrefixSize, kPrefix) == 0;
}

DevicePasswords::Verdict DevicePasswords::Verify(const std::string& stored,
                                                 const std::string& password) const {
  // IsKeyed has fixed the length, so comparing made.size() bytes stays inside stored.
  if (IsKeyed(stored)) {
    const std::string made = Hash(password);
    // Constant time: the comparison says nothing of where the first difference lies.
    return sodium_memcmp(made.data(), stored.data(), made.size()) == 0 ? Verdict::kRight
                                                                       : Verdict::kWrong;
  }
  return PasswordHasher::Verify(stored, password) ? Verdict::kRightButOld : Verdict::kWrong;
}

}  // namespace mj::server
