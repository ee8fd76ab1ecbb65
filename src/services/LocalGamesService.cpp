/*
 * Signs in the configured player without any outside service. InitializeInstance records what the
 * sign-in asks for, Authenticate sets the signed-in flag, and the name, id and token getters
 * depend on that flag.
 */
#include "services/LocalGamesService.h"

#include <utility>

#include "app/AppSettings.h"

namespace mj {

LocalGamesService::Config LocalGamesService::FromSettings(const AppSettings& settings) {
  Config c;
  c.playerId = settings.gamesPlayerId;
  c.displayName = settings.gamesDisplayName;
  c.failSignIn = settings.gamesFailSignIn;
  // A key that is empty or does not parse leaves signingKey unset: sign-in still works, but
  // GetIdToken returns nothing.
  if (!settings.gamesTokenSigningKey.empty()) {
    if (Result<IdToken::Seed> seed = IdToken::SeedFromHex(settings.gamesTokenSigningKey)) {
      c.signingKey = *seed;
    }
  }
  c.audience = settings.gamesTokenAudience;
  c.tokenLifetimeSeconds = settings.gamesTokenLifetimeSeconds;
  return c;
}

LocalGamesService::LocalGamesService(Config config, Clock clock)
    : config_(std::move(config)), clock_(std::move(clock)) {}

void LocalGamesService::InitializeInstance(const GamesClientConfiguration& config) {
  requested_ = config;
}

void LocalGamesService::Activate() {}

void LocalGamesService::Authenticate(std::function<void(bool success)> done) {
  // Set before the callback, which may query this service at once. A refused attempt also ends an
  // earlier sign-in.
  authenticated_ = !config_.failSignIn;
  if (done) done(authenticated_);
}

std::string LocalGamesService::LocalUserName() const {
  return authenticated_ ? config_.displayName : std::string();
}

std::string LocalGamesService::LocalUserId() const {
  return authenticated_ ? config_.playerId : std::string();
}

std::optional<std::string> LocalGamesService::GetIdToken() const {
  // A token needs a signed-in user, a signing key and a configuration that requested ID tokens.
  if (!authenticated_ || !config_.signingKey || !requested_.requestIdToken) return std::nullopt;
  IdToken::Claims claims;
  claims.playerId = config_.playerId;
  claims.displayName = config_.displayName;
  claims.audience = config_.audience;
  // Each call makes a fresh token: at clock 1000 with a lifetime of 600 it expires at 1600.
  claims.expiresAt = clock_() + config_.tokenLifetimeSeconds;
  Result<std::string> token = IdToken::Make(claims, *config_.signingKey);
  if (!token) return std::nullopt;
  return std::move(token).value();
}

}  // namespace mj
