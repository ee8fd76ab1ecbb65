/*
 * Steps the dialog that tallies a won hand through its stages in a headless world and checks
 * texts, positions, frame counts and coin counts. Init hands over the end record and Show opens
 * it: ordinary patterns are listed in HU, or limit names in HU2, followed by TOTAL, REWARD, the
 * coin count of WIN when this player won, and END. Time advances in frames of 1/64 s, so the
 * expected frame counts follow directly from the dialog's delays. Bets and multipliers come from
 * the global GameDataManager, which the fixture resets before and after a test.
 */
#include <gtest/gtest.h>

#include <functional>
#include <initializer_list>
#include <optional>
#include <string>
#include <vector>

#include "app/GameDataManager.h"
#include "engine/SceneObject.h"
#include "engine/TextLabel.h"
#include "engine/World.h"
#include "engine/headless/HeadlessRunner.h"
#include "protocol/EndMJ13Data.h"
#include "rules/Tiers.h"
#include "table/overlays/AccEndDialog.h"
#include "table/overlays/AccEndDialogContent.h"
#include "table/overlays/RecordingTableCommands.h"
#include "table/overlays/UiCanvas.h"

namespace mj {
namespace {

// Exact in binary, so that accumulated frame times hit no limit by rounding.
constexpr float kFrame = 1.0f / 64.0f;

// Ordinary patterns as (pattern number, han); limit patterns by number. The winner's han
// total is the server's: the sum, capped, or the limit's.
EndMJ13Data Record(std::uint8_t winner, std::initializer_list<std::pair<int, int>> patterns,
                   std::initializer_list<int> limits = {}) {
  // The lists must fit the record's arrays, as nothing here checks their length.
  EndMJ13Data d;
  d.HuPlayerID = winner;
  int han = 0;
  for (const auto& [id, ti] : patterns) {
    d.HUStringID[d.HuCount] = static_cast<std::uint8_t>(id);
    d.HUTi[d.HuCount] = static_cast<std::uint8_t>(ti);
    ++d.HuCount;
    han += ti;
  }
  for (int id : limits) {
    d.HU2StringID[d.Hu2Count++] = static_cast<std::uint8_t>(id);
  }
  // Patterns of 1, 1 and 2 han with a limit give 13, the limit's total, and not 4. Without a
  // limit, six patterns of 1 han and one of 2 give 8.
  d.Data[winner].TiCount = static_cast<std::uint8_t>(Tiers::HanTotal(han, d.Hu2Count != 0));
  return d;
}

class AccEndDialogTest : public ::testing::Test {
 protected:
  AccEndDialogTest()
      : dialog(AccEndDialogContent::Build(world, world.CreateObject("Game"), commands)) {
    GameDataManager::ResetToStartValues();
  }
  // The bets are static and would otherwise carry over into later tests of the same process.
  ~AccEndDialogTest() override { GameDataManager::ResetToStartValues(); }

  void Start(const EndMJ13Data& record, bool bigMode = false) {
    // Init has to come first: Show on a dialog without a record goes straight to END.
    dialog.Init(record);
    dialog.Show(bigMode);
  }

  // Frames stepped until pred holds (at most 2000).
  int FramesUntil(const std::function<bool()>& pred) {
    // The condition is tested before a frame is stepped, so 0 means that it held already, while
    // 2000 normally means that it was not met.
    int frames = 0;
    while (!pred() && frames < 2000) {
      run.Step(kFrame);
      ++frames;
    }
    return frames;
  }
  int FramesToStage(AccEndDialog::ACC_ST stage) {
    return FramesUntil([&] { return dialog.stage() == stage; });
  }

  // The text of an object, or "hidden".
  static std::string Shown(const SceneObject* o) {
    // An inactive parent hides the text as well. An active object with an empty text gives ""
    // instead, a difference the coin test relies on.
    if (o == nullptr || !o->activeInHierarchy()) {
      return "hidden";
    }
    return UiCanvas::TextOf(*o)->text();
  }

