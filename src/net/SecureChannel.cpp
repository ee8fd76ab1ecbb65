/*
 * Encrypts and authenticates the payloads of one link, with a key per direction and a counter per
 * channel. Seal writes the counter, ciphertext and tag; Open on the other side rebuilds the nonce
 * from channel and counter and accepts only the counter it expects next. The two sides stay in
 * step only if sealed payloads are opened in the order they were sealed, with the same channel and
 * associated data.
 */
#include "net/SecureChannel.h"

#include <sodium.h>

#include <limits>

namespace mj {

namespace {

static_assert(crypto_aead_chacha20poly1305_IETF_ABYTES == SecureChannel::kTagSize);
// MakeNonce writes up to index 4 + 7 = 11, so it needs all 12 bytes.
static_assert(crypto_aead_chacha20poly1305_IETF_NPUBBYTES == 12);
static_assert(crypto_aead_chacha20poly1305_IETF_KEYBYTES == 32);

using Nonce = std::array<std::uint8_t, crypto_aead_chacha20poly1305_IETF_NPUBBYTES>;

// The channel byte keeps nonces apart, since both channels share one key and count from 0. Channel
// 1 with counter 5 gives 01 00 00 00 05 and seven zeros.
Nonce MakeNonce(std::uint8_t channel, std::uint64_t counter) {
  Nonce nonce{};
  nonce[0] = channel;
  for (std::size_t i = 0; i < 8; ++i) {
    nonce[4 + i] = static_cast<std::uint8_t>(counter >> (8 * i));
  }
  return nonce;
}

}  // namespace

std::string_view ToString(OpenError error) {
  switch (error) {
    case OpenError::kNone:
      return "none";
    case OpenError::kTooShort:
      return "sealed payload too short";
    case OpenError::kBadChannel:
      return "unknown channel";
    case OpenError::kUnexpectedCounter:
      return "unexpected counter (replayed or reordered)";
    case OpenError::kForged:
      return "authentication failed";
  }
  return "unknown";
}

SecureChannel::SecureChannel(const SessionKeys& keys) : rxKey_(keys.rx), txKey_(keys.tx) {}

SecureChannel::~SecureChannel() {
  sodium_memzero(rxKey_.data(), rxKey_.size());
  sodium_memzero(txKey_.data(), txKey_.size());
}

bool SecureChannel::Seal(std::uint8_t channel, std::span<const std::uint8_t> ad,
                         std::span<const std::uint8_t> plain, std::vector<std::uint8_t>& out) {
  if (channel >= kChannels) return false;
  std::uint64_t& counter = sendCounter_[channel];
  // A counter is never used twice; the last value is left unused as the "spent" mark.
  if (counter == std::numeric_limits<std::uint64_t>::max()) return false;
  const Nonce nonce = MakeNonce(channel, counter);
  // Existing bytes in out are kept, and a 10-byte plain adds 8 + 10 + 16 = 34 more. plain and ad
  // must not point into out, because the resize may move its storage.
  const std::size_t start = out.size();
  out.resize(start + kCounterSize + plain.size() + kTagSize);
  for (std::size_t i = 0; i < kCounterSize; ++i) {
    out[start + i] = static_cast<std::uint8_t>(counter >> (8 * i));
  }
  unsigned long long cipherLength = 0;
  crypto_aead_chacha20poly1305_ietf_encrypt(out.data() + start + kCounterSize, &cipherLength,
                                            plain.data(), plain.size(), ad.data(), ad.size(),
                                            nullptr, nonce.data(), txKey_.data());
  ++counter;
  return true;
}

std::optional<std::vector<std::uint8_t>> SecureChannel::Open(std::uint8_t channel,
                                                             std::span<const std::uint8_t> ad,
                                                             std::span<const std::uint8_t> sealed,
                                                             OpenError* error) {
  auto refuse = [error](OpenError why) {
    if (error != nullptr) *error = why;
    return std::nullopt;
  };
  if (channel >= kChannels) return refuse(OpenError::kBadChannel);
  // Also keeps the plaintext size below from wrapping around: 24 bytes is the minimum and opens to
  // an empty plaintext.
  if (sealed.size() < kOverhead) return refuse(OpenError::kTooShort);
  std::uint64_t counter = 0;
  for (std::size_t i = 0; i < kCounterSize; ++i) {
    counter |= static_cast<std::uint64_t>(sealed[i]) << (8 * i);
  }
  // Checked before any decryption. The counter is still unauthenticated here, but it forms part of
  // the nonce, so an altered one that happened to match would fail the tag.
  if (counter != receiveCounter_[channel]) return refuse(OpenError::kUnexpectedCounter);
  const auto cipher = sealed.subspan(kCounterSize);
  const Nonce nonce = MakeNonce(channel, counter);
  std::vector<std::uint8_t> plain(cipher.size() - kTagSize);
  unsigned long long plainLength = 0;
  if (crypto_aead_chacha20poly1305_ietf_decrypt(plain.data(), &plainLength, nullptr, cipher.data(),
                                                cipher.size(), ad.data(), ad.size(), nonce.data(),
                                                rxKey_.data()) != 0) {
    return refuse(OpenError::kForged);
  }
  // Moves only after the tag has verified; otherwise a forged payload with the right counter would
  // make the genuine one be refused.
  ++receiveCounter_[channel];
  if (error != nullptr) *error = OpenError::kNone;
  return plain;
}

std::uint64_t SecureChannel::NextSendCounter(std::uint8_t channel) const {
  // An unknown channel reports 0, the same as a channel that has sent nothing yet.
  return channel < kChannels ? sendCounter_[channel] : 0;
}

std::uint64_t SecureChannel::NextReceiveCounter(std::uint8_t channel) const {
  return channel < kChannels ? receiveCounter_[channel] : 0;
}

}  // namespace mj
