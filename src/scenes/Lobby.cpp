/*
 * Runs the lobby as a per-frame controller over parts that the scene hands it as pointers. Awake
 * fills the texts, restores the sound settings and creates the pump; Start adds the connection
 * handlers; Update then services the link, turns the flags the handlers raised into scene changes
 * and steps the rule fetch and the scene change. Events can arrive on the pump's thread, so
 * doEvent and the shared callbacks pass their scene effects through OnMain. The ways back to
 * sign-in first remove the handlers, then disconnect, then start the scene change.
 */
#include "scenes/Lobby.h"

#include <optional>
#include <utility>
#include <vector>

#include "app/GameDataManager.h"
#include "app/IInterstitial.h"
#include "engine/AudioSource.h"
#include "engine/Debug.h"
#include "engine/Input.h"
#include "engine/SceneObject.h"
#include "engine/Slider.h"
#include "engine/Time.h"
#include "engine/World.h"
#include "net/NetPump.h"
#include "protocol/BareMessage.h"
#include "protocol/LotteryResult.h"
#include "protocol/MessageRecord.h"
#include "protocol/PrizeClaim.h"
#include "protocol/ServerCode.h"
#include "scenes/Competition.h"
#include "scenes/LoadingLobby.h"
#include "scenes/PrizeMail.h"
#include "scenes/RankTable.h"
#include "scenes/RecordSender.h"
#include "scenes/SceneText.h"
#include "scenes/ScrollText.h"
#include "scenes/TextRollPanel.h"
#include "services/VideoAdsButton.h"
#include "services/googleMenu.h"

