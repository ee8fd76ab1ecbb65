/*
 * Runs either side of a two-message Noise NK exchange over one symmetric state. Initiator() and
 * Responder() first hash the same prologue and responder key; the initiator then writes and reads,
 * while the responder reads and writes. Each message feeds an ephemeral key, a shared secret and a
 * payload into state_, from which Split() takes this side's traffic keys. step_ enforces the turn
 * order, and failed_ blocks further messages after a failure.
 */
#include "net/NoiseHandshake.h"

#include <sodium.h>

#include <algorithm>

namespace mj {

NoiseHandshake::NoiseHandshake(bool initiator, std::span<const std::uint8_t> prologue,
                               KeyPair ephemeral)
    : initiator_(initiator), state_(kProtocolName), ephemeral_(std::move(ephemeral)) {
  state_.MixHash(prologue);
}

NoiseHandshake NoiseHandshake::Initiator(const KeyPair::PublicKey& responderStatic,
                                         std::span<const std::uint8_t> prologue,
                                         std::optional<KeyPair> ephemeral) {
  NoiseHandshake handshake(true, prologue, ephemeral ? *ephemeral : KeyPair::Generate());
  handshake.remoteStatic_ = responderStatic;
  // Both sides must hash the responder's key at this point: a client pinned to a different key
  // holds a different hash, so its message 1 does not decrypt.
  handshake.state_.MixHash(responderStatic);
  return handshake;
}

NoiseHandshake NoiseHandshake::Responder(const KeyPair& staticKey,
                                         std::span<const std::uint8_t> prologue,
                                         std::optional<KeyPair> ephemeral) {
  NoiseHandshake handshake(false, prologue, ephemeral ? *ephemeral : KeyPair::Generate());
  handshake.static_ = staticKey;
  handshake.state_.MixHash(staticKey.publicKey());
  return handshake;
}

Error NoiseHandshake::Fail(const char* why) {
  failed_ = true;
  return Error(why);
}

// Returns false with state_ untouched when the multiplication is refused; the shared secret is
// wiped on both paths.
bool NoiseHandshake::MixDh(const KeyPair& local, const KeyPair::PublicKey& remote) {
  std::array<std::uint8_t, crypto_scalarmult_BYTES> shared{};
  // Refuses a remote key of low order, whose shared secret anyone could compute.
  const bool ok = crypto_scalarmult(shared.data(), local.secretKey().data(), remote.data()) == 0;
  if (ok) state_.MixKey(shared);
  sodium_memzero(shared.data(), shared.size());
  return ok;
}

Result<std::vector<std::uint8_t>> NoiseHandshake::WriteMessage(
    std::span<const std::uint8_t> payload) {
  if (failed_) return Error("the handshake has failed");
  // step_ counts finished messages, so the initiator writes at 0 and the responder at 1. A second
  // write by the initiator finds 1 and ends the handshake.
  if (step_ != (initiator_ ? 0 : 1)) return Fail("handshake message written out of turn");
  std::vector<std::uint8_t> out(ephemeral_.publicKey().begin(), ephemeral_.publicKey().end());
  out.reserve(kOverhead + payload.size());
  // Hashed before the payload is encrypted, so the payload's tag also covers the ephemeral key,
  // which travels in clear.
  state_.MixHash(ephemeral_.publicKey());
  const bool mixed = initiator_ ? MixDh(ephemeral_, remoteStatic_)      // es
                                : MixDh(ephemeral_, remoteEphemeral_);  // ee
  if (!mixed) return Fail("unusable public key in the handshake");
  if (!state_.EncryptAndHash(payload, out)) return Fail("handshake cipher exhausted");
  ++step_;
  return out;
}

Result<std::vector<std::uint8_t>> NoiseHandshake::ReadMessage(
    std::span<const std::uint8_t> message) {
  if (failed_) return Error("the handshake has failed");
  if (step_ != (initiator_ ? 1 : 0)) return Fail("handshake message read out of turn");
  // Keeps the key copy and the subspan below inside message; a message of exactly kOverhead bytes
  // carries an empty payload.
  if (message.size() < kOverhead) return Fail("handshake message too short");
  std::copy_n(message.begin(), remoteEphemeral_.size(), remoteEphemeral_.begin());
  state_.MixHash(remoteEphemeral_);
  const bool mixed = initiator_ ? MixDh(ephemeral_, remoteEphemeral_)  // ee
                                : MixDh(*static_, remoteEphemeral_);   // es
  if (!mixed) return Fail("unusable public key in the handshake");
  auto payload = state_.DecryptAndHash(message.subspan(remoteEphemeral_.size()));
  if (!payload) return Fail("handshake message does not decrypt");
  ++step_;
  return std::move(*payload);
}

std::optional<SessionKeys> NoiseHandshake::Split() const {
  if (!IsComplete()) return std::nullopt;
  auto [initiatorKey, responderKey] = state_.Split();
  SessionKeys keys;
  // The first key belongs to the initiator's sending direction, so the sides pick crosswise and
  // one side's tx equals the other's rx.
  keys.tx = initiator_ ? initiatorKey : responderKey;
  keys.rx = initiator_ ? responderKey : initiatorKey;
  sodium_memzero(initiatorKey.data(), initiatorKey.size());
  sodium_memzero(responderKey.data(), responderKey.size());
  return keys;
}

}  // namespace mj
