/*
 * Drives a lobby scene, built from its real content in a headless world, with taps, back presses
 * and server events, and checks what it shows, stores and sends. Server events reach it on two
 * paths: over a link to a scripted server, whose script also checks the lobby's requests, or by a
 * direct call of doEvent with a parameter table. Wallet, account and sound values live in static
 * members of GameDataManager, so the fixture resets them around each test and a test sets its own
 * before the scene is built. The rule text comes from a local web server that can hold an answer
 * back.
 */
#include <gtest/gtest.h>
#include <httplib.h>

#include <atomic>
#include <chrono>
#include <future>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "app/AppSettings.h"
#include "app/GameDataManager.h"
#include "engine/Application.h"
#include "engine/AudioSource.h"
#include "engine/Button.h"
#include "engine/SceneObject.h"
#include "engine/Slider.h"
#include "engine/TextLabel.h"
#include "engine/World.h"
#include "engine/headless/HeadlessRunner.h"
#include "net/NetService.h"
#include "scenes/Competition.h"
#include "scenes/LoadingLobby.h"
#include "scenes/Lobby.h"
#include "scenes/LobbyContent.h"
#include "scenes/PrizeMail.h"
#include "scenes/RankTable.h"
#include "scenes/SceneText.h"
#include "scenes/TextRollPanel.h"
#include "services/IGamesService.h"
#include "services/ScriptedAdNetwork.h"
#include "services/VideoAdsButton.h"
#include "services/googleMenu.h"
#include "support/ScriptedServer.h"

namespace mj {
namespace {

using test::ExpectedOperation;
using test::ScriptedServer;
using test::ServerScript;
using GDM = GameDataManager;

// Put before the rule documents, so the fetch has to cope with a UTF-8 byte-order mark in front of
// the JSON.
const std::string kBom = "\xEF\xBB\xBF";

// Signed in from the start and until SignOut(), which counts its calls so that a test can tell one
// sign-out from two.
struct FakeGamesService : IGamesService {
  void InitializeInstance(const GamesClientConfiguration&) override {}
  void Activate() override {}
  bool HasLocalUser() const override { return true; }
  void Authenticate(std::function<void(bool)> done) override { done(true); }
  std::string LocalUserName() const override { return "player"; }
  std::string LocalUserId() const override { return "g1"; }
  std::optional<std::string> GetIdToken() const override { return "token"; }
  bool IsAuthenticated() const override { return authenticated; }
  void SignOut() override {
    authenticated = false;
    ++signOuts;
  }
  bool authenticated = true;
  int signOuts = 0;
};

// The web host of the rule document on 127.0.0.1 (an ephemeral port), served from its own
// thread. Each request gets what the test set up; a held answer waits until released.
class RuleHost {
 public:
  // The handler is registered and the port bound before the thread starts, so Base() is valid as
  // soon as the constructor returns. The loop at the end waits for the server to run, which also
  // keeps a very short test from stopping it before it listens.
  RuleHost() {
    server_.Get("/mahjong/rule.json", [this](const httplib::Request&, httplib::Response& res) {
      // A copy of the future is taken under the lock and waited on outside it. Waiting with the
      // mutex held would block Release(), which needs the same mutex to end the wait.
      std::shared_future<void> hold;
      {
        std::lock_guard lock(mutex_);
        res.status = status_;
        res.set_content(body_, "application/json");
        hold = hold_;
      }
      // A default-constructed future is not valid, so until a test asks for a hold the answers go
      // out at once.
      if (hold.valid()) hold.wait();
    });
    port_ = server_.bind_to_any_port("127.0.0.1");
    thread_ = std::thread([this] { server_.listen_after_bind(); });
    while (!server_.is_running()) std::this_thread::yield();
  }
  // The release comes first: a handler still waiting on the future would keep the server thread
  // from finishing, and join() would hang.
  ~RuleHost() {
    Release();
    server_.stop();
    thread_.join();
  }

  // Set the answer before the tap that fetches it. A hold can be asked for once per host, because
  // a promise gives out its future a single time and a second get_future() throws. Later requests
  // see the same future and pass straight through once it is released.
  void Answer(int status, std::string body, bool hold = false) {
    std::lock_guard lock(mutex_);
    status_ = status;
    body_ = std::move(body);
    if (hold) hold_ = release_.get_future().share();
  }
  // May be called without a hold and more than once; the destructor calls it again after a test
  // did. The flag is needed because a second set_value() on the promise throws.
  void Release() {
    std::lock_guard lock(mutex_);
    if (hold_.valid() && !released_) {
      release_.set_value();
      released_ = true;
    }
  }
  std::string Base() const { return "http://127.0.0.1:" + std::to_string(port_); }

