#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "server/accounts/DevicePasswords.h"
#include "server/store/Store.h"

namespace mj::server {

class GamesServiceVerifier;

// Registration and login against the store. Blocking (argon2id, store reads and writes):
// called on the worker pool; holds no state of its own, so any thread may call it.
class AccountService {
 public:
  struct Settings {
    Wallet newAccountWallet{1000, 0, 0, 0};
  };
  struct RegisterOutcome {
    bool registered = false;
    std::string password;  // sent once, never stored or logged
    std::string why;       // for the log when refused
  };
  struct LoginOutcome {
    std::optional<Account> account;  // set on success
    std::uint8_t reason = 0;         // a LoginReason when refused
    std::string why;
    std::string warning;  // for the log: an old hash that could not be replaced
  };

  AccountService(Store& store, Settings settings, const GamesServiceVerifier* verifier,
                 DevicePasswords passwords)
      : store_(store), settings_(settings), verifier_(verifier), passwords_(passwords) {}

  RegisterOutcome RegisterDevice(const std::string& name, const std::string& nickname);
  LoginOutcome LoginDevice(const std::string& name, const std::string& password);
  // Creates the account on first sight of a verified identifier.
  LoginOutcome LoginGamesService(const std::string& identifier, const std::string& nickname,
                                 const std::string& token, std::int64_t nowSeconds);

  // Field checks, cheap enough for the game thread.
  static bool IsDeviceName(const std::string& name);  // lower-case 8-4-4-4-12 hex GUID
  static bool IsNickname(const std::string& nickname);

 private:
  Store& store_;
  Settings settings_;
  const GamesServiceVerifier* verifier_;
  DevicePasswords passwords_;
};

}  // namespace mj::server
