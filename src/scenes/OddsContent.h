#pragma once

#include <string>
#include <string_view>

#include "engine/SceneRegistry.h"

namespace mj {

struct AppSettings;
class Button;
class IAdNetwork;
class IInterstitial;
class NetService;
class Odds;
class SceneObject;
class World;

// The bet table's content: the two balances, the stake and the big stake with the stake button,
// the payout table of the eight reward tiers, the big-slam notice and marker, the background,
// the start and back buttons, the video control, the rolling message panel, and the waiting,
// maintenance, exit and connection-error dialogs, all wired to the controller.
class OddsContent {
 public:
  static constexpr std::string_view kName = "Odds";
  // Object names, for the tests and the scene's look.
  static constexpr const char* kBetBtn = "betBtn";
  static constexpr const char* kStartBtn = "startBtn";
  static constexpr const char* kLobbyBtn = "lobbyBtn";
  static constexpr const char* kAdBtn = "AdBtn";
  static constexpr const char* kGiftBtn = "giftBtn";
  static constexpr const char* kAdsDialog = "adsDialog";
  static constexpr const char* kAdsYesBtn = "adsYesBtn";
  static constexpr const char* kAdsNoBtn = "adsNoBtn";
  static constexpr const char* kConfirmBtn = "ConfirmBtn";
  static constexpr const char* kCancelBtn = "CancelBtn";
  static constexpr const char* kRollPanel = "TextRollPanel";

  static constexpr std::string_view kExitPrompt = "確定要回到大廳嗎?";
  static constexpr std::string_view kConErrPrompt = "與伺服器斷線";
  static constexpr std::string_view kLoadingPrompt = "等待入座...";
  static constexpr std::string_view kMaintainPrompt = "伺服器維護中";
  static constexpr std::string_view kBigNotice = "大滿貫桌: 押注固定";

  // Where the rewarded video comes from; without a network no video loads.
  struct Video {
    IAdNetwork* network = nullptr;
    std::string androidPlacement = "Android_Rewarded";
    std::string iosPlacement = "iOS_Rewarded";

    static Video From(const AppSettings& settings, IAdNetwork* network);
  };

  // Builds under parent and starts the controller; ps is the connection service, ad the
  // scene's interstitial (may be null).
  static Odds& Build(World& world, SceneObject& parent, NetService& ps, IInterstitial* ad,
                     const Video& video);
  // The same without a video.
  static Odds& Build(World& world, SceneObject& parent, NetService& ps, IInterstitial* ad);
  // The scene as the registry builds it.
  static SceneRegistry::Builder Builder(NetService& ps, IInterstitial* ad, Video video);
};

}  // namespace mj
