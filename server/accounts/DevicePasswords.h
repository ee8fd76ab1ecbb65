#pragma once

#include <array>
#include <cstdint>
#include <string>

namespace mj::server {

// Device passwords are 32 random bytes the server made, so they cannot be guessed and need no
// slow hash: they are stored as BLAKE2b keyed with a server secret (libsodium
// crypto_generichash), "$blake2b-keyed$" and 64 hex digits. Hashes of the older form
// (argon2id strings) still verify, and say so, so that the caller replaces them.
class DevicePasswords {
 public:
  using Key = std::array<std::uint8_t, 32>;
  enum class Verdict { kWrong, kRight, kRightButOld };

  explicit DevicePasswords(const Key& key) : key_(key) {}

  std::string Hash(const std::string& password) const;
  Verdict Verify(const std::string& stored, const std::string& password) const;
  static bool IsKeyed(const std::string& stored);

 private:
  Key key_;
};

}  // namespace mj::server
