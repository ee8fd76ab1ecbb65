/*
 * Drives the Odds scene in a headless world and checks its stake, table look, advert control,
 * server events and dialogs. A test first sets the static game values and stored preferences, then
 * calls Open, because the scene reads them while it is built. After that it clicks buttons, steps
 * frames or hands parameter tables straight to doEvent, and compares labels, active flags and
 * globals. The globals outlive a test, so the fixture resets them on both sides of it. The
 * interstitial is a counting fake, so a scene change can be checked together with whether an
 * advert was shown before it.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "app/GameDataManager.h"
#include "app/IInterstitial.h"
#include "engine/AudioSource.h"
#include "engine/Button.h"
#include "engine/SceneObject.h"
#include "engine/SpriteRenderer.h"
#include "engine/TextLabel.h"
#include "engine/World.h"
#include "engine/headless/HeadlessRunner.h"
#include "net/NetService.h"
#include "scenes/Odds.h"
#include "scenes/OddsContent.h"
#include "table/overlays/UiCanvas.h"

namespace mj {
namespace {

using GDM = GameDataManager;

// Counts calls instead of showing anything. It reports a loaded advert unless a test clears the
// flag, so by default a scene change takes the path that shows one.
struct FakeInterstitial : IInterstitial {
  void LoadAd() override { ++loads; }
  bool isLoaded() const override { return loaded; }
  void ShowAd() override { ++shown; }
  bool isPlayOK() const override { return false; }
  void ClearPlayOK() override {}
  bool loaded = true;
  int loads = 0;
  int shown = 0;
};

// A null label becomes "-", so a missing tier shows up at its own position in the comparison
// instead of shifting the rest.
std::vector<std::string> Texts(const std::array<TextLabel*, Odds::kTiers>& labels) {
  std::vector<std::string> texts;
  for (const TextLabel* label : labels) texts.push_back(label != nullptr ? label->text() : "-");
  return texts;
}

// The expected row for multiplier m, taken from g_betVal: at 3, a base value of 50 reads "150".
// The stake-one tests spell their row out as literals, so a change to g_betVal itself shows up
// there.
std::vector<std::string> Times(std::int32_t m) {
  std::vector<std::string> texts;
  for (const std::int32_t v : GDM::g_betVal) texts.push_back(std::to_string(m * v));
  return texts;
}

// Puts the sub-code at key 0 as a byte. The type matters: a table with the same number stored as a
// 32-bit integer is not recognised, as one of the event cases shows.
ParameterTable Event(std::uint8_t sub, ParameterTable rest = {}) {
  rest.Set(0, sub);
  return rest;
}

// The bet table's real content in a headless world, on a connection service without a link:
// what it sends is dropped, what it receives the test hands to its event handler.
class OddsTest : public ::testing::Test {
 protected:
  // Members are initialised before this body runs, so world can be used here. Odds::oldsec is
  // reset by hand because it is a static of the scene, and a value left by an earlier test could
  // carry into the countdown text.
  OddsTest() {
    GDM::ResetToStartValues();
    Odds::oldsec = 0;
    world.resources().RegisterClip(Odds::kMusicPath, 30.0f);
    world.resources().RegisterClip(Odds::kBigMusicPath, 30.0f);
  }
  ~OddsTest() override { GDM::ResetToStartValues(); }

  // Values the scene reads at the start, such as the stake limit and the stored stake, must be set
  // before this call. The pointers kept here are borrowed; the fixture does not delete them.
  Odds& Open() {
    root = &world.CreateObject("Odds");
    odds = &OddsContent::Build(world, *root, service, &ad);
    return *odds;
  }
  // Several dialogs have a confirm button of the same name, so a test passes the dialog as the
  // place to search. Without it the search starts at the scene root.
  Button& ButtonOf(std::string_view name, const SceneObject* under = nullptr) {
    Button* b = (under != nullptr ? *under : *root).FindComponentIn<Button>(name);
    EXPECT_NE(b, nullptr) << name;
    return *b;
  }
  std::string AdText() const { return UiCanvas::TextOf(*odds->m_AdText)->text(); }

  NetService service;  // outlives the scene, as the process's one does
  HeadlessRunner run;
  World& world = run.world();
  FakeInterstitial ad;
  SceneObject* root = nullptr;
  Odds* odds = nullptr;
};

TEST_F(OddsTest, FirstStartWithoutPreferencesShowsStakeOneAtAnOrdinaryTable) {
  GDM::g_score = 1234;
  GDM::g_goldcoin = 56;
  Odds& o = Open();
  run.Step();

  EXPECT_EQ(GDM::g_bet, 1);
  EXPECT_EQ(GDM::g_bigBet, 0);
  EXPECT_EQ(ad.loads, 1);
  EXPECT_EQ(o.m_creditImg->text(), "1234");
  EXPECT_EQ(o.m_goldcoinImg->text(), "56");
  EXPECT_EQ(o.m_betImg->text(), "1");
  EXPECT_EQ(o.m_bigbetImg->text(), "0");
  EXPECT_EQ(Texts(o.betTable),
            (std::vector<std::string>{"1", "2", "3", "5", "8", "15", "30", "50"}));

  ASSERT_NE(o.back, nullptr);
  EXPECT_EQ(o.back->GetMaterialColor("_Color"), Odds::kOrdinaryLook.color);
  EXPECT_EQ(o.back->GetMaterialColor("_Color2"), Odds::kOrdinaryLook.color2);
  EXPECT_EQ(GDM::m_CardColor, Odds::kOrdinaryLook.card);
  EXPECT_FALSE(Odds::g_OddsBigMode);
  EXPECT_FALSE(o.BigMode->activeSelf());
  EXPECT_FALSE(o.bigdismsg->activeSelf());
  EXPECT_TRUE(o.m_betBtn->activeSelf());
  EXPECT_TRUE(o.betImg->activeSelf());
  for (const SceneObject* d : {o.exitDialog, o.LoadingDialog, o.conErrDialog, o.maintainDialog}) {
    EXPECT_FALSE(d->activeSelf()) << d->name();
  }
  EXPECT_EQ(run.backend().PlayedClips(), std::vector<std::string>{Odds::kMusicPath});
  ASSERT_NE(o.m_Music, nullptr);
  EXPECT_TRUE(o.m_Music->loop());
}

// Calls setBet directly, with no scene open. The big stake depends on the limit as well as the
// stake: stake 3 gives 1 under a limit of 10 but 2 when 3 is itself the limit, and stake 5 gives 1
// or 2 in the same way.
TEST_F(OddsTest, TheBigStakeFollowsTheStake) {
  struct Case {
    std::int32_t maxBet;
    std::int32_t bet;
    std::int32_t bigBet;
  };
  const Case cases[] = {{10, 1, 0}, {10, 2, 0}, {10, 3, 1}, {10, 4, 1}, {10, 5, 1},
                        {10, 6, 2}, {10, 7, 2}, {10, 8, 3}, {10, 9, 3}, {10, 10, 5},
                        {2, 2, 0},  {3, 3, 2},  {5, 5, 2}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "max " << c.maxBet << " stake " << c.bet);
    GDM::g_maxBet = c.maxBet;
    GDM::g_bet = c.bet;
    Odds::setBet();
    EXPECT_EQ(GDM::g_bigBet, c.bigBet);
  }
}

// The stored 7 is cut to the limit of 5, which gives a big stake of 2. No frame is stepped, so the
// labels must already be filled when Open returns.
TEST_F(OddsTest, AStoredStakeAboveTheLimitStartsAtTheLimit) {
  GDM::g_maxBet = 5;
  world.prefs().SetInt(Odds::kBetPref, 7);
  Odds& o = Open();
  EXPECT_EQ(GDM::g_bet, 5);
  EXPECT_EQ(GDM::g_bigBet, 2);
  EXPECT_EQ(o.m_betImg->text(), "5");
  EXPECT_EQ(o.m_bigbetImg->text(), "2");
  EXPECT_EQ(Texts(o.betTable), Times(5));
}

// With a limit of 3 the stake goes 2, 3, then back to 1, and the big stake and the row of tiers
// follow at each click.
TEST_F(OddsTest, TheStakeButtonWrapsAtTheLimitAndStartStoresTheStake) {
  GDM::g_maxBet = 3;
  GDM::g_score = 100;
  world.prefs().SetInt(Odds::kBetPref, 2);
  Odds& o = Open();
  Button& bet = ButtonOf(OddsContent::kBetBtn);
  bet.Click();
  EXPECT_EQ(o.m_betImg->text(), "3");
  EXPECT_EQ(o.m_bigbetImg->text(), "2");
  EXPECT_EQ(Texts(o.betTable), Times(3));
  bet.Click();
  EXPECT_EQ(GDM::g_bet, 1);
  EXPECT_EQ(o.m_bigbetImg->text(), "0");
  EXPECT_EQ(Texts(o.betTable),
            (std::vector<std::string>{"1", "2", "3", "5", "8", "15", "30", "50"}));
  EXPECT_EQ(world.prefs().GetInt(Odds::kBetPref), 2);  // stored only by start

  ButtonOf(OddsContent::kStartBtn).Click();
  EXPECT_TRUE(o.LoadingDialog->activeSelf());
  EXPECT_EQ(world.prefs().GetInt(Odds::kBetPref), 1);
}

TEST_F(OddsTest, StartWithTooFewCoinsDoesNothingAtAnOrdinaryTable) {
  GDM::g_score = 4;
  world.prefs().SetInt(Odds::kBetPref, 5);
  Odds& o = Open();
  o.pressStart();
  EXPECT_FALSE(o.LoadingDialog->activeSelf());
  EXPECT_EQ(world.prefs().GetInt(Odds::kBetPref), 5);
}

// The tiers are multiplied by the big stake, 5, not by the stake of 10. Start goes ahead with 3
// coins, unlike at an ordinary table, and what it stores is still the stake of 10.
TEST_F(OddsTest, ABigSlamTableUsesTheBigStakeAndItsLookAndStartsWithTooFewCoins) {
  GDM::g_BigMunkun = true;
  GDM::g_score = 3;
  world.prefs().SetInt(Odds::kBetPref, 10);
  Odds& o = Open();
  run.Step();

  EXPECT_EQ(GDM::g_bigBet, 5);
  EXPECT_EQ(Texts(o.betTable), Times(5));
  EXPECT_EQ(o.back->GetMaterialColor("_Color"), Odds::kBigLook.color);
  EXPECT_EQ(o.back->GetMaterialColor("_Color2"), Odds::kBigLook.color2);
  EXPECT_EQ(GDM::m_CardColor, Odds::kBigLook.card);
  EXPECT_TRUE(Odds::g_OddsBigMode);
  EXPECT_TRUE(GDM::g_OddsBigMode);
  EXPECT_TRUE(o.BigMode->activeSelf());
  EXPECT_TRUE(o.bigdismsg->activeSelf());
  EXPECT_FALSE(o.m_betBtn->activeSelf());
  EXPECT_FALSE(o.betImg->activeSelf());
  EXPECT_EQ(run.backend().PlayedClips(), std::vector<std::string>{Odds::kBigMusicPath});

  o.pressStart();
  EXPECT_TRUE(o.LoadingDialog->activeSelf());
  EXPECT_EQ(world.prefs().GetInt(Odds::kBetPref), 10);
}

TEST_F(OddsTest, MusicOffAddsNoSource) {
  GDM::g_music = 0;
  Odds& o = Open();
  run.Step();
  EXPECT_EQ(o.m_Music, nullptr);
  EXPECT_TRUE(run.backend().PlayedClips().empty());
}

TEST_F(OddsTest, TheVideoControlShowsOnlyWhenShortOfCoinsAndCountsTheCoolDownDown) {
  GDM::g_maxBet = 10;
  GDM::g_score = 10;
  Odds& o = Open();
  run.Step();
  EXPECT_FALSE(o.m_AdBtn->activeSelf());  // coins equal to the limit

  // One coin below the limit of 10 is enough to show the control. A step of zero seconds refreshes
  // the scene without using up cool-down, so 3600 seconds reads exactly one hour.
  GDM::g_score = 9;
  GDM::g_SecBonus = 3600;
  run.Step(0.0f);
  EXPECT_TRUE(o.m_AdBtn->activeSelf());
  EXPECT_EQ(AdText(), "01:00:00");
  Button& adBtn = ButtonOf(OddsContent::kAdBtn);
  EXPECT_FALSE(adBtn.interactable());

  // Rewritten only when the whole second changes.
  UiCanvas::TextOf(*o.m_AdText)->SetText("x");
  run.Step(0.5f);
  EXPECT_EQ(AdText(), "x");
  run.Step(0.5f);
  EXPECT_EQ(AdText(), "00:59:59");

  GDM::g_SecBonus = 0;
  run.Step(0.0f);
  EXPECT_EQ(AdText(), Odds::kAdWaitText);  // no video loaded
  EXPECT_FALSE(adBtn.interactable());

  GDM::g_score = 11;
  run.Step(0.0f);
  EXPECT_FALSE(o.m_AdBtn->activeSelf());
}

// Keys are read in order and each value is stored as soon as it is read, with no rollback. A bad
// key therefore keeps the earlier values but stops the move to the table.
TEST_F(OddsTest, TheSeatLeadsToTheTableUnlessItsKeysAreBad) {
  GDM::g_score = 50;
  Odds& o = Open();
  run.Step();
  o.pressStart();

  // Cut short at key 2: the coins stay stored, nothing else happens.
  o.doEvent(4, Event(3, {{1, std::int32_t{40}}, {2, std::int32_t{1}}}));
  EXPECT_EQ(GDM::g_score, 40);
  EXPECT_EQ(ad.shown, 0);
  EXPECT_TRUE(o.LoadingDialog->activeSelf());
  // Cut short at key 1: its key 2 is not read.
  o.doEvent(4, Event(3, {{2, true}}));
  EXPECT_EQ(GDM::g_score, 40);
  EXPECT_FALSE(GDM::g_BigMunkun);
  EXPECT_EQ(ad.shown, 0);

  o.doEvent(4, Event(3, {{1, std::int32_t{30}}, {2, true}}));
  EXPECT_EQ(GDM::g_score, 30);
  EXPECT_TRUE(GDM::g_BigMunkun);
  EXPECT_EQ(ad.shown, 1);
  EXPECT_EQ(o.m_gotoScene(), Scenes::Game);
  EXPECT_TRUE(o.LoadingDialog->activeSelf());  // until the scene changes
}

TEST_F(OddsTest, EventsStoreWhatTheyReadAndStopAtTheFirstBadKey) {
  GDM::g_score = 5;
  GDM::g_goldcoin = 7;
  GDM::g_rgem = 8;
  Odds& o = Open();
  run.Step();

  // The last three fields are the state expected after the event, including values the event
  // should leave alone.
  struct Case {
    const char* what;
    std::uint8_t code;
    ParameterTable table;
    std::int32_t score;
    std::int32_t secBonus;
    const char* credit;
  };
  // The rows run in order on one scene, so each expectation builds on the rows before it and
  // reordering them breaks the test. In the second row key 2 is missing: the coins become 205, but
  // the cool-down stays 600 and the label still reads 105, since it is refreshed only after a
  // complete read.
  const Case cases[] = {
      {"video paid", 4, Event(6, {{1, std::int32_t{105}}, {2, std::int32_t{600}}}), 105, 600,
       "105"},
      {"video paid, no cool-down", 4, Event(6, {{1, std::int32_t{205}}}), 205, 600, "105"},
      {"video paid, coins mistyped", 4, Event(6, {{1, std::string("9")}, {2, std::int32_t{1}}}),
       205, 600, "105"},
      {"wallet: silver only", 3,
       Event(1, {{1, std::int32_t{70}}, {2, std::int32_t{80}}, {3, std::int32_t{300}}}), 300, 600,
       "300"},
      {"wallet without silver", 3, Event(1, {{1, std::int32_t{70}}}), 300, 600, "300"},
      {"unknown sub-code", 4, Event(9, {{1, std::int32_t{1}}, {2, std::int32_t{1}}}), 300, 600,
       "300"},
      {"sub-code not a byte", 4,
       ParameterTable{{0, std::int32_t{6}}, {1, std::int32_t{1}}, {2, std::int32_t{1}}}, 300, 600,
       "300"},
      {"access is not the bet table's", 4,
       Event(1, {{1, std::int32_t{3}}, {2, true}, {3, std::int32_t{1}}}), 300, 600, "300"},
      {"a response code as an event", 1, Event(1, {{1, std::int32_t{1}}}), 300, 600, "300"},
  };
  // No frame is stepped inside the loop, so the cool-down does not run and a new label text can
  // come only from doEvent itself.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    o.doEvent(c.code, c.table);
    EXPECT_EQ(GDM::g_score, c.score);
    EXPECT_EQ(GDM::g_SecBonus, c.secBonus);
    EXPECT_EQ(o.m_creditImg->text(), c.credit);
  }
  // The wallet event carried 70 and 80 at keys 1 and 2, and the access event a 3 at key 1; none of
  // them may reach these globals.
  EXPECT_EQ(GDM::g_goldcoin, 7);
  EXPECT_EQ(GDM::g_rgem, 8);
  EXPECT_EQ(GDM::g_maxBet, 10);
  EXPECT_EQ(ad.shown, 0);
}

TEST_F(OddsTest, MaintenanceClosesTheWaitAndRollingMessagesRoll) {
  GDM::g_score = 50;
  Odds& o = Open();
  run.Step();
  o.pressStart();
  o.doEvent(4, Event(7));
  EXPECT_FALSE(o.LoadingDialog->activeSelf());
  EXPECT_TRUE(o.maintainDialog->activeSelf());
  ButtonOf(OddsContent::kConfirmBtn, o.maintainDialog).Click();
  EXPECT_FALSE(o.maintainDialog->activeSelf());

  // The second event has an integer where the text belongs, so it is ignored and the first message
  // stays on the panel.
  o.doEvent(7, Event(1, {{1, std::string("今晚維護")}}));
  o.doEvent(7, Event(1, {{1, std::int32_t{3}}}));
  EXPECT_TRUE(o.m_TextRollPanel->activeSelf());
  EXPECT_EQ(o.m_TextRollPanel->FindChild("Message")->GetComponent<TextLabel>()->text(), "今晚維護");
}

// The back key and the lost link are each followed by a step before the dialog is checked. The
// fake still reports a loaded advert during the sign-in change, so a count of zero there shows
// that the scene skipped it by choice.
TEST_F(OddsTest, TheBackKeyOffersTheLobbyAndALostLinkLeadsToSignIn) {
  Odds& o = Open();
  run.backend().PressBack();
  run.Step();
  ASSERT_TRUE(o.exitDialog->activeSelf());
  ButtonOf(OddsContent::kCancelBtn, o.exitDialog).Click();
  EXPECT_FALSE(o.exitDialog->activeSelf());

  o.doConnectEvent(false);
  run.Step();
  EXPECT_TRUE(o.conErrDialog->activeSelf());
  ButtonOf(OddsContent::kConfirmBtn, o.conErrDialog).Click();
  EXPECT_EQ(o.m_gotoScene(), Scenes::Login);
  EXPECT_EQ(ad.shown, 0);  // no interstitial after a connection error

  ad.loaded = false;  // no interstitial: the change happens at once
  run.backend().PressBack();
  run.Step();
  ButtonOf(OddsContent::kConfirmBtn, o.exitDialog).Click();
  EXPECT_EQ(o.m_gotoScene(), Scenes::Lobby);
  EXPECT_EQ(ad.shown, 0);
}

}  // namespace
}  // namespace mj
