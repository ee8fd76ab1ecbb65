/*
 * Makes X25519 key pairs, fresh or from a stored secret key, and converts keys to and from hex.
 * The public half is computed from the secret one, so storing the secret is enough to rebuild the
 * pair.
 */
#include "net/KeyPair.h"

#include <sodium.h>

namespace mj {

namespace {

// Needs exactly two digits per byte, 64 for a 32-byte key. A failed parse wipes what it decoded,
// as the input may be a secret key.
template <std::size_t N>
std::optional<std::array<std::uint8_t, N>> ParseHex(std::string_view hex) {
  if (hex.size() != 2 * N) return std::nullopt;
  std::array<std::uint8_t, N> out{};
  std::size_t written = 0;
  if (sodium_hex2bin(out.data(), out.size(), hex.data(), hex.size(), nullptr, &written, nullptr) !=
          0 ||
      written != N) {
    sodium_memzero(out.data(), out.size());
    return std::nullopt;
  }
  return out;
}

template <std::size_t N>
std::string ToHexString(const std::array<std::uint8_t, N>& bytes) {
  // The extra character is for the NUL that sodium_bin2hex writes; it is dropped afterwards.
  std::string out(2 * N + 1, '\0');
  sodium_bin2hex(out.data(), out.size(), bytes.data(), bytes.size());
  out.pop_back();
  return out;
}

}  // namespace

KeyPair KeyPair::Generate() {
  // sodium_init is idempotent and thread-safe; it picks the random source. Its failure leaves
  // the system generator in use, which crypto_kx_keypair falls back to anyway.
  [[maybe_unused]] const int ready = sodium_init();
  KeyPair pair;
  crypto_kx_keypair(pair.public_.data(), pair.secret_.data());
  return pair;
}

std::optional<KeyPair> KeyPair::FromSecretKey(const SecretKey& secretKey) {
  if (sodium_init() < 0) return std::nullopt;
  if (sodium_is_zero(secretKey.data(), secretKey.size()) != 0) return std::nullopt;
  KeyPair pair;
  pair.secret_ = secretKey;
  if (crypto_scalarmult_base(pair.public_.data(), pair.secret_.data()) != 0) return std::nullopt;
  return pair;
}

std::optional<KeyPair> KeyPair::FromSecretKeyHex(std::string_view hex) {
  auto secret = ParseHex<kKeySize>(hex);
  if (!secret) return std::nullopt;
  auto pair = FromSecretKey(*secret);
  // The pair holds its own copy, so this one is wiped whether or not the pair was made.
  sodium_memzero(secret->data(), secret->size());
  return pair;
}

// Pairs can be copied, and each copy wipes its own secret.
KeyPair::~KeyPair() { sodium_memzero(secret_.data(), secret_.size()); }

std::string KeyPair::SecretKeyHex() const { return ToHexString(secret_); }

std::optional<KeyPair::PublicKey> KeyPair::ParsePublicKeyHex(std::string_view hex) {
  return ParseHex<kKeySize>(hex);
}

std::string KeyPair::ToHex(const PublicKey& key) { return ToHexString(key); }

}  // namespace mj
