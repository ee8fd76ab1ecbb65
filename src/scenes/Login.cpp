/*
 * Drives the sign-in scene as two nested state machines that Update steps once a frame. m_Status
 * covers the version document, the Google sign-in and the dialog; in _ZU_STAGE it hands over to
 * ZUUpdate, where zu_Status covers registering, logging in and leaving for the next scene. Server
 * events come in through doEvent, possibly on the pump thread, and mostly just move zu_Status on,
 * so that the next ZUUpdate sends or changes scene. Each failure ends in ShowDialogEnterBtn, which
 * stops both machines until a login button starts them again.
 */
#include "scenes/Login.h"

#include <algorithm>
#include <cctype>
#include <optional>
#include <utility>
#include <vector>

#include "app/AwayHandLine.h"
#include "app/GameDataManager.h"
#include "app/SceneLoader.h"
#include "app/SceneManager.h"
#include "app/WebDocument.h"
#include "engine/Application.h"
#include "engine/Debug.h"
#include "engine/Input.h"
#include "engine/SceneObject.h"
#include "engine/TextLabel.h"
#include "engine/Time.h"
#include "engine/World.h"
#include "net/NetPump.h"
#include "protocol/BareMessage.h"
#include "protocol/DeviceLogin.h"
#include "protocol/GamesServiceLogin.h"
#include "protocol/LoginRefusal.h"
#include "protocol/MessageRecord.h"
#include "protocol/RegisterRequest.h"
#include "protocol/ServerCode.h"
#include "scenes/RecordSender.h"
#include "services/googleMenu.h"
#include "util/Rand.h"

