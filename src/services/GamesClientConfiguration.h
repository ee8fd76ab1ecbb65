#pragma once

namespace mj {

// What a sign-in asks of the games service; GamesClientConfigurationBuilder makes one.
struct GamesClientConfiguration {
  bool savedGames = false;
  bool requestServerAuthCode = false;
  bool forceRefresh = false;
  bool requestIdToken = false;
  bool requestEmail = false;
};

}  // namespace mj
