#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "app/AdSceneChange.h"
#include "app/AppSettings.h"
#include "app/IInterstitial.h"
#include "app/Scenes.h"
#include "app/getMJServerMsg.h"
#include "engine/Component.h"
#include "net/ClientPeer.h"
#include "net/NetService.h"
#include "net/SceneHandlers.h"
#include "protocol/LoginReply.h"
#include "protocol/RecordPrefix.h"
#include "protocol/Registered.h"
#include "scenes/MainThreadGate.h"
#include "wire/ParameterTable.h"

namespace mj {

class NetPump;
class SceneObject;
class TextLabel;

// The controller of the sign-in scene: checks the version document, signs a games-service
// player in, connects to the game server it names, registers a new device account, logs in,
// copies the player state of the reply and hands the open link to the lobby (or the operator
// console) through an interstitial. Server callbacks set fields that the per-frame update acts
// on; only final messages and the saving of the device account happen in the callback, and a
// final message that the pause-time pump delivers reaches the dialog on the next frame.
class Login : public Component {
 public:
  // m_Status.
  static constexpr std::int32_t _LOGIN_NULL = 0;
  static constexpr std::int32_t _NEWVERSION = 1;
  static constexpr std::int32_t _LOGIN_GOOGLE = 2;
  static constexpr std::int32_t _GET_GOOGLE_DATA = 3;
  static constexpr std::int32_t _LOGIN_END = 4;
  static constexpr std::int32_t _ZU_STAGE = 5;
  static constexpr std::int32_t _LOGIN_VER = 6;
  static constexpr std::int32_t _LOGIN_WEB = 7;
  // zu_Status; 0 is idle.
  static constexpr std::int32_t _ZU_REGISTER = 1;
  static constexpr std::int32_t _ZU_WAIT_REGISTER = 2;
  static constexpr std::int32_t _ZU_LOGIN = 3;
  static constexpr std::int32_t _ZU_WAIT_LOGIN = 4;
  static constexpr std::int32_t _ZU_LOBBY = 5;
  static constexpr std::int32_t _ZU_TABLE = 6;  // back to a hand that holds the seat

  static constexpr std::string_view kVersionPath = "/mahjong/ver.json";
  static constexpr std::string_view kServerName = "ZUServer";
  static constexpr std::string_view kStoreUrl = "market://details?id=vorn.game.pelkor2";
  static constexpr std::string_view kOtherGameUrl = "market://details?id=vorn.game.kolb";
  static constexpr float kFetchSeconds = 4.0f;
  static constexpr std::int32_t kMaxFetches = 7;
  static constexpr std::int32_t kGuestNumbers = 90000000;

  // What the scene takes from the build settings.
  struct Config {
    std::string versionUrl;
    bool allowPlainHttp = false;
    std::int32_t operatorTapCount = 5;
    std::int32_t installedVersionCode = 1;
    // Used for the connection to the game server: the pinned key, the handshake's limit.
    ClientPeerSettings peer;

    static Config From(const AppSettings& settings);
  };

  Login(NetService& ps, Config config);
  ~Login() override;
  Login(const Login&) = delete;
  Login& operator=(const Login&) = delete;

  // Set by the scene content before the scene starts.
  SceneObject* m_loginDialog = nullptr;
  SceneObject* m_loginMessage = nullptr;
  TextLabel* m_message = nullptr;
  SceneObject* m_okBtn = nullptr;
  SceneObject* m_gAccText = nullptr;  // reserved for the games-service account; not written
  IInterstitial* AdsInterstital = nullptr;

  // Written by the event handlers, which may run on the pump thread.
  std::atomic<std::int32_t> m_Status{_LOGIN_NULL};
  std::atomic<std::int32_t> zu_Status{0};
  std::atomic<bool> zuConnect{false};
  std::atomic<std::int32_t> zuConErr{0};

  std::unique_ptr<getMJServerMsg> getServerMsg;
  std::int32_t getServerCnt = 0;
  std::string m_ServerIP;
  std::int32_t m_ServerPort = 0;
  std::int32_t m_gmbtn_cnt = 0;

  // Buttons.
  void google_Login_btn() { AccountLogin(1); }
  void device_Login_btn() { AccountLogin(0); }
  void okBtn();
  void ShowLoginDialog(bool s);
  void GMBtn() { ++m_gmbtn_cnt; }
  void kolbBtn();
  void Exit();
  void AccountLogin(int acc_kind);

  Scenes m_gotoScene() const { return sceneChange_.m_gotoScene; }
  const Config& config() const { return config_; }

 protected:
  void Awake() override;
  void Start() override;
  void Update() override;
  void OnApplicationPause(bool paused) override;
  void OnDestroy() override;

 private:
  void VersionCheck(float dt);
  void ReadVersionDocument();
  void ShowDownloadNewVersion();
  void initZUConnect();
  bool ZUUpdate();
  void doEvent(std::uint8_t code, const ParameterTable& table);
  void RegisterResult(const Registered& registered);
  void LoginResult(const ParameterTable& table);
  // Stores the members read, in key order; the rest only when the reply is complete.
  void LoggedIn(const RecordPrefix<LoginReply>& reply);
  // Reads keys 8-10 of a login reply into the table's stakes; false when no hand holds the seat.
  static bool RunningHand(const LoginReply& reply);
  void ShowMessage(std::string text);
  // Final message: the dialog text and its confirm button; the flow stops.
  void ShowDialogEnterBtn(std::string text);
  void gotoSceneFirstAD(Scenes scene);
  void AddHandlers();
  void RemoveHandlers();

  NetService& ps_;
  Config config_;
  AdSceneChange sceneChange_;
  std::unique_ptr<NetPump> pump_;
  // The dialog is the main thread's; a final message from the pump thread waits for it.
  MainThreadGate gate_;
  SceneHandlers handlers_;
};

}  // namespace mj
