#pragma once

#include <string_view>

#include "app/AppSettings.h"
#include "engine/SceneRegistry.h"

namespace mj {

class Button;
class IAdNetwork;
class Lobby;
class NetService;
class SceneObject;
class World;

// The lobby's content: the wallet bar, the announcement box, the buttons of the home screen, the
// settings, rule, tournament, waiting, lottery, leave and connection-error dialogs, the rolling
// message strip and the music source, all wired to the controller.
class LobbyContent {
 public:
  static constexpr std::string_view kName = "Lobby";
  // Object names, for the tests and the scene's look.
  static constexpr const char* kSettingsBtn = "setBtn";
  static constexpr const char* kRuleBtn = "ruleBtn";
  static constexpr const char* kBoardBtn = "boardBtn";
  static constexpr const char* kCompetitionBtn = "competitionBtn";
  static constexpr const char* kOddsBtn = "oddsBtn";
  static constexpr const char* kGiftBtn = "giftBtn";
  static constexpr const char* kExitBtn = "exitBtn";
  static constexpr const char* kOutGoogleBtn = "outGoogleBtn";
  static constexpr const char* kMusicBtn = "musicBtn";
  static constexpr const char* kSoundBtn = "soundBtn";
  static constexpr const char* kVideoBtn = "VideoBtn";
  static constexpr const char* kAdsDialog = "adsDialog";
  static constexpr const char* kRuleDialog = "ruleDialog";
  static constexpr const char* kConfirmBtn = "ConfirmBtn";
  static constexpr const char* kCancelBtn = "CancelBtn";
  static constexpr const char* kCloseBtn = "CloseBtn";
  static constexpr std::string_view kMusicPath = "Sounds/m/odds1";
  static constexpr std::string_view kExitPrompt = "確定要離開大廳嗎?";
  static constexpr std::string_view kConErrPrompt = "與伺服器斷線";
  static constexpr std::string_view kLoadingPrompt = "請稍候...";

  // Builds under parent and starts the controller; ps is the connection service, ads the ad
  // network of the scene's interstitial and rewarded video (may be null: no advertisements).
  static Lobby& Build(World& world, SceneObject& parent, NetService& ps,
                      const AppSettings& settings, IAdNetwork* ads);
  // The scene as the registry builds it.
  static SceneRegistry::Builder Builder(AppSettings settings, NetService& ps, IAdNetwork* ads);
};

}  // namespace mj
