#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace mj {

// A key exchange key pair (X25519, as crypto_kx uses). The secret half is wiped when the pair
// is destroyed and is never printed.
class KeyPair {
 public:
  static constexpr std::size_t kKeySize = 32;
  using PublicKey = std::array<std::uint8_t, kKeySize>;
  using SecretKey = std::array<std::uint8_t, kKeySize>;

  static KeyPair Generate();
  // Rebuilds the pair from a stored secret key; empty for an all-zero key.
  static std::optional<KeyPair> FromSecretKey(const SecretKey& secretKey);
  static std::optional<KeyPair> FromSecretKeyHex(std::string_view hex);

  KeyPair(const KeyPair& other) = default;
  KeyPair& operator=(const KeyPair& other) = default;
  ~KeyPair();

  const PublicKey& publicKey() const { return public_; }
  const SecretKey& secretKey() const { return secret_; }
  // The secret key as 64 hex digits, for writing a server's key file; never for a log.
  std::string SecretKeyHex() const;

  // 64 hex digits, either case; empty on any other input.
  static std::optional<PublicKey> ParsePublicKeyHex(std::string_view hex);
  static std::string ToHex(const PublicKey& key);

 private:
  KeyPair() = default;
  PublicKey public_{};
  SecretKey secret_{};
};

}  // namespace mj
