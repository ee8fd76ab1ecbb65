/*
 * Sends protocol records through TableMessages::doRecv and checks the state left in the shared
 * turn, the cards of the layout, the two players' data and the calls recorded by the scene. A
 * record is first turned into a parameter table, so a test passes through decoding as well as
 * handling. Handling depends on turn.State: a draw that arrives outside GAME_WAIT is dropped, and
 * several messages move the state on, so tests put it back to GAME_WAIT before the next one. The
 * last two tests follow the wall count and the discard mark, which are worked out from what
 * earlier messages left behind.
 */
#include <algorithm>
#include <functional>

#include "TableFixture.h"
#include "protocol/ChangeMJ13Data.h"
#include "protocol/CheckMJ13Data.h"
#include "protocol/DondenMJ13Data.h"
#include "protocol/EndMJ13Data.h"
#include "protocol/LizhMJ13Data.h"
#include "protocol/SelectMJ13Data.h"
#include "protocol/SnapshotMJ13Data.h"
#include "protocol/StartMJ13Data.h"
#include "protocol/TipsMJ13Data.h"
#include "table/TableHud.h"
#include "table/TableMessages.h"

namespace mj {
namespace {

using enum CARD_POSTURE;
using T = TableTurn;

class TableMessagesTest : public TableFixture {
 protected:
  // Works for any record type that the fixture's Table can encode. The code is passed separately,
  // so the caller must pair it with the right record.
  template <class R>
  void Recv(std::uint8_t code, const R& record) {
    messages.doRecv(code, Table(record));
  }
  // The default pid 1 is the opponent's seat; seat 0 is this player, whose own tips are ignored.
  static TipsMJ13Data Tips(std::uint8_t kind, std::uint8_t card, std::uint8_t pos,
                           std::uint8_t pid = 1) {
    TipsMJ13Data t;
    t.pid = pid;
    t.kind = kind;
    t.card = card;
    t.pos = pos;
    return t;
  }
  // A PickCard other than zero makes the check an offer after this player's draw. A default
  // record, with PickCard 0, stands for an offer of the opponent's discard.
  static CheckMJ13Data Drawn(std::uint8_t card) {
    CheckMJ13Data c;
    c.PickCard = card;
    return c;
  }
  // The 13 codes are all different, so two shuffles can be told apart by order alone. RightCard is
  // the treasure card that the deal turns at place 0.
  static StartMJ13Data Deal() {
    StartMJ13Data d;
    d.HandCards[0] = {1, 2, 3, 11, 12, 13, 21, 22, 23, 31, 32, 33, 34};
    d.RightCard = 5;
    return d;
  }

