/*
 * Sends the app through the LoadingLobby scene on its way to the lobby and checks what the fetched
 * board document does to the stored version and text, the current message and the show_Board flag.
 * A local web host supplies the answer, and its address goes into the settings before launch. The
 * stored values last from one visit to the next within a test.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "app/GameDataManager.h"
#include "app/SceneManager.h"
#include "app/Scenes.h"
#include "engine/PlayerPrefs.h"
#include "scenes/LoadingLobby.h"
#include "scenes/SceneFlowFixture.h"
#include "support/LocalWeb.h"

namespace mj {
namespace {

using test::LocalWebHost;
using test::SilentWebHost;

class LoadingLobbyTest : public test::SceneFlowFixture {
 protected:
  void LaunchWith(const std::string& webHost) {
    settings.webHost = webHost;
    RegisterLoadingLobby();
    Launch();
    run.Step();
  }
  // The way into the lobby, through the loading scene, up to the lobby's arrival.
  bool EnterLobby() {
    const auto status = [] { return SceneManager::ins->status(); };
    // A change under way must finish first. The wait then goes through Prepare before Complete,
    // because the status may still be Complete from the visit before and would end a wait for it
    // at once.
    if (status() != Status::None && status() != Status::Complete) return false;
    SceneManager::ins->LoadScene(static_cast<int>(Scenes::Lobby));
    return StepUntilAnswered([&] { return status() == Status::Prepare; }) &&
           StepUntilAnswered([&] { return status() == Status::Complete; });
  }
  PlayerPrefs& prefs() { return world().prefs(); }
};

TEST_F(LoadingLobbyTest, TheNewestBoardIsKeptAndShownOnlyWhenNew) {
  LocalWebHost web;
  LaunchWith(web.Base());
  struct Case {
    const char* name;
    int status;
    std::string body;  // stored with its byte-order mark
    bool shownBefore;
    bool shown;
    int boardVer;
    std::string boardMsg;  // stored, and the lobby's text
  };
  // The order matters, as each visit builds on what the earlier ones stored: version 1 stays until
  // the last case brings 3. A readable board that is not newer turns the flag off, as the second
  // case shows, while a failed or unusable one leaves it as it was.
  const std::vector<Case> cases = {
      {"first board", 200, R"({"ver":1,"msg":"開幕"})", false, true, 1, "開幕"},
      {"the same board again", 200, R"({"ver":1,"msg":"開幕"})", true, false, 1, "開幕"},
      {"an older board keeps the newest text", 200, R"({"ver":0,"msg":"舊的"})", false, false, 1,
       "開幕"},
      {"newer, without msg: nothing stored", 200, R"({"ver":2})", true, true, 1, "開幕"},
      {"newer, msg not a text", 200, R"({"ver":2,"msg":5})", false, false, 1, "開幕"},
      {"not JSON", 200, "{ver:3", true, true, 1, "開幕"},
      {"an error status", 500, R"({"ver":3,"msg":"x"})", false, false, 1, "開幕"},
      {"a newer board", 200, R"({"ver":3,"msg":"維修公告"})", false, true, 3, "維修公告"},
  };
  for (const Case& c : cases) {
    web.Serve("/mahjong/board.json", c.body, c.status);
    // Set against the expected result wherever the visit should change it, so that a flag left
    // alone is noticed.
    LoadingLobby::show_Board = c.shownBefore;
    GameDataManager::g_BoardMessage = prefs().GetString("board_msg");
    ASSERT_TRUE(EnterLobby()) << c.name;
    EXPECT_EQ(LoadingLobby::show_Board, c.shown) << c.name;
    EXPECT_EQ(prefs().GetInt("board_ver"), c.boardVer) << c.name;
    EXPECT_EQ(prefs().GetString("board_msg"), c.boardMsg) << c.name;
    EXPECT_EQ(GameDataManager::g_BoardMessage, c.boardMsg) << c.name;
  }
}

TEST_F(LoadingLobbyTest, AFailedFetchLeavesTheBoardOfThisVisitAsItWas) {
  LocalWebHost web;  // serves nothing: 404
  LaunchWith(web.Base());
  prefs().SetInt("board_ver", 4);
  prefs().SetString("board_msg", "stored");
  LoadingLobby::show_Board = true;
  // Differs from the stored text, so a failed fetch that reloaded the stored board would show.
  GameDataManager::g_BoardMessage = "earlier";
  ASSERT_TRUE(EnterLobby());
  EXPECT_EQ(web.Hits("/mahjong/board.json"), 1);
  EXPECT_TRUE(LoadingLobby::show_Board);
  EXPECT_EQ(GameDataManager::g_BoardMessage, "earlier");
}

TEST_F(LoadingLobbyTest, ASilentHostHoldsTheLobbyForThreeFetchesOfThreeSeconds) {
  SilentWebHost web;
  LaunchWith(web.Base());
  SceneManager::ins->LoadScene(static_cast<int>(Scenes::Lobby));
  ASSERT_TRUE(run.StepUntil([&] { return IsOpen("LoadingLobby"); }, 10));
  // From here every frame is a tenth of a second: three fetches time out after 3 s each, the
  // fourth is given up on its first unanswered frame.
  int frames = 0;
  while (SceneManager::ins->status() == Status::Prepare && frames < 200) {
    run.Step(0.1f);
    ++frames;
  }
  // Three timeouts of 3 s at 0.1 s a frame make 90 frames; the ten above that leave room for the
  // steps between fetches.
  EXPECT_GE(frames, 90);
  EXPECT_LE(frames, 100);
  ASSERT_TRUE(run.StepUntil([&] { return IsOpen("Lobby"); }, 10));
  EXPECT_EQ(GameDataManager::g_BoardMessage, "");
  EXPECT_FALSE(LoadingLobby::show_Board);
}

}  // namespace
}  // namespace mj
