#pragma once

#include <cstdint>
#include <string>

namespace mj::server {

// Checks a games-service ID token: its signature by the configured key, audience, expiry, and
// that it names the given identifier.
class GamesServiceVerifier {
 public:
  virtual ~GamesServiceVerifier() = default;
  // 0 when the token holds; otherwise the LoginReason to answer, with why for the log.
  virtual std::uint8_t Verify(const std::string& token, const std::string& identifier,
                              std::int64_t nowSeconds, std::string* why) const = 0;
};

}  // namespace mj::server
