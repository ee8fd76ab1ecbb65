/*
 * Runs one hand at the table from the frame loop and leaves the detailed work to collaborators
 * built in Awake. Server events enter through doEvent, which queues table events and hands the
 * others to shared_. Update services the link, sends the ready message once, routes a touch, steps
 * the turn flow and then applies at most one queued message while the turn is waiting. Buttons
 * forward to commands_, and leaving the scene goes through sceneChange_. The atomic flags carry
 * news to Update from whichever thread pumps the link.
 */
#include "table/Game.h"

#include <chrono>
#include <utility>

#include "app/GameDataManager.h"
#include "engine/Debug.h"
#include "engine/Input.h"
#include "engine/SceneObject.h"
#include "engine/Time.h"
#include "engine/World.h"
#include "net/NetPump.h"
#include "protocol/MJ13Message.h"
#include "protocol/ServerCode.h"
#include "table/TableAudio.h"
#include "table/TableCommands.h"
#include "table/TableHud.h"
#include "table/TableLayout.h"
#include "table/TableMessages.h"
#include "table/TableTurnFlow.h"
#include "table/overlays/AccEndDialog.h"
#include "table/overlays/Reciprocal.h"
#include "table/overlays/TouchTarget.h"

namespace mj {
namespace {

constexpr std::uint8_t kTableEvent = ServerCode::Ev::kTable;

}  // namespace

Game::Game(NetService& ps)
    : ps_(ps),
      shared_(SharedEvents::SceneKind::Table, {.walletUpdated = {},
                                               .accessGranted =
                                                   [this] {
                                                     // This can run on the pumping thread, so it only
                                                     // drops the handlers and raises the flag; the scene
                                                     // change itself is left to Update.
                                                     RemoveHandlers();
                                                     cantoOdds = true;
                                                   },
                                               .rollMessage =
                                                   [this](std::string text) {
                                                     if (m_TextRollPanel)
                                                       m_TextRollPanel(std::move(text));
                                                   }}) {
  sceneChange_.m_gotoScene = Scenes::Login;
}

Game::~Game() {
  // The pump's threads call back into this controller's handlers.
  pump_.reset();
  RemoveHandlers();
}

void Game::Awake() {
  // Copied here rather than in the constructor, because the scene sets the field after
  // construction. Loading now gives the advertisement the length of the hand to arrive.
  sceneChange_.AdsInterstital = AdsInterstital;
  if (AdsInterstital != nullptr) AdsInterstital->LoadAd();
  for (SceneObject* hidden : {m_Tingmark, m_ETingmark, exitDialog}) {
    if (hidden != nullptr) hidden->SetActive(false);
  }
  if (TimeBox != nullptr) TimeBox->object().SetActive(false);
  audio_ = std::make_unique<TableAudio>(object());
  audio_->MusicInit();
  audio_->SoundInit();
  // Built after audio_, whose pointer it takes, and before the collaborators below, which are
  // given view_.
  view_ = TableSceneView({.cmdDialog = cmdDialog,
                          .TimeBox = TimeBox,
                          .m_Tingmark = m_Tingmark,
                          .m_ETingmark = m_ETingmark,
                          .m_TingBox = m_TingBox,
                          .m_MagicBox = m_MagicBox,
                          .m_LastOpportunity = m_LastOpportunity,
                          .m_DondenBtn = m_DondenBtn,
                          .m_DondenAni = m_DondenAni,
                          .m_EndText = m_EndText,
                          .m_AccEndDialog = m_AccEndDialog,
                          .audio = audio_.get(),
                          .oddsBigMode = GameDataManager::g_OddsBigMode});
  // Without a layout messages_, commands_ and flow_ all stay null, which is why their users test
  // them first: touches and buttons then do nothing. The order matters too, since the turn flow is
  // given *commands_.
  if (m_Layout != nullptr) {
    messages_ = std::make_unique<TableMessages>(m_Turn, *m_Layout, view_, m_cardAni);
    commands_ =
        std::make_unique<TableCommands>(m_Turn, *m_Layout, view_, static_cast<ITableLink&>(*this));
    flow_ = std::make_unique<TableTurnFlow>(m_Turn, *m_Layout, view_, *commands_, m_cardAni);
  } else {
    Debug::Log("Game: no table layout; the hand cannot be shown");
  }
  m_ReadyOk = false;
  // The balances before the hand, from which ShowCoinsMoved works out what was won or lost.
  silverAtStart_ = GameDataManager::g_score;
  goldAtStart_ = GameDataManager::g_goldcoin;
  pump_ = std::make_unique<NetPump>(ps_, NetPump::Options{});
  SetUpdating(true);
}

void Game::Start() { AddHandlers(); }

void Game::Update() {
  GameDataManager::UpdateSecBonus(time().deltaTime());
  if (input().backKeyDown()) {
    // Once the server has granted access to the odds scene, the back key goes straight there;
    // before that it only opens the exit dialog.
    if (cantoOdds) {
      m_Turn.State = GAME_EXIT;
      gotoSceneFirstAD(Scenes::Odds);
    } else if (exitDialog != nullptr) {
      exitDialog->SetActive(true);
    }
  }
  // Serviced before gameUpdate, so a table message that arrives in this call can be applied in the
  // same frame.
  ps_.Service();
  // Sent from the first Update, after Start has added the handlers, so the server's reply finds
  // them in place.
  if (!m_ReadyOk) {
    Send(MJ13Message::kOperationCode, MJ13Message::BuildReady());
    m_ReadyOk = true;
  }
  if (const std::optional<int> p = TouchTarget::Hit(world())) TouchSelect(*p);
  gameUpdate();
  if (m_Hud != nullptr && m_Layout != nullptr) m_Hud->Refresh(m_Turn, *m_Layout);
  ShowCoinsMoved();
  // The connect callback only raises zuConErr, as it may run on another thread; the dialog is
  // opened here, on the main thread.
  if (zuConErr && conErrDialog != nullptr) conErrDialog->SetActive(true);
  sceneChange_.Update();
}

void Game::ShowCoinsMoved() {
  // Waits until the server has granted access and the tally is visible, and coinsShown_ keeps it
  // to one showing.
  if (coinsShown_ || !cantoOdds || m_AccEndDialog == nullptr ||
      !m_AccEndDialog->object().activeInHierarchy()) {
    return;
  }
  coinsShown_ = true;
  const bool gold = GameDataManager::g_OddsBigMode;
  const std::int64_t now = gold ? GameDataManager::g_goldcoin : GameDataManager::g_score;
  // The difference is signed: silver going from 1000 to 700 gives -300. The stake mode picks the
  // same currency for both balances.
  m_AccEndDialog->ShowCoinsMoved(now - (gold ? goldAtStart_ : silverAtStart_), gold);
}

void Game::gameUpdate() {
  if (flow_ && flow_->Step(time().deltaTime(), cantoOdds)) gotoSceneFirstAD(Scenes::Odds);
  QueueStep();
}

void Game::QueueStep() {
  // Tested before Pop, so messages stay queued in order while an animation or a choice is under
  // way.
  if (!m_Turn.Waiting()) return;
  const std::optional<ParameterTable> entry = RecvMJData.Pop();
  if (!entry) return;
  const std::optional<MJ13Message::Received> message = MJ13Message::Open(*entry);
  if (!message) {
    // The entry has already been popped, so a malformed one is lost and takes up this frame's
    // turn, but cannot block those behind it.
    Debug::Log("table message dropped: no code or record");
    return;
  }
  doRecv(message->code, *message->record);
}

void Game::doRecv(std::uint8_t code, const ParameterTable& table) {
  if (!messages_) return;
  messages_->doRecv(code, table);
}

void Game::TouchSelect(int p) {
  if (commands_) commands_->TouchSelect(p);
}

void Game::doEvent(std::uint8_t kind, const ParameterTable& table) {
  if (kind == kTableEvent) {
    // Only queued, because this may be the pump thread; QueueStep applies it later on the main
    // thread.
    RecvMJData.Push(table);
  } else {
    shared_.Handle(kind, table);
  }
}

void Game::gotoSceneFirstAD(Scenes scene) { sceneChange_.gotoSceneFirstAD(scene); }

void Game::exitBtn() {
  // The leave message goes out before the handlers are removed, and later events no longer reach
  // this controller while the scene change is pending.
  Send(kLeaveOperation, ParameterTable{{0, kLeaveSubCode}});
  RemoveHandlers();
  gotoSceneFirstAD(Scenes::Lobby);
}

// Sends no leave message, unlike exitBtn, and takes the connection-error route, where the
// interstitial's own setting decides whether it is shown.
void Game::disOKBtn() {
  RemoveHandlers();
  sceneChange_.gotoSceneAfterConnectionError(Scenes::Login);
}

void Game::AccExitBtn() {
  m_Turn.State = GAME_EXIT;
  gotoSceneFirstAD(Scenes::Odds);
}

void Game::EatBtn() {
  if (commands_) commands_->EatBtn();
}
void Game::PongBtn() {
  if (commands_) commands_->PongBtn();
}
void Game::GangBtn() {
  if (commands_) commands_->GangBtn();
}
void Game::TingBtn() {
  if (commands_) commands_->TingBtn();
}
void Game::HuBtn() {
  if (commands_) commands_->HuBtn();
}
void Game::cmdCloseBtn() {
  if (commands_) commands_->cmdCloseBtn();
}
// The three eat buttons pass a zero-based choice, so the third sends 2; the four gang buttons
// below do the same with 0 to 3.
void Game::Eat1Btn() {
  if (commands_) commands_->EatVariantBtn(0);
}
void Game::Eat2Btn() {
  if (commands_) commands_->EatVariantBtn(1);
}
void Game::Eat3Btn() {
  if (commands_) commands_->EatVariantBtn(2);
}
void Game::Gang1Btn() {
  if (commands_) commands_->GangFunction(0);
}
void Game::Gang2Btn() {
  if (commands_) commands_->GangFunction(1);
}
void Game::Gang3Btn() {
  if (commands_) commands_->GangFunction(2);
}
void Game::Gang4Btn() {
  if (commands_) commands_->GangFunction(3);
}
void Game::sendDonden() {
  if (commands_) commands_->sendDonden();
}

void Game::SoundCardClick() { view_.SoundCardClick(); }
void Game::SoundCardOut() { view_.SoundCardOut(); }
void Game::PlayCardSound(std::uint8_t card) { view_.PlayCardSound(card); }

void Game::OnApplicationPause(bool paused) {
  if (audio_) audio_->MusicPause(paused);
  // The pump exists only once Awake has run, so an earlier pause is ignored.
  if (!pump_) return;
  if (paused) {
    pump_->OnPause();
  } else {
    pump_->OnResume();
  }
}

void Game::OnDestroy() {
  // Stops the pump before the handlers go; the object itself is kept until the destructor resets
  // it.
  if (pump_) pump_->Abort();
  RemoveHandlers();
}

void Game::Send(std::uint8_t code, const ParameterTable& parameters) { ps_.Send(code, parameters); }

void Game::AddHandlers() {
  SceneHandlers::Callbacks callbacks = SceneHandlers::Calling(*this);
  // Replaces the connect callback with one that only sets the two flags, which Update can read
  // from the main thread.
  callbacks.connect = SceneHandlers::RaiseFlags(zuConnect, zuConErr);
  handlers_.Add(ps_, std::move(callbacks));
}

void Game::RemoveHandlers() { handlers_.Remove(); }

}  // namespace mj
