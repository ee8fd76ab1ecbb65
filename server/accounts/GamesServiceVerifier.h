#pragma once

#include <cstdint>
#include <string>

#include "core/Result.h"

namespace mj::server {

// Checks a games-service ID token: its signature by the configured key, audience, expiry, and
// that it names the given identifier.
class GamesServiceVerifier {
 public:
  virtual ~GamesServiceVerifier() = default;
  virtual Result<void> Verify(const std::string& token, const std::string& identifier,
                              std::int64_t nowSeconds) const = 0;
};

}  // namespace mj::server
