// The lobby's home screen and each of its panels as a player sees them.
#include <algorithm>
#include <string>
#include <vector>

#include "app/AppSettings.h"
#include "app/GameDataManager.h"
#include "engine/Button.h"
#include "engine/SceneControls.h"
#include "net/NetService.h"
#include "scenes/Competition.h"
#include "scenes/Lobby.h"
#include "scenes/LobbyContent.h"
#include "scenes/RankTable.h"
#include "scenes/SceneText.h"
#include "scenes/TextRollPanel.h"
#include "scenes/sdl/SceneShot.h"

namespace mj {
namespace {

// Builds the real lobby on a test display, fills in a known name and wallet, and reads the drawn
// pixels back to see that texts and buttons came out. SetUp leaves the home screen with its panels
// closed; the tests then open panels one at a time through ExpectPanel. Two derived fixtures
// differ just in the line left in awayLine_, which they set in their constructors because SetUp
// hands it to the lobby. Each check that switches a label off and on steps further frames, so the
// scene moves on while it is being measured.
class LobbyScreenshotTest : public test::SceneShot {
 protected:
  void SetUp() override {
    test::SceneShot::SetUp();
    if (HasFatalFailure()) return;
    settings_.webHost = "http://127.0.0.1:1";
    // Set after the base SetUp, which resets the GameDataManager values, and before the lobby is
    // built and stepped; in another order the line would be wiped or come too late.
    GameDataManager::g_AwayLine = awayLine_;
    root_ = &world_->CreateObject(std::string(LobbyContent::kName));
    lobby_ = &LobbyContent::Build(*world_, *root_, ps_, settings_, nullptr);
    // Lets the lobby's first frames pass before panels are closed and texts set, so that start-up
    // work does not undo either.
    Frames();
    for (SceneObject* panel : Panels()) {
      if (panel != nullptr) panel->SetActive(false);
    }
    SceneText::Set(lobby_->m_KindName, "玩家一號");
    SceneText::Set(lobby_->m_SliverCoin, "12,500");
    SceneText::Set(lobby_->m_GoldCoin, "320");
    SceneText::Set(lobby_->m_RgemText, "8");
  }
  // The lobby's dialogs by the names its scene exposes.
  SceneObject* Panel(std::string_view name) const {
    // Finds the surface by the name the root was created with in SetUp; the two must stay the
    // same.
    const SceneControls* controls = SceneControls::Of(*world_, LobbyContent::kName);
    return controls != nullptr ? controls->Control(name) : nullptr;
  }
  std::vector<SceneObject*> Panels() const {
    std::vector<SceneObject*> panels;
    for (const char* name : {"announcement", "settingsDialog", "tournamentDialog", "waitingDialog",
                             "lotteryDialog", "leaveDialog", "connectionError", "ruleDialog"}) {
      // A missing panel is reported by name but stays in the list as null, so callers have to skip
      // it.
      panels.push_back(Panel(name));
      EXPECT_NE(panels.back(), nullptr) << name;
    }
    return panels;
  }
  // Opens one panel over the home screen and checks what it shows.
  void ExpectPanel(SceneObject& panel, const std::string& shot, std::size_t texts) {
    panel.SetActive(true);
    Frames();
    Keep(shot);
    const std::vector<std::string> shown = ExpectTextsDrawn(panel);
    EXPECT_GE(shown.size(), texts) << shot;
    ExpectChinese(shown);
    std::vector<Button*> buttons;
    panel.GetComponentsInChildren<Button>(buttons);
    for (const Button* b : buttons) {
      // A hidden button has no face on the screen to sample.
      if (!b->object().activeInHierarchy()) continue;
      // Sampled 20 pixels below the centre, away from a caption in the middle. Coloured wants the
      // strongest and weakest channel more than 40 apart: (200, 140, 90) passes with 110, while a
      // grey has 0.
      EXPECT_TRUE(Coloured(FaceAt(b->object(), 0, 20))) << shot << ": " << b->object().name();
    }
  }

