/*
 * Builds and checks signed text tokens that carry a set of claims. Make checks the field limits,
 * lays out version, length-prefixed fields, expiry and signature as bytes, and encodes them as
 * unpadded URL-safe base64. Verify goes the other way: it decodes the text, reads the layout,
 * checks the signature and only then compares the claims with what the caller expects. PutField
 * and Reader must agree on the layout, and SignedBytes serves both directions so that signing and
 * verifying work on identical bytes.
 */
#include "identity/IdToken.h"

#include <sodium.h>

#include <algorithm>
#include <span>
#include <vector>

namespace mj {
namespace {

constexpr std::uint8_t kVersion = 1;
constexpr std::size_t kSignatureSize = crypto_sign_BYTES;
// Signed before the body, so that no signature made by the same key for another purpose can
// pass as a token. Not part of the token itself.
constexpr std::string_view kContext = "mj-id-token\x01";
constexpr int kVariant = sodium_base64_VARIANT_URLSAFE_NO_PADDING;

// One length byte, then the raw bytes. The cast would cut the length of a field above 255 bytes,
// so the caller must limit it first; Make allows at most 128.
void PutField(std::vector<std::uint8_t>& out, std::string_view field) {
  out.push_back(static_cast<std::uint8_t>(field.size()));
  out.insert(out.end(), field.begin(), field.end());
}

std::vector<std::uint8_t> SignedBytes(std::span<const std::uint8_t> body) {
  std::vector<std::uint8_t> bytes(kContext.size() + body.size());
  std::copy(kContext.begin(), kContext.end(), bytes.begin());
  std::copy(body.begin(), body.end(), bytes.begin() + static_cast<std::ptrdiff_t>(kContext.size()));
  return bytes;
}

// Reads the fields in order, each length checked against what is left and against its limit.
class Reader {
 public:
  explicit Reader(std::span<const std::uint8_t> bytes) : bytes_(bytes) {}

  bool Byte(std::uint8_t& out) {
    if (pos_ >= bytes_.size()) return false;
    out = bytes_[pos_++];
    return true;
  }
  bool Field(std::string& out, std::size_t limit) {
    std::uint8_t size = 0;
    // The first test consumes the length byte, so a refused field leaves the position moved on;
    // Verify gives up at the first failure. pos_ never passes the end, so the subtraction cannot
    // wrap.
    if (!Byte(size) || size > limit || size > bytes_.size() - pos_) return false;
    out.assign(reinterpret_cast<const char*>(bytes_.data() + pos_), size);
    pos_ += size;
    return true;
  }
  bool Int64(std::int64_t& out) {
    if (bytes_.size() - pos_ < 8) return false;
    std::uint64_t v = 0;
    // Big-endian, matching the shifts in Make: six zero bytes followed by 1 and 2 give (1 << 8) |
    // 2 = 258.
    for (int i = 0; i < 8; ++i) v = (v << 8) | bytes_[pos_++];
    out = static_cast<std::int64_t>(v);
    return true;
  }
  std::size_t pos() const { return pos_; }

