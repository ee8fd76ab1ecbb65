// The lobby's home screen and each of its panels as a player sees them.
#include <algorithm>
#include <string>
#include <vector>

#include "app/AppSettings.h"
#include "engine/Button.h"
#include "net/NetService.h"
#include "scenes/Competition.h"
#include "scenes/Lobby.h"
#include "scenes/LobbyContent.h"
#include "scenes/RankTable.h"
#include "scenes/SceneText.h"
#include "scenes/sdl/SceneShot.h"

namespace mj {
namespace {

// Builds the lobby without a server, closes its panels and fills in the wallet by hand. The tests
// then open one panel at a time over the home screen.
class LobbyScreenshotTest : public test::SceneShot {
 protected:
  void SetUp() override {
    test::SceneShot::SetUp();
    if (HasFatalFailure()) return;
    // A loopback address, so a web request made by the lobby stays on this machine.
    settings_.webHost = "http://127.0.0.1:1";
    root_ = &world_->CreateObject(std::string(LobbyContent::kName));
    lobby_ = &LobbyContent::Build(*world_, *root_, ps_, settings_, nullptr);
    Frames();
    // Closed after the first frames, so a panel that opened during them is closed too.
    for (SceneObject* panel : Panels()) panel->SetActive(false);
    SceneText::Set(lobby_->m_KindName, "玩家一號");
    SceneText::Set(lobby_->m_SliverCoin, "12,500");
    SceneText::Set(lobby_->m_GoldCoin, "320");
    SceneText::Set(lobby_->m_RgemText, "8");
  }
  // Reads the pointers of the built lobby and finds the rule dialog by name, so it can be called
  // only after Build.
  std::vector<SceneObject*> Panels() const {
    return {lobby_->m_AnnouncBox,        lobby_->m_setDialog,
            lobby_->m_CompetitionDialog, lobby_->m_LoadingDialog,
            lobby_->m_LotAwardDlg,       lobby_->exitDialog,
            lobby_->m_conErrDialog,      root_->FindDescendant(LobbyContent::kRuleDialog)};
  }
  // Opens one panel over the home screen and checks what it shows.
  void ExpectPanel(SceneObject& panel, const std::string& shot, std::size_t texts) {
    // The panel is left open; a caller that goes on to another one has to close it.
    panel.SetActive(true);
    Frames();
    Keep(shot);
    const std::vector<std::string> shown = ExpectTextsDrawn(panel);
    // The count is a minimum, so a panel may show more texts than the case names.
    EXPECT_GE(shown.size(), texts) << shot;
    ExpectChinese(shown);
    std::vector<Button*> buttons;
    panel.GetComponentsInChildren<Button>(buttons);
    for (const Button* b : buttons) {
      // A hidden button is not drawn, and the pixel at its place would belong to something else.
      if (!b->object().activeInHierarchy()) continue;
      EXPECT_TRUE(Coloured(FaceAt(b->object(), 0, 20))) << shot << ": " << b->object().name();
    }
  }

  // The settings and the service outlive the world, which TearDown releases before the members are
  // destroyed.
  AppSettings settings_;
  NetService ps_;
  SceneObject* root_ = nullptr;
  Lobby* lobby_ = nullptr;
};

TEST_F(LobbyScreenshotTest, HomeScreenWithWalletBarAndButtons) {
  // SetUp sets the wallet texts after its last frame, so they need new frames to be drawn.
  Frames();
  Keep("lobby");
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
  for (const char* text : {"開始遊戲", "錦標賽", "銀幣", "金幣", "紅鑽", "12,500"}) {
    // Compares whole labels: "12,500" has to be a label of its own, exactly as SetUp wrote it.
    EXPECT_NE(std::find(shown.begin(), shown.end(), text), shown.end()) << text;
  }
}

TEST_F(LobbyScreenshotTest, EachPanelShowsItsTextsAndButtons) {
  struct Case {
    SceneObject* panel;
    const char* shot;
    std::size_t texts;
  };
  // Both texts are set while their panels are closed and have to be there once the panels open.
  SceneText::Set(lobby_->m_ruleText, "一、每局兩人對戰, 各摸十三張。\n二、先胡者得分。");
  SceneText::Set(lobby_->m_Board, "新春活動開跑!");
  const Case cases[] = {
      {lobby_->m_setDialog, "lobby-settings", 4},
      {root_->FindDescendant(LobbyContent::kRuleDialog), "lobby-rules", 3},
      {lobby_->m_AnnouncBox, "lobby-board", 3},
      {lobby_->exitDialog, "lobby-leave", 3},
      {lobby_->m_conErrDialog, "lobby-connection-error", 2},
  };
  for (const Case& c : cases) {
    ASSERT_NE(c.panel, nullptr) << c.shot;
    ExpectPanel(*c.panel, c.shot, c.texts);
    c.panel->SetActive(false);
  }
}

TEST_F(LobbyScreenshotTest, TournamentDialogWithRankingRows) {
  auto* competition = lobby_->m_Competition->GetComponent<Competition>();
  auto* ranks = lobby_->m_RankTable->GetComponent<RankTable>();
  ASSERT_NE(competition, nullptr);
  ASSERT_NE(ranks, nullptr);
  // Opened first and given its frames, so the stage and the rows are set on components that are
  // already running.
  lobby_->m_CompetitionDialog->SetActive(true);
  Frames();
  competition->SetStage(Competition::kRunning, 600, 0, 0, 12, 1);
  std::vector<std::string> rows;
  // Each row is four cells in a flat list: place, name, score and prize. Eight rows make 32
  // strings, with scores falling from 4600 to 1800.
  for (int i = 1; i <= 8; ++i) {
    rows.push_back(std::to_string(i));
    rows.push_back("玩家" + std::to_string(i));
    rows.push_back(std::to_string(5000 - 400 * i));
    rows.push_back("金幣");
  }
  ranks->SetTable(1, rows);
  Frames();
  ExpectPanel(*lobby_->m_CompetitionDialog, "lobby-tournament", 10);
  ASSERT_EQ(ranks->m_RowList().size(), 8u);
  // The rows stay inside the dialog, clear of its close button.
  const SceneObject* close = lobby_->m_CompetitionDialog->FindChild(LobbyContent::kCloseBtn);
  ASSERT_NE(close, nullptr);
  // Screen y grows downwards. The last row's centre plus 14 must stay above the close button's
  // centre minus 28, so the centres need more than 42 pixels between them: with the button at 560,
  // a row at 517 passes and one at 518 fails.
  EXPECT_LT(Screen(*ranks->m_RowList().back()).y + 14, Screen(*close).y - 28);
}

}  // namespace
}  // namespace mj
