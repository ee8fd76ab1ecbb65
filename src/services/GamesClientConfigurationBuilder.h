/*
 * Collects sign-in options in a private configuration whose flags start false; each step returns
 * the builder itself, so calls chain in any order until Build hands over the result.
 */
#pragma once

#include "services/GamesClientConfiguration.h"

namespace mj {

// Builds the client configuration of the games service step by step.
class GamesClientConfigurationBuilder {
 public:
  GamesClientConfigurationBuilder& EnableSavedGames() {
    config_.savedGames = true;
    return *this;
  }
  GamesClientConfigurationBuilder& RequestServerAuthCode(bool forceRefresh) {
    config_.requestServerAuthCode = true;
    config_.forceRefresh = forceRefresh;
    return *this;
  }
  GamesClientConfigurationBuilder& RequestIdToken() {
    config_.requestIdToken = true;
    return *this;
  }
  GamesClientConfigurationBuilder& RequestEmail() {
    config_.requestEmail = true;
    return *this;
  }
  // Returns a copy, so later steps on the builder leave configurations already built unchanged.
  GamesClientConfiguration Build() const { return config_; }

 private:
  GamesClientConfiguration config_;
};

}  // namespace mj