 private:
  std::span<const std::uint8_t> bytes_;
  std::size_t pos_ = 0;
};

}  // namespace

std::string_view ToString(IdToken::Refusal refusal) {
  switch (refusal) {
    case IdToken::Refusal::Malformed:
      return "the ID token is malformed";
    case IdToken::Refusal::BadSignature:
      return "the ID token's signature does not verify";
    case IdToken::Refusal::WrongAudience:
      return "the ID token is for another audience";
    case IdToken::Refusal::Expired:
      return "the ID token has expired";
    case IdToken::Refusal::OtherPlayer:
      return "the ID token names another player";
  }
  // Reached only by a value that is none of the enumerators.
  return "the ID token is refused";
}

Result<IdToken::Seed> IdToken::SeedFromHex(std::string_view hex) {
  Seed seed{};
  std::size_t written = 0;
  // A 32-byte seed takes exactly 64 characters. With no characters to ignore and no end pointer,
  // sodium_hex2bin fails on anything that is not a hex digit, so 63 digits and a space are
  // refused.
  if (hex.size() != 2 * seed.size() ||
      sodium_hex2bin(seed.data(), seed.size(), hex.data(), hex.size(), nullptr, &written,
                     nullptr) != 0 ||
      written != seed.size()) {
    // A parse that fails midway may have left part of a secret in the buffer.
    sodium_memzero(seed.data(), seed.size());
    return Error("the signing key must be 64 hexadecimal digits");
  }
  return seed;
}

IdToken::PublicKey IdToken::PublicKeyOf(const Seed& seed) {
  PublicKey pk{};
  std::array<std::uint8_t, crypto_sign_SECRETKEYBYTES> sk{};
  crypto_sign_seed_keypair(pk.data(), sk.data(), seed.data());
  // Only the public half is returned; the expanded secret key must not linger on the stack.
  sodium_memzero(sk.data(), sk.size());
  return pk;
}

Result<std::string> IdToken::Make(const Claims& claims, const Seed& seed) {
  if (claims.playerId.empty() || claims.playerId.size() > kMaxPlayerId) {
    return Error("the player identifier must be 1 to 128 bytes");
  }
  if (claims.displayName.size() > kMaxDisplayName) {
    return Error("the display name must be at most 128 bytes");
  }
  if (claims.audience.empty() || claims.audience.size() > kMaxAudience) {
    return Error("the audience must be 1 to 128 bytes");
  }
  if (sodium_init() < 0) return Error("libsodium could not start");

  std::vector<std::uint8_t> token;
  // Four is the version byte plus three length bytes. With every field at 128 bytes the token has
  // 4 + 384 + 8 + 64 = 460 bytes, or 614 base64 characters, which fits in kMaxTextSize.
  token.reserve(4 + claims.playerId.size() + claims.displayName.size() + claims.audience.size() +
                8 + kSignatureSize);
  token.push_back(kVersion);
  PutField(token, claims.playerId);
  PutField(token, claims.displayName);
  PutField(token, claims.audience);
  const auto expiry = static_cast<std::uint64_t>(claims.expiresAt);
  for (int shift = 56; shift >= 0; shift -= 8) {
    token.push_back(static_cast<std::uint8_t>(expiry >> shift));
  }

  PublicKey pk{};
  std::array<std::uint8_t, crypto_sign_SECRETKEYBYTES> sk{};
  crypto_sign_seed_keypair(pk.data(), sk.data(), seed.data());
  // Taken before the signature is appended: it covers the context and the body, not itself.
  const std::vector<std::uint8_t> signedBytes = SignedBytes(token);
  std::array<std::uint8_t, kSignatureSize> signature{};
  crypto_sign_detached(signature.data(), nullptr, signedBytes.data(), signedBytes.size(),
                       sk.data());
  sodium_memzero(sk.data(), sk.size());
  token.insert(token.end(), signature.begin(), signature.end());

  std::string text(sodium_base64_encoded_len(token.size(), kVariant), '\0');
  sodium_bin2base64(text.data(), text.size(), token.data(), token.size(), kVariant);
  text.pop_back();  // the terminating NUL
  return text;
}

Result<IdToken::Claims, IdToken::Refusal> IdToken::Verify(std::string_view token,
                                                          const PublicKey& key,
                                                          std::string_view audience,
                                                          std::int64_t now,
                                                          std::string_view playerId) {
  if (token.empty() || token.size() > kMaxTextSize) return Refusal::Malformed;
  if (sodium_init() < 0) return Refusal::Malformed;
  // Decoded bytes are fewer than base64 characters, so the text's length is room enough.
  std::vector<std::uint8_t> bytes(token.size());
  std::size_t size = 0;
  const char* end = nullptr;
  // Given an end pointer, the decoder stops at a foreign character and still reports success, so
  // the comparison with the text's end is what refuses trailing characters.
  if (sodium_base642bin(bytes.data(), bytes.size(), token.data(), token.size(), nullptr, &size,
                        &end, kVariant) != 0 ||
      end != token.data() + token.size()) {
    return Refusal::Malformed;
  }
  bytes.resize(size);

  Claims claims;
  Reader reader(bytes);
  std::uint8_t version = 0;
  // The chain reads in layout order and stops at the first failure. Requiring exactly one
  // signature's length after the expiry refuses a cut token as well as one with extra bytes.
  if (!reader.Byte(version) || version != kVersion ||
      !reader.Field(claims.playerId, kMaxPlayerId) ||
      !reader.Field(claims.displayName, kMaxDisplayName) ||
      !reader.Field(claims.audience, kMaxAudience) || !reader.Int64(claims.expiresAt) ||
      bytes.size() - reader.pos() != kSignatureSize || claims.playerId.empty() ||
      claims.audience.empty()) {
    return Refusal::Malformed;
  }
  const std::span<const std::uint8_t> body(bytes.data(), reader.pos());
  const std::vector<std::uint8_t> signedBytes = SignedBytes(body);
  if (crypto_sign_verify_detached(bytes.data() + reader.pos(), signedBytes.data(),
                                  signedBytes.size(), key.data()) != 0) {
    return Refusal::BadSignature;
  }
  if (claims.audience != audience) return Refusal::WrongAudience;
  // The expiry second itself is already too late: with expiresAt 1000, a token passes at 999 and
  // is refused at 1000.
  if (now >= claims.expiresAt) return Refusal::Expired;
  if (claims.playerId != playerId) return Refusal::OtherPlayer;
  return claims;
}

}  // namespace mj
