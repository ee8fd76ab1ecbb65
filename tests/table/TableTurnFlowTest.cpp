/*
 * Steps the turn flow frame by frame with a fixed dt and checks when each state ends, which state
 * follows and what is sent to the server. The flow reads the turn data and the overlays' done
 * flags, and acts through the table commands, whose messages the fixture's link records. Tests
 * enter a state by setting it directly or by storing a check record. The clock in turn.m_Time
 * lives on between states, so some tests set it to zero before they force a new one.
 */
#include <algorithm>

#include "TableFixture.h"
#include "protocol/MJ13Message.h"
#include "protocol/SelectMJ13Data.h"
#include "table/TableCommands.h"
#include "table/TableTurnFlow.h"

namespace mj {
namespace {

using enum CARD_POSTURE;
using T = TableTurn;

// Frames of dt until a float accumulator of them reaches limit: when a limit fires.
int FramesToReach(float limit, float delta) {
  // Adding frame by frame repeats the rounding of a clock that adds dt each step. Dividing limit
  // by delta could come out one frame off.
  float t = 0.0f;
  int frames = 0;
  while (t < limit) {
    t += delta;
    ++frames;
  }
  return frames;
}

class TableTurnFlowTest : public TableFixture {
 protected:
  TableTurnFlowTest() {
    // The hand is sorted and has 4 at index 2 and a pair of 31; later tests rely on those places.
    me().HandCards = {1, 2, 4, 5, 7, 11, 12, 13, 21, 22, 23, 31, 31};
    layout->ReSizeMyCard(me(), STAND);
  }
  bool Step(bool cantoOdds = false) { return flow.Step(dt, cantoOdds); }
  // Steps frames; the number of the frame on which the state first left from, or -1.
  int StepsUntilLeaves(std::int32_t from, int most) {
    for (int frame = 1; frame <= most; ++frame) {
      Step();
      if (turn.State != from) return frame;
    }
    return -1;
  }
  // Leaves the turn as a received check message does, so the next Step sets up the turn from the
  // record.
  void Check(CheckMJ13Data c) {
    turn.m_checkData = c;
    turn.State = T::GAME_COMMAND;
  }
  SelectMJ13Data LastSelect() const {
    EXPECT_FALSE(link.sent.empty());
    if (link.sent.empty()) return {};
    // Parameter 0 of a message is its code and parameter 1 the packed record, which is unpacked
    // here to read its fields.
    const auto record = link.sent.back().parameters.GetTable(1).value_or(ParameterTable{});
    return SelectMJ13Data::ToData(record).value_or(SelectMJ13Data{});
  }
  std::uint8_t LastCode() const {
    return link.sent.empty() ? 0 : link.sent.back().parameters.GetByte(0).value_or(0);
  }