namespace mj {
namespace {

using GDM = GameDataManager;

// Parts that the scene did not supply are null and are skipped, so callers need no check of their
// own.
void Show(SceneObject* object, bool on) {
  if (object != nullptr) object->SetActive(on);
}

// The stored value alternates between 1 (on) and -2 (off) by its bitwise complement. Of 0 and -1
// (not stored by this app) both the value and its complement count as off, so the switch would
// never turn on again: those turn it on.
std::int32_t Toggled(std::int32_t value) {
  // Equal answers mean that neither value is on. 1 flips to -2, the tests differ and -2 is
  // returned; -2 flips back to 1; 0 flips to -1, both tests are false and the result is 1.
  const std::int32_t flipped = ~value;
  return (flipped > 0) == (value > 0) ? 1 : flipped;
}

std::string LotteryText(std::int32_t gems) {
  if (gems <= 0) return "可惜未抽中紅鑽，請下次累積更多金幣吧";
  std::string text = "恭喜您抽中 ";
  text += std::to_string(gems);
  text += " 顆紅鑽";
  return text;
}

}  // namespace

Lobby::Config Lobby::Config::From(const AppSettings& settings) {
  return {.ruleUrl = settings.DocumentUrl(kRulePath), .allowPlainHttp = settings.AllowsPlainHttp()};
}

Lobby::Lobby(NetService& ps, Config config)
    : ps_(ps),
      config_(std::move(config)),
      shared_(SharedEvents::SceneKind::Lobby,
              {.walletUpdated =
                   [this] {
                     // The award request goes out at once on the thread that delivered the event;
                     // only the label writes wait for the main thread.
                     sendRedGemtoAward();
                     OnMain([this] { WriteWallet(); });
                   },
               .accessGranted =
                   [this] {
                     RemoveHandlers();
                     OnMain([this] { gotoSceneFirstAD(Scenes::Odds); });
                   },
               .rollMessage =
                   [this](std::string text) {
                     // The panel hands a call from another thread to the main thread itself.
                     if (m_TextRollPanel != nullptr) m_TextRollPanel->Show(std::move(text));
                   }}) {
  sceneChange_.m_gotoScene = Scenes::Login;
}

Lobby::~Lobby() {
  // The pump's threads call back into this controller's handlers.
  pump_.reset();
  RemoveHandlers();
}

void Lobby::Awake() {
  // The scene sets AdsInterstital after construction, so the pointer can only be passed on here,
  // not in the constructor.
  sceneChange_.AdsInterstital = AdsInterstital;
  if (AdsInterstital != nullptr) AdsInterstital->LoadAd();
  Show(exitDialog, false);

  SceneText::Set(m_KindName, GDM::g_NickName);
  WriteWallet();
  SceneText::Set(m_Board, GDM::g_BoardMessage);
  // Open at start only for a board that the announcement loading scene found new.
  Show(m_AnnouncBox, LoadingLobby::show_Board);
  Show(m_setDialog, false);

  if (m_Competition != nullptr) competition_ = m_Competition->GetComponent<Competition>();
  if (m_RankTable != nullptr) rankTable_ = m_RankTable->GetComponent<RankTable>();
  if (SceneObject* source = world().FindWithTag(kMusicTag)) {
    music_ = source->GetComponent<AudioSource>();
  }
  PlayerPrefs& prefs = world().prefs();
  // With nothing stored yet, music and sound are on and both volumes are at half.
  GDM::g_music = prefs.GetInt(kMusicKey, 1);
  GDM::g_sound = prefs.GetInt(kSoundKey, 1);
  GDM::g_musicVolume = prefs.GetFloat(kMusicVolKey, 0.5f);
  GDM::g_soundVolume = prefs.GetFloat(kSoundVolKey, 0.5f);
  SetMSBtn();
  // Set without notifying, so that restoring a slider does not run its listener and write the same
  // volume back to the preferences.
  if (m_MusicSlider != nullptr) m_MusicSlider->SetValueWithoutNotify(GDM::g_musicVolume);
  if (m_SoundSlider != nullptr) m_SoundSlider->SetValueWithoutNotify(GDM::g_soundVolume);

  Show(m_CompetitionDialog, false);
  Show(m_LoadingDialog, false);
  if (GDM::g_music > 0 && music_ != nullptr) music_->SetVolume(GDM::g_musicVolume);

  pump_ = std::make_unique<NetPump>(ps_, NetPump::Options{});
  SetUpdating(true);
}

void Lobby::Start() {
  // Comes before the award request below, so that the answer finds the handlers in place.
  AddHandlers();
  if (!GDM::g_AwayLine.empty() && m_TextRollPanel != nullptr) {
    // The exchange empties the global, so the line is shown once. Without a panel it stays stored.
    m_TextRollPanel->Show(std::exchange(GDM::g_AwayLine, {}));
  }
  sendRedGemtoAward();
  if (GDM::g_AdScore > 0) {
    if (VideoAdsButton* video = Video()) video->Setup(GDM::g_AdScore);
  }
  if (GDM::g_AccKind == 1 && googleMenu::isAuthenticated()) {
    Show(m_outGoogleBtn, true);
    Show(m_googleExitTipText, true);
  }
}

void Lobby::Update() {
  GDM::UpdateSecBonus(time().deltaTime());
  // The back key opens the leave dialog, and a second press closes it again.
  if (input().backKeyDown()) Show(exitDialog, exitDialog == nullptr || !exitDialog->activeSelf());
  // Serviced before the flag is read, so an error raised during this call opens the dialog in the
  // same frame.
  ps_.Service();
  if (zuConErr) Show(m_conErrDialog, true);
  // A non-null result also proves that m_VideoBtn is set, which the lines below rely on.
  if (VideoAdsButton* video = Video()) {
    if (!m_VideoBtn->activeSelf() && video->adIsReady) m_VideoBtn->SetActive(true);
    if (video->m_PlayOK) {
      RecordSender::Send(ps_, LobbyVideoRewardRequest{});
      GDM::g_AdScore = 0;
      // Clearing the flag makes one finished video send one request; left set, it would send
      // another in each frame.
      video->setPlayOK(false);
      m_VideoBtn->SetActive(false);
    }
  }
  updateRule();
  sceneChange_.Update();
}

VideoAdsButton* Lobby::Video() const {
  return m_VideoBtn != nullptr ? m_VideoBtn->GetComponent<VideoAdsButton>() : nullptr;
}

void Lobby::SetMSBtn() {
  if (GDM::g_music <= 0) {
    if (music_ != nullptr) music_->Stop();
    Show(m_dismusicImg, true);
  } else {
    // Play is skipped while the clip is already running, so a repeated call leaves the music where
    // it is.
    if (music_ != nullptr && !music_->isPlaying()) music_->Play();
    Show(m_dismusicImg, false);
  }
  Show(m_dissoundImg, GDM::g_sound <= 0);
}

void Lobby::MusicOnOff() {
  GDM::g_music = Toggled(GDM::g_music);
  world().prefs().SetInt(kMusicKey, GDM::g_music);
  SetMSBtn();
}

void Lobby::SoundOnOff() {
  GDM::g_sound = Toggled(GDM::g_sound);
  world().prefs().SetInt(kSoundKey, GDM::g_sound);
  Show(m_dissoundImg, GDM::g_sound <= 0);
}

void Lobby::SetMusicSlider() {
  if (m_MusicSlider == nullptr) return;
  GDM::g_musicVolume = m_MusicSlider->value();
  if (music_ != nullptr) music_->SetVolume(GDM::g_musicVolume);
  world().prefs().SetFloat(kMusicVolKey, GDM::g_musicVolume);
}

void Lobby::SetSoundSlider() {
  if (m_SoundSlider == nullptr) return;
  GDM::g_soundVolume = m_SoundSlider->value();
  world().prefs().SetFloat(kSoundVolKey, GDM::g_soundVolume);
}

// Pressing again during a fetch replaces the request and restarts its time allowance from zero.
void Lobby::getRuleTab() {
  ruleGetTime = 0.0f;
  ruleStage = 1;
  getRuleMsg = std::make_unique<getMJServerMsg>(config_.allowPlainHttp,
                                                [](std::string_view line) { Debug::Log(line); });
  getRuleMsg->DoRequest(config_.ruleUrl);
}

void Lobby::ShowRules(const std::string& text) {
  if (ScrollText* scroll =
          m_ruleText != nullptr ? m_ruleText->GetComponent<ScrollText>() : nullptr) {
    scroll->SetText(text);
  } else {
    SceneText::Set(m_ruleText, text);
  }
}

// Polls the fetch once per frame while ruleStage is 1. An answer is looked for before the time is
// added up, so a document that arrives in the last allowed frame is still used.
void Lobby::updateRule() {
  if (ruleStage != 1 || !getRuleMsg) return;
  getRuleMsg->Step();
  if (!getRuleMsg->JsonStr.empty()) {
    // A document that does not parse ends the fetch and keeps the old text.
    if (const std::optional<WebDocument> doc = getMJServerMsg::ParseDocument(getRuleMsg->JsonStr)) {
      if (std::optional<std::string> msg = doc->ReadString("msg")) ShowRules(*msg);
    }
    ruleStage = 0;
    getRuleMsg.reset();
    return;
  }
  ruleGetTime += time().deltaTime();
  if (ruleGetTime > kRuleSeconds) {
    ruleStage = 0;
    getRuleMsg.reset();  // abandoned: the transfer stops with it
  }
}

void Lobby::CompetitionBtn() {
  if (competition_ != nullptr) {
    competition_->SendGetDataCompetition();
    competition_->SendRankList();
  }
  Show(m_CompetitionDialog, true);
}

// The waiting dialog covers the time until the server answers. The accessGranted callback then
// removes the handlers and starts the change to the bet table scene.
void Lobby::toOdds() {
  Show(m_LoadingDialog, true);
  RecordSender::Send(ps_, BetTableAccessRequest{});
}

void Lobby::SendEmail() {
  // Hidden before the link is built, so a refused address also uses up the button; the next
  // complete claim shows it again.
  Show(m_GiftBtn, false);
  const std::optional<std::string> link = PrizeMail::Link(gem_email, gem_account, gem_uuid);
  if (!link) {
    Debug::Log("Lobby: the prize-claim address is not a plain e-mail address; no mail");
    return;
  }
  world().application().OpenURL(*link);
}

void Lobby::sendRedGemtoAward() {
  // Tested in Start and at each wallet update: 499 gems send nothing, 500 send the request.
  if (GDM::g_rgem < kRedGemAwardMin) return;
  RecordSender::Send(ps_, RedGemAwardRequest{});
}

void Lobby::ExitOKBtn() {
  // Removed before the disconnect, so that a loss of the link caused here cannot raise this
  // scene's connection-error dialog.
  RemoveHandlers();
  ps_.Disconnect();
  gotoSceneFirstAD(Scenes::Login);
}

void Lobby::ConErrOKBtn() {
  RemoveHandlers();
  ps_.Disconnect();
  sceneChange_.gotoSceneAfterConnectionError(Scenes::Login);
}

void Lobby::outGoogleBtn() {
  googleMenu::SignOut();
  ExitOKBtn();
}

void Lobby::WriteWallet() {
  SceneText::Set(m_SliverCoin, std::to_string(GDM::g_score));
  SceneText::Set(m_GoldCoin, std::to_string(GDM::g_goldcoin));
  SceneText::Set(m_RgemText, std::to_string(GDM::g_rgem));
}

// Offers each event to one taker after another and stops at the first that accepts it: the shared
// events, the prize claim, then for tournament events the competition panel, the rank table and
// the lottery. The panels report by their return value whether the event was theirs.
void Lobby::doEvent(std::uint8_t kind, const ParameterTable& table) {
  if (shared_.Handle(kind, table)) return;
  if (MessageRecord::Names<PrizeClaim>(kind, table)) {
    ShowPrizeClaim(MessageRecord::DecodePrefix<PrizeClaim>(table));
  } else if (kind == ServerCode::Ev::kTournament) {
    // The panel takes the status (6/1, 6/2), the table the ranking (6/4); the lottery is ours.
    if (competition_ != nullptr && competition_->doEvent(table)) return;
    if (rankTable_ != nullptr && rankTable_->doEvent(table)) return;
    if (MessageRecord::Names<LotteryResult>(kind, table)) {
      const auto lottery = MessageRecord::DecodePrefix<LotteryResult>(table);
      if (lottery.complete()) ShowLottery(*lottery);
    }
  }
}

// Taken by value and moved into the effect, which may run a frame later, when the event's table
// may be gone. A partial claim updates the fields it has and leaves the button as it is.
void Lobby::ShowPrizeClaim(RecordPrefix<PrizeClaim> claim) {
  // The fields read are kept; the button needs them all.
  OnMain([this, claim = std::move(claim)] {
    claim.Store<&PrizeClaim::email>(gem_email);
    claim.Store<&PrizeClaim::account>(gem_account);
    claim.Store<&PrizeClaim::code>(gem_uuid);
    if (claim.complete()) Show(m_GiftBtn, true);
  });
}

void Lobby::ShowLottery(const LotteryResult& lottery) {
  // The text is made before the hand-over, so the effect holds no reference to the caller's
  // lottery record.
  OnMain([this, text = LotteryText(lottery.redGems)] {
    SceneText::Set(m_LotAwardText, text);
    Show(m_LotAwardDlg, true);
  });
}

void Lobby::gotoSceneFirstAD(Scenes scene) { sceneChange_.gotoSceneFirstAD(scene); }

void Lobby::OnApplicationPause(bool paused) {
  // Music that is switched off is left alone, so returning to the app cannot start it.
  if (GDM::g_music > 0 && music_ != nullptr) {
    if (paused) {
      music_->Pause();
    } else {
      music_->UnPause();
    }
  }
  // The pump is made in Awake, so a pause that comes earlier has nothing to hand over.
  if (!pump_) return;
  if (paused) {
    pump_->OnPause();
  } else {
    pump_->OnResume();
  }
}

void Lobby::OnDestroy() {
  if (pump_) pump_->Abort();
  // May follow a removal on the way out and is followed by the one in the destructor, so removing
  // has to bear repetition.
  RemoveHandlers();
}

void Lobby::AddHandlers() {
  SceneHandlers::Callbacks callbacks = SceneHandlers::Calling(*this);
  // Replaces the connect callback with one that only raises the two atomic flags. Update reads
  // zuConErr on the main thread, so the callback itself touches no scene object.
  callbacks.connect = SceneHandlers::RaiseFlags(zuConnect, zuConErr);
  handlers_.Add(ps_, std::move(callbacks));
}

void Lobby::RemoveHandlers() { handlers_.Remove(); }

}  // namespace mj