 private:
  httplib::Server server_;
  int port_ = 0;
  std::thread thread_;
  // Guards the answer and the hold, which the test thread writes while the server's threads read
  // them.
  std::mutex mutex_;
  int status_ = 200;
  std::string body_;
  std::promise<void> release_;
  std::shared_future<void> hold_;
  bool released_ = false;
};

std::string Text(const SceneObject* object) { return SceneText::Get(object); }

// Builds an event's table: the sub-code goes in as a byte at key 0, beside the payload keys in
// `rest`. Event(5, {{1, 3}}) holds key 0 = 5 and key 1 = 3.
ParameterTable Event(std::uint8_t sub, ParameterTable rest = {}) {
  rest.Set(0, sub);
  return rest;
}

// The lobby built from its real content in a headless world. Open() first links the service
// to a scripted server, as the sign-in scene leaves it; Build() alone leaves it without a link.
class LobbyTest : public ::testing::Test {
 protected:
  // Reset here and again in the destructor, since the static values outlive the fixture and would
  // leak into whichever test runs next.
  LobbyTest() { Reset(); }
  ~LobbyTest() override {
    service.Disconnect();
    Reset();
  }
  static void Reset() {
    GDM::ResetToStartValues();
    googleMenu::Reset();
    LoadingLobby::show_Board = false;
  }

  // The link is made before the scene is built, so the lobby finds it there from its start. A
  // script passed here starts counting its waits from the first server step, not from the first
  // frame of the lobby.
  void Open(ServerScript script) {
    server = std::make_unique<ScriptedServer>(std::move(script));
    ASSERT_TRUE(server->ConnectClient(service));
    Build();
  }
  // Reads `web` and the static values as they are now, so a test that wants a rule host or start
  // values sets them first. Without a host the address points to a local port on which these tests
  // start nothing.
  void Build() {
    settings.webHost = web ? web->Base() : "http://127.0.0.1:9";
    run.world().resources().RegisterClip(LobbyContent::kMusicPath, 30.0f);
    lobby = &LobbyContent::Build(run.world(), run.world().CreateObject("Lobby"), service, settings,
                                 &ads);
    // The interstitial is there whenever the lobby changes scene.
    for (const auto& load : ads.loads) {
      // Only the interstitial's load is answered; a load for the rewarded video stays open for the
      // test to complete. The listener is held weakly, so one that is already gone is skipped.
      if (load.placementId == settings.adsInterstitialAndroid) {
        if (auto l = load.listener.lock()) l->OnAdLoaded(load.placementId);
      }
    }
  }
  // Interstitials shown, each of them for a scene change.
  int Interstitials() const {
    int n = 0;
    // The comparison adds 1 for an interstitial and 0 for another placement, such as the rewarded
    // video.
    for (const auto& show : ads.shows) n += show.placementId == settings.adsInterstitialAndroid;
    return n;
  }
  // Runs the script to its end, a frame of the lobby after each server step.
  void RunScript(int maxFrames = 2000) {
    ASSERT_TRUE(server->RunUntilDone([&] { run.Step(); }, maxFrames))
        << (server->Failed() ? server->Failures().front() : "the script did not end");
  }
  void Tap(const SceneObject& parent, const char* button) {
    // The search starts at `parent`, so a button is found by name within one dialog or canvas. The
    // assertion leaves the helper before a missing button is dereferenced.
    Button* b = parent.FindComponentIn<Button>(button);
    ASSERT_NE(b, nullptr) << button;
    run.TapObject(b->object());
  }

