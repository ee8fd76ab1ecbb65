/*
 * Checks a token with IdToken and turns each kind of refusal into its own login reason, with text
 * for the log.
 */
#include "server/accounts/IdTokenVerifier.h"

#include "server/accounts/LoginReason.h"

namespace mj::server {

std::uint8_t IdTokenVerifier::Verify(const std::string& token, const std::string& identifier,
                                     std::int64_t nowSeconds, std::string* why) const {
  auto claims = IdToken::Verify(token, key_, audience_, nowSeconds, identifier);
  if (claims) return 0;
  *why = std::string("games-service token refused: ") + std::string(ToString(claims.error()));
  switch (claims.error()) {
    case IdToken::Refusal::Malformed:
      return LoginReason::kBadToken;
    case IdToken::Refusal::BadSignature:
      return LoginReason::kForgedToken;
    case IdToken::Refusal::WrongAudience:
      return LoginReason::kWrongAudience;
    case IdToken::Refusal::Expired:
      return LoginReason::kExpiredToken;
    case IdToken::Refusal::OtherPlayer:
      return LoginReason::kOtherPlayer;
  }
  // Reached only for a value outside the cases above. It must not be 0, which the caller reads as
  // a token that holds.
  return LoginReason::kBadToken;
}

}  // namespace mj::server
