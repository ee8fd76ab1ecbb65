#pragma once

#include <string>

#include "identity/IdToken.h"
#include "server/accounts/GamesServiceVerifier.h"

namespace mj::server {

// Games-service tokens in the IdToken format, signed by the configured public key for the
// configured audience.
class IdTokenVerifier final : public GamesServiceVerifier {
 public:
  IdTokenVerifier(IdToken::PublicKey key, std::string audience)
      : key_(key), audience_(std::move(audience)) {}

  std::uint8_t Verify(const std::string& token, const std::string& identifier,
                      std::int64_t nowSeconds, std::string* why) const override;

 private:
  IdToken::PublicKey key_;
  std::string audience_;
};

}  // namespace mj::server