  // The order of these members matters: dialog is built from world and commands, and world refers
  // to run, so they must be constructed before it.
  HeadlessRunner run;
  World& world = run.world();
  test::RecordingTableCommands commands;
  AccEndDialog& dialog;
};

TEST_F(AccEndDialogTest, DrawnHandOrNoRecordNeverOpens) {
  dialog.Show(false);
  EXPECT_EQ(dialog.stage(), AccEndDialog::END);
  // A record without patterns is a drawn hand and has nothing to tally.
  Start(Record(0, {}));
  EXPECT_EQ(dialog.stage(), AccEndDialog::END);
  run.Steps(200, kFrame);
  EXPECT_FALSE(dialog.object().activeSelf());
  EXPECT_TRUE(run.backend().Texts().empty());
}

TEST_F(AccEndDialogTest, OpponentsWinTalliesWithoutCoinsOrFirework) {
  Start(Record(1, {{3, 1}}));
  // This frame counts towards the 0.3 s. With the 19 below it makes 20/64 = 0.3125 s, whereas
  // 19/64 = 0.297 s would fall short.
  run.Step(kFrame);
  EXPECT_EQ(Shown(dialog.HuText), "紅中  1");
  EXPECT_EQ(Shown(dialog.BigHuText), "hidden");
  EXPECT_FALSE(dialog.m_firework->activeInHierarchy());

  // One line: the total follows once 0.3 s have been reached.
  EXPECT_EQ(FramesToStage(AccEndDialog::TOTAL), 19);
  EXPECT_EQ(Shown(dialog.TotalText), "合計  1  飜");
  EXPECT_EQ(dialog.lines().size(), 1u);

  // 32 frames are exactly 0.5 s and do not suffice; the limit has to be passed, which takes the
  // 33rd.
  EXPECT_EQ(FramesToStage(AccEndDialog::REWARD), 33);  // past 0.5 s
  EXPECT_EQ(Shown(dialog.RewardText), "一 飜");
  EXPECT_EQ(dialog.RewardText->localScale(), (Vector3{10.0f, 10.0f, 1.0f}));
  run.Step(kFrame);
  EXPECT_FLOAT_EQ(dialog.RewardText->localScale().x, 9.6f);
  // Drawn ten times its size at the start of the zoom, shrinking to its size.
  EXPECT_FLOAT_EQ(UiCanvas::TextOf(*dialog.RewardText)->object().lossyScale().y, 9.6f);

  FramesToStage(AccEndDialog::END);
  EXPECT_EQ(dialog.RewardText->localScale(), Vector3::One());
  EXPECT_EQ(dialog.rewardZoom(), 1.0f);
  // Further frames after END show that no coin count starts late when the opponent has won.
  run.Steps(100, kFrame);
  EXPECT_EQ(Shown(dialog.WinText), "hidden");
  EXPECT_FALSE(dialog.CoinImg->activeInHierarchy());
  EXPECT_EQ(dialog.winScore(), 0);
}

TEST_F(AccEndDialogTest, TheWallCheckOfASealedHandHasALineOfItsOwn) {
  const struct {
    // No value means that there is no result to show, and the line is hidden.
    std::optional<bool> fair;
    std::string shown;
  } cases[] = {
      {true, std::string(AccEndDialog::kFairText)},
      {false, std::string(AccEndDialog::kUnfairText)},
      {std::nullopt, "hidden"},  // a hand the server did not seal
  };
  for (const auto& c : cases) {
    // Set before Init and Show, which must therefore keep it. The dialog is reused, so the last
    // case also checks that the text of the previous one disappears.
    dialog.ShowFairness(c.fair);
    Start(Record(0, {{3, 1}}));
    run.Step(kFrame);
    EXPECT_EQ(Shown(dialog.FairText), c.shown);
  }
}

TEST_F(AccEndDialogTest, SevenPatternsFillTwoColumns) {
  Start(Record(0, {{0, 1}, {1, 1}, {7, 1}, {10, 1}, {14, 1}, {15, 1}, {31, 2}}));
  EXPECT_TRUE(dialog.m_firework->activeInHierarchy());
  // The first line is there from the start; the other six follow 20 frames apart, the first
  // multiple of 1/64 s to reach 0.3 s.
  for (std::size_t k = 1; k < 7; ++k) {
    EXPECT_EQ(FramesUntil([&] { return dialog.lines().size() > k; }), 20) << k;
  }
  EXPECT_EQ(dialog.stage(), AccEndDialog::HU);
  const std::vector<SceneObject*>& lines = dialog.lines();
  EXPECT_EQ(lines[0], dialog.HuText);
  EXPECT_EQ(lines[5]->localPosition(), (Vector3{-50.0f, 125.0f, 0.0f}));
  EXPECT_EQ(lines[6]->localPosition(), (Vector3{-50.0f, 75.0f, 0.0f}));
  EXPECT_EQ(lines[4]->localPosition(), (Vector3{-300.0f, -75.0f, 0.0f}));
  EXPECT_EQ(lines[0]->localPosition(), AccEndDialog::LinePosition(0));
  for (std::size_t k = 1; k < 7; ++k) {
    EXPECT_EQ(lines[k]->parent(), &dialog.object()) << k;
    EXPECT_EQ(lines[k]->localScale(), Vector3::One()) << k;
  }
  // Part of the last line's time: this frame and the 19 up to TOTAL make the usual 20.
  run.Step(kFrame);
  EXPECT_EQ(Shown(lines[1]), "立直  1");
  EXPECT_EQ(Shown(lines[6]), "寶牌  2");
  EXPECT_EQ(Shown(lines[0]), "推倒胡  1");

  EXPECT_EQ(FramesToStage(AccEndDialog::TOTAL), 19);
  EXPECT_EQ(Shown(dialog.TotalText), "合計  8  飜");
  FramesToStage(AccEndDialog::REWARD);
  EXPECT_EQ(Shown(dialog.RewardText), "跳 滿");
}

TEST_F(AccEndDialogTest, LimitNamesInTurnThenTheLimitTotal) {
  Start(Record(1, {{0, 1}, {1, 1}, {2, 2}}, {13, 18}));
  // The first of the 96 frames, exactly 1.5 s, for which a name stays; hence 95 more until the
  // second name, which then takes a full 96 itself.
  run.Step(kFrame);
  EXPECT_EQ(Shown(dialog.BigHuText), "大車輪");
  // 1.5 s apart, in the same line; the ordinary patterns are not listed.
  EXPECT_EQ(FramesUntil([&] { return Shown(dialog.BigHuText) != "大車輪"; }), 95);
  EXPECT_EQ(Shown(dialog.BigHuText), "天胡");
  EXPECT_EQ(dialog.stage(), AccEndDialog::HU2);
  EXPECT_EQ(FramesToStage(AccEndDialog::TOTAL), 96);
  EXPECT_EQ(Shown(dialog.TotalText), "合計  13  飜");
  EXPECT_EQ(Shown(dialog.HuText), "hidden");
  EXPECT_TRUE(dialog.lines().empty());
  FramesToStage(AccEndDialog::REWARD);
  EXPECT_EQ(Shown(dialog.RewardText), "役 滿");
  EXPECT_EQ(dialog.reward(), 7);
}

TEST_F(AccEndDialogTest, TheTotalIsTheHanTheServerGave) {
  // The lines add up to 2; the server's total (with what the lines cannot show) is 9.
  EndMJ13Data d = Record(0, {{1, 1}, {15, 1}});
  // Replaces the sum of 2 made by Record, so that a total added up from the lines would be
  // noticed. The reward follows this value too: 9 han give tier 5.
  d.Data[0].TiCount = 9;
  Start(d);
  FramesToStage(AccEndDialog::TOTAL);
  EXPECT_EQ(Shown(dialog.TotalText), "合計  9  飜");
  FramesToStage(AccEndDialog::REWARD);
  EXPECT_EQ(Shown(dialog.RewardText), "倍 滿");
  EXPECT_EQ(dialog.reward(), 5);
}

// The amount won is the bet times the multiplier, with bigBet as the bet in big mode: 2 * 5 = 10,
// or 3 * 5 = 15. The count grows by 1, 2, 3 and so on, giving 1, 3, 6, 10, and its last step is
// cut to the final amount, so a payment of 7 gives 1, 3, 6, 7.
struct CoinCase {
  bool bigMode;
  int bet;
  int bigBet;
  int multiplier;                    // of tier 3
  std::optional<std::int32_t> paid;  // what the end record says was paid
  std::vector<std::string> counts;
};

TEST_F(AccEndDialogTest, CountsTheCoinsWonUpToWhatWasPaid) {
  const CoinCase cases[] = {
      {false, 2, 7, 5, std::nullopt, {"1", "3", "6", "10"}},
      {false, 1, 7, 1, std::nullopt, {"1"}},
      {false, 3, 7, 0, std::nullopt, {"0"}},
      {true, 1, 3, 5, std::nullopt, {"1", "3", "6", "10", "15"}},
      // The loser held 7 of the 10: the winner is shown the 7 it received.
      {false, 2, 7, 5, 7, {"1", "3", "6", "7"}},
      {false, 2, 7, 5, 10, {"1", "3", "6", "10"}},
      {false, 2, 7, 5, 0, {"0"}},
  };
  for (const CoinCase& c : cases) {
    SCOPED_TRACE(c.counts.back() + (c.paid ? " paid" : ""));
    // A new world for each case, so that no stage or text is left from the one before. The
    // fixture's frame helpers step its own runner, hence the separate loop below.
    HeadlessRunner fresh;
    test::RecordingTableCommands none;
    AccEndDialog& d =
        AccEndDialogContent::Build(fresh.world(), fresh.world().CreateObject("Game"), none);
    GameDataManager::g_bet = c.bet;
    GameDataManager::g_bigBet = c.bigBet;
    // The index is the reward tier: 3 + 1 = 4 han give tier 3.
    GameDataManager::g_betVal[3] = c.multiplier;
    EndMJ13Data record = Record(0, {{26, 3}, {3, 1}});  // 4 han: tier 3
    record.Paid = c.paid;
    d.Init(record);
    d.Show(c.bigMode);
    int frames = 0;
    while (d.stage() != AccEndDialog::WIN && frames < 2000) {
      fresh.Step(kFrame);
      ++frames;
    }
    ASSERT_EQ(d.stage(), AccEndDialog::WIN);
    EXPECT_EQ(d.reward(), 3);
    EXPECT_TRUE(d.CoinImg->activeInHierarchy());
    // The first count after 0.04 s, then one per frame.
    fresh.Steps(2, kFrame);
    // Two frames are 0.031 s, short of 0.04 s, so the text is visible but still empty; the third,
    // at 0.047 s, brings the first count.
    EXPECT_EQ(Shown(d.WinText), "");
    std::vector<std::string> counts;
    // The frame that reaches the final amount also ends the stage, and its text is still
    // collected. The limit of 20 stops a count that would not end.
    while (d.stage() == AccEndDialog::WIN && counts.size() < 20) {
      fresh.Step(kFrame);
      counts.push_back(Shown(d.WinText));
    }
    EXPECT_EQ(counts, c.counts);
    EXPECT_EQ(d.stage(), AccEndDialog::END);
    fresh.Steps(10, kFrame);
    EXPECT_EQ(Shown(d.WinText), c.counts.back());
  }
}

TEST_F(AccEndDialogTest, ExitControlLeavesForTheBetTable) {
  Start(Record(0, {{5, 1}}));
  run.Step(kFrame);
  SceneObject* exit = dialog.object().FindChild("ExitBtn");
  ASSERT_NE(exit, nullptr);
  run.TapObject(*exit);
  // The dialog only passes the request on to the table commands, and one tap must send it once.
  EXPECT_EQ(commands.calls, std::vector<std::string>{"AccExitBtn"});
}

TEST_F(AccEndDialogTest, CountsBeyondTheArraysShowWhatTheRecordHolds) {
  EndMJ13Data d = Record(1, {});
  // Far more than the 15 entries of the arrays; the count must be cut to these before it is used
  // as an index.
  d.HuCount = 200;
  d.HUStringID.fill(30);
  d.HUTi.fill(1);
  d.HUStringID[14] = 99;  // a pattern number the tables do not have
  d.Data[1].TiCount = 13;
  Start(d);
  FramesToStage(AccEndDialog::TOTAL);
  ASSERT_EQ(dialog.lines().size(), 15u);
  // The 15th line closes the third column: x = -300 + 2 * 250 = 200 and y = 125 - 4 * 50 = -75.
  EXPECT_EQ(dialog.lines()[14]->localPosition(), (Vector3{200.0f, -75.0f, 0.0f}));
  // An unknown number gives an empty name, so only the separating blanks and the han remain.
  EXPECT_EQ(Shown(dialog.lines()[14]), "  1");
  EXPECT_EQ(Shown(dialog.TotalText), "合計  13  飜");

  HeadlessRunner fresh;
  test::RecordingTableCommands none;
  AccEndDialog& limits =
      AccEndDialogContent::Build(fresh.world(), fresh.world().CreateObject("Game"), none);
  EndMJ13Data l = Record(1, {});
  // The limit list is cut to its 15 entries in the same way. Unknown names still take their 96
  // frames, and the last index shown stays 14.
  l.Hu2Count = 255;
  l.HU2StringID.fill(99);
  limits.Init(l);
  limits.Show(false);
  int frames = 0;
  while (limits.stage() == AccEndDialog::HU2 && frames < 10000) {
    fresh.Step(kFrame);
    ++frames;
  }
  EXPECT_EQ(frames, 15 * 96);
  EXPECT_EQ(limits.shownPattern(), 14);
}

}  // namespace
}  // namespace mj
