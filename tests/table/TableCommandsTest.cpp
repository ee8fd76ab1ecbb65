/*
 * Checks how touches and button presses become table messages and changes of the turn. Each test
 * puts the turn into a state, sets up the player's hand and the offered options, and calls
 * TableCommands directly, with no frames in between. The results are read from three places: the
 * messages kept in link.sent, the calls the scene recorded as text, and the cards as the layout
 * shows them. Many commands depend on turn.State, so it is set again before each press that needs
 * it.
 */
#include <algorithm>
#include <optional>
#include <string>

#include "TableFixture.h"
#include "protocol/ChangeMJ13Data.h"
#include "protocol/CheckMJ13Data.h"
#include "protocol/MJ13Message.h"
#include "protocol/MagicMJ13Data.h"
#include "protocol/OpportunityMJ13Data.h"
#include "protocol/SelectMJ13Data.h"
#include "table/TableCommands.h"

namespace mj {
namespace {

using enum CARD_POSTURE;
using T = TableTurn;

class TableCommandsTest : public TableFixture {
 protected:
  TableCommandsTest() {
    // Thirteen cards for touches 0 to 12, with touch 13 left for the drawn card. Tests rely on the
    // order: slot 3 holds 5, slot 5 holds 11 and slot 6 holds 12.
    me().HandCards = {1, 2, 4, 5, 7, 11, 12, 13, 21, 22, 23, 31, 31};
    layout->ReSizeMyCard(me(), STAND);
  }
  // The layout shows its own cards, so it has to be updated after the player's data is changed
  // directly.
  void Draw(std::uint8_t card) {
    me().PickCard = card;
    layout->ReSizeMyCard(me(), STAND);
  }
  // The last message sent: its table message code and its record's table.
  std::pair<std::uint8_t, ParameterTable> Last() const {
    // The explicit return is needed because a failed EXPECT lets the function go on, and back() on
    // an empty list is undefined.
    EXPECT_FALSE(link.sent.empty());
    if (link.sent.empty()) return {};
    const auto& s = link.sent.back();
    EXPECT_EQ(s.code, MJ13Message::kOperationCode);
    return {s.parameters.GetByte(0).value_or(0),
            s.parameters.GetTable(1).value_or(ParameterTable{})};
  }
  // A record that does not decode becomes a default one, so the caller's checks on its fields
  // decide whether the test fails.
  SelectMJ13Data LastSelect(std::uint8_t code) const {
    const auto [c, record] = Last();
    EXPECT_EQ(c, code);
    return SelectMJ13Data::ToData(record).value_or(SelectMJ13Data{});
  }
  float Height(int touch) const { return layout->MyCard(touch)->object().localPosition().y; }

