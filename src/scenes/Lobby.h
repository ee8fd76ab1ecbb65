#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <utility>

#include "app/AdSceneChange.h"
#include "app/AppSettings.h"
#include "app/Scenes.h"
#include "app/SharedEvents.h"
#include "app/getMJServerMsg.h"
#include "engine/Component.h"
#include "net/NetService.h"
#include "net/SceneHandlers.h"
#include "protocol/LotteryResult.h"
#include "protocol/PrizeClaim.h"
#include "protocol/RecordPrefix.h"
#include "scenes/MainThreadGate.h"

namespace mj {

class AudioSource;
class Competition;
class IInterstitial;
class NetPump;
class RankTable;
class SceneObject;
class Slider;
class TextRollPanel;
class VideoAdsButton;

// The controller of the lobby, the home screen between sign-in and the bet table: the wallet,
// the announcement, the music and sound settings, the rules, the tournament panel, the
// rewarded video, the prize-claim mail, and the ways on (a seat at the bet table) and out
// (back to sign-in). It keeps the link that sign-in opened and pumps it every frame, and from
// a thread of its own while the app is paused.
class Lobby : public Component {
 public:
  static constexpr std::string_view kRulePath = "/mahjong/rule.json";
  // A rule document later than this is not waited for.
  static constexpr float kRuleSeconds = 10.0f;
  // Red gems from which the award is asked for.
  static constexpr std::int32_t kRedGemAwardMin = 500;
  static constexpr std::string_view kMusicKey = "music";
  static constexpr std::string_view kSoundKey = "sound";
  static constexpr std::string_view kMusicVolKey = "musicvol";
  static constexpr std::string_view kSoundVolKey = "soundvol";
  static constexpr std::string_view kMusicTag = "Background Music";

  struct Config {
    std::string ruleUrl;
    bool allowPlainHttp = false;

    static Config From(const AppSettings& settings);
  };

  // ps is the connection service (Global::PS in the app).
  Lobby(NetService& ps, Config config);
  ~Lobby() override;
  Lobby(const Lobby&) = delete;
  Lobby& operator=(const Lobby&) = delete;

  // Set in the scene, before it starts. Texts are objects with a TextLabel on them or below.
  SceneObject* m_KindName = nullptr;
  SceneObject* m_SliverCoin = nullptr;
  SceneObject* m_GoldCoin = nullptr;
  SceneObject* m_RgemText = nullptr;
  SceneObject* m_Board = nullptr;
  SceneObject* m_AnnouncBox = nullptr;
  SceneObject* exitDialog = nullptr;
  SceneObject* m_setDialog = nullptr;
  SceneObject* m_musicBtn = nullptr;
  SceneObject* m_sountBtn = nullptr;
  SceneObject* m_dismusicImg = nullptr;
  SceneObject* m_dissoundImg = nullptr;
  Slider* m_MusicSlider = nullptr;
  Slider* m_SoundSlider = nullptr;
  SceneObject* m_ruleText = nullptr;
  SceneObject* m_CompetitionDialog = nullptr;
  SceneObject* m_Competition = nullptr;  // carries the Competition
  SceneObject* m_RankTable = nullptr;    // carries the RankTable
  SceneObject* m_LoadingDialog = nullptr;
  SceneObject* m_conErrDialog = nullptr;
  SceneObject* m_GiftBtn = nullptr;
  TextRollPanel* m_TextRollPanel = nullptr;
  SceneObject* m_VideoBtn = nullptr;  // carries the VideoAdsButton
  SceneObject* m_LotAwardDlg = nullptr;
  SceneObject* m_LotAwardText = nullptr;
  SceneObject* m_outGoogleBtn = nullptr;
  SceneObject* m_googleExitTipText = nullptr;
  IInterstitial* AdsInterstital = nullptr;

  // The rule fetch: 1 while one is awaited, else 0.
  std::unique_ptr<getMJServerMsg> getRuleMsg;
  std::int32_t ruleStage = 0;
  float ruleGetTime = 0.0f;

  // Prize-claim data from the server (main thread).
  std::string gem_email;
  std::string gem_account;
  std::string gem_uuid;

  // Written by the connection handler, which may run on the pump thread.
  std::atomic<bool> zuConnect{false};
  std::atomic<bool> zuConErr{false};

  // Controls.
  void MusicOnOff();
  void SoundOnOff();
  void SetMusicSlider();
  void SetSoundSlider();
  void getRuleTab();
  // Shows the rules document in the rule dialog, a window of lines at a time.
  void ShowRules(const std::string& text);
  void CompetitionBtn();
  void toOdds();
  void SendEmail();
  void sendRedGemtoAward();
  void ExitOKBtn();
  // The connection-error dialog's confirm: back to sign-in.
  void ConErrOKBtn();
  void outGoogleBtn();

  // The event handler, on whichever thread pumps the link.
  void doEvent(std::uint8_t kind, const ParameterTable& table);

  Scenes m_gotoScene() const { return sceneChange_.m_gotoScene; }
  AudioSource* music() const { return music_; }

 protected:
  void Awake() override;
  void Start() override;
  void Update() override;
  void OnApplicationPause(bool paused) override;
  void OnDestroy() override;

 private:
  VideoAdsButton* Video() const;
  void SetMSBtn();
  void updateRule();
  void WriteWallet();
  void ShowPrizeClaim(RecordPrefix<PrizeClaim> claim);
  void ShowLottery(const LotteryResult& lottery);
  void gotoSceneFirstAD(Scenes scene);
  // Scene effects of an event: at once on the main thread, else at the next frame there.
  void OnMain(std::function<void()> effect) { gate_.Run(*this, std::move(effect)); }
  void AddHandlers();
  void RemoveHandlers();

  NetService& ps_;
  Config config_;
  AdSceneChange sceneChange_;
  SharedEvents shared_;
  AudioSource* music_ = nullptr;
  // Taken in Awake; the event handler hands event 6 to them on whichever thread pumps.
  Competition* competition_ = nullptr;
  RankTable* rankTable_ = nullptr;
  std::unique_ptr<NetPump> pump_;
  MainThreadGate gate_;
  SceneHandlers handlers_;
};

}  // namespace mj
