/*
 * Runs the scene where a stake is chosen before play: it keeps the stake and the big stake derived
 * from it, prints what each tier pays, and trades requests and events with the server. Awake fills
 * the labels from the shared GameDataManager state and makes the pump, Start registers the network
 * handlers, and Update services the link once a frame. Events write into GameDataManager straight
 * away, while label and dialog changes go through OnMain, because a handler may run on the pump's
 * thread. Each way out removes the handlers before the next scene is asked for.
 */
#include "scenes/Odds.h"

#include <optional>
#include <string>
#include <utility>

#include "engine/AudioSource.h"
#include "engine/Button.h"
#include "engine/Debug.h"
#include "engine/Input.h"
#include "engine/PlayerPrefs.h"
#include "engine/SceneObject.h"
#include "engine/SpriteRenderer.h"
#include "engine/TextLabel.h"
#include "engine/Time.h"
#include "engine/World.h"
#include "net/NetPump.h"
#include "protocol/BareMessage.h"
#include "protocol/MessageRecord.h"
#include "protocol/SeatGrant.h"
#include "protocol/SeatRequest.h"
#include "protocol/ServerCode.h"
#include "protocol/VideoRewardPaid.h"
#include "scenes/RecordSender.h"
#include "scenes/TextRollPanel.h"
#include "services/VideoAdsButton.h"
#include "util/TimeUtility.h"