  // Settings and net service are handed to the lobby. TearDown drops the world before the
  // fixture's members are destroyed, so they outlast it.
  AppSettings settings_;
  std::string awayLine_;  // what the login left for the lobby to show
  NetService ps_;
  // Both pointers refer to things living in the world and are not owned here.
  SceneObject* root_ = nullptr;
  Lobby* lobby_ = nullptr;
};

TEST_F(LobbyScreenshotTest, HomeScreenWithWalletBarAndButtons) {
  Frames();
  Keep("lobby");
  // Samples every 40 pixels from 2: 24 columns by 16 rows, 384 points in all.
  ExpectCovered();
  for (const char* name :
       {LobbyContent::kOddsBtn, LobbyContent::kCompetitionBtn, LobbyContent::kSettingsBtn,
        LobbyContent::kBoardBtn, LobbyContent::kRuleBtn, LobbyContent::kExitBtn}) {
    const Button* button = root_->FindComponentIn<Button>(name);
    ASSERT_NE(button, nullptr) << name;
    EXPECT_TRUE(Coloured(FaceAt(button->object(), 0, 22))) << name;
  }
  const std::vector<std::string> shown = ExpectTextsDrawn(*root_);
  ExpectChinese(shown);
  // Whole labels are compared, not parts. The amount 12,500 comes from SetUp, so finding it also
  // shows that later frames left it in place.
  for (const char* text : {"開始遊戲", "錦標賽", "銀幣", "金幣", "紅鑽", "12,500"}) {
    EXPECT_NE(std::find(shown.begin(), shown.end(), text), shown.end()) << text;
  }
}

// Back from a hand that ended while away: the lobby rolls its line once.
class LobbyAwayResultShot : public LobbyScreenshotTest {
 protected:
  LobbyAwayResultShot() { awayLine_ = "離線期間結束的牌局：對手胡牌，輸了 8 銀幣"; }
};

TEST_F(LobbyAwayResultShot, TheHandThatEndedWhileAwayRollsOnceOverTheLobby) {
  // 400 steps of 1/60 s are about 6.7 s.
  Frames(400);  // rolled in from the right
  // Fatal, since with the panel gone the search for its text would say nothing useful.
  ASSERT_TRUE(lobby_->m_TextRollPanel->object().activeInHierarchy());
  Keep("lobby-away-result");
  const std::vector<std::string> shown = ExpectTextsDrawn(*root_);
  EXPECT_NE(std::find(shown.begin(), shown.end(), "離線期間結束的牌局：對手胡牌，輸了 8 銀幣"),
            shown.end());
  // The lobby must have emptied the global line, or it would roll again on the next visit.
  EXPECT_TRUE(GameDataManager::g_AwayLine.empty()) << "shown once";
}

// The same line for a hand the player left for the lobby, which ended while it was there.
class LobbyLeftTableShot : public LobbyScreenshotTest {
 protected:
  LobbyLeftTableShot() { awayLine_ = "離桌後結束的牌局：胡牌，贏得 1250 銀幣"; }
};

TEST_F(LobbyLeftTableShot, TheHandLeftForTheLobbyRollsItsResult) {
  Frames(400);
  ASSERT_TRUE(lobby_->m_TextRollPanel->object().activeInHierarchy());
  Keep("lobby-left-table-result");
  const std::vector<std::string> shown = ExpectTextsDrawn(*root_);
  EXPECT_NE(std::find(shown.begin(), shown.end(), "離桌後結束的牌局：胡牌，贏得 1250 銀幣"),
            shown.end());
}

TEST_F(LobbyScreenshotTest, EachPanelShowsItsTextsAndButtons) {
  struct Case {
    SceneObject* panel;
    const char* shot;
    std::size_t texts;
  };
  // Set before the panels open, so these two texts count towards the minimums below.
  SceneText::Set(lobby_->m_ruleText, "一、每局兩人對戰, 各摸十三張。\n二、先胡者得分。");
  SceneText::Set(lobby_->m_Board, "新春活動開跑!");
  const Case cases[] = {
      {Panel("settingsDialog"), "lobby-settings", 4},
      {Panel("ruleDialog"), "lobby-rules", 3},
      {Panel("announcement"), "lobby-board", 3},
      {Panel("leaveDialog"), "lobby-leave", 3},
      {Panel("connectionError"), "lobby-connection-error", 2},
  };
  for (const Case& c : cases) {
    ASSERT_NE(c.panel, nullptr) << c.shot;
    ExpectPanel(*c.panel, c.shot, c.texts);
    // Closed again so that it does not cover the next panel.
    c.panel->SetActive(false);
  }
}

TEST_F(LobbyScreenshotTest, TournamentDialogWithRankingRows) {
  auto* competition = lobby_->m_Competition->GetComponent<Competition>();
  auto* ranks = lobby_->m_RankTable->GetComponent<RankTable>();
  ASSERT_NE(competition, nullptr);
  ASSERT_NE(ranks, nullptr);
  SceneObject* dialog = Panel("tournamentDialog");
  ASSERT_NE(dialog, nullptr);
  // Opened and stepped before it gets data, so the components in it have run their first frames.
  dialog->SetActive(true);
  Frames();
  competition->SetStage(Competition::kRunning, 600, 0, 0, 12, 1);
  std::vector<std::string> rows;
  // The table is a flat list of four cells a player: the first gets 1, 玩家1, 4600 and 金幣, the
  // eighth a score of 1800. The 32 cells must come back as the 8 rows asserted below.
  for (int i = 1; i <= 8; ++i) {
    rows.push_back(std::to_string(i));
    rows.push_back("玩家" + std::to_string(i));
    rows.push_back(std::to_string(5000 - 400 * i));
    rows.push_back("金幣");
  }
  ranks->SetTable(1, rows);
  Frames();
  ExpectPanel(*dialog, "lobby-tournament", 10);
  ASSERT_EQ(ranks->m_RowList().size(), 8u);
  // The rows stay inside the dialog, clear of its close button.
  const SceneObject* close = dialog->FindChild(LobbyContent::kCloseBtn);
  ASSERT_NE(close, nullptr);
  // Screen counts y downwards from the top, so smaller is higher. With 14 pixels allowed below the
  // row's centre and 28 above the button's, the centres must be more than 42 apart.
  EXPECT_LT(Screen(*ranks->m_RowList().back()).y + 14, Screen(*close).y - 28);
}

}  // namespace
}  // namespace mj
