/*
 * Keeps the running secrets of a Noise handshake: ck_ gathers key material, h_ gathers everything
 * both sides have seen, and k_ with n_ encrypts payloads. MixKey derives a new ck_ and k_ through
 * HKDF, built here on HMAC and BLAKE2b. EncryptAndHash and DecryptAndHash authenticate h_ along
 * with the payload and then mix the ciphertext into it. Both peers must therefore make matching
 * calls in the same order, or the next tag fails.
 */
#include "net/NoiseSymmetricState.h"

#include <sodium.h>

#include <algorithm>
#include <limits>

namespace mj {

namespace {

constexpr std::size_t kBlockLength = 128;  // BLAKE2b's block, HMAC's pad length
using Digest = std::array<std::uint8_t, NoiseSymmetricState::kHashLength>;

// The header states these sizes without including sodium. The arrays reach sodium as raw pointers,
// so a mismatch has to stop the build.
static_assert(crypto_generichash_blake2b_BYTES_MAX == NoiseSymmetricState::kHashLength);
static_assert(crypto_aead_chacha20poly1305_IETF_KEYBYTES == NoiseSymmetricState::kKeyLength);
static_assert(crypto_aead_chacha20poly1305_IETF_ABYTES == NoiseSymmetricState::kTagLength);

// Chained Add calls hash their inputs as one concatenation, with no lengths or separators between
// them. Finish ends the state, so each object yields one digest.
class Blake2b {
 public:
  Blake2b() { crypto_generichash_blake2b_init(&state_, nullptr, 0, Digest{}.size()); }
  ~Blake2b() { sodium_memzero(&state_, sizeof state_); }
  Blake2b& Add(std::span<const std::uint8_t> data) {
    crypto_generichash_blake2b_update(&state_, data.data(), data.size());
    return *this;
  }
  Digest Finish() {
    Digest out{};
    crypto_generichash_blake2b_final(&state_, out.data(), out.size());
    return out;
  }