namespace mj {
namespace {

using GDM = GameDataManager;
using Op = ServerCode::BetTableOp;
using Ev = ServerCode::BetTableEv;

// Turns 0-255 channels into the 0-1 floats of Color; 204, for instance, becomes 0.8.
constexpr Color Rgba8(int r, int g, int b, int a) {
  return {static_cast<float>(r) / 255.0f, static_cast<float>(g) / 255.0f,
          static_cast<float>(b) / 255.0f, static_cast<float>(a) / 255.0f};
}

void SetText(TextLabel* label, std::string text) {
  if (label != nullptr) label->SetText(std::move(text));
}

// Scene parts are optional: a null object is skipped, so callers need no check of their own.
void SetActive(SceneObject* object, bool on) {
  if (object != nullptr) object->SetActive(on);
}

}  // namespace

const Odds::Look Odds::kOrdinaryLook{Rgba8(0, 204, 196, 255), Rgba8(152, 8, 0, 255),
                                     Color{0.81f, 0.45f, 0.25f, 1.0f}};
const Odds::Look Odds::kBigLook{Rgba8(0, 137, 193, 255), Rgba8(105, 23, 18, 255),
                                Color{0.73f, 0.94f, 0.0f, 1.0f}};

Odds::Odds(NetService& ps)
    : ps_(ps),
      shared_(SharedEvents::SceneKind::BetTable,
              {.walletUpdated = [this] { OnMain([this] { WriteCredit(); }); },
               .accessGranted = {},
               .rollMessage =
                   [this](std::string text) {
                     // The panel hands a call from another thread to the main thread itself.
                     if (rollPanel_ != nullptr) rollPanel_->Show(std::move(text));
                   }}) {
  sceneChange_.m_gotoScene = Scenes::Login;
}

// The explicit reset matters because members die in reverse order of declaration: handlers_ and
// gate_ would otherwise be gone while pump_ still lived.
Odds::~Odds() {
  // The pump's threads call back into this controller's handlers.
  pump_.reset();
  RemoveHandlers();
}

// Stakes up to 2 have no big stake; above that it is half of what exceeds 2, rounded down, but at
// least 1, plus one more at the maximum. A stake of 3 gives 1/2 = 0, raised to 1; a stake of 10
// gives 4, or 5 when g_maxBet is 10.
void Odds::setBet() {
  if (GDM::g_bet <= 2) {
    GDM::g_bigBet = 0;
    return;
  }
  GDM::g_bigBet = (GDM::g_bet - 2) / 2;
  if (GDM::g_bigBet < 1) GDM::g_bigBet = 1;
  if (GDM::g_bet >= GDM::g_maxBet) GDM::g_bigBet += 1;
}

void Odds::Awake() {
  sceneChange_.AdsInterstital = AdsInterstital;
  if (m_TextRollPanel != nullptr) rollPanel_ = m_TextRollPanel->GetComponent<TextRollPanel>();
  if (AdsInterstital != nullptr) AdsInterstital->LoadAd();

  SetActive(BigMode, false);
  SetActive(exitDialog, false);
  SetActive(LoadingDialog, false);
  SetActive(bigdismsg, GDM::g_BigMunkun);

  WriteCredit();
  SetText(m_goldcoinImg, std::to_string(GDM::g_goldcoin));

  GDM::g_bet = world().prefs().GetInt(kBetPref, 1);
  // The upper bound is applied before the lower one, so the stake ends at 1 or more even if
  // g_maxBet is below 1. Both must precede setBet, which derives g_bigBet from the result.
  if (GDM::g_bet > GDM::g_maxBet) GDM::g_bet = GDM::g_maxBet;
  // A stake below 1 comes only from a damaged preferences file; it is never sent.
  if (GDM::g_bet < 1) GDM::g_bet = 1;
  setBet();
  WriteStakes();

  for (std::size_t i = 0; i < kTiers; ++i) {
    std::string name = "bet";
    name += std::to_string(i);
    const SceneObject* label = FindInScene(name);
    // A label that isn't found leaves a null entry, which SetText skips. The search has to come
    // before WritePayouts, which writes through this array.
    betTable[i] = label != nullptr ? label->GetComponentInChildren<TextLabel>() : nullptr;
  }
  WritePayouts();
  ApplyLook();

  g_OddsBigMode = GDM::g_BigMunkun;
  SetActive(BigMode, GDM::g_BigMunkun);
  SetActive(m_betBtn, !GDM::g_BigMunkun);
  SetActive(betImg, !GDM::g_BigMunkun);
  MusicInit();

  // Made once the labels and the roll panel have been looked up; net_locker is lent to the pump
  // and is declared before it, so it outlives it.
  pump_ = std::make_unique<NetPump>(ps_, NetPump::Options{.loopLock = &net_locker});
  SetUpdating(true);
}

void Odds::Start() {
  AddHandlers();
  if (VideoAdsButton* gift = giftButton()) gift->Setup(kVideoOfferCoins);
}

void Odds::ApplyLook() {
  const Look& look = GDM::g_BigMunkun ? kBigLook : kOrdinaryLook;
  // A background already assigned is kept when no object named "back" turns up. The card tint
  // below is set in either case, as it goes to the shared state and not to this scene.
  if (const SceneObject* found = FindInScene("back")) back = found->GetComponent<SpriteRenderer>();
  if (back != nullptr) {
    back->SetMaterialColor("_Color", look.color);
    back->SetMaterialColor("_Color2", look.color2);
  }
  GDM::m_CardColor = look.card;
}

void Odds::MusicInit() {
  // With music off no source is created and m_Music stays null, which OnApplicationPause checks
  // for.
  if (GDM::g_music <= 0) return;
  m_Music = &object().AddComponent<AudioSource>();
  m_Music->SetClip(world().resources().LoadClip(GDM::g_BigMunkun ? kBigMusicPath : kMusicPath));
  m_Music->SetLoop(true);
  m_Music->SetVolume(GDM::g_musicVolume);
  m_Music->Play();
}

void Odds::WriteCredit() { SetText(m_creditImg, std::to_string(GDM::g_score)); }

void Odds::WriteStakes() {
  SetText(m_betImg, std::to_string(GDM::g_bet));
  SetText(m_bigbetImg, std::to_string(GDM::g_bigBet));
}

void Odds::WritePayouts() {
  // A big-slam table pays by the big stake: with g_bet 10 and a higher maximum the multiplier
  // there is 4, against 10 on an ordinary table.
  const std::int64_t m = GDM::g_BigMunkun ? GDM::g_bigBet : GDM::g_bet;
  for (std::size_t i = 0; i < kTiers; ++i) {
    // Widened: a large stake from the server must not overflow the product.
    SetText(betTable[i], std::to_string(m * GDM::g_betVal[i]));
  }
}

void Odds::pressBet() {
  // Steps up by one and wraps from the maximum to 1: with a maximum of 5, 4 goes to 5 and then to
  // 1. setBet follows at once, since both writers below read g_bigBet.
  GDM::g_bet = GDM::g_bet >= GDM::g_maxBet ? 1 : GDM::g_bet + 1;
  setBet();
  WritePayouts();
  WriteStakes();
}

void Odds::pressStart() {
  // Only an ordinary table requires silver to cover the stake; a big-slam table lets the request
  // through whatever the credit.
  if (!GDM::g_BigMunkun && GDM::g_score < GDM::g_bet) return;
  SetActive(LoadingDialog, true);
  // The stake is saved here and not in pressBet, so the next Awake restores the last stake asked
  // for, not one merely stepped through.
  world().prefs().SetInt(kBetPref, GDM::g_bet);
  RecordSender::Send(ps_, SeatRequest{.stake = GDM::g_bet});
}

void Odds::toLobby() {
  // The leave request goes out first; with the handlers then removed, later events no longer reach
  // this controller while the scene changes.
  RecordSender::Send(ps_, LeaveBetTableRequest{});
  RemoveHandlers();
  gotoSceneFirstAD(Scenes::Lobby);
}

void Odds::disOKBtn() {
  RemoveHandlers();
  sceneChange_.gotoSceneAfterConnectionError(Scenes::Login);
}

void Odds::pressAd() {
  // Opens the confirmation only; the reward is requested in Update, after the video has been
  // played.
  VideoAdsButton* gift = giftButton();
  if (gift == nullptr || !gift->isReady() || gift->m_adsDialog == nullptr) return;
  gift->m_adsDialog->SetActive(true);
}

void Odds::gotoSceneFirstAD(Scenes scene) {
  // Sampled before the call, since starting the change may use up the loaded ad.
  const bool waitForAd = AdsInterstital != nullptr && AdsInterstital->isLoaded();
  sceneChange_.gotoSceneFirstAD(scene);
  if (!waitForAd) Debug::Log("odds gotoSceneFirstAD");
}

void Odds::Update() {
  GDM::UpdateSecBonus(time().deltaTime());
  if (input().backKeyDown()) SetActive(exitDialog, true);
  ps_.Service();
  // Read after Service, so an error reported during that call shows its dialog in the same frame.
  if (zuConErr) SetActive(conErrDialog, true);
  VideoControl();
  if (VideoAdsButton* gift = giftButton(); gift != nullptr && gift->isPlayOK()) {
    RecordSender::Send(ps_, BetTableVideoRewardRequest{});
    // Cleared right after sending, so one watched video asks for one reward; the coins arrive
    // later as a VideoRewardPaid event.
    gift->setPlayOK(false);
  }
  sceneChange_.Update();
}

void Odds::VideoControl() {
  if (m_AdBtn == nullptr) return;
  // Silver that covers the highest stake makes the offer pointless, so the control is hidden until
  // the credit falls below it again.
  if (GDM::g_score >= GDM::g_maxBet) {
    if (m_AdBtn->activeSelf()) m_AdBtn->SetActive(false);
    return;
  }
  if (!m_AdBtn->activeSelf()) m_AdBtn->SetActive(true);
  Button* button = m_AdBtn->GetComponent<Button>();
  TextLabel* label =
      m_AdText != nullptr ? m_AdText->GetComponentInChildren<TextLabel>(true) : nullptr;
  // No countdown is running: the control is usable if a video is ready, otherwise it shows the
  // waiting text and is disabled.
  if (GDM::g_SecBonus <= 0) {
    if (button != nullptr) button->SetInteractable(true);
    VideoAdsButton* gift = giftButton();
    if (gift != nullptr && gift->isReady()) {
      // The offer's holder wakes its confirmation only while shown.
      if (!gift->object().activeSelf()) gift->object().SetActive(true);
      SetText(label, std::string(kAdReadyText));
    } else {
      SetText(label, std::string(kAdWaitText));
      if (button != nullptr) button->SetInteractable(false);
    }
    return;
  }
  // The label is rewritten only when the second changes, not on every frame.
  if (GDM::g_SecBonus != oldsec) {
    oldsec = GDM::g_SecBonus;
    SetText(label, TimeUtility::makeSecondToTime(GDM::g_SecBonus));
  }
  if (button != nullptr) button->SetInteractable(false);
}

// Only sets atomic flags, as it may run off the main thread; Update turns the error flag into the
// dialog.
void Odds::doConnectEvent(bool status) {
  if (status) {
    zuConnect = true;
  } else {
    zuConErr = true;
  }
}

void Odds::doResponse(std::uint8_t /*kind*/, const ParameterTable& /*table*/) {}

void Odds::doEvent(std::uint8_t kind, const ParameterTable& table) {
  // Events common to several scenes are taken by shared_ first; of the rest, only the bet table's
  // kind goes on.
  if (shared_.Handle(kind, table) || kind != ServerCode::Ev::kBetTable) return;
  // The fields read are stored in key order; what follows them needs the whole record.
  if (MessageRecord::Names<SeatGrant>(kind, table)) {
    const auto seat = MessageRecord::DecodePrefix<SeatGrant>(table);
    seat.Store<&SeatGrant::silverCoin>(GDM::g_score);
    seat.Store<&SeatGrant::bigSlam>(GDM::g_BigMunkun);
    // A record cut short after silverCoin still updates g_score but opens no table.
    if (!seat.complete()) return;
    // Removed before the change is posted, so a second grant can't start another one.
    RemoveHandlers();
    OnMain([this] { gotoSceneFirstAD(Scenes::Game); });
  } else if (MessageRecord::Names<VideoRewardPaid>(kind, table)) {
    const auto paid = MessageRecord::DecodePrefix<VideoRewardPaid>(table);
    paid.Store<&VideoRewardPaid::silverCoin>(GDM::g_score);
    paid.Store<&VideoRewardPaid::secondsToVideo>(GDM::g_SecBonus);
    if (paid.complete()) OnMain([this] { WriteCredit(); });
  } else if (MessageRecord::Names<BetTableMaintenance>(kind, table)) {
    // Takes down the waiting dialog that pressStart put up, as no seat will follow this answer.
    OnMain([this] {
      SetActive(LoadingDialog, false);
      SetActive(maintainDialog, true);
    });
  }
}

void Odds::OnApplicationPause(bool paused) {
  if (GDM::g_music > 0 && m_Music != nullptr) {
    if (paused) {
      m_Music->Pause();
    } else {
      m_Music->UnPause();
    }
  }
  // Null until Awake has made the pump; the music above is handled regardless.
  if (!pump_) return;
  if (paused) {
    pump_->OnPause();
  } else {
    pump_->OnResume();
  }
}

void Odds::OnDestroy() {
  // Stops the pump before its handlers go; the object itself is released in the destructor.
  if (pump_) pump_->Abort();
  RemoveHandlers();
}

VideoAdsButton* Odds::giftButton() const {
  // Looked up on each call and null when the holder or its component is absent, so callers test
  // the result.
  return m_giftBtn != nullptr ? m_giftBtn->GetComponent<VideoAdsButton>() : nullptr;
}

SceneObject* Odds::FindInScene(std::string_view name) const {
  // The scene's own objects first: another scene loading beside this one may use the names.
  if (SceneObject* root = object().parent()) {
    if (SceneObject* found = root->FindDescendant(name)) return found;
  }
  return world().Find(name);
}

void Odds::AddHandlers() { handlers_.Add(ps_, SceneHandlers::Calling(*this)); }

void Odds::RemoveHandlers() { handlers_.Remove(); }

}  // namespace mj