namespace mj {
namespace {

using GDM = GameDataManager;

// Shared by the failures before a connection is tried: the fetch gives up, the document is
// unusable, or an address in it fails IsEndpoint.
constexpr const char* kCannotReach = "無法連上伺服器";

// A game-server endpoint that makes a "host:port" address: a host name or IPv4 address and a
// port that a socket can use.
bool IsEndpoint(const std::string& host, std::int32_t port) {
  // 253 characters is the longest host name DNS can carry, and port 0 cannot be connected to. The
  // character test below also turns down IPv6 addresses, since they contain colons.
  if (host.empty() || host.size() > 253 || port < 1 || port > 65535) return false;
  // The parameter is unsigned char because isalnum is undefined for negative values, which a plain
  // char can hold for bytes above 127.
  return std::all_of(host.begin(), host.end(), [](unsigned char c) {
    return std::isalnum(c) != 0 || c == '.' || c == '-' || c == '_';
  });
}

std::string Number(std::int64_t n) { return std::to_string(n); }

}  // namespace

Login::Config Login::Config::From(const AppSettings& settings) {
  Config c;
  c.versionUrl = settings.DocumentUrl(kVersionPath);
  c.allowPlainHttp = settings.AllowsPlainHttp();
  c.operatorTapCount = settings.operatorTapCount;
  c.installedVersionCode = settings.installedVersionCode;
  // Without a key the handshake cannot succeed: an all-zero key never matches a server.
  if (const auto key = settings.ServerPublicKey()) c.peer.serverPublicKey = *key;
  c.peer.handshakeTimeoutMs = static_cast<std::uint32_t>(settings.handshakeTimeoutMs);
  return c;
}

// The lobby is the default target, so m_gotoScene() has an answer before any scene change is asked
// for.
Login::Login(NetService& ps, Config config) : ps_(ps), config_(std::move(config)) {
  sceneChange_.m_gotoScene = Scenes::Lobby;
}

Login::~Login() {
  // The pump's threads call back into this controller's handlers.
  pump_.reset();
  // The handlers capture this, so they have to be gone before the members they write to are
  // destroyed.
  RemoveHandlers();
}

void Login::Awake() {
  // The pointer is copied here, once, so the scene content has to set AdsInterstital before this
  // component wakes.
  sceneChange_.AdsInterstital = AdsInterstital;
  pump_ = std::make_unique<NetPump>(ps_, NetPump::Options{});
}

void Login::Start() {
  ShowLoginDialog(false);
  // Handlers are added before updates begin, because the first Update already services the
  // connection and could otherwise deliver an event that nobody hears.
  AddHandlers();
  SetUpdating(true);
}

// Starts, or restarts after a final message, the whole flow for one kind of account: 1 is Google,
// 0 the device account. The kind is kept in GDM because later steps read it again to choose
// between Google sign-in, registration and the record to send. Setting m_Status last lets the next
// Update begin the fetch.
void Login::AccountLogin(int acc_kind) {
  GDM::g_AccKind = acc_kind;
  ShowLoginDialog(true);
  // The button is hidden while the flow runs; only a final message or the update notice shows it
  // again.
  if (m_okBtn != nullptr) m_okBtn->SetActive(false);
  ShowMessage("連接伺服器:0");
  m_Status = _LOGIN_VER;
}

void Login::okBtn() {
  // After a final message the button just closes the dialog, which leaves the login buttons free
  // for another try. After the update notice it opens the store and the dialog stays, so the
  // player can press it again.
  if (m_Status == _LOGIN_END) {
    ShowLoginDialog(false);
  } else if (m_Status == _NEWVERSION) {
    world().application().OpenURL(kStoreUrl);
  }
}

void Login::ShowLoginDialog(bool s) {
  if (m_loginDialog != nullptr) m_loginDialog->SetActive(s);
}

void Login::kolbBtn() { world().application().OpenURL(kOtherGameUrl); }

void Login::Exit() {
  ps_.Disconnect();
  world().application().Quit();
}

void Login::Update() {
  if (input().backKeyDown()) Exit();
  // The connection is serviced before the switch, so a state that a callback sets during this call
  // is acted on in the same frame.
  ps_.Service();
  switch (m_Status) {
    case _LOGIN_GOOGLE:
      if (googleMenu::m_SignOK) {
        ShowMessage("取得google資料。");
        m_Status = _GET_GOOGLE_DATA;
      } else if (googleMenu::m_SignErr > 0) {
        ShowDialogEnterBtn("登入google失敗:" + Number(googleMenu::m_SignErr));
      }
      break;
    case _GET_GOOGLE_DATA:
      ShowMessage("與伺服器連線:2");
      // A Google player skips registration and goes straight to login. The step is chosen before
      // connecting, but ZUUpdate does not act on it until zuConnect is set.
      zu_Status = _ZU_LOGIN;
      initZUConnect();
      m_Status = _ZU_STAGE;
      break;
    case _ZU_STAGE:
      // ShowDialogEnterBtn moves m_Status to _LOGIN_END, so the lost connection is reported once
      // and not on every frame.
      if (!ZUUpdate()) ShowDialogEnterBtn("與伺服器斷線:0");
      break;
    case _LOGIN_VER:
      // Each attempt gets a new fetch object, which replaces the unfinished one and its elapsed
      // time.
      getServerMsg = std::make_unique<getMJServerMsg>(config_.allowPlainHttp,
                                                      [](std::string_view l) { Debug::Log(l); });
      getServerMsg->DoRequest(config_.versionUrl);
      ++getServerCnt;
      m_Status = _LOGIN_WEB;
      break;
    case _LOGIN_WEB:
      VersionCheck(time().deltaTime());
      break;
    default:
      break;
  }
  // Runs in every state, because a scene change begun by ZUUpdate is carried on from here in later
  // frames.
  sceneChange_.Update();
}

// Polls the running fetch and decides between waiting, retrying and giving up. A retry goes back
// to _LOGIN_VER, where Update counts the next attempt.
void Login::VersionCheck(float dt) {
  if (!getServerMsg->Step()) {
    getServerMsg->m_time += dt;
    // The attempt count is tested before the time. With 7 fetches of 4 seconds, six can time out,
    // about 24 seconds in all, and the seventh gives up at its first unfinished step.
    if (getServerCnt >= kMaxFetches) {
      getServerCnt = 0;
      ShowDialogEnterBtn(kCannotReach);
    } else if (getServerMsg->m_time >= kFetchSeconds) {
      ShowMessage("連接伺服器:" + Number(getServerCnt));
      m_Status = _LOGIN_VER;
    }
    return;
  }
  // Cleared before the answer is read, because ReadVersionDocument releases the fetch: if the
  // state stayed at _LOGIN_WEB, the next frame would step a null pointer.
  m_Status = _LOGIN_NULL;
  if (getServerMsg->responseCode != 200 || getServerMsg->JsonStr.empty()) {
    ShowDialogEnterBtn(kCannotReach);
    return;
  }
  ReadVersionDocument();
}

void Login::ReadVersionDocument() {
  const std::optional<WebDocument> doc = getMJServerMsg::ParseDocument(getServerMsg->JsonStr);
  // The fetch ends here, so the caller must not touch getServerMsg after this call.
  getServerMsg.reset();
  // A document that does not say what the sign-in needs is as good as none.
  const auto verMember = doc ? doc->ReadInt32("ver") : std::nullopt;
  const auto stageMember = doc ? doc->ReadInt32("stage") : std::nullopt;
  const auto endpoints = doc ? doc->ReadArray("ip_port") : std::nullopt;
  if (!verMember || !stageMember || !endpoints) {
    ShowDialogEnterBtn(kCannotReach);
    return;
  }
  const std::int32_t ver = verMember.value_or(0);
  const std::int32_t stage = stageMember.value_or(0);
  // Only a higher number asks for an update: with version 5 installed, a document saying 6 stops
  // here, while 5 or 4 goes on.
  if (ver > config_.installedVersionCode) {
    ShowDownloadNewVersion();
    return;
  }
  // The stage comes first: a closed or resting service shows its notice whatever the document
  // names as its address, which is checked only where it is used.
  if (stage == 2) {
    const auto mes = doc->ReadString("mes");
    ShowDialogEnterBtn(mes ? *mes : kCannotReach);
    return;
  }
  if (stage == 1) {
    ShowDialogEnterBtn("伺服器維修中,請30分鐘後再試。");
    return;
  }
  if (stage != 0) return;  // the dialog stays as it is
  // Every entry has to be valid, and each overwrites the one before, so of two good entries the
  // second is the one connected to.
  for (const WebDocument& e : *endpoints) {
    const auto ip = e.ReadString("ip");
    const auto port = e.ReadInt32("port");
    if (!ip || !port || !IsEndpoint(*ip, *port)) {
      ShowDialogEnterBtn(kCannotReach);
      return;
    }
    m_ServerIP = *ip;
    m_ServerPort = *port;
  }
  if (GDM::g_AccKind == 1) {
    ShowMessage("登入google");
    googleMenu::SignIn();
    m_Status = _LOGIN_GOOGLE;
    return;
  }
  // The password comes from the server when the device account is registered, so an empty one
  // means this device has no account yet.
  if (GDM::deviceAccount.Password.empty()) {
    ShowMessage("與伺服器連線:3");
    zu_Status = _ZU_REGISTER;
  } else {
    ShowMessage("與伺服器連線:4");
    zu_Status = _ZU_LOGIN;
  }
  initZUConnect();
  m_Status = _ZU_STAGE;
}

void Login::ShowDownloadNewVersion() {
  m_Status = _NEWVERSION;
  ShowMessage("有新的版本，請更新。");
  if (m_okBtn != nullptr) m_okBtn->SetActive(true);
}

void Login::initZUConnect() {
  // The old link is closed before the flags are cleared; in the other order, a drop reported while
  // closing would count as a failure of the new connection.
  ps_.Disconnect();
  zuConErr = 0;
  zuConnect = false;
  ps_.SetPeerSettings(config_.peer);
  if (auto started = ps_.Connect(m_ServerIP, m_ServerPort, std::string(kServerName)); !started) {
    Debug::Log("Login: no connection: " + started.error().message());
  }
}

// Takes one step of the server dialogue and returns false only when the connection has failed.
// Waiting for the link or for a reply counts as success. Each sending state moves on to its
// waiting state, so a record goes out once and not on every frame.
bool Login::ZUUpdate() {
  // Tested before zuConnect, which stays true after a drop, so a link lost after connecting is
  // noticed too.
  if (zuConErr > 0) return false;
  if (!zuConnect) return true;
  switch (zu_Status) {
    case _ZU_LOBBY:
      zu_Status = 0;
      // The link stays open for the next scene. Without its handlers, a later drop or event no
      // longer changes this scene's state while the interstitial shows.
      RemoveHandlers();
      // The number of taps has to match exactly: with a count of 5, five taps lead to Scenes::GM,
      // but four or six lead to the lobby.
      gotoSceneFirstAD(m_gmbtn_cnt == config_.operatorTapCount ? Scenes::GM : Scenes::Lobby);
      break;
    case _ZU_TABLE:
      zu_Status = 0;
      RemoveHandlers();
      gotoSceneFirstAD(Scenes::Game);
      break;
    case _ZU_LOGIN: {
      if (GDM::g_AccKind == 1) {
        RecordSender::SendSealed(ps_, GamesServiceLogin{.account = googleMenu::m_Account,
                                                        .nickname = googleMenu::m_nickName,
                                                        .token = googleMenu::m_Token});
      } else {
        RecordSender::SendSealed(ps_, DeviceLogin{.name = GDM::deviceAccount.account,
                                                  .password = GDM::deviceAccount.Password});
      }
      ShowMessage("正在登入遊戲");
      zu_Status = _ZU_WAIT_LOGIN;
      break;
    }
    case _ZU_REGISTER: {
      std::string guest = "guest";
      guest += Number(Rand::R(kGuestNumbers));
      RecordSender::SendSealed(ps_, RegisterRequest{.name = GDM::deviceAccount.account,
                                                    .nickname = std::move(guest),
                                                    .kind = GDM::g_AccKind});
      ShowMessage("等待註冊帳號");
      zu_Status = _ZU_WAIT_REGISTER;
      break;
    }
    default:
      break;
  }
  return true;
}

// Sorts server events by what the flow is waiting for. Apart from the maintenance notice, which is
// taken in any state, a result counts only in its own waiting state, so a late or repeated one is
// ignored.
void Login::doEvent(std::uint8_t code, const ParameterTable& table) {
  using Ev = ServerCode::Ev;
  // Maintenance refuses a registration too.
  if (MessageRecord::Names<LoginRefusal>(code, table)) {
    const auto refusal = MessageRecord::DecodePrefix<LoginRefusal>(table);
    if (refusal.Reached<&LoginRefusal::reason>() &&
        refusal->reason == ServerCode::LoginRefusal::kMaintenance) {
      if (!refusal.complete() || !refusal->minutes) return;
      const std::int32_t minutes = *refusal->minutes;
      // Zero or negative minutes give the text without a time; 30 gives "請30分鐘後再試".
      ShowDialogEnterBtn(minutes <= 0 ? std::string("伺服器維護中，請稍後再試。")
                                      : "伺服器維護中，請" + Number(minutes) + "分鐘後再試。");
      return;
    }
  }
  if (zu_Status == _ZU_WAIT_REGISTER && code == Ev::kRegisterResult) {
    if (MessageRecord::Names<Registered>(code, table)) {
      const auto registered = MessageRecord::DecodePrefix<Registered>(table);
      if (registered.complete()) RegisterResult(*registered);
    } else if (MessageRecord::Names<RegisterRefused>(code, table)) {
      ShowDialogEnterBtn("註冊帳號錯誤");
    }
  } else if (zu_Status == _ZU_WAIT_LOGIN && code == Ev::kLoginResult) {
    LoginResult(table);
  }
}

void Login::RegisterResult(const Registered& registered) {
  if (GDM::g_AccKind == 0) {
    // Saved at once, also from the pump thread: a paused app may be killed, and this password
    // is the only way back into the account.
    GDM::deviceAccount.Password = registered.password;
    if (SceneManager::gGameData) {
      SceneManager::gGameData->SaveDeviceAccount();
    } else {
      Debug::Log("Login: no data holder; the device account is not saved");
    }
  }
  // Set after the password is stored, because the main thread may see this state at once and build
  // the DeviceLogin from that password. The login uses the same connection.
  zu_Status = _ZU_LOGIN;
}

// Several records share this event code, so the table's content decides which one it is.
// Maintenance refusals do not get this far, as doEvent handles them first.
void Login::LoginResult(const ParameterTable& table) {
  constexpr std::uint8_t kCode = ServerCode::Ev::kLoginResult;
  if (MessageRecord::Names<LoginReply>(kCode, table)) {
    LoggedIn(MessageRecord::DecodePrefix<LoginReply>(table));
  } else if (MessageRecord::Names<AlreadyLoggedIn>(kCode, table)) {
    ShowDialogEnterBtn("重復登入，請再試一次");
  } else if (MessageRecord::Names<LoginRefusal>(kCode, table)) {
    const auto refusal = MessageRecord::DecodePrefix<LoginRefusal>(table);
    if (!refusal.complete()) return;
    if (refusal->reason == ServerCode::LoginRefusal::kServerFull) {
      ShowDialogEnterBtn("伺服器已滿，請稍後再試。");
    } else {
      ShowDialogEnterBtn("登入失敗，錯誤碼:" + Number(refusal->reason));
    }
  }
}

void Login::LoggedIn(const RecordPrefix<LoginReply>& reply) {
  reply.Store<&LoginReply::silverCoin>(GDM::g_score);
  reply.Store<&LoginReply::nickname>(GDM::g_NickName);
  reply.Store<&LoginReply::goldCoin>(GDM::g_goldcoin);
  reply.Store<&LoginReply::redGem>(GDM::g_rgem);
  reply.Store<&LoginReply::secondsToVideo>(GDM::g_SecBonus);
  reply.Store<&LoginReply::videoReward>(GDM::g_AdScore);
  if (reply.Reached<&LoginReply::interstitialMode>()) {
    const auto& mode = reply->interstitialMode;
    // The range is checked before the cast, so a number outside NORMAL to FULL leaves the current
    // mode unchanged.
    if (mode && *mode >= static_cast<std::int32_t>(AdsIntMode::NORMAL) &&
        *mode <= static_cast<std::int32_t>(AdsIntMode::FULL)) {
      GDM::g_AdsInterstitialMode = static_cast<AdsIntMode>(*mode);
    } else {
      Debug::Log(mode ? "LoginCode.Ok:key 7 holds no interstitial mode"
                      : "LoginCode.Ok:key 7 is missing");
    }
  }
  if (!reply.complete()) {
    // The rest of the reply (the hands, the scene change) is not read: the sign-in waits.
    Debug::Log("LoginCode.Ok:" + reply.Why() + "; the reply is cut short there");
    return;
  }
  // Assigned even without an away record, so the line of an earlier login does not remain.
  GDM::g_AwayLine =
      reply->away ? AwayHandLine::Of(*reply->away, AwayHandLine::Since::kOffline) : std::string();
  // Set last, because it releases the main thread to change scene, and the player state has to be
  // in place by then.
  zu_Status = RunningHand(*reply) ? _ZU_TABLE : _ZU_LOBBY;
}

bool Login::RunningHand(const LoginReply& reply) {
  if (!reply.hand) return false;
  const mj::RunningHand& hand = *reply.hand;
  if (hand.stake < 1) {
    Debug::Log("LoginCode.Ok: the running hand's stake is below 1; going to the lobby");
    return false;
  }
  // The table's stake line reads these, as it would after the bet table.
  GDM::g_bet = hand.stake;
  GDM::g_bigBet = hand.bigStake;
  GDM::g_BigMunkun = hand.gold;
  GDM::g_OddsBigMode = hand.gold;
  return true;
}

void Login::ShowMessage(std::string text) {
  if (m_message != nullptr) m_message->SetText(std::move(text));
}

// Both machines stop at once on the calling thread, while the dialog is touched only through the
// gate. It does not open the dialog, which AccountLogin has already done.
void Login::ShowDialogEnterBtn(std::string text) {
  zu_Status = 0;
  m_Status = _LOGIN_END;
  gate_.Run(*this, [this, text = std::move(text)]() mutable {
    ShowMessage(std::move(text));
    if (m_okBtn != nullptr) m_okBtn->SetActive(true);
  });
}

void Login::gotoSceneFirstAD(Scenes scene) { sceneChange_.gotoSceneFirstAD(scene); }

void Login::OnApplicationPause(bool paused) {
  if (!pump_) return;
  if (paused) {
    pump_->OnPause();
  } else {
    pump_->OnResume();
  }
}

void Login::OnDestroy() {
  // The pump is stopped before the handlers go, so its thread is not still delivering events while
  // they are removed.
  if (pump_) pump_->Abort();
  RemoveHandlers();
}

void Login::AddHandlers() {
  SceneHandlers::Callbacks callbacks;
  callbacks.connect = [this](bool connect) {
    if (connect) {
      zuConnect = true;
    } else {
      // Only recorded here; ZUUpdate turns it into the dialog on the main thread.
      zuConErr = 1;
    }
  };
  callbacks.event = [this](std::uint8_t code, const ParameterTable& table) {
    doEvent(code, table);
  };
  handlers_.Add(ps_, std::move(callbacks));
}

void Login::RemoveHandlers() { handlers_.Remove(); }

}  // namespace mj
