#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "engine/Component.h"

namespace mj {

class Dispatcher;
class IGamesService;

// Signs the player in to the games service and keeps what the game server's login needs. All
// operations are class-wide; the sign-in scene polls m_SignOK and m_SignErr every frame. As a
// component it does nothing.
class googleMenu : public Component {
 public:
  // The last sign-in succeeded and m_Token holds its ID token.
  static inline bool m_SignOK = false;
  // 0 = no error; 1 = the games service refused or failed the sign-in.
  static inline std::int32_t m_SignErr = 0;
  // Identifier, display name and ID token of the last successful sign-in. The token is a
  // credential: it goes to the game server's login only, never to a log or a file.
  static inline std::string m_Account;
  static inline std::string m_nickName;
  static inline std::string m_Token;

  // Installs the games service for the whole run. With a dispatcher, the service's answer is
  // acted on there (the main thread, next frame), whichever thread it arrives on; without one,
  // where it arrives. Replaces any earlier service.
  static void InstallPlugin(std::shared_ptr<IGamesService> plugin, Dispatcher* mainThread);

  // Clears both flags, then configures the service and asks it to authenticate; the outcome
  // arrives later in m_SignOK / m_SignErr. Without a service or a local user, and when the
  // answer brings no token, it fails (m_SignErr 1).
  static void SignIn();
  static void SignOut();
  // Whether the games service reports a signed-in player.
  static bool isAuthenticated();
  // The service's answer to the authentication request.
  static void SignInCallback(bool success);

  // Back to the state of a fresh process: no service, fields empty. For tests.
  static void Reset();
};

}  // namespace mj
