#pragma once

#include <functional>
#include <optional>
#include <string>

#include "services/GamesClientConfiguration.h"

namespace mj {

// The games-service SDK as googleMenu uses it. LocalGamesService is ours; tests script one.
class IGamesService {
 public:
  virtual ~IGamesService() = default;

  virtual void InitializeInstance(const GamesClientConfiguration& config) = 0;
  // Makes this service the engine's social platform.
  virtual void Activate() = 0;

  // Whether the engine has a local user to authenticate.
  virtual bool HasLocalUser() const = 0;
  // Starts the interactive sign-in of the local user; `done` is called once with the outcome,
  // on any thread and at any later time (or before this returns).
  virtual void Authenticate(std::function<void(bool success)> done) = 0;
  virtual std::string LocalUserName() const = 0;
  virtual std::string LocalUserId() const = 0;
  // The local user's ID token; nothing when there is none. May throw.
  virtual std::optional<std::string> GetIdToken() const = 0;

  virtual bool IsAuthenticated() const = 0;
  virtual void SignOut() = 0;
};

}  // namespace mj
