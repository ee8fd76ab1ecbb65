#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "core/Result.h"

namespace mj {

// The ID token of the local games service: who signed in, for which audience, until when,
// signed with Ed25519. The client's games service makes it; the game server verifies it with
// the public key alone. docs/id-token.md gives the byte and text format.
class IdToken {
 public:
  // The signer's 32-byte secret seed (the public key follows from it) and the public key.
  using Seed = std::array<std::uint8_t, 32>;
  using PublicKey = std::array<std::uint8_t, 32>;

  // Field limits, in bytes of UTF-8.
  static constexpr std::size_t kMaxPlayerId = 128;
  static constexpr std::size_t kMaxDisplayName = 128;
  static constexpr std::size_t kMaxAudience = 128;
  // No token text longer than this is decoded.
  static constexpr std::size_t kMaxTextSize = 1024;

  struct Claims {
    std::string playerId;        // the games-service player identifier; not empty
    std::string displayName;     // may be empty
    std::string audience;        // who the token is for; not empty
    std::int64_t expiresAt = 0;  // seconds since the Unix epoch; valid while now < expiresAt
  };

  // Why a token was refused.
  enum class Refusal {
    Malformed,     // not a token of this format: size, text, layout or field limits
    BadSignature,  // not signed by the key given (forged or altered)
    WrongAudience,
    Expired,
    OtherPlayer,  // a valid token, but for another player identifier
  };

  // 64 hex digits, either case; an error (naming no digits) otherwise.
  static Result<Seed> SeedFromHex(std::string_view hex);
  static PublicKey PublicKeyOf(const Seed& seed);

  // The token text for the claims; an error when a field is empty where it must not be or
  // over its limit.
  static Result<std::string> Make(const Claims& claims, const Seed& seed);

  // The claims of a token signed by `key`, for `audience`, not expired at `now` (seconds since
  // the Unix epoch) and naming `playerId`; otherwise the first reason to refuse it, checked in
  // the order of Refusal.
  static Result<Claims, Refusal> Verify(std::string_view token, const PublicKey& key,
                                        std::string_view audience, std::int64_t now,
                                        std::string_view playerId);
};

std::string_view ToString(IdToken::Refusal refusal);

}  // namespace mj