  TableCommands commands{turn, *layout, scene, link};
  // Members are built in order of declaration, and the flow takes commands by reference, so it has
  // to stay below it.
  TableTurnFlow flow{turn, *layout, scene, commands, cardAni};
};

TEST_F(TableTurnFlowTest, TheDealEndsInTheExchangeWhichIsSentAfterEightSeconds) {
  // Slots and hand both start in descending order. Slot 0 holds 31, so finding 1 there afterwards
  // proves that the slots were redrawn from the sorted hand.
  for (std::size_t i = 0; i < 13; ++i) layout->CardList()[i]->SetCardValue(me().HandCards[12 - i]);
  std::reverse(me().HandCards.begin(), me().HandCards.end());
  cardAni.StartDeal();
  turn.State = T::ANI_CARDDEAL;
  ASSERT_GT(StepsUntilLeaves(T::ANI_CARDDEAL, 2000), 0);
  EXPECT_EQ(turn.State, T::GAME_CHANGE);
  EXPECT_TRUE(std::is_sorted(me().HandCards.begin(), me().HandCards.end()));
  EXPECT_EQ(layout->CardList()[0]->GetCard(), 1);
  EXPECT_EQ(layout->CardEList()[0]->getPosture(), STAND);
  EXPECT_TRUE(scene.Has("CommandDialog 0"));
  EXPECT_TRUE(scene.Has("TimeCount 8"));

  // The full eight seconds count from the entry into GAME_CHANGE, so the time spent on the deal
  // must not carry over.
  EXPECT_EQ(StepsUntilLeaves(T::GAME_CHANGE, 1000), FramesToReach(8.0f, dt));
  EXPECT_EQ(LastCode(), 3);
  EXPECT_EQ(turn.State, T::GAME_WAIT);
}

TEST_F(TableTurnFlowTest, ADrawWithNothingOfferedShowsDondenAndDiscardsTheDrawnCardAtTheLimit) {
  CheckMJ13Data c;
  // A PickCard other than 0 makes this my own draw. With no claim in the record, no menu opens.
  c.PickCard = 35;
  Check(c);
  Step();
  EXPECT_EQ(turn.State, T::GAME_PICKSELECT);
  EXPECT_EQ(turn.stateSave, T::GAME_PICKSELECT);
  EXPECT_TRUE(Shown(layout->HandCard()));
  EXPECT_EQ(layout->HandCard()->GetCard(), 35);
  EXPECT_EQ(scene.calls,
            (std::vector<std::string>{"SoundCardClick", "TimeCount 10", "ShowDondenBtn"}));
  EXPECT_EQ(StepsUntilLeaves(T::GAME_PICKSELECT, 1000), FramesToReach(10.0f, dt));
  EXPECT_EQ(LastSelect().Action, SelectMJ13Data::DISCARD);
  EXPECT_EQ(LastSelect().SelectParameter[0], 35);
  EXPECT_TRUE(scene.Has("CloseDondenBtn"));
}

TEST_F(TableTurnFlowTest, ADiscardOfferedWithNothingToClaimIsPassedOnTheNextFrame) {
  // With PickCard 0 the check concerns the opponent's discard. The first step only enters
  // GAME_OUTSELECT and sends nothing; the second sends the pass.
  Check(CheckMJ13Data{});
  Step();
  EXPECT_EQ(turn.State, T::GAME_OUTSELECT);
  EXPECT_TRUE(link.sent.empty());
  Step();
  EXPECT_EQ(LastCode(), 12);
  EXPECT_EQ(LastSelect().Action, SelectMJ13Data::PASS);
  EXPECT_EQ(turn.State, T::GAME_WAIT);
  EXPECT_FALSE(scene.Has("ShowDondenBtn"));
}

TEST_F(TableTurnFlowTest, OneClockCoversTheMenuAndTheDiscard) {
  CheckMJ13Data c;
  c.PickCard = 35;
  c.GangCount = 1;
  c.GangValue = {31};
  Check(c);
  Step();
  EXPECT_EQ(turn.State, T::MENU_SELECT);
  // The five digits are the menu's buttons, and the third is the kong offered by GangCount.
  EXPECT_TRUE(scene.Has("Menu 00100"));
  EXPECT_EQ(me().gangCount, 1);
  // The menu uses up the whole ten seconds. The clock is not restarted on the way to
  // GAME_PICKSELECT, so a single further step discards.
  EXPECT_EQ(StepsUntilLeaves(T::MENU_SELECT, 1000), FramesToReach(10.0f, dt));
  EXPECT_EQ(turn.State, T::GAME_PICKSELECT);
  EXPECT_TRUE(link.sent.empty());
  Step();  // the time is spent: the drawn card goes out
  EXPECT_EQ(LastSelect().SelectParameter[0], 35);

  // Closing the menu after 4 s leaves the rest of the 10 s for the discard.
  Check(c);
  Step();
  const int four = FramesToReach(4.0f, dt);
  for (int i = 0; i < four; ++i) Step();
  commands.cmdCloseBtn();
  EXPECT_EQ(turn.State, T::GAME_PICKSELECT);
  // The four seconds in the menu and the frames after it must add up to one ten-second limit, to
  // the exact frame.
  EXPECT_EQ(four + StepsUntilLeaves(T::GAME_PICKSELECT, 1000), FramesToReach(10.0f, dt));
}

TEST_F(TableTurnFlowTest, WhileReadyTheDrawnCardGoesOutAfterTwoSecondsUnlessAMenuComesFirst) {
  // The flag marks my hand as ready, which replaces the usual ten-second choice with
  // GAME_TING_OUTCARD.
  me().TingMarkFlg = 1;
  CheckMJ13Data c;
  c.PickCard = 35;
  Check(c);
  Step();
  EXPECT_EQ(turn.State, T::GAME_TING_OUTCARD);
  EXPECT_EQ(StepsUntilLeaves(T::GAME_TING_OUTCARD, 1000), FramesToReach(2.0f, dt));
  EXPECT_EQ(LastSelect().SelectParameter[0], 35);

  c.canHu = true;
  Check(c);
  Step();
  EXPECT_EQ(turn.State, T::MENU_SELECT);
  // stateSave keeps the state that lies behind the menu.
  EXPECT_EQ(turn.stateSave, T::GAME_TING_OUTCARD);
  EXPECT_TRUE(scene.Has("Menu 00001"));
}

TEST_F(TableTurnFlowTest, ClaimsRunningOutDiscardTheLeastUsefulCard) {
  for (std::int32_t state : {T::GAME_OUT_SELECT, T::GAME_PONG_OUT_SELECT}) {
    // One 31 is replaced by 0, an empty place, and sorting moves it to the front. The hand is
    // filled afresh for each of the two claims.
    me().HandCards = {1, 2, 4, 5, 7, 11, 12, 13, 21, 22, 23, 31, 0};
    std::sort(me().HandCards.begin(), me().HandCards.end());
    // Worked out before any step, so the expected card comes from the same hand the flow will see.
    const std::uint8_t garbage = me().SelectGarbageCard();
    turn.State = state;
    turn.m_Time = 0.0f;
    EXPECT_EQ(StepsUntilLeaves(state, 1000), FramesToReach(5.0f, dt));
    const auto sent = LastSelect();
    EXPECT_EQ(LastCode(), 12);
    if (state == T::GAME_OUT_SELECT) {
      EXPECT_EQ(sent.Action, SelectMJ13Data::CHOW);
      // A CHOW carries the discard in parameter 1, a PONG in parameter 0.
      EXPECT_EQ(sent.SelectParameter[1], garbage);
    } else {
      EXPECT_EQ(sent.Action, SelectMJ13Data::PONG);
      EXPECT_EQ(sent.SelectParameter[0], garbage);
      EXPECT_EQ(turn.m_SelectPongOutCard, garbage);
    }
  }
}

TEST_F(TableTurnFlowTest, AReadyChoiceRunningOutDeclaresWithTheFirstAllowedCard) {
  me().PickCard = 35;
  turn.m_checkData = CheckMJ13Data{};
  // Positions 2 and 5 are allowed. The first one wins, and HandCards[2] is 4, the card expected
  // below.
  turn.m_checkData->TingSelectPos[2] = 1;
  turn.m_checkData->TingSelectPos[5] = 1;
  turn.State = T::GAME_TING_SELECT;
  EXPECT_EQ(StepsUntilLeaves(T::GAME_TING_SELECT, 1000), FramesToReach(5.0f, dt));
  EXPECT_EQ(LastSelect().Action, SelectMJ13Data::READY);
  EXPECT_EQ(LastSelect().SelectParameter[0], 4);

  // No allowed position at all: the drawn card is discarded instead.
  me().PickCard = 36;
  turn.m_checkData->TingSelectPos = {};
  turn.State = T::GAME_TING_SELECT;
  turn.m_Time = 0.0f;
  StepsUntilLeaves(T::GAME_TING_SELECT, 1000);
  EXPECT_EQ(LastSelect().Action, SelectMJ13Data::DISCARD);
  EXPECT_EQ(LastSelect().SelectParameter[0], 36);
}

TEST_F(TableTurnFlowTest, TheOpponentsDiscardFromTheHandClosesTheGapAfterAPause) {
  for (CardObj* c : layout->CardEList()) {  // the backs the deal leaves
    c->SetCard(STAND, 0);
    c->object().SetActive(true);
  }
  opponent().PickCard = 9;
  layout->ShowEDrawnCard(9, false);
  // Hiding slot 4 makes the gap that a discard from the hand leaves, while the drawn card still
  // lies apart. After the pause the hand is full again and the drawn card's place is empty.
  layout->HideESlot(4);
  turn.State = T::GAME_WAIT_E_ARRANGE;
  EXPECT_EQ(StepsUntilLeaves(T::GAME_WAIT_E_ARRANGE, 100), FramesToReach(0.3f, dt));
  EXPECT_EQ(turn.State, T::GAME_WAIT);
  EXPECT_TRUE(Shown(layout->CardEList()[4]));
  EXPECT_FALSE(Shown(layout->HandECard()));

  turn.State = T::GAME_WAIT_E_PICK;
  // m_Time is not reset by hand, so a full 0.3 s here shows that the previous pause left the clock
  // at zero.
  EXPECT_EQ(StepsUntilLeaves(T::GAME_WAIT_E_PICK, 100), FramesToReach(0.3f, dt));
}

TEST_F(TableTurnFlowTest, SpecialChoicesEndEarlyWhenTheirOverlayIsDone) {
  turn.State = T::GAME_MAGIC0;
  Step();
  EXPECT_EQ(turn.State, T::GAME_MAGIC0);
  scene.magicKindOK = true;
  Step();
  EXPECT_EQ(turn.State, T::GAME_MAGIC1);
  EXPECT_TRUE(scene.Has("MagicKindEnd"));
  scene.magicCard = 24;
  // magicCardOK stays false, so only the limit can end this state. It gets its full ten seconds,
  // however long the step before it took.
  EXPECT_EQ(StepsUntilLeaves(T::GAME_MAGIC1, 1000), FramesToReach(10.0f, dt));
  EXPECT_EQ(LastCode(), 5);
  EXPECT_TRUE(scene.Has("HideMagicBox"));

  turn.State = T::GAME_OPPORTUNITY;
  turn.m_Time = 0.0f;
  Step();
  scene.lastOpportunityOK = true;
  Step();
  EXPECT_EQ(LastCode(), 6);
  EXPECT_EQ(turn.State, T::GAME_WAIT);

  turn.State = T::GAME_DONDEN;
  Step();
  EXPECT_EQ(turn.State, T::GAME_DONDEN);
  // This wait ends when the animation reports that it is done.
  scene.dondenAniOK = true;
  Step();
  EXPECT_EQ(turn.State, T::GAME_WAIT);
  EXPECT_TRUE(scene.Has("CloseDondenAni"));
}

TEST_F(TableTurnFlowTest, ADrawnHandLeavesOnceReleasedAndAWonHandWaitsForTheTally) {
  turn.State = T::GAME_SHOWENDTEXT;
  turn.m_HandFair = false;
  Step();
  scene.endTextOK = true;
  Step();
  EXPECT_EQ(turn.State, T::GAME_END);
  EXPECT_TRUE(scene.Has("AccEndShow"));
  EXPECT_EQ(scene.fair, std::optional<bool>(false));  // the tally hears the wall check
  // A hand without patterns waits in GAME_END until the caller passes true. Step then returns
  // true, the sign to leave the table.
  EXPECT_FALSE(Step(false));
  EXPECT_TRUE(Step(true));
  EXPECT_EQ(turn.State, T::GAME_EXIT);

  turn.State = T::GAME_END;
  // With one pattern counted the same release is ignored, so the tally stays open.
  turn.m_EndData.HuCount = 1;
  EXPECT_FALSE(Step(true));
  EXPECT_EQ(turn.State, T::GAME_END);
}

}  // namespace
}  // namespace mj