  // Works on the same turn, layout, scene and animation objects that the tests inspect afterwards.
  TableMessages messages{turn, *layout, scene, cardAni};
};

TEST_F(TableMessagesTest, DealShowsTheSameCardsInAShuffledOrderAndStartsTheAnimation) {
  const auto hand = Deal().HandCards[0];
  std::vector<std::uint8_t> sorted(hand.begin(), hand.end());
  std::vector<std::vector<std::uint8_t>> orders;
  for (int i = 0; i < 2; ++i) {
    // The first deal leaves ANI_CARDDEAL behind, so without this reset the second deal would not
    // arrive in the waiting state.
    turn.State = T::GAME_WAIT;
    Recv(2, Deal());
    EXPECT_EQ(turn.State, T::ANI_CARDDEAL);
    EXPECT_EQ(cardAni.State, CardAnimate::ANI_DEAL);
    const auto shown = MyCodes();
    // The shuffled order must be in the player's data too, not just on the table, since later
    // messages address cards by their position.
    EXPECT_TRUE(std::equal(shown.begin(), shown.end(), me().HandCards.begin()));
    orders.push_back(shown);
    // Sorted in place to compare the cards regardless of order, then put back as shown so that the
    // two shuffles can be compared after the loop.
    std::sort(orders.back().begin(), orders.back().end());
    EXPECT_EQ(orders.back(), sorted);
    orders.back() = shown;
  }
  EXPECT_NE(orders[0], orders[1]);  // 1 in 13! to fail by chance
  EXPECT_EQ(layout->TreasureCard()[0]->GetCard(), 5);
  EXPECT_EQ(layout->TreasureCard()[0]->getPosture(), INVERTED);
}

TEST_F(TableMessagesTest, ExchangeResultReopensOnlyWhenACardWasMarked) {
  ChangeMJ13Data change;
  change.pos_card = {2, 3, 4, 5, 6, 7, 8, 9, 11, 12, 13, 14, 15};
  // Gives the cards one value and stands them up, so that no card is marked and any card that is
  // changed later can be recognised.
  for (CardObj* c : layout->CardList()) {
    c->SetCardValue(1);
    c->SetCard(STAND);
  }
  Recv(3, change);
  EXPECT_EQ(turn.State, T::GAME_WAIT);
  EXPECT_EQ(cardAni.State, CardAnimate::ANI_NONE);
  EXPECT_EQ(me().HandCards, change.pos_card);

  turn.State = T::GAME_WAIT;
  // An inverted card is one marked for exchange. Only this place takes its new value: pos_card[4]
  // is 6, while place 3 keeps 1 although pos_card[3] is 5.
  layout->CardList()[4]->SetCard(INVERTED, 0);
  Recv(3, change);
  EXPECT_EQ(turn.State, T::ANI_CARDREOPEN);
  EXPECT_EQ(cardAni.State, CardAnimate::ANI_REOPEN);
  EXPECT_EQ(layout->CardList()[4]->GetCard(), 6);
  EXPECT_EQ(layout->CardList()[3]->GetCard(), 1);
}

TEST_F(TableMessagesTest, CheckIsKeptForTheTurnSetUp) {
  CheckMJ13Data check;
  check.PickCard = 7;
  Recv(4, check);
  ASSERT_TRUE(turn.m_checkData.has_value());
  EXPECT_EQ(turn.m_checkData->PickCard, 7);
  EXPECT_EQ(turn.State, T::GAME_COMMAND);
}

TEST_F(TableMessagesTest, TreasureCardsTurnThePlacesInOrderAndStopAtTheEndOfTheRow) {
  LizhMJ13Data lizh;
  // Place 0 belongs to the deal, so filling starts at place 1 and card n lands on place n. Once
  // TreasureID reaches kTreasureCards, further cards are ignored instead of running past the row.
  for (std::uint8_t card = 1; card <= 11; ++card) {
    lizh.RightCard = card;
    Recv(8, lizh);
  }
  for (std::size_t place = 1; place < TableLayout::kTreasureCards; ++place) {
    EXPECT_EQ(layout->TreasureCard()[place]->GetCard(), place) << place;
    EXPECT_TRUE(Shown(layout->TreasureCard()[place]));
  }
  EXPECT_EQ(turn.TreasureID, TableLayout::kTreasureCards);
  EXPECT_EQ(turn.State, T::GAME_WAIT);
  EXPECT_TRUE(scene.calls.empty());  // no declaration in any of them
}

TEST_F(TableMessagesTest, ReadyDeclarations) {
  LizhMJ13Data lizh;
  lizh.pid = 1;
  // An entry in TingList is what makes this record a ready declaration; with an empty list the
  // same message only turns a treasure card.
  lizh.TingList[0] = 3;
  Recv(8, lizh);
  Recv(8, lizh);
  EXPECT_EQ(scene.Count("ShowTingmark 1"), 1);  // the mark plays once
  EXPECT_EQ(opponent().TingMarkFlg, 1);

  // Relies on the first half: the opponent's TingMarkFlg is already 1, which is why the hand
  // arriving in CData[1] is drawn face up.
  lizh.pid = 0;
  lizh.TingList = {3, 6, 9};
  lizh.cardFlg = true;
  lizh.CData[1].HandCards = {5, 5, 5};
  Recv(8, lizh);
  EXPECT_TRUE(scene.Has("ShowTingBox 3"));
  EXPECT_EQ(scene.tingBox.size(), 16u);
  EXPECT_EQ(opponent().HandCards[0], 5);
  // The opponent is ready: its hand is drawn face up.
  EXPECT_EQ(layout->CardEList()[0]->getPosture(), INVERTED);
  EXPECT_EQ(layout->CardEList()[0]->GetCard(), 5);
}

TEST_F(TableMessagesTest, EndOfAHand) {
  EndMJ13Data end;
  end.Data[0].HandCards = {1, 1, 1};
  end.Data[1].HandCards = {9, 9, 9};
  end.HuPlayerID = 1;
  // These go to the five lower treasure places. 0 is no card and 10 is no card code, since the
  // units digit runs from 1 to 9, so places 0 and 1 stay unturned; 7 and 8 are turned at places 2
  // and 4.
  end.LRight = {0, 10, 7, 0, 8};
  const auto lower = layout->TreasureCard().subspan(5);
  // Taken before the message, to show that a place without a card is not moved to the lower row's
  // height as a turned one is.
  const auto before = lower[0]->object().localPosition();
  Recv(7, end);
  EXPECT_EQ(turn.State, T::GAME_SHOWENDTEXT);
  // With HuCount 0 nobody has won, so there is neither a hit sound nor a tally. The whole list is
  // compared, which fixes the order of the calls as well.
  EXPECT_EQ(scene.calls, (std::vector<std::string>{"ShowEndText 0 1", "TimeCount 0"}));
  EXPECT_EQ(me().HandCards[0], 1);
  EXPECT_EQ(layout->CardEList()[0]->getPosture(), INVERTED);
  EXPECT_EQ(lower[0]->GetCard(), 0);
  EXPECT_EQ(lower[1]->GetCard(), 0);
  EXPECT_EQ(lower[0]->object().localPosition().y, before.y);
  EXPECT_EQ(lower[2]->GetCard(), 7);
  EXPECT_NEAR(lower[2]->object().localPosition().y, TableLayout::kLowerTreasureY, 1e-4f);
  EXPECT_EQ(lower[4]->GetCard(), 8);

  scene.calls.clear();
  turn.State = T::GAME_WAIT;
  end.HuCount = 2;
  end.HuPick = true;
  Recv(7, end);
  EXPECT_EQ(scene.calls,
            (std::vector<std::string>{"SoundHit", "ShowEndText 1 1", "AccEndInit", "TimeCount 0"}));
  EXPECT_EQ(scene.accEnd, end);
}

TEST_F(TableMessagesTest, OpponentDrawsAndDiscards) {
  Recv(13, Tips(TipsMJ13Data::DRAW, 17, 0));
  EXPECT_EQ(turn.State, T::GAME_WAIT_E_PICK);
  EXPECT_EQ(opponent().PickCard, 17);
  EXPECT_TRUE(Shown(layout->HandECard()));
  EXPECT_EQ(layout->HandECard()->getPosture(), STAND);  // a back while nobody is ready

  turn.State = T::GAME_WAIT;
  // Position 13 is the drawn card. Throwing it leaves the 13 hand cards without a gap, so nothing
  // has to be arranged and the state stays GAME_WAIT.
  Recv(13, Tips(TipsMJ13Data::DISCARD, 17, 13));
  EXPECT_EQ(turn.State, T::GAME_WAIT);
  EXPECT_FALSE(Shown(layout->HandECard()));
  EXPECT_EQ(opponent().PickCard, 0);

  // Position 4 lies inside the hand: the card is hidden there and the drawn state gives way to
  // arranging the gap.
  Recv(13, Tips(TipsMJ13Data::DISCARD, 21, 4));
  EXPECT_EQ(turn.State, T::GAME_WAIT_E_ARRANGE);
  EXPECT_FALSE(Shown(layout->CardEList()[4]));
  EXPECT_EQ(scene.spoken, (std::vector<std::uint8_t>{17, 21}));
  EXPECT_EQ(opponent().PoolAddidx, 2);
  EXPECT_EQ(layout->SeaECard()[1]->GetCard(), 21);
}

TEST_F(TableMessagesTest, TipsThatAreNotTheOpponentsOrPointOutsideTheHandAreDropped) {
  // In turn: a tip for this player's seat, a kind that is neither draw nor discard, and a position
  // one past the drawn card at 13. Comparing with a default MJ13TwoClient shows that nothing was
  // written before the tip was rejected.
  for (const auto& tips :
       {Tips(TipsMJ13Data::DRAW, 17, 0, 0), Tips(3, 17, 0), Tips(TipsMJ13Data::DISCARD, 17, 14)}) {
    Recv(13, tips);
    EXPECT_EQ(turn.State, T::GAME_WAIT);
    EXPECT_EQ(opponent(), MJ13TwoClient{});
  }
  EXPECT_TRUE(scene.spoken.empty());
}

TEST_F(TableMessagesTest, OpponentMeldTakesMyLastDiscardOnlyWhenItClaimedIt) {
  // Two discards, so that taking one leaves a pool whose count and last place can both be checked.
  layout->AddMySea(me(), 9, scene);
  layout->AddMySea(me(), 8, scene);
  SelectMJ13Data meld;
  meld.pid = 1;
  meld.Action = SelectMJ13Data::KONG;
  meld.SelectParameter[0] = 0;  // from its own cards
  meld.CData.EPGCards = {4, 4, 4, 4};
  meld.CData.EPGCardid = 4;
  Recv(10, meld);
  EXPECT_EQ(me().PoolAddidx, 2);
  EXPECT_EQ(opponent().EPGCardid, 4);

  // A pong takes the discard even though SelectParameter[0] is still 0; that value only decides
  // for the kong. The last card, 8 at place 1, goes and the count falls from 2 to 1.
  meld.Action = SelectMJ13Data::PONG;
  Recv(10, meld);
  EXPECT_EQ(me().PoolAddidx, 1);
  EXPECT_FALSE(Shown(layout->SeaCard()[1]));

  meld.pid = 0;
  Recv(10, meld);
  EXPECT_EQ(me().PoolAddidx, 1);
  EXPECT_EQ(turn.State, T::GAME_WAIT);
}

TEST_F(TableMessagesTest, DondenSwapsBothPositionsAndTheReadyMarks) {
  // This player's mark is up before the swap, so it has to be hidden while the opponent's is
  // shown. The record already holds the positions after the swap: Data[0] goes to this player as
  // it is.
  scene.tingmark[0] = true;
  DondenMJ13Data d;
  d.Data[0].HandCards = {2, 3, 4};
  d.Data[1].TingMarkFlg = 1;
  d.Data[1].HandCards = {6, 6};
  d.Data[1].PoolCards = {1, 2};
  d.Data[1].PoolAddidx = 2;
  Recv(9, d);
  EXPECT_EQ(turn.State, T::GAME_DONDEN);
  EXPECT_EQ(scene.calls, (std::vector<std::string>{"DondenSubCount", "ShowDondenAni",
                                                   "HideTingmark 0", "ShowTingmark 1"}));
  EXPECT_EQ(me().HandCards[0], 2);
  EXPECT_EQ(layout->CardEList()[0]->GetCard(), 6);
  EXPECT_TRUE(Shown(layout->SeaECard()[1]));
}

TEST_F(TableMessagesTest, BadRecordsAndMessagesOutsideTheWaitAreDropped) {
  ParameterTable broken{{0, std::uint8_t{1}}};
  // The exchange too: no animation, no exchange used, for a record that does not decode.
  for (std::uint8_t code : {2, 3, 4, 5, 6, 7, 8, 9, 10, 13}) {
    messages.doRecv(code, broken);
    EXPECT_EQ(turn.State, T::GAME_WAIT) << int(code);
  }
  EXPECT_TRUE(scene.calls.empty());

  // The record is valid this time; only the state keeps it from being applied.
  turn.State = T::GAME_PICKSELECT;
  Recv(13, Tips(TipsMJ13Data::DRAW, 17, 0));
  EXPECT_EQ(turn.State, T::GAME_PICKSELECT);
  EXPECT_EQ(opponent().PickCard, 0);
}

// The table's own additions read the hand as the messages leave it: the wall shrinks by each
// draw seen but not by a kong's replacement, the turn follows the state, and the mark follows
// the last discard until it is claimed.
// A seat back from a snapshot counts on from the server's live count, and an offer repeated
// for a card the hand already holds (after a snapshot or a donden) takes none from the wall.
TEST_F(TableMessagesTest, TheWallCountGoesOnFromTheSnapshotsLiveCount) {
  SnapshotMJ13Data snap;
  snap.Phase = SnapshotMJ13Data::TURN;
  snap.LiveCount = 40;
  snap.Data[0].HandCards = {1, 2, 3, 4, 5, 6, 7, 8, 9, 11, 12, 13, 14};
  snap.Data[0].PickCard = 21;
  // The server's 40 already accounts for this kong, so it must not raise the count again when the
  // snapshot is taken over.
  snap.Data[1].EPGCards = {5, 5, 5, 5};
  snap.Data[1].EPGList = {MJ13TwoClient::EXPOSED_KONG, 0, 0, 0};
  snap.Data[1].EPGCardid = 4;
  snap.Data[1].EPGListid = 1;
  Recv(14, snap);
  EXPECT_EQ(turn.WallLeft(), 40);
  Recv(4, Drawn(21));  // the open offer, sent again after the snapshot
  EXPECT_EQ(turn.WallLeft(), 40);

  // The steps run in order on one table, so each expected count builds on the one before: 40, then
  // 39, 39, 38 and 38.
  struct Step {
    const char* what;
    std::function<void()> apply;
    std::int32_t left;
  };
  DondenMJ13Data swapped;
  swapped.Data[0].HandCards = snap.Data[0].HandCards;
  swapped.Data[0].PickCard = 23;
  const Step steps[] = {
      {"the opponent draws", [&] { Recv(13, Tips(TipsMJ13Data::DRAW, 0, 0)); }, 39},
      {"its kong's replacement",
       [&] {
         // The draw takes one from the wall count and the new kong gives one back, which leaves
         // 39.
         opponent().EPGList[1] = MJ13TwoClient::CONCEALED_KONG;
         Recv(13, Tips(TipsMJ13Data::DRAW, 0, 0));
       },
       39},
      {"this player draws",
       [&] {
         me().PickCard = 0;  // its last card went out
         Recv(4, Drawn(23));
       },
       38},
      {"a donden, then the turn offered again",
       [&] {
         // The melds change sides with the hands: the kongs stay on the table.
         swapped.Data[0].EPGList = opponent().EPGList;
         Recv(9, swapped);
         // The donden leaves GAME_DONDEN, in which the offer would not be handled. Card 23 is
         // already this player's PickCard from the swapped data, so the offer is no new draw.
         turn.State = T::GAME_WAIT;
         Recv(4, Drawn(23));
       },
       38},
  };
  for (const Step& step : steps) {
    turn.State = T::GAME_WAIT;
    step.apply();
    EXPECT_EQ(turn.WallLeft(), step.left) << step.what;
  }
}

TEST_F(TableMessagesTest, TheHudCountsTheWallAndMarksTheLastDiscard) {
  SceneObject& mark = world.CreateObject("Mark");
  TableHud hud({.lastDiscard = &mark});
  // The deal has to clear this, or the new hand would start five cards short.
  turn.m_WallDraws = 5;  // from the hand before
  Recv(2, Deal());
  EXPECT_EQ(turn.WallLeft(), TableTurn::kLiveWall);
  turn.State = T::GAME_WAIT;
  Recv(4, Drawn(7));
  turn.State = T::GAME_WAIT;
  Recv(4, CheckMJ13Data{});  // an offer of the opponent's discard is no draw
  turn.State = T::GAME_WAIT;
  Recv(13, Tips(TipsMJ13Data::DRAW, 0, 0));
  EXPECT_EQ(turn.WallLeft(), TableTurn::kLiveWall - 2);
  opponent().EPGList = {MJ13TwoClient::EXPOSED_KONG, 0, 0, 0};  // its draw came from aside
  EXPECT_EQ(turn.WallLeft(), TableTurn::kLiveWall - 1);
  // More draws than the wall holds must give 0 and not a negative count.
  turn.m_WallDraws = 200;
  EXPECT_EQ(turn.WallLeft(), 0);

  // The first state decides, except in MENU_SELECT, where the second one, the state behind the
  // menu, is used instead.
  EXPECT_TRUE(TableHud::MyTurn(T::GAME_PICKSELECT, T::GAME_WAIT));
  EXPECT_TRUE(TableHud::MyTurn(T::MENU_SELECT, T::GAME_OUTSELECT));
  EXPECT_FALSE(TableHud::MyTurn(T::GAME_WAIT_E_PICK, T::GAME_WAIT));
  EXPECT_FALSE(TableHud::MyTurn(T::GAME_WAIT, T::GAME_PICKSELECT));

  // Both discards are the drawn card, so they fill places 0 and 1 of the opponent's pool, and the
  // mark belongs over place 1.
  for (std::uint8_t card : {21, 22}) {
    turn.State = T::GAME_WAIT;
    Recv(13, Tips(TipsMJ13Data::DISCARD, card, TableLayout::kDrawnCardTouch));
  }
  run.Step(dt);
  hud.Refresh(turn, *layout);
  ASSERT_TRUE(mark.activeSelf());
  EXPECT_FLOAT_EQ(mark.position().x, layout->SeaECard()[1]->object().position().x);
  // This player's pong of it takes the card, and the mark with it: not to the card before.
  layout->SubESea(opponent());
  hud.Refresh(turn, *layout);
  EXPECT_FALSE(mark.activeSelf());
}

}  // namespace
}  // namespace mj
