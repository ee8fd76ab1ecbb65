#pragma once

#include <cstdint>

namespace mj::server {

// Key 1 of a refused login (event 2, result 5). 6 and 7 are the ones the client names; the
// others it shows as a failure code, so each cause has one number of its own.
struct LoginReason {
  static constexpr std::uint8_t kNoAccount = 1;        // no account has that name
  static constexpr std::uint8_t kWrongPassword = 2;    // the device password does not match
  static constexpr std::uint8_t kBadToken = 3;         // the games-service token is malformed
  static constexpr std::uint8_t kTooManyFailures = 4;  // rate limit, per address or account
  static constexpr std::uint8_t kBadRequest = 5;       // a key missing, mistyped or malformed
  static constexpr std::uint8_t kServerFull = 6;
  static constexpr std::uint8_t kMaintenance = 7;      // minutes in key 2
  static constexpr std::uint8_t kStoreFailure = 8;     // the server could not read or write
  static constexpr std::uint8_t kGamesServiceOff = 9;  // no games-service key configured
  static constexpr std::uint8_t kNotSealed = 10;       // sent without SendE
  static constexpr std::uint8_t kForgedToken = 11;     // not signed by the configured key
  static constexpr std::uint8_t kWrongAudience = 12;   // the token is for another audience
  static constexpr std::uint8_t kExpiredToken = 13;
  static constexpr std::uint8_t kOtherPlayer = 14;  // the token names another identifier
};

}  // namespace mj::server
