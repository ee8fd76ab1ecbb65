#pragma once

#include <string_view>

namespace mj {

class Button;
class GM;
class NetService;
class SceneObject;
class World;

// The operator console's scene: the message entry and the buttons of the seven requests, the
// status report, the gift toggle, the interstitial drop-down, the line that says why a number
// entry sent nothing, the rolling message strip, the connection-error dialog and the way out,
// all wired to the controller. Laid out in design pixels.
class GMContent {
 public:
  static constexpr std::string_view kConErrPrompt = "與伺服器斷線";
  // Names of the controls, for tests and for the scene's own look.
  static constexpr const char* kSendMessageBtn = "SendMessageBtn";
  static constexpr const char* kKickAllBtn = "KickAllBtn";
  static constexpr const char* kGetDataBtn = "GetDataBtn";
  static constexpr const char* kMaintainBtn = "MaintainBtn";
  static constexpr const char* kGiftEvent0Btn = "GiftEvent0Btn";
  static constexpr const char* kGiftMinuteBtn = "GiftMinuteBtn";
  static constexpr const char* kAdsInterModeBtn = "AdsInterModeBtn";
  static constexpr const char* kExitBtn = "ExitBtn";
  static constexpr const char* kConfirmBtn = "ConfirmBtn";

  // Builds under parent (active) and wakes the controller; ps is the connection service.
  static GM& Build(World& world, SceneObject& parent, NetService& ps);
};

}  // namespace mj
