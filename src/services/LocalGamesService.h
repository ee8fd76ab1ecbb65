#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "identity/IdToken.h"
#include "services/IGamesService.h"

namespace mj {

struct AppSettings;

// Our own games service: it signs in one configured identity (or refuses, when so configured)
// and issues ID tokens signed with its Ed25519 key, which the game server verifies with the
// public key alone.
class LocalGamesService : public IGamesService {
 public:
  // Seconds since the Unix epoch.
  using Clock = std::function<std::int64_t()>;

  struct Config {
    std::string playerId = "local-player";
    std::string displayName = "local player";
    bool failSignIn = false;
    std::optional<IdToken::Seed> signingKey;  // none: no ID token is issued
    std::string audience = "mahjong13";
    std::int64_t tokenLifetimeSeconds = 600;
  };
  static Config FromSettings(const AppSettings& settings);

  LocalGamesService(Config config, Clock clock);

  void InitializeInstance(const GamesClientConfiguration& config) override;
  void Activate() override;
  bool HasLocalUser() const override { return true; }
  // Answers at once; googleMenu hands the answer to the main thread's next frame.
  void Authenticate(std::function<void(bool success)> done) override;
  std::string LocalUserName() const override;
  std::string LocalUserId() const override;
  std::optional<std::string> GetIdToken() const override;
  bool IsAuthenticated() const override { return authenticated_; }
  void SignOut() override { authenticated_ = false; }

  // What the last InitializeInstance asked for.
  const GamesClientConfiguration& configuration() const { return requested_; }

 private:
  Config config_;
  Clock clock_;
  GamesClientConfiguration requested_;
  bool authenticated_ = false;
};

}  // namespace mj