  NetService service;  // outlives the scene, as the process's one does
  std::unique_ptr<ScriptedServer> server;
  std::unique_ptr<RuleHost> web;
  test::ScriptedAdNetwork ads;  // outlives the scene that calls it
  HeadlessRunner run;
  AppSettings settings;
  // Points into the world that `run` holds; each Build() sets it anew, and the old pointer is not
  // to be used after a restart.
  Lobby* lobby = nullptr;
};

// A toggle stores the bitwise complement of the value: 1 becomes ~1 = -2, which is off, and -2
// becomes 1 again. Values above 0 mean on.
TEST_F(LobbyTest, FirstStartTurnsSoundOnAndTheTogglesStoreTheComplement) {
  Build();
  run.Step();
  PlayerPrefs& prefs = run.world().prefs();
  EXPECT_EQ(GDM::g_music, 1);
  EXPECT_EQ(GDM::g_sound, 1);
  EXPECT_EQ(GDM::g_musicVolume, 0.5f);
  EXPECT_EQ(GDM::g_soundVolume, 0.5f);
  // The marks sit in the closed settings dialog, so this holds whatever their own flag says; their
  // own state is checked with activeSelf() once the dialog is open.
  EXPECT_FALSE(lobby->m_dismusicImg->activeInHierarchy());
  EXPECT_FALSE(lobby->m_dissoundImg->activeInHierarchy());
  EXPECT_FALSE(lobby->m_setDialog->activeSelf());
  EXPECT_EQ(lobby->m_MusicSlider->value(), 0.5f);
  EXPECT_EQ(lobby->m_SoundSlider->value(), 0.5f);
  ASSERT_NE(lobby->music(), nullptr);
  EXPECT_TRUE(lobby->music()->isPlaying());
  EXPECT_EQ(lobby->music()->volume(), 0.5f);
  EXPECT_FALSE(prefs.HasKey(Lobby::kMusicKey));  // nothing is stored before a change

  const SceneObject& canvas = *lobby->m_setDialog->parent();
  Tap(canvas, LobbyContent::kSettingsBtn);
  ASSERT_TRUE(lobby->m_setDialog->activeSelf());
  Tap(*lobby->m_setDialog, LobbyContent::kMusicBtn);
  EXPECT_EQ(prefs.GetInt(Lobby::kMusicKey), -2);
  EXPECT_TRUE(lobby->m_dismusicImg->activeSelf());
  EXPECT_FALSE(lobby->music()->isPlaying());
  Tap(*lobby->m_setDialog, LobbyContent::kMusicBtn);
  EXPECT_EQ(prefs.GetInt(Lobby::kMusicKey), 1);
  EXPECT_FALSE(lobby->m_dismusicImg->activeSelf());
  EXPECT_TRUE(lobby->music()->isPlaying());
  Tap(*lobby->m_setDialog, LobbyContent::kSoundBtn);
  EXPECT_EQ(prefs.GetInt(Lobby::kSoundKey), -2);
  EXPECT_TRUE(lobby->m_dissoundImg->activeSelf());
  // A slider takes effect and is stored at once. Sound is still switched off here, so its volume
  // is kept independently of the switch. Both numbers are exact in binary, which allows comparing
  // floats for equality.
  lobby->m_MusicSlider->SetValue(0.25f);
  lobby->m_SoundSlider->SetValue(0.75f);
  EXPECT_EQ(lobby->music()->volume(), 0.25f);
  EXPECT_EQ(prefs.GetFloat(Lobby::kMusicVolKey), 0.25f);
  EXPECT_EQ(prefs.GetFloat(Lobby::kSoundVolKey), 0.75f);
}

TEST_F(LobbyTest, TheAnnouncementBoxOpensOnlyForANewBoardButTheTextIsAlwaysThere) {
  GDM::g_BoardMessage = "新春活動";
  // The new board comes first so that the last pass leaves the box closed; the tap after the loop
  // then shows that the button opens it.
  for (const bool isNew : {true, false}) {
    LoadingLobby::show_Board = isNew;
    run.Restart();
    Build();
    run.Step();
    EXPECT_EQ(lobby->m_AnnouncBox->activeSelf(), isNew);
    EXPECT_EQ(Text(lobby->m_Board), "新春活動");
  }
  Tap(*lobby->m_AnnouncBox->parent(), LobbyContent::kBoardBtn);
  EXPECT_TRUE(lobby->m_AnnouncBox->activeSelf());
}

TEST_F(LobbyTest, StoredSettingsAreReadAtTheNextVisit) {
  PlayerPrefs& prefs = run.world().prefs();
  prefs.SetInt(Lobby::kMusicKey, -2);
  prefs.SetInt(Lobby::kSoundKey, 7);  // anything above 0 is on
  prefs.SetFloat(Lobby::kMusicVolKey, 0.2f);
  Build();
  run.Step();
  EXPECT_EQ(GDM::g_music, -2);
  EXPECT_EQ(GDM::g_sound, 7);
  EXPECT_TRUE(lobby->m_dismusicImg->activeSelf());
  EXPECT_FALSE(lobby->m_dissoundImg->activeSelf());
  EXPECT_FALSE(lobby->music()->isPlaying());
  EXPECT_EQ(lobby->m_MusicSlider->value(), 0.2f);
  // The toggles store the complement; 0 and -1, whose complements are off too, turn on.
  struct Case {
    int stored;
    int toggled;
    bool markAfter;
  };
  // ~7 = -8 is off and ~-8 = 7 is on. For 0 the complement is -1 and for -1 it is 0, neither above
  // 0, so a plain complement would leave the switch off; those two go to 1 instead.
  for (const Case& c :
       std::vector<Case>{{7, -8, true}, {-8, 7, false}, {0, 1, false}, {-1, 1, false}}) {
    // The values are set in GameDataManager, not in the preferences, because the toggles work on
    // the values in memory and write the result out.
    GDM::g_sound = c.stored;
    GDM::g_music = c.stored;
    lobby->SoundOnOff();
    lobby->MusicOnOff();
    EXPECT_EQ(prefs.GetInt(Lobby::kSoundKey), c.toggled) << c.stored;
    EXPECT_EQ(prefs.GetInt(Lobby::kMusicKey), c.toggled) << c.stored;
    EXPECT_EQ(lobby->m_dissoundImg->activeSelf(), c.markAfter) << c.stored;
    EXPECT_EQ(lobby->m_dismusicImg->activeSelf(), c.markAfter) << c.stored;
  }
  // The last case left the music on at 1, so one more toggle gives -2, the off state the pause
  // check needs.
  lobby->MusicOnOff();
  ASSERT_EQ(GDM::g_music, -2);

  // Music that is off stays off across a pause.
  run.backend().SetPaused(true);
  run.Step();
  run.backend().SetPaused(false);
  run.Step();
  EXPECT_FALSE(lobby->music()->isPlaying());
}

TEST_F(LobbyTest, TheRedGemAwardIsAskedForFromFiveHundredAtStartAndAfterEachWallet) {
  GDM::g_rgem = 500;
  GDM::g_NickName = "阿明";
  ServerScript script;
  // SendWallet takes gold, red gems and score. 500 at the start brings the first request and the
  // wallet with 800 the second; the one with 499 brings none, and the closing wait gives a third
  // request time to show up.
  script.Expect(ExpectedOperation::Sub(3, 2), 50)
      .SendWallet(7, 800, 1234)
      .Expect(ExpectedOperation::Sub(3, 2), 50)
      .SendWallet(8, 499, 1300)
      .Wait(30);
  Open(std::move(script));
  // No frame has run yet, so building the scene must itself have filled these texts from the
  // values set above.
  EXPECT_EQ(Text(lobby->m_KindName), "阿明");
  EXPECT_EQ(Text(lobby->m_RgemText), "500");
  RunScript();
  EXPECT_EQ(GDM::g_goldcoin, 8);
  EXPECT_EQ(GDM::g_rgem, 499);
  EXPECT_EQ(GDM::g_score, 1300);
  EXPECT_EQ(Text(lobby->m_GoldCoin), "8");
  EXPECT_EQ(Text(lobby->m_RgemText), "499");
  EXPECT_EQ(Text(lobby->m_SliverCoin), "1300");
}

// The other side of the limit: one gem fewer than in the test above, and the script expects no
// operation while it waits.
TEST_F(LobbyTest, FourHundredNinetyNineRedGemsAskForNothing) {
  GDM::g_rgem = 499;
  ServerScript script;
  script.Wait(30);
  Open(std::move(script));
  RunScript();
}

TEST_F(LobbyTest, TheLotteryResultSaysWhatWasWon) {
  Build();
  run.Step();
  struct Case {
    std::int32_t gems;
    std::string text;
  };
  const std::vector<Case> cases = {
      {3, "恭喜您抽中 3 顆紅鑽"},
      {0, "可惜未抽中紅鑽，請下次累積更多金幣吧"},
      {-4, "可惜未抽中紅鑽，請下次累積更多金幣吧"},
  };
  for (const Case& c : cases) {
    // Closed before each case, so that an open dialog can only come from this case's event.
    lobby->m_LotAwardDlg->SetActive(false);
    lobby->doEvent(6, Event(5, {{1, c.gems}}));
    EXPECT_TRUE(lobby->m_LotAwardDlg->activeSelf()) << c.gems;
    EXPECT_EQ(Text(lobby->m_LotAwardText), c.text);
  }
  lobby->m_LotAwardDlg->SetActive(false);
  // The number as text is the wrong type for key 1: the event is dropped and the dialog stays
  // closed.
  lobby->doEvent(6, Event(5, {{1, std::string("3")}}));
  EXPECT_FALSE(lobby->m_LotAwardDlg->activeSelf());
}

TEST(PrizeMailTest, TheLinkEscapesTheAccountAndTheCode) {
  const std::optional<std::string> link = PrizeMail::Link("prize@example.com", "A B", "X");
  ASSERT_TRUE(link);
  // The subject ends with the account; the body is the account, a space, a line feed and the code.
  // Spaces become %20 and not +, which a mail program would show as a plus sign.
  EXPECT_EQ(*link,
            "mailto:prize@example.com?subject=Ralgo2-%e9%8c%a6%e6%a8%99%e8%b3%bd%20%e9%a0%98%e7%8d"
            "%8e%3aA%20B&body=A%20B%20%0aX");
  EXPECT_TRUE(Application::IsAllowedUrl(*link));

  EXPECT_EQ(PrizeMail::MyEscapeURL("@&;:<>=?\"'/\\!#%+$,{}|^[]`"),
            "%40%26%3b%3a%3c%3e%3d%3f%22%27%2f%5c%21%23%25%2b%24%2c%7b%7d%7c%5e%5b%5d%60");
  EXPECT_EQ(PrizeMail::MyEscapeURL("az-09._~()*"), "az-09._~()*");
  // Control characters need two hex digits, so the tab must come out as %09 with its leading zero.
  EXPECT_EQ(PrizeMail::MyEscapeURL(std::string("\t\x7f\x1f", 3)), "%09%7f%1f");

  // The address comes unescaped from the server: one that would add to the mail is refused.
  for (const char* bad :
       {"a@b.c?cc=e@f.g", "a@b.c&body=x", "a b@c.d", "a@b.c#x", "@b.c", "a@", "", "a%40@b.c"}) {
    // A refusal is an empty optional. The list also covers a missing part on either side of the @
    // and a percent sign, which could carry an escaped character into the link.
    EXPECT_FALSE(PrizeMail::Link(bad, "A", "X")) << bad;
  }
}

TEST_F(LobbyTest, PrizeClaimDataShowsTheButtonThatOpensTheMail) {
  Build();
  run.Step();
  const SceneObject& canvas = *lobby->m_GiftBtn->parent();
  EXPECT_FALSE(lobby->m_GiftBtn->activeSelf());

  // Cut short at key 3: what came before is kept, the button stays hidden.
  lobby->doEvent(3, Event(2, {{1, std::string("prize@example.com")}, {2, std::string("A B")}}));
  EXPECT_EQ(lobby->gem_email, "prize@example.com");
  EXPECT_EQ(lobby->gem_account, "A B");
  EXPECT_FALSE(lobby->m_GiftBtn->activeSelf());

  lobby->doEvent(3, Event(2, {{1, std::string("prize@example.com")},
                              {2, std::string("A B")},
                              {3, std::string("X")}}));
  ASSERT_TRUE(lobby->m_GiftBtn->activeSelf());
  Tap(canvas, LobbyContent::kGiftBtn);
  EXPECT_FALSE(lobby->m_GiftBtn->activeSelf());
  ASSERT_EQ(run.backend().openedUrls().size(), 1u);
  EXPECT_EQ(run.backend().openedUrls()[0], *PrizeMail::Link("prize@example.com", "A B", "X"));

  // The bad address is only caught when the link is made: the tap opens nothing, so the count
  // stays at the one link opened before.
  lobby->doEvent(3, Event(2, {{1, std::string("a@b.c?bcc=all@x.y")},
                              {2, std::string("A")},
                              {3, std::string("X")}}));
  Tap(canvas, LobbyContent::kGiftBtn);
  EXPECT_EQ(run.backend().openedUrls().size(), 1u);
}

TEST_F(LobbyTest, TheRuleTabShowsTheFetchedTextUnlessItComesTooLate) {
  // Set before Build(), which copies the host's address into the settings.
  web = std::make_unique<RuleHost>();
  Build();
  run.Step();
  const SceneObject& canvas = *lobby->m_ruleText->parent()->parent();
  web->Answer(200, kBom + R"({"msg":"第一條"})");
  Tap(canvas, LobbyContent::kRuleBtn);
  EXPECT_TRUE(canvas.FindChild(LobbyContent::kRuleDialog)->activeSelf());
  // Stage 0 means that no fetch is running. Frames of length 0 let the request take its real time
  // without using up the fetch's time limit.
  ASSERT_TRUE(run.StepUntil([&] { return lobby->ruleStage == 0; }, 100000, 0.0f));
  EXPECT_EQ(Text(lobby->m_ruleText), "第一條");

  // Failures keep the old text: an error status waits out the limit, a document that does not
  // parse or has no text ends the fetch, and an answer after the limit is not shown.
  struct Case {
    int status;
    std::string body;
    bool hold;
  };
  const std::vector<Case> cases = {
      {404, "", false},
      {200, kBom + "{not json", false},
      {200, kBom + R"({"text":"x"})", false},
      {200, kBom + R"({"msg":"太晚"})", true},
  };
  for (const Case& c : cases) {
    web->Answer(c.status, c.body, c.hold);
    Tap(canvas, LobbyContent::kRuleBtn);
    // Half-second frames run the limit out quickly. Should the limit pass before a real answer
    // arrives, the outcome is the same, since each of these cases must leave the old text.
    ASSERT_TRUE(run.StepUntil([&] { return lobby->ruleStage == 0; }, 100000, 0.5f)) << c.body;
    // Lets the held answer go after the fetch has ended; the five frames that follow give it the
    // chance to overwrite the text.
    web->Release();
    run.Steps(5);
    EXPECT_EQ(Text(lobby->m_ruleText), "第一條") << c.body;
  }
}

TEST_F(LobbyTest, TheSeatRequestWaitsForTheAccessAndLeavesForTheBetTable) {
  GDM::g_score = 100;
  ServerScript script;
  script.Wait(2)
      .Expect(ExpectedOperation::Sub(4, 1), 50)
      .Send(4, Event(1, {{1, std::int32_t{5}}, {2, true}}))  // cut short at key 3
      .Wait(5)
      .SendAccess(6, false, 9000, 9, 30)
      .Wait(5)
      .SendWallet(1, 2, 3);  // handlers are gone: not handled here
  Open(std::move(script));
  run.Step();
  const SceneObject& canvas = *lobby->m_LoadingDialog->parent();
  EXPECT_FALSE(lobby->m_LoadingDialog->activeSelf());
  // These two server steps use up the script's Wait(2), so the request sent by the tap meets the
  // Expect and not the wait.
  server->Step();
  run.Step();
  server->Step();
  Tap(canvas, LobbyContent::kOddsBtn);
  EXPECT_TRUE(lobby->m_LoadingDialog->activeSelf());
  // What it read is kept, and the lobby stays.
  for (int i = 0; i < 500 && GDM::g_maxBet != 5; ++i) {
    // Stepping by hand stops right after the incomplete event, before the script sends the whole
    // one that would overwrite its values.
    server->Step();
    run.Step();
  }
  EXPECT_EQ(GDM::g_maxBet, 5);
  EXPECT_TRUE(GDM::g_BigMunkun);
  EXPECT_EQ(Interstitials(), 0);
  RunScript();
  run.Steps(5);
  EXPECT_EQ(GDM::g_maxBet, 6);
  EXPECT_FALSE(GDM::g_BigMunkun);
  EXPECT_EQ(GDM::g_giftSilverCoin, 30);
  EXPECT_EQ(GDM::g_score, 100);  // the wallet keys of the access are not read here
  // Also shows that the last wallet, with 1 gold coin and a score of 3, found no handler.
  EXPECT_EQ(GDM::g_goldcoin, 0);
  EXPECT_EQ(Interstitials(), 1);
  EXPECT_EQ(lobby->m_gotoScene(), Scenes::Odds);
  EXPECT_TRUE(lobby->m_LoadingDialog->activeSelf());
}

TEST_F(LobbyTest, TheTournamentDialogAsksForTheStatusAndTheRankingAndShowsThem) {
  ServerScript script;
  script.Expect(ExpectedOperation::Sub(6, 1), 600)
      .Expect(ExpectedOperation::Sub(6, 4), 5)
      .Send(6, Event(1, {{1, std::uint8_t{2}},
                         {2, std::int32_t{90}},
                         {3, std::int32_t{0}},
                         {4, std::int32_t{0}},
                         {5, std::int32_t{0}},
                         {6, std::int32_t{0}},
                         {7, std::int32_t{3}}}))
      .Send(6, Event(4, {{1, std::vector<std::string>{"1", "阿明", "900", "50"}},
                         {2, std::int32_t{3}}}))
      .Wait(5);
  Open(std::move(script));
  run.Step();
  EXPECT_FALSE(lobby->m_CompetitionDialog->activeSelf());
  Tap(*lobby->m_CompetitionDialog->parent(), LobbyContent::kCompetitionBtn);
  EXPECT_TRUE(lobby->m_CompetitionDialog->activeSelf());
  RunScript();
  const auto& competition = *lobby->m_Competition->GetComponent<Competition>();
  EXPECT_EQ(competition.m_Stage(), 2);
  // The number in the message is the 3 from key 7, and the stage of 2 above comes from key 1.
  EXPECT_EQ(SceneText::Get(competition.m_CMessage), "第 3 期比賽進行中。");
  const auto& rows = lobby->m_RankTable->GetComponent<RankTable>()->m_RowList();
  // The ranking arrives as one flat list of strings, four to a row, so these four make a single
  // row whose Cell1 is the second string.
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(SceneText::Get(rows[0]->FindChild("Cell1")), "阿明");
}

TEST_F(LobbyTest, MalformedAndForeignEventsChangeNothingBeyondTheirLastGoodKey) {
  Build();
  run.Step();
  // Three different values other than 0, so that a write of 50 or a reset to 0 by one of the
  // events below would show.
  GDM::g_goldcoin = 1;
  GDM::g_rgem = 2;
  GDM::g_score = 3;
  const std::vector<std::pair<std::uint8_t, ParameterTable>> ignored = {
      {3, Event(9, {{1, std::int32_t{50}}})},
      {3, ParameterTable{{0, std::int32_t{1}}, {1, std::int32_t{50}}}},  // sub-code not a byte
      {3, ParameterTable{{1, std::int32_t{50}}}},
      {6, Event(9, {{1, std::int32_t{50}}})},
      {4, Event(3, {{1, std::int32_t{50}}})},
      {7, Event(3, {{1, std::string("x")}})},
      {1, Event(1)},
      {2, Event(4)},
      {9, Event(1)},
  };
  for (const auto& [code, table] : ignored) lobby->doEvent(code, table);
  run.Step();
  EXPECT_EQ(GDM::g_goldcoin, 1);
  EXPECT_EQ(GDM::g_score, 3);
  EXPECT_FALSE(lobby->m_LotAwardDlg->activeSelf());
  EXPECT_FALSE(lobby->m_GiftBtn->activeSelf());
  EXPECT_FALSE(lobby->m_TextRollPanel->object().activeSelf());

  // A wallet whose red gems are mistyped keeps the gold coins and stops there.
  lobby->doEvent(3, Event(1, {{1, std::int32_t{70}}, {2, std::string("900")}, {3, 80}}));
  EXPECT_EQ(GDM::g_goldcoin, 70);
  EXPECT_EQ(GDM::g_rgem, 2);
  EXPECT_EQ(GDM::g_score, 3);
  EXPECT_EQ(Text(lobby->m_GoldCoin), "0");  // the texts are rewritten only after a whole one

  // The counterpart to the ignored event with code 7 above: sub-code 1 with a text does open the
  // panel.
  lobby->doEvent(7, Event(1, {{1, std::string("維修公告")}}));
  EXPECT_TRUE(lobby->m_TextRollPanel->object().activeSelf());
}

TEST_F(LobbyTest, ALostLinkShowsTheErrorDialogWhoseConfirmGoesToSignIn) {
  ServerScript script;
  script.Wait(3).Drop();
  Open(std::move(script));
  RunScript();
  // The script ends when the server drops the link; the lobby notices it some frames later, hence
  // the extra, bounded steps.
  for (int i = 0; i < 500 && !lobby->m_conErrDialog->activeSelf(); ++i) {
    server->Step();
    run.Step();
  }
  ASSERT_TRUE(lobby->m_conErrDialog->activeSelf());
  EXPECT_TRUE(lobby->zuConErr);
  lobby->m_conErrDialog->SetActive(false);
  run.Step();
  EXPECT_TRUE(lobby->m_conErrDialog->activeSelf());  // every frame while the flag stays
  Tap(*lobby->m_conErrDialog, LobbyContent::kConfirmBtn);
  EXPECT_EQ(Interstitials(), 0);  // no interstitial after a connection error
  EXPECT_EQ(lobby->m_gotoScene(), Scenes::Login);
}

TEST_F(LobbyTest, WhilePausedEventsAreReadOnThePumpThreadAndShownOnTheMainThread) {
  // Below 500, as is the 20 in the wallet, so no award request gets in the way of the script.
  GDM::g_rgem = 10;
  ServerScript script;
  script.Wait(5)
      .Send(6, Event(5, {{1, std::int32_t{3}}}))
      .SendWallet(4, 20, 600)
      .SendAccess(4, true, 0, 0, 0);
  Open(std::move(script));
  // Only the client steps here. The server has not begun its script, so the three events arrive
  // after the pause.
  run.Steps(2);
  run.backend().SetPaused(true);
  run.Step();  // the pause reaches the scene: the pump thread takes over
  EXPECT_FALSE(lobby->music()->isPlaying());
  // The three events leave three effects for the main thread: the lottery dialog, the wallet
  // texts, the scene change. Waiting on the dispatcher also orders the reads below after the
  // pump thread's writes.
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (run.world().dispatcher().pending() < 3 && std::chrono::steady_clock::now() < until) {
    server->Step();
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  // The values are written as soon as the event is read, even while paused; only the work on scene
  // objects waits.
  ASSERT_EQ(GDM::g_maxBet, 4);
  EXPECT_EQ(GDM::g_score, 600);
  EXPECT_FALSE(lobby->m_LotAwardDlg->activeSelf());  // nothing touched off the main thread
  EXPECT_EQ(Text(lobby->m_SliverCoin), "0");
  EXPECT_EQ(Interstitials(), 0);

  run.backend().SetPaused(false);
  // One frame is enough to run the queued effects in the order in which the events came.
  run.Step();
  EXPECT_TRUE(lobby->music()->isPlaying());
  EXPECT_TRUE(lobby->m_LotAwardDlg->activeSelf());
  EXPECT_EQ(Text(lobby->m_LotAwardText), "恭喜您抽中 3 顆紅鑽");
  EXPECT_EQ(Text(lobby->m_SliverCoin), "600");
  EXPECT_EQ(Interstitials(), 1);
  EXPECT_EQ(lobby->m_gotoScene(), Scenes::Odds);
}

TEST_F(LobbyTest, TheGamesServiceSignOutAndTheLeaveDialogCloseTheLink) {
  auto games = std::make_shared<FakeGamesService>();
  googleMenu::InstallPlugin(games, nullptr);
  GDM::g_AccKind = 1;
  ServerScript script;
  // Long enough to keep the server from ending its script while the test works on the dialogs.
  script.Wait(400);
  Open(std::move(script));
  run.Step();
  ASSERT_TRUE(lobby->m_outGoogleBtn->activeSelf());
  EXPECT_TRUE(lobby->m_googleExitTipText->activeSelf());
  EXPECT_FALSE(lobby->exitDialog->activeSelf());
  run.backend().PressBack();
  run.Step();
  EXPECT_TRUE(lobby->exitDialog->activeSelf());
  run.backend().PressBack();  // a second press closes it, as a phone's back key does
  run.Step();
  EXPECT_FALSE(lobby->exitDialog->activeSelf());
  run.backend().PressBack();
  run.Step();
  Tap(*lobby->exitDialog, LobbyContent::kCancelBtn);
  EXPECT_FALSE(lobby->exitDialog->activeSelf());

  Tap(*lobby->m_outGoogleBtn->parent(), LobbyContent::kOutGoogleBtn);
  EXPECT_EQ(games->signOuts, 1);
  EXPECT_EQ(Interstitials(), 1);
  EXPECT_EQ(lobby->m_gotoScene(), Scenes::Login);
  // Closing takes steps on both sides before the server sees the client gone.
  for (int i = 0; i < 500 && server->ClientConnected(); ++i) {
    server->Step();
    run.Step();
  }
  EXPECT_FALSE(server->ClientConnected());
  EXPECT_FALSE(lobby->m_conErrDialog->activeSelf());  // the lobby no longer listens
}

TEST_F(LobbyTest, AVideoWatchedToTheEndClaimsTheRewardOnce) {
  GDM::g_AdScore = 200;
  ServerScript script;
  // The wait after the claim would meet a second one.
  script.Expect(ExpectedOperation::Sub(3, 3), 1000).Wait(20);
  Open(std::move(script));
  const auto frames = [&](int n) {
    for (int i = 0; i < n; ++i) {
      server->Step();
      run.Step();
    }
  };
  frames(2);
  SceneObject& button = *lobby->m_VideoBtn;
  auto& video = *button.GetComponent<VideoAdsButton>();
  ASSERT_FALSE(ads.loads.empty());
  EXPECT_EQ(ads.loads.back().placementId, settings.adsRewardedAndroid);
  EXPECT_EQ(video.m_adsText->text(), "觀看影片後取得\n200銀幣嗎?");
  EXPECT_FALSE(button.activeSelf());
  ads.LastLoad().OnAdLoaded(settings.adsRewardedAndroid);
  frames(2);
  ASSERT_TRUE(button.activeSelf());

  run.TapObject(button);
  ASSERT_TRUE(video.m_adsDialog->activeSelf());
  run.TapObject(video.m_adsYesBtn->object());
  EXPECT_FALSE(button.activeSelf());
  ads.LastShow().OnShowComplete(settings.adsRewardedAndroid, AdShowCompletionState::COMPLETED);
  RunScript();
  // The reward is cleared once claimed, which keeps the video from being offered again.
  EXPECT_EQ(GDM::g_AdScore, 0);
  EXPECT_FALSE(video.m_PlayOK);
  EXPECT_FALSE(button.activeSelf());
}

TEST_F(LobbyTest, NoVideoIsOfferedWhenSignInAnnouncedNoReward) {
  Build();
  run.Steps(3);
  for (const auto& load : ads.loads) EXPECT_NE(load.placementId, settings.adsRewardedAndroid);
  EXPECT_FALSE(lobby->m_VideoBtn->activeSelf());
}

// The installed service still reports a signed-in user; account kind 0 alone has to hide the
// button and its hint.
TEST_F(LobbyTest, TheSignOutIsOfferedOnlyToAGamesServiceAccountStillSignedIn) {
  auto games = std::make_shared<FakeGamesService>();
  googleMenu::InstallPlugin(games, nullptr);
  GDM::g_AccKind = 0;
  Build();
  run.Step();
  EXPECT_FALSE(lobby->m_outGoogleBtn->activeSelf());
  EXPECT_FALSE(lobby->m_googleExitTipText->activeSelf());
}

}  // namespace
}  // namespace mj
