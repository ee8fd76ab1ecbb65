#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <utility>
#include <vector>

namespace mj {

// The chaining key, handshake hash and handshake cipher of a Noise handshake, with BLAKE2b as
// the hash and ChaChaPoly as the cipher (the Noise framework's SymmetricState and
// CipherState, revision 34). Wipes its keys when destroyed.
class NoiseSymmetricState {
 public:
  static constexpr std::size_t kHashLength = 64;
  static constexpr std::size_t kKeyLength = 32;
  static constexpr std::size_t kTagLength = 16;
  using Key = std::array<std::uint8_t, kKeyLength>;

  explicit NoiseSymmetricState(std::string_view protocolName);
  ~NoiseSymmetricState();
  NoiseSymmetricState(const NoiseSymmetricState& other) = default;
  NoiseSymmetricState& operator=(const NoiseSymmetricState& other) = default;

  void MixHash(std::span<const std::uint8_t> data);
  void MixKey(std::span<const std::uint8_t> inputKeyMaterial);
  // Appends the ciphertext (the plaintext itself before the first MixKey) to out.
  bool EncryptAndHash(std::span<const std::uint8_t> plain, std::vector<std::uint8_t>& out);
  // Empty when the tag does not verify; the state is then unusable.
  std::optional<std::vector<std::uint8_t>> DecryptAndHash(std::span<const std::uint8_t> cipher);
  // The initiator's sending key and the responder's sending key.
  std::pair<Key, Key> Split() const;

  const std::array<std::uint8_t, kHashLength>& HandshakeHash() const { return h_; }

 private:
  std::array<std::uint8_t, kHashLength> ck_{};
  std::array<std::uint8_t, kHashLength> h_{};
  Key k_{};
  bool hasKey_ = false;
  std::uint64_t n_ = 0;
};

}  // namespace mj
