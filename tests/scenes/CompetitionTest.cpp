/*
 * Drives the competition panel and its rank table in a headless world, first by direct calls and
 * then over a scripted link. Status events reach the panel through doEvent, which hands them to
 * SetStage; events it does not take go on to the rank table. On the main thread an event applies
 * at once, while one from another thread waits for the next frame. The checks read the labels on
 * the scene as well as the panel's own state, since a stage may change one and leave the other.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "engine/SceneObject.h"
#include "engine/World.h"
#include "engine/headless/HeadlessRunner.h"
#include "protocol/ServerCode.h"
#include "scenes/Competition.h"
#include "scenes/CompetitionContent.h"
#include "scenes/LinkedService.h"
#include "scenes/RankTable.h"
#include "scenes/SceneText.h"

namespace mj {
namespace {

using test::LinkedService;
using test::ServerScript;

constexpr std::uint8_t kTournament = ServerCode::Op::kTournament;

// Event 6/1, the full status; key 3 holds what this client does not read.
ParameterTable Status(std::uint8_t stage, int sec, int ranking, int award, int rankcnt,
                      int ievent) {
  // The stage travels as a byte and the countdown, ranking, award, count and period as plain ints.
  // Those types matter: the malformed cases further down swap them one at a time and expect the
  // event to have no effect.
  return ParameterTable{{0, std::uint8_t{1}}, {1, stage}, {2, sec},     {3, 0},
                        {4, ranking},         {5, award}, {6, rankcnt}, {7, ievent}};
}

class CompetitionTest : public ::testing::Test {
 protected:
  CompetitionTest() {
    dialog = &world.CreateObject("CompetitionDialog");
    parts = CompetitionContent::Build(world, *dialog, link.service);
    panel = parts.competition;
    run.Step();
  }

  // These read what the scene shows, not what the panel holds. The two can differ: a stopped stage
  // stores its 10 seconds while the hidden clock still reads 00:00:50.
  std::string Message() const { return SceneText::Get(panel->m_CMessage); }
  std::string Time() const { return SceneText::Get(panel->m_CTime); }
  std::string Label() const { return SceneText::Get(panel->m_CBtnText); }
  bool TimeShown() const { return panel->m_CTime->activeSelf(); }
  bool ButtonShown() const { return panel->m_CBtn->activeSelf(); }
  // Period 4 running with 50 s left: the state the cases below start from.
  void Running() { panel->SetStage(Competition::kRunning, 50, 0, 0, 0, 4); }

  LinkedService link;  // outlives the world
  HeadlessRunner run;
  // A reference into run, so run has to be declared before it: members are initialised in
  // declaration order.
  World& world = run.world();
  SceneObject* dialog = nullptr;
  CompetitionContent::Parts parts;
  Competition* panel = nullptr;
};

// A row starts from period 4 with 50 seconds, so text left over from that state shows what the
// stage does not write. Stages 3 and 9 keep the old line and 00:00:50 although the seconds become
// 0. A ranking of 0 never appears as a place, and the count is added from two ranked on: with a
// count of 1 the line stops after the place.
TEST_F(CompetitionTest, EachStageWritesItsLineCountdownAndButton) {
  const std::string before = "第 4 期比賽進行中。";
  struct {
    const char* name;
    std::uint8_t stage;
    int sec, ranking, award, rankcnt;
    std::string message;
    bool timeShown;
    const char* time;
    bool buttonShown;
    const char* label;
  } cases[] = {
      {"stopped", 0, 10, 0, 0, 0, "目前停賽中。", false, "00:00:50", false, "參加比賽"},
      {"preparing", 1, 3600, 0, 0, 0, "準備第 6 期比賽中。", true, "01:00:00", false, "參加比賽"},
      {"running", 2, 59, 0, 0, 0, "第 6 期比賽進行中。", true, "00:00:59", true, "參加比賽"},
      {"in, no ranking", 4, 90, 0, 0, 5, "已參加第 6 期比賽。", true, "00:01:30", false,
       "參加比賽"},
      {"in, alone", 4, 90, 3, 0, 1, "第 6 期比賽目前第 3 名", true, "00:01:30", false, "參加比賽"},
      {"in, two ranked", 4, 90, 3, 0, 2, "第 6 期比賽目前第 3 名 (有 2 位)", true, "00:01:30",
       false, "參加比賽"},
      {"ended, no award", 5, 0, 1, 0, 10, "完成第 6 期比賽，得到第 1 名 (有 10 位)", false,
       "00:00:50", true, "確定"},
      {"ended, award", 5, 0, 1, 30, 10, "完成第 6 期比賽，得到第 1 名 (有 10 位)\n可獲得 30 顆紅鑽",
       false, "00:00:50", true, "領獎"},
      {"ended, no ranking", 5, 0, 0, 30, 10, before, false, "00:00:50", true, "確定"},
      {"joined, full form", 3, 0, 0, 0, 0, before, true, "00:00:50", true, "參加比賽"},
      {"unknown stage", 9, 0, 0, 0, 0, before, true, "00:00:50", true, "參加比賽"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Sets the line, clock and button back, so that one row's result, such as the claim label,
    // cannot pass for the next row's.
    Running();
    panel->SetStage(c.stage, c.sec, c.ranking, c.award, c.rankcnt, 6);
    EXPECT_EQ(panel->m_Stage(), c.stage);
    EXPECT_EQ(panel->ContestSec(), c.sec);
    EXPECT_EQ(Message(), c.message);
    EXPECT_EQ(TimeShown(), c.timeShown);
    EXPECT_EQ(Time(), c.time);
    // The clock says what it counts to.
    EXPECT_EQ(panel->m_CTimeLabel->activeSelf(), c.timeShown);
    if (c.timeShown) {
      EXPECT_EQ(SceneText::Get(panel->m_CTimeLabel), c.stage == 1 ? "距離開賽" : "本期剩餘");
    }
    EXPECT_EQ(ButtonShown(), c.buttonShown);
    EXPECT_EQ(Label(), c.label);
  }
}

// Called with the stage alone, SetStage has no seconds or period to show. Stages 7 and 3 answer a
// join request with a line of their own; stage 4 is stored but leaves the text, and the 50 seconds
// stand in each case.
TEST_F(CompetitionTest, TheShortFormWritesOnlyTheJoinAnswers) {
  struct {
    std::uint8_t stage;
    std::string message;
  } cases[] = {{7, "不可參加比賽。"}, {3, "已參加比賽。"}, {4, "第 4 期比賽進行中。"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.stage);
    Running();
    panel->SetStage(c.stage);
    EXPECT_EQ(panel->m_Stage(), c.stage);
    EXPECT_EQ(Message(), c.message);
    EXPECT_TRUE(TimeShown());
    EXPECT_TRUE(ButtonShown());
    EXPECT_EQ(panel->ContestSec(), 50);
  }
}

TEST_F(CompetitionTest, TheCountdownTakesAtMostOneSecondPerFrameAndAsksAgainAtZero) {
  panel->SetStage(Competition::kPreparing, 3, 0, 0, 0, 2);
  // Of the 5 seconds one is taken and the rest carried, so the two empty frames below bring 2 down
  // to 1 and then to 0, where the panel falls back to stopped with its loading line.
  run.Step(5.0f);  // a long frame still counts one second
  EXPECT_EQ(panel->ContestSec(), 2);
  EXPECT_EQ(Time(), "00:00:02");
  run.Step(0.0f);  // the carried fraction catches up, one second a frame
  EXPECT_EQ(Time(), "00:00:01");
  EXPECT_EQ(panel->m_Stage(), Competition::kPreparing);
  run.Step(0.0f);
  EXPECT_EQ(Time(), "00:00:00");
  EXPECT_EQ(Message(), Competition::kLoading);
  EXPECT_EQ(panel->m_Stage(), Competition::kStopped);

  // A hidden panel does not count.
  panel->SetStage(Competition::kRunning, 5, 0, 0, 0, 2);
  dialog->SetActive(false);
  run.Steps(3, 1.0f);
  EXPECT_EQ(panel->ContestSec(), 5);
}

TEST_F(CompetitionTest, MalformedOrForeignEventsChangeNothing) {
  ParameterTable good = Status(2, 10, 0, 0, 0, 9);
  // Both helpers work on a fresh copy of the good status, so a case differs from it in one key and
  // its failure points at that key.
  auto without = [&](ParameterTable::Key key) {
    ParameterTable t = good;
    t.Erase(key);
    return t;
  };
  auto with = [&](ParameterTable::Key key, ParameterValue v) {
    ParameterTable t = good;
    t.Set(key, std::move(v));
    return t;
  };
  const ParameterTable rows{
      {0, std::uint8_t{4}}, {1, std::vector<std::string>{"1", "a", "9", "x"}}, {2, 9}};
  // An empty optional erases the key instead of replacing its value.
  auto rowsWith = [&](ParameterTable::Key key, std::optional<ParameterValue> v) {
    ParameterTable t = rows;
    if (v) {
      t.Set(key, std::move(*v));
    } else {
      t.Erase(key);
    }
    return t;
  };
  struct {
    const char* name;
    ParameterTable table;
    bool ours;  // one of the two components takes the sub-code
  } cases[] = {
      {"status without the period", without(7), true},
      {"status with an integer stage", with(1, 2), true},
      {"status with a byte countdown", with(2, std::uint8_t{10}), true},
      {"status with a 64-bit ranking", with(4, std::int64_t{1}), true},
      {"no sub-code", without(0), false},
      {"an integer sub-code", with(0, 1), false},
      {"the lottery's sub-code", with(0, std::uint8_t{5}), false},
      {"an unknown sub-code", with(0, std::uint8_t{9}), false},
      {"short status without the stage", ParameterTable{{0, std::uint8_t{2}}}, true},
      {"short status with a string stage", ParameterTable{{0, std::uint8_t{2}}, {1, "3"}}, true},
      {"rows as one string", rowsWith(1, ParameterValue(std::string("1 a 9 x"))), true},
      {"rows without the period", rowsWith(2, std::nullopt), true},
      {"rows with a byte period", rowsWith(2, ParameterValue(std::uint8_t{9})), true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Running();
    // The rank table is asked only when the panel declines, as in the lobby. A true answer means
    // that the sub-code belongs to one of them, not that the event was applied: a status lacking
    // its period is taken and still changes nothing.
    const bool taken = panel->doEvent(c.table) || parts.rankTable->doEvent(c.table);
    EXPECT_EQ(taken, c.ours);
    // A frame passes first, so that an effect put off until later would show in the checks too.
    run.Step();
    EXPECT_EQ(panel->m_Stage(), Competition::kRunning);
    EXPECT_EQ(Message(), "第 4 期比賽進行中。");
    EXPECT_EQ(SceneText::Get(parts.rankTable->Cell0), "");
    EXPECT_TRUE(parts.rankTable->m_RowList().empty());
  }

  // The well-formed ones apply at once on the main thread.
  EXPECT_TRUE(panel->doEvent(good));
  EXPECT_EQ(Message(), "第 9 期比賽進行中。");
  EXPECT_TRUE(panel->doEvent(Status(4, 90, 3, 0, 2, 6)));  // each field where it belongs
  EXPECT_EQ(Message(), "第 6 期比賽目前第 3 名 (有 2 位)");
  EXPECT_EQ(panel->ContestSec(), 90);
  EXPECT_TRUE(panel->doEvent(Status(5, 0, 1, 30, 10, 6)));
  EXPECT_EQ(Message(), "完成第 6 期比賽，得到第 1 名 (有 10 位)\n可獲得 30 顆紅鑽");
  EXPECT_TRUE(parts.rankTable->doEvent(rows));
  // Four strings make one row.
  EXPECT_EQ(parts.rankTable->m_RowList().size(), 1u);
}

TEST_F(CompetitionTest, EventsFromThePumpThreadApplyOnTheNextFrameAndNotAfterThePanelIsGone) {
  auto fromPump = [&](const ParameterTable& t) {
    // Joining at once keeps the order fixed: doEvent has returned before the main thread looks, so
    // the empty text below proves that the effect was put off and not merely late.
    std::thread pump([&] { EXPECT_TRUE(panel->doEvent(t) || parts.rankTable->doEvent(t)); });
    pump.join();
  };
  fromPump(Status(1, 30, 0, 0, 0, 8));
  fromPump({{0, std::uint8_t{4}}, {1, std::vector<std::string>{"1", "a", "9", "x"}}, {2, 8}});
  EXPECT_EQ(Message(), "");
  EXPECT_TRUE(parts.rankTable->m_RowList().empty());
  run.Step();
  EXPECT_EQ(Message(), "準備第 8 期比賽中。");
  EXPECT_EQ(SceneText::Get(parts.rankTable->Cell0), "第8期排名");
  EXPECT_EQ(parts.rankTable->m_RowList().size(), 1u);

  fromPump(Status(0, 0, 0, 0, 0, 8));
  fromPump({{0, std::uint8_t{2}}, {1, std::uint8_t{7}}});
  // Two effects are still waiting when the dialog goes. The frames after it must drop them without
  // reaching the panel, and panel and parts are not to be used from here on.
  world.Destroy(*dialog);
  run.Step();  // the posted effects find the panel gone
  run.Step();
}

// The lobby's part: it sends the two requests when the dialog opens and routes event 6.
class CompetitionOverLinkTest : public CompetitionTest {
 protected:
  void Route() {
    // The handler captures this and uses panel and parts, so the destructor takes it off the
    // service before the base fixture is torn down. The member keeps the pointer that removal
    // needs.
    router = std::make_shared<NetService::EventHandler>(
        [this](std::uint8_t kind, const ParameterTable& t) {
          if (kind == ServerCode::Ev::kTournament && !panel->doEvent(t)) {
            parts.rankTable->doEvent(t);
          }
        });
    link.service.AddEvent(router);
  }
  ~CompetitionOverLinkTest() override { link.service.RemoveEvent(router); }

  // One frame of the lobby: pump, then tap the action button once for each label it shows.
  void Frame() {
    link.service.Service();
    const std::string label = Label();
    // The label goes into the set only while the button is active, so a label seen on a hidden
    // button does not use up its one tap. Without the set the join button would be tapped on every
    // frame until the server answered.
    if (panel->m_CBtn->activeInHierarchy() && tapped.insert(label).second) {
      const Vector3 at = panel->m_CBtn->position();
      run.TapWorld({at.x, at.y});
    }
    run.Step(0.1f);
  }

  std::shared_ptr<NetService::EventHandler> router;
  std::set<std::string> tapped;
};

TEST_F(CompetitionOverLinkTest, RequestsTheButtonAndTheCountdownOverTheLink) {
  auto request = [](std::uint8_t sub, const char* what) {
    return LinkedService::With(kTournament, sub, std::nullopt, what);
  };
  // The steps lean on each other. A countdown of 2 lasts about twenty frames of 0.1 s and brings
  // the second status request; stage 2 then shows the join button, and stage 5 with no award shows
  // the confirm label, whose tap sends request 3. The 600 seconds keep the countdown from running
  // out in between.
  ServerScript script;
  script.Expect(request(1, "status request"))
      .Expect(request(4, "ranking request"))
      .Send(ServerCode::Ev::kTournament,
            {{0, std::uint8_t{4}},
             {1, std::vector<std::string>{"1", "阿明", "900", "x", "2", "B", "800", "y"}},
             {2, 3}})
      .Send(ServerCode::Ev::kTournament, Status(1, 2, 0, 0, 0, 3))
      .Expect(request(1, "status request at the countdown's end"), 400)
      .Send(ServerCode::Ev::kTournament, Status(2, 600, 0, 0, 0, 3))
      .Expect(request(2, "join"), 100)
      .Send(ServerCode::Ev::kTournament, {{0, std::uint8_t{2}}, {1, std::uint8_t{3}}})
      .Send(ServerCode::Ev::kTournament, Status(5, 0, 2, 0, 4, 3))
      .Expect(request(3, "end and claim"), 100)
      .Wait(100);  // stage 5 with no time left: nothing more is asked
  ASSERT_NO_FATAL_FAILURE(link.Connect(std::move(script)));
  // The route is in place before the requests go out, so their answers find a handler.
  Route();
  panel->SendGetDataCompetition();
  panel->SendRankList();
  ASSERT_TRUE(link.server->RunUntilDone([&] { Frame(); }, 3000)) << link.server->Failures().front();

  EXPECT_EQ(tapped, (std::set<std::string>{"參加比賽", "確定"}));
  // No status follows the claim, so the loading line and the hidden button stay as the tap left
  // them.
  EXPECT_EQ(Message(), Competition::kLoading);
  EXPECT_FALSE(ButtonShown());
  const auto& rows = parts.rankTable->m_RowList();
  // Eight strings give two rows of four, and the name is the second string of its row.
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(SceneText::Get(rows[0]->FindChild("Cell1")), "阿明");
  EXPECT_EQ(SceneText::Get(parts.rankTable->Cell0), "第3期排名");
}

}  // namespace
}  // namespace mj
