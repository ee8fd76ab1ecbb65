#pragma once

#include <cstdint>

namespace mj::server {

// Key 1 of a refused login (event 2, result 5). 6 and 7 are the ones the client names; the
// others it shows as a failure code, so each cause has one number of its own.
struct LoginReason {
  static constexpr std::uint8_t kNoAccount = 1;        // no account has that name
  static constexpr std::uint8_t kWrongPassword = 2;    // the device password does not match
  static constexpr std::uint8_t kBadToken = 3;         // the games-service token did not verify
  static constexpr std::uint8_t kTooManyFailures = 4;  // rate limit, per address or account
  static constexpr std::uint8_t kBadRequest = 5;       // a key missing, mistyped or malformed
  static constexpr std::uint8_t kServerFull = 6;
  static constexpr std::uint8_t kMaintenance = 7;      // minutes in key 2
  static constexpr std::uint8_t kStoreFailure = 8;     // the server could not read or write
  static constexpr std::uint8_t kGamesServiceOff = 9;  // no games-service key configured
  static constexpr std::uint8_t kNotSealed = 10;       // sent without SendE
};

}  // namespace mj::server
