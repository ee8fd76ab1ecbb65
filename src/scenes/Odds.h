#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string_view>
#include <utility>

#include "app/AdSceneChange.h"
#include "app/GameDataManager.h"
#include "app/IInterstitial.h"
#include "app/Scenes.h"
#include "app/SharedEvents.h"
#include "engine/Color.h"
#include "engine/Component.h"
#include "net/NetService.h"
#include "net/SceneHandlers.h"
#include "scenes/MainThreadGate.h"
#include "wire/ParameterTable.h"

namespace mj {

class AudioSource;
class NetPump;
class SceneObject;
class SpriteRenderer;
class TextLabel;
class TextRollPanel;
class VideoAdsButton;

// The controller of the bet table: the player picks a stake, sees what each reward tier pays at
// it, may watch a rewarded video for silver coins when short of them, and asks the server for a
// seat; the server's answer leads to the table. Handlers store what the server sends at once;
// what they do to scene objects from the pause-time pump thread happens on the next frame.
class Odds : public Component {
 public:
  static constexpr const char* kBetPref = "bet";
  static constexpr const char* kMusicPath = "Sounds/m/odds1";
  static constexpr const char* kBigMusicPath = "Sounds/m/bodds1";
  static constexpr std::string_view kAdReadyText = "看影片拿銀幣";
  static constexpr std::string_view kAdWaitText = "等待影片...";
  // The coins the video offer names; the server decides what is paid.
  static constexpr int kVideoOfferCoins = 100;
  static constexpr std::size_t kTiers = 8;

  // The background's two tones and the card tint, per kind of table.
  struct Look {
    Color color;
    Color color2;
    Color card;
  };
  static const Look kOrdinaryLook;
  static const Look kBigLook;

  // True while the last bet table entered was a big-slam one; the table reads it through the
  // player state.
  static inline bool& g_OddsBigMode = GameDataManager::g_OddsBigMode;
  // The last countdown written into the video control's label; kept across visits.
  static inline std::int32_t oldsec = 0;

  // The connection service (Global::PS in the app).
  explicit Odds(NetService& ps);
  ~Odds() override;
  Odds(const Odds&) = delete;
  Odds& operator=(const Odds&) = delete;

  // Set in the scene, before it starts.
  SceneObject* exitDialog = nullptr;
  SceneObject* bigdismsg = nullptr;
  SceneObject* creditImg = nullptr;
  TextLabel* m_creditImg = nullptr;
  SceneObject* goldcoinImg = nullptr;
  TextLabel* m_goldcoinImg = nullptr;
  SceneObject* betImg = nullptr;
  TextLabel* m_betImg = nullptr;
  SceneObject* bigbetImg = nullptr;
  TextLabel* m_bigbetImg = nullptr;
  SceneObject* LoadingDialog = nullptr;
  SceneObject* conErrDialog = nullptr;
  SceneObject* BigMode = nullptr;
  SceneObject* maintainDialog = nullptr;
  SceneObject* m_betBtn = nullptr;
  SceneObject* m_AdBtn = nullptr;          // carries a Button
  SceneObject* m_AdText = nullptr;         // carries a TextLabel
  SceneObject* m_giftBtn = nullptr;        // carries the VideoAdsButton
  SceneObject* m_TextRollPanel = nullptr;  // carries the TextRollPanel
  IInterstitial* AdsInterstital = nullptr;

  // Found by the controller when the scene starts: the payout labels "bet0".."bet7" and the
  // background "back".
  std::array<TextLabel*, kTiers> betTable{};
  SpriteRenderer* back = nullptr;
  AudioSource* m_Music = nullptr;

  // Written by the connection handler, which may run on the pump thread.
  std::atomic<bool> zuConnect{false};
  std::atomic<bool> zuConErr{false};
  // Held by the pump thread for its whole loop.
  std::mutex net_locker;

  // Controls.
  void pressBet();
  void pressStart();
  void toLobby();
  void disOKBtn();
  // The video control: opens the offer of the video button when a video is ready.
  void pressAd();

  // The big stake of g_bet (g_bigBet).
  static void setBet();
  void MusicInit();
  void gotoSceneFirstAD(Scenes scene);

  // The handlers; on whichever thread pumps the link.
  void doConnectEvent(bool status);
  void doResponse(std::uint8_t kind, const ParameterTable& table);
  void doEvent(std::uint8_t kind, const ParameterTable& table);

  Scenes m_gotoScene() const { return sceneChange_.m_gotoScene; }
  VideoAdsButton* giftButton() const;
  NetPump* pump() const { return pump_.get(); }

 protected:
  void Awake() override;
  void Start() override;
  void Update() override;
  void OnApplicationPause(bool paused) override;
  void OnDestroy() override;

 private:
  void WriteCredit();
  void WritePayouts();
  void WriteStakes();
  void ApplyLook();
  void VideoControl();
  SceneObject* FindInScene(std::string_view name) const;
  // Runs effect now on the main thread, or posts it there from another thread.
  void OnMain(std::function<void()> effect) { gate_.Run(*this, std::move(effect)); }
  void AddHandlers();
  void RemoveHandlers();

  NetService& ps_;
  AdSceneChange sceneChange_;
  SharedEvents shared_;
  std::unique_ptr<NetPump> pump_;
  MainThreadGate gate_;
  TextRollPanel* rollPanel_ = nullptr;  // found on the main thread when the scene starts
  SceneHandlers handlers_;
};

}  // namespace mj
