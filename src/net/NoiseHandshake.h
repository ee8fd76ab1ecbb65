#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "core/Result.h"
#include "net/KeyPair.h"
#include "net/NoiseSymmetricState.h"
#include "net/SessionKeys.h"

namespace mj {

// The Noise NK handshake, Noise_NK_25519_ChaChaPoly_BLAKE2b: the initiator (the client) knows
// the responder's (the server's) static key in advance; the responder knows nothing of the
// initiator.
//
//   <- s          (known beforehand: the pinned key)
//   ...
//   -> e, es      message 1, with its payload sealed to the responder's static key
//   <- e, ee      message 2; afterwards both sides Split() into transport keys
//
// Both sides bring a fresh ephemeral key, so every session has keys of its own: a recorded
// message 1 replayed to the server opens a new session whose keys the replayer cannot know,
// and only the holder of the static secret key can produce a message 2 that opens. The
// payload of message 1 can be replayed by anyone who recorded it, so it carries nothing
// secret.
class NoiseHandshake {
 public:
  static constexpr std::string_view kProtocolName = "Noise_NK_25519_ChaChaPoly_BLAKE2b";
  // What a handshake message adds to its payload: the ephemeral key and the tag.
  static constexpr std::size_t kOverhead = KeyPair::kKeySize + NoiseSymmetricState::kTagLength;

  // The ephemeral key is fresh unless a test gives one.
  static NoiseHandshake Initiator(const KeyPair::PublicKey& responderStatic,
                                  std::span<const std::uint8_t> prologue,
                                  std::optional<KeyPair> ephemeral = std::nullopt);
  static NoiseHandshake Responder(const KeyPair& staticKey, std::span<const std::uint8_t> prologue,
                                  std::optional<KeyPair> ephemeral = std::nullopt);

  // The initiator writes message 1 and reads message 2; the responder the other way round.
  // A failure (a message out of turn, a key of low order, a tag that does not verify) ends
  // the handshake for good.
  Result<std::vector<std::uint8_t>> WriteMessage(std::span<const std::uint8_t> payload);
  Result<std::vector<std::uint8_t>> ReadMessage(std::span<const std::uint8_t> message);

  bool IsComplete() const { return step_ == 2 && !failed_; }
  // The transport keys of this side (tx seals what it sends); empty before completion.
  std::optional<SessionKeys> Split() const;

 private:
  NoiseHandshake(bool initiator, std::span<const std::uint8_t> prologue, KeyPair ephemeral);
  bool MixDh(const KeyPair& local, const KeyPair::PublicKey& remote);
  Error Fail(const char* why);

  bool initiator_;
  NoiseSymmetricState state_;
  KeyPair ephemeral_;
  std::optional<KeyPair> static_;  // the responder's own
  KeyPair::PublicKey remoteStatic_{};
  KeyPair::PublicKey remoteEphemeral_{};
  int step_ = 0;  // messages done
  bool failed_ = false;
};

}  // namespace mj
