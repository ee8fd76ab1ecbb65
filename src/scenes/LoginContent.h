#pragma once

#include <string_view>

#include "app/AppSettings.h"
#include "engine/SceneRegistry.h"

namespace mj {

class Button;
class IAdNetwork;
class Login;
class NetService;
class SceneObject;
class World;

// The sign-in scene's content: the two account buttons, the store link of the other game, the
// hidden operator button, the exit button, and the progress dialog with its text and confirm
// button, all wired to the controller.
class LoginContent {
 public:
  static constexpr std::string_view kName = "Login";
  // Object names, for the tests and the scene's look.
  static constexpr const char* kGoogleBtn = "google_Login_btn";
  static constexpr const char* kDeviceBtn = "device_Login_btn";
  static constexpr const char* kKolbBtn = "kolbBtn";
  static constexpr const char* kGMBtn = "GMBtn";
  static constexpr const char* kExitBtn = "ExitBtn";
  static constexpr const char* kDialog = "loginDialog";
  static constexpr const char* kOkBtn = "okBtn";

  // Builds under parent and starts the controller; ps is the connection service, ads the ad
  // network (may be null: no interstitial then, and scene changes go ahead at once). The scene's
  // interstitial is loaded by the initializer beside it once the network is ready.
  static Login& Build(World& world, SceneObject& parent, NetService& ps,
                      const AppSettings& settings, IAdNetwork* ads);
  // The scene as the registry builds it.
  static SceneRegistry::Builder Builder(AppSettings settings, NetService& ps, IAdNetwork* ads);
};

}  // namespace mj