 private:
  crypto_generichash_blake2b_state state_{};
};

// HMAC-BLAKE2b; Noise keys are never longer than the block, so no key hashing is needed.
Digest Hmac(std::span<const std::uint8_t> key, std::span<const std::uint8_t> a,
            std::span<const std::uint8_t> b = {}) {
  std::array<std::uint8_t, kBlockLength> pad{};
  std::copy(key.begin(), key.end(), pad.begin());
  for (auto& byte : pad) byte ^= 0x36;
  Digest inner = Blake2b().Add(pad).Add(a).Add(b).Finish();
  // Turns the inner pad into the outer one without copying the key again: a zero padding byte went
  // from 0x00 to 0x36 and now becomes 0x5c.
  for (auto& byte : pad) byte ^= 0x36 ^ 0x5c;
  Digest outer = Blake2b().Add(pad).Add(inner).Finish();
  sodium_memzero(pad.data(), pad.size());
  sodium_memzero(inner.data(), inner.size());
  return outer;
}

// HKDF with two outputs.
std::pair<Digest, Digest> Hkdf(std::span<const std::uint8_t> chainingKey,
                               std::span<const std::uint8_t> inputKeyMaterial) {
  Digest temp = Hmac(chainingKey, inputKeyMaterial);
  const std::uint8_t one = 1;
  const std::uint8_t two = 2;
  Digest first = Hmac(temp, {&one, 1});
  // The second output depends on the first: its input is the 64 bytes of first followed by the
  // byte 2.
  Digest second = Hmac(temp, first, {&two, 1});
  sodium_memzero(temp.data(), temp.size());
  return {first, second};
}

// Keeps the first 32 of the 64 bytes and wipes the caller's digest, which must not be used
// afterwards.
NoiseSymmetricState::Key Truncate(Digest& digest) {
  NoiseSymmetricState::Key key{};
  std::copy_n(digest.begin(), key.size(), key.begin());
  sodium_memzero(digest.data(), digest.size());
  return key;
}

// Four zero bytes, then n in little-endian order: n = 258 (0x0102) gives 00 00 00 00 02 01 and six
// more zeros.
std::array<std::uint8_t, crypto_aead_chacha20poly1305_IETF_NPUBBYTES> Nonce(std::uint64_t n) {
  std::array<std::uint8_t, crypto_aead_chacha20poly1305_IETF_NPUBBYTES> nonce{};
  for (std::size_t i = 0; i < 8; ++i) nonce[4 + i] = static_cast<std::uint8_t>(n >> (8 * i));
  return nonce;
}

}  // namespace

NoiseSymmetricState::NoiseSymmetricState(std::string_view protocolName) {
  const auto* name = reinterpret_cast<const std::uint8_t*>(protocolName.data());
  // A name that fits is used as it is, padded with zeros: the 33 characters of NoiseHandshake's
  // kProtocolName leave 31 zero bytes. A longer one is hashed down to 64 bytes.
  if (protocolName.size() <= h_.size()) {
    std::copy_n(name, protocolName.size(), h_.begin());
  } else {
    h_ = Blake2b().Add({name, protocolName.size()}).Finish();
  }
  ck_ = h_;
}

NoiseSymmetricState::~NoiseSymmetricState() {
  sodium_memzero(ck_.data(), ck_.size());
  sodium_memzero(k_.data(), k_.size());
}

void NoiseSymmetricState::MixHash(std::span<const std::uint8_t> data) {
  h_ = Blake2b().Add(h_).Add(data).Finish();
}

void NoiseSymmetricState::MixKey(std::span<const std::uint8_t> inputKeyMaterial) {
  auto [chainingKey, key] = Hkdf(ck_, inputKeyMaterial);
  ck_ = chainingKey;
  sodium_memzero(chainingKey.data(), chainingKey.size());
  k_ = Truncate(key);
  hasKey_ = true;
  // Counting from 0 again repeats no nonce under the same key, because k_ has just been replaced.
  n_ = 0;
}

bool NoiseSymmetricState::EncryptAndHash(std::span<const std::uint8_t> plain,
                                         std::vector<std::uint8_t>& out) {
  // Bytes already in out, such as the ephemeral key, stay in front and are not hashed here. plain
  // must not point into out, since growing the vector may move its storage.
  const std::size_t start = out.size();
  if (!hasKey_) {
    out.insert(out.end(), plain.begin(), plain.end());
  } else {
    if (n_ == std::numeric_limits<std::uint64_t>::max()) return false;
    out.resize(start + plain.size() + kTagLength);
    const auto nonce = Nonce(n_++);
    // The associated data is h_ as it stood before this ciphertext, which ties the tag to
    // everything mixed in earlier.
    crypto_aead_chacha20poly1305_ietf_encrypt(out.data() + start, nullptr, plain.data(),
                                              plain.size(), h_.data(), h_.size(), nullptr,
                                              nonce.data(), k_.data());
  }
  MixHash({out.data() + start, out.size() - start});
  return true;
}

std::optional<std::vector<std::uint8_t>> NoiseSymmetricState::DecryptAndHash(
    std::span<const std::uint8_t> cipher) {
  std::vector<std::uint8_t> plain;
  if (!hasKey_) {
    plain.assign(cipher.begin(), cipher.end());
  } else {
    if (cipher.size() < kTagLength || n_ == std::numeric_limits<std::uint64_t>::max()) {
      return std::nullopt;
    }
    plain.resize(cipher.size() - kTagLength);
    const auto nonce = Nonce(n_);
    if (crypto_aead_chacha20poly1305_ietf_decrypt(plain.data(), nullptr, nullptr, cipher.data(),
                                                  cipher.size(), h_.data(), h_.size(), nonce.data(),
                                                  k_.data()) != 0) {
      return std::nullopt;
    }
    // Advances only once the tag has verified; a refused ciphertext returns earlier with n_ and h_
    // unchanged.
    ++n_;
  }
  // Hashes the ciphertext rather than the plaintext, as EncryptAndHash does, so that both sides
  // reach the same h_.
  MixHash(cipher);
  return plain;
}

std::pair<NoiseSymmetricState::Key, NoiseSymmetricState::Key> NoiseSymmetricState::Split() const {
  // Expands ck_ with empty input and leaves the state as it was, so a repeated call gives the same
  // two keys.
  auto [first, second] = Hkdf(ck_, {});
  return {Truncate(first), Truncate(second)};
}

}  // namespace mj