  // Works on the fixture's own turn, layout, scene and link, so state set by a test is what the
  // next command sees.
  TableCommands commands{turn, *layout, scene, link};
};

// The whole name must be a number from 0 to 13: "14" is out of range, and "1a" fails although it
// begins with a digit.
TEST_F(TableCommandsTest, TouchNumbersAreTheAreasNames) {
  const std::pair<const char*, std::optional<int>> cases[] = {{"0", 0},
                                                              {"12", 12},
                                                              {"13", 13},
                                                              {"14", std::nullopt},
                                                              {"-1", std::nullopt},
                                                              {"1a", std::nullopt},
                                                              {"", std::nullopt},
                                                              {"back", std::nullopt}};
  for (const auto& [name, p] : cases) EXPECT_EQ(TableCommands::TouchNumber(name), p) << name;
}

// Touching slot 5 lowers slot 2 again, so one card at most is raised. Only a second touch on the
// raised card sends it.
TEST_F(TableCommandsTest, AFirstTouchRaisesACardAndASecondDiscardsIt) {
  Draw(35);
  turn.State = T::GAME_PICKSELECT;
  commands.TouchSelect(2);
  commands.TouchSelect(5);
  EXPECT_FLOAT_EQ(Height(2), TableLayout::kMyRestY);
  EXPECT_FLOAT_EQ(Height(5), TableLayout::kMyRaisedY);
  EXPECT_TRUE(link.sent.empty());

  commands.TouchSelect(5);
  const auto sent = LastSelect(11);
  EXPECT_EQ(sent.Action, SelectMJ13Data::DISCARD);
  // The message carries the card's code, not its slot: slot 5 holds 11.
  EXPECT_EQ(sent.SelectParameter[0], 11);
  EXPECT_EQ(turn.State, T::GAME_WAIT);
  // The discard came from the hand, yet the drawn card's place is emptied too.
  EXPECT_EQ(me().PickCard, 0);
  EXPECT_EQ(me().PoolAddidx, 1);
  EXPECT_FALSE(Shown(layout->HandCard()));
  EXPECT_TRUE(scene.Has("CloseDondenBtn"));
  EXPECT_TRUE(scene.Has("TimeCount 0"));
}

TEST_F(TableCommandsTest, TouchesTheStateDoesNotTakeDoNothing) {
  turn.State = T::GAME_PICKSELECT;
  commands.TouchSelect(13);  // no drawn card
  EXPECT_FLOAT_EQ(Height(13), TableLayout::kMyRestY);
  // Slot 3 holds a card, so here it is the state alone that makes the touch do nothing.
  for (std::int32_t state : {T::GAME_WAIT, T::MENU_SELECT, T::GAME_TING_OUTCARD}) {
    turn.State = state;
    commands.TouchSelect(3);
    EXPECT_FLOAT_EQ(Height(3), TableLayout::kMyRestY);
  }
  EXPECT_TRUE(link.sent.empty());
}

TEST_F(TableCommandsTest, ExchangeSendsExactlyTheMarkedSlots) {
  turn.State = T::GAME_CHANGE;
  // A touch toggles the mark, so slot 6, touched twice, ends unmarked.
  for (int p : {0, 4, 9, 6, 6}) commands.TouchSelect(p);
  EXPECT_EQ(layout->CardList()[6]->getPosture(), STAND);
  EXPECT_EQ(layout->CardList()[6]->GetCard(), 12);
  EXPECT_EQ(layout->CardList()[4]->getPosture(), INVERTED);
  EXPECT_EQ(layout->CardList()[4]->GetCard(), 7);  // the code stays under the back

  commands.cmdCloseBtn();
  const auto [code, record] = Last();
  EXPECT_EQ(code, 3);
  const auto change = ChangeMJ13Data::ToData(record);
  ASSERT_TRUE(change);
  // One entry for each hand slot, 1 where marked: slots 0, 4 and 9.
  EXPECT_EQ(change->pos_card,
            (std::array<std::uint8_t, 13>{1, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0}));
  EXPECT_EQ(turn.State, T::GAME_WAIT);
  EXPECT_TRUE(scene.Has("TimeCount 0"));
}

TEST_F(TableCommandsTest, AChowPickedFromThreeVariantsGoesOutWithItsDiscard) {
  layout->AddESea(opponent(), 3, scene);
  // Pairs of hand cards that complete a run with the claimed 3: 1 and 2, 2 and 4, 4 and 5. Variant
  // 1 is therefore 2 and 4.
  me().EatValue = {1, 2, 2, 4, 4, 5};
  me().eatCard = 3;
  me().eatCount = 3;
  turn.State = T::MENU_SELECT;
  commands.EatBtn();
  EXPECT_TRUE(scene.Has("EatPicker 3 3"));
  EXPECT_EQ(turn.State, T::MENU_SELECT);

  commands.EatVariantBtn(1);
  // The meld is laid out at once, with three cards in EPGCards and the 3 gone from the opponent's
  // pool. The message waits for the discard, since both travel in one record.
  EXPECT_EQ(turn.State, T::GAME_OUT_SELECT);
  EXPECT_EQ(me().EPGCardid, 3);
  EXPECT_EQ(opponent().PoolAddidx, 0);
  EXPECT_TRUE(link.sent.empty());
  EXPECT_TRUE(scene.Has("TimeCount 5"));

  commands.TouchSelect(0);  // the slot the chow emptied
  EXPECT_TRUE(link.sent.empty());
  // Melded cards leave zeros in the hand, so the first slot that still holds a card has to be
  // searched for.
  const int slot = static_cast<int>(std::find_if(me().HandCards.begin(), me().HandCards.end(),
                                                 [](std::uint8_t c) { return c != 0; }) -
                                    me().HandCards.begin());
  const std::uint8_t discard = me().HandCards[static_cast<std::size_t>(slot)];
  // One touch is enough here; no card has to be raised first.
  commands.TouchSelect(slot);
  const auto sent = LastSelect(12);
  EXPECT_EQ(sent.Action, SelectMJ13Data::CHOW);
  // The variant's index comes first, then the code of the discarded card.
  EXPECT_EQ(sent.SelectParameter, (std::array<std::uint8_t, 3>{1, discard, 0}));
  EXPECT_EQ(turn.m_SelectEatOutCard, discard);
  EXPECT_EQ(turn.State, T::GAME_WAIT);
}

// One chow option goes out at the first press, with no picker; two open the picker, and the
// option pressed there is the one melded and sent.
TEST_F(TableCommandsTest, TheChowButtonSendsTheOptionMelded) {
  // One row: how many chows are offered, which one is pressed, and the cards that must end up in
  // the meld.
  struct Case {
    std::uint8_t options;
    std::optional<std::uint8_t> picked;  // in the picker; none: the button alone
    std::array<std::uint8_t, 2> melded;  // beside the claimed 3
  };
  const Case cases[] = {{1, std::nullopt, {1, 2}}, {2, 0, {1, 2}}, {2, 1, {2, 4}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.options) + " options");
    // The previous row's meld and discard changed the player, so every row starts from a fresh
    // one.
    me() = MJ13TwoClient{};
    me().HandCards = {1, 2, 4, 5, 7, 11, 12, 13, 21, 22, 23, 31, 31};
    layout->ReSizeMyCard(me(), STAND);
    layout->AddESea(opponent(), 3, scene);
    // The second pair is filled in even for the row with one option, so eatCount alone decides
    // whether the picker opens.
    me().EatValue = {1, 2, 2, 4, 0, 0};
    me().eatCard = 3;
    me().eatCount = c.options;
    scene.calls.clear();
    link.sent.clear();
    turn.State = T::MENU_SELECT;
    commands.EatBtn();
    EXPECT_EQ(scene.Has("EatPicker 3 2"), c.picked.has_value());
    if (c.picked) commands.EatVariantBtn(*c.picked);
    ASSERT_EQ(turn.State, T::GAME_OUT_SELECT);
    // The claimed card is stored first, followed by the two from the hand.
    EXPECT_EQ(me().EPGCards[0], 3);
    EXPECT_EQ(me().EPGCards[1], c.melded[0]);
    EXPECT_EQ(me().EPGCards[2], c.melded[1]);

    const auto held = std::find_if(me().HandCards.begin(), me().HandCards.end(),
                                   [](std::uint8_t card) { return card != 0; });
    const std::uint8_t discard = *held;
    commands.TouchSelect(static_cast<int>(held - me().HandCards.begin()));
    const auto sent = LastSelect(12);
    EXPECT_EQ(sent.Action, SelectMJ13Data::CHOW);
    // Without a picker the only option is index 0.
    EXPECT_EQ(sent.SelectParameter,
              (std::array<std::uint8_t, 3>{c.picked.value_or(0), discard, 0}));
  }
}

TEST_F(TableCommandsTest, AKongOnTheOpponentsDiscardTakesItFromItsPool) {
  // Kind 2 adds to an own meld and kind 1 claims the opponent's discard. Only the second may
  // shorten the opponent's pool, which is counted after the 31 has been laid there.
  for (std::uint8_t kind : {2, 1}) {
    layout->AddESea(opponent(), 31, scene);
    const auto pool = opponent().PoolAddidx;
    me().gangCount = 1;
    me().GangValue = {31};
    me().GangKind = {kind};
    // An added kong comes with the own draw, a kong of a discard with the discard on offer.
    CheckMJ13Data offer;
    (kind == 1 ? offer.OutCard : offer.PickCard) = 31;
    turn.m_checkData = offer;
    turn.State = T::MENU_SELECT;
    commands.GangBtn();
    EXPECT_EQ(opponent().PoolAddidx, kind == 1 ? pool - 1 : pool) << int(kind);
    const auto sent = LastSelect(11);
    EXPECT_EQ(sent.Action, SelectMJ13Data::KONG);
    // This is the index of the chosen kong in GangValue, not the card 31.
    EXPECT_EQ(sent.SelectParameter[0], 0);
    EXPECT_EQ(turn.State, T::GAME_WAIT);
  }
  // With more than one kong on offer the button opens a picker instead of sending.
  me().gangCount = 2;
  commands.GangBtn();
  EXPECT_TRUE(scene.Has("GangPicker 2"));
}

// Closing the menu restores stateSave and leaves m_Time alone, so the turn's clock is not
// restarted. The donden button comes back only for GAME_PICKSELECT.
TEST_F(TableCommandsTest, ClosingTheMenuReturnsToTheTurn) {
  for (std::int32_t saved : {T::GAME_PICKSELECT, T::GAME_OUTSELECT}) {
    // Calls from the first round would otherwise satisfy the check in the second, which expects no
    // such call.
    scene.calls.clear();
    turn.State = T::MENU_SELECT;
    turn.stateSave = saved;
    turn.m_Time = 4.0f;
    commands.cmdCloseBtn();
    EXPECT_EQ(turn.State, saved);
    EXPECT_FLOAT_EQ(turn.m_Time, 4.0f);
    EXPECT_EQ(scene.Has("ShowDondenBtn"), saved == T::GAME_PICKSELECT);
  }
  EXPECT_TRUE(link.sent.empty());
}

TEST_F(TableCommandsTest, ReadyWithOneDiscardIsSentAndTheMarkPlaysOnce) {
  Draw(35);
  turn.m_checkData = CheckMJ13Data{};
  turn.m_checkData->TingSelectCnt = 1;
  // Position 13 is the drawn card, so the 35 is the only discard allowed and goes out without a
  // further touch.
  turn.m_checkData->TingSelectPos[13] = 1;
  for (int i = 0; i < 2; ++i) {
    turn.State = T::MENU_SELECT;
    commands.TingBtn();
    const auto sent = LastSelect(11);
    EXPECT_EQ(sent.Action, SelectMJ13Data::READY);
    EXPECT_EQ(sent.SelectParameter[0], 35);
    EXPECT_EQ(turn.State, T::GAME_WAIT);
    // The declaration used up the drawn card, so the second round needs a new one.
    Draw(35);
  }
  EXPECT_EQ(scene.Count("ShowTingmark 0"), 1);
  EXPECT_EQ(me().TingMarkFlg, 1);
}

// The count says one discard is allowed but no position is marked. The command then falls back to
// the saved state and leaves the clock and the ready mark unchanged.
TEST_F(TableCommandsTest, ReadyWithoutAnAllowedDiscardSendsNothingAndReturnsToTheTurn) {
  Draw(35);
  turn.m_checkData = CheckMJ13Data{};
  turn.m_checkData->TingSelectCnt = 1;
  turn.State = T::MENU_SELECT;
  turn.stateSave = T::GAME_PICKSELECT;
  turn.m_Time = 3.0f;
  commands.TingBtn();
  EXPECT_TRUE(link.sent.empty());
  EXPECT_EQ(turn.State, T::GAME_PICKSELECT);
  EXPECT_FLOAT_EQ(turn.m_Time, 3.0f);
  EXPECT_EQ(me().TingMarkFlg, 0);
}

// With two allowed discards nothing is sent at the press. Both cards are raised as a hint, and a
// touch on any other card is ignored.
TEST_F(TableCommandsTest, ReadyWithSeveralDiscardsWaitsForAnAllowedCard) {
  Draw(35);
  turn.m_checkData = CheckMJ13Data{};
  turn.m_checkData->TingSelectCnt = 2;
  turn.m_checkData->TingSelectPos[3] = 1;
  turn.m_checkData->TingSelectPos[13] = 1;
  turn.State = T::MENU_SELECT;
  commands.TingBtn();
  EXPECT_EQ(turn.State, T::GAME_TING_SELECT);
  EXPECT_FLOAT_EQ(Height(3), TableLayout::kMyRaisedY);
  EXPECT_FLOAT_EQ(Height(13), TableLayout::kMyRaisedY);
  EXPECT_FLOAT_EQ(Height(4), TableLayout::kMyRestY);

  commands.TouchSelect(4);
  EXPECT_EQ(turn.State, T::GAME_TING_SELECT);
  EXPECT_TRUE(link.sent.empty());
  commands.TouchSelect(3);
  // Slot 3 holds the 5, and a single touch sends it although it was already raised.
  EXPECT_EQ(LastSelect(11).SelectParameter[0], 5);
  EXPECT_EQ(turn.State, T::GAME_WAIT);
}

TEST_F(TableCommandsTest, TheOtherMessages) {
  turn.State = T::GAME_PICKSELECT;
  commands.sendDonden();
  EXPECT_EQ(LastSelect(9).Action, SelectMJ13Data::DONDEN);
  EXPECT_EQ(turn.State, T::GAME_WAIT);

  // The turn is still in the GAME_WAIT left by the donden request, and the pass goes out all the
  // same.
  commands.sendOutSelect();
  EXPECT_EQ(LastSelect(12).Action, SelectMJ13Data::PASS);

  commands.HuBtn();
  EXPECT_EQ(LastSelect(11).Action, SelectMJ13Data::WIN);
  EXPECT_TRUE(scene.Has("CommandDialog 4"));

  commands.sendOpportunity();
  EXPECT_EQ(Last().first, 6);
  // The message carries a default record; one that failed to decode would compare unequal.
  EXPECT_EQ(OpportunityMJ13Data::ToData(Last().second), OpportunityMJ13Data{});

  turn.State = T::GAME_MAGIC1;
  commands.sendMagicCard(23);
  EXPECT_EQ(Last().first, 5);
  EXPECT_EQ(MagicMJ13Data::ToData(Last().second)->card, 23);
  EXPECT_EQ(turn.State, T::GAME_WAIT);
}

}  // namespace
}  // namespace mj
