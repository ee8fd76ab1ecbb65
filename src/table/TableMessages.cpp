/*
 * Messages from the server enter through doRecv, which checks that the hand is waiting and lets
 * the inherited Receive decode the record and pass it to the matching On handler. A handler writes
 * the hand models in turn_ before it asks layout_ for the redraws that read them. Player 0 is this
 * player, player 1 the opponent. Handlers that start an animation, a choice or a pause also set a
 * state that is not a waiting one, which holds further messages back until the turn flow or a
 * command returns the hand to waiting.
 */
#include "table/TableMessages.h"

#include <algorithm>
#include <string>
#include <utility>

#include "engine/Debug.h"
#include "protocol/ChangeMJ13Data.h"
#include "protocol/CheckMJ13Data.h"
#include "protocol/DondenMJ13Data.h"
#include "protocol/EndMJ13Data.h"
#include "protocol/HandSeal.h"
#include "protocol/LizhMJ13Data.h"
#include "protocol/MJ13CardData.h"
#include "protocol/MJ13Message.h"
#include "protocol/MagicMJ13Data.h"
#include "protocol/OpportunityMJ13Data.h"
#include "protocol/SelectMJ13Data.h"
#include "protocol/StartMJ13Data.h"
#include "protocol/TipsMJ13Data.h"
#include "rules/TimeLimits.h"
#include "table/ITableScene.h"
#include "table/TableLayout.h"
#include "table/TableSnapshot.h"
#include "table/TableTurn.h"
#include "table/overlays/CardAnimate.h"
#include "table/overlays/CardObj.h"
#include "util/Rand.h"

namespace mj {
namespace {

using enum CARD_POSTURE;

}  // namespace

// A message refused here is not kept for later, so the caller should take one off the queue only
// while turn_.Waiting() holds.
void TableMessages::doRecv(std::uint8_t code, const ParameterTable& table) {
  if (!turn_.Waiting()) {
    // Applying it now would change a turn it was not meant for.
    Debug::Log("table message " + std::to_string(code) + " dropped: not waiting");
    return;
  }
  if (Receive(code, table) == Received::kBadRecord) Dropped(code);
}

void TableMessages::Dropped(std::uint8_t code) {
  Debug::Log("table message " + std::to_string(code) + " dropped: bad record");
}

void TableMessages::OnStart(const StartMJ13Data& d, const ParameterTable& record) {
  // Clears both players at once: cards, melds and ready flags of the hand before must not show up
  // in AnyReady() or Kongs().
  turn_.m_Player = {};
  turn_.m_SeedCommitment = HandSeal::Read(record, HandSeal::kCommitmentKey);
  // Copied from the record before the shuffle below, because OnEnd gives these cards to
  // HandSeal::Fair in the order the server dealt them.
  turn_.m_DealtCards = d.HandCards[0];
  turn_.m_DealtRightCard = d.RightCard;
  // Stays empty for a hand without a commitment, since OnEnd fills it only when there is one.
  turn_.m_HandFair.reset();
  turn_.m_WallBase = TableTurn::kLiveWall;
  turn_.m_WallDraws = 0;
  auto& hand = turn_.m_Player[0].HandCards;
  hand = d.HandCards[0];
  // The cards arrive in a random order; the end of the deal animation sorts them.
  for (std::size_t i = 0; i < hand.size(); ++i) {
    // Swapping changes only the order, so the hand keeps the same thirteen cards. The faces set
    // below are read from this shuffled hand, which keeps slot i of the model and card i on the
    // table in step.
    std::swap(hand[i], hand[static_cast<std::size_t>(Rand::R(13))]);
  }
  const auto cards = layout_.CardList();
  for (std::size_t i = 0; i < cards.size(); ++i) cards[i]->SetCardValue(hand[i]);
  layout_.TurnTreasure(0, d.RightCard);
  cardAni_.StartDeal();
  turn_.State = TableTurn::ANI_CARDDEAL;
}

// The record gives the hand by position, so nothing is sorted here. All slots of the model are
// written, but only cards lying INVERTED get their new face now. With slots 2 and 5 inverted,
// those two are refaced and the reopening animation runs, after which ReOpenEnded sorts the hand.
// With none inverted there is nothing to animate and the hand waits at once.
void TableMessages::OnChange(const ChangeMJ13Data& d) {
  const auto cards = layout_.CardList();
  bool marked = false;
  for (std::size_t i = 0; i < cards.size(); ++i) {
    turn_.m_Player[0].HandCards[i] = d.pos_card[i];
    if (cards[i]->getPosture() == INVERTED) {
      cards[i]->SetCardValue(d.pos_card[i]);
      marked = true;
    }
  }
  if (marked) {
    cardAni_.StartReOpen();
    turn_.State = TableTurn::ANI_CARDREOPEN;
  } else {
    turn_.State = TableTurn::GAME_WAIT;
  }
}

void TableMessages::OnCheck(const CheckMJ13Data& d) {
  // A drawn card the hand does not hold yet left the wall. The offer repeated after a donden
  // or a snapshot names the card the hand already holds.
  if (d.PickCard != 0 && turn_.m_Player[0].PickCard == 0) ++turn_.m_WallDraws;
  // Only stored here. TurnSetUp reads it on the flow's next step and puts PickCard into the hand,
  // which is why the test above can still tell a new card from a repeated one.
  turn_.m_checkData = d;
  turn_.State = TableTurn::GAME_COMMAND;
}

void TableMessages::OnMagic(const MagicMJ13Data& d) {
  scene_.SoundMagic();
  scene_.ShowMagicBox(d.list);
  // The wait is measured from zero by the flow's Timed. The countdown takes whole seconds, hence
  // the division of the milliseconds.
  turn_.m_Time = 0.0f;
  scene_.TimeCount(TimeLimits::kSpecialMs / 1000);
  turn_.State = TableTurn::GAME_MAGIC0;
}

void TableMessages::OnOpportunity(const OpportunityMJ13Data& d) {
  scene_.TimeCount(TimeLimits::kSpecialMs / 1000);
  scene_.ShowLastOpportunity(d.list, d.HuNO, 10.0f);
  turn_.State = TableTurn::GAME_OPPORTUNITY;
  turn_.m_Time = 0.0f;
}

void TableMessages::OnEnd(const EndMJ13Data& d, const ParameterTable& record) {
  // Kept whole because the flow looks at its two win counts again in GAME_END, to tell a drawn
  // hand from a won one.
  turn_.m_EndData = d;
  if (turn_.m_SeedCommitment) {
    const auto seed = HandSeal::Read(record, HandSeal::kSeedKey);
    // A commitment whose seed cannot be read gives false, not empty: empty is kept for hands that
    // had no seal at all.
    turn_.m_HandFair = seed && HandSeal::Fair(*turn_.m_SeedCommitment, *seed, turn_.m_DealtCards,
                                              turn_.m_DealtRightCard);
    Debug::Log(*turn_.m_HandFair ? "the hand's seed keeps its commitment and rebuilds the deal"
                                 : "the hand's seed does not keep its commitment: unfair hand");
  }
  for (std::size_t p = 0; p < 2; ++p) {
    auto& model = turn_.m_Player[p];
    model.HandCards = d.Data[p].HandCards;
    model.PickCard = d.Data[p].PickCard;
    model.EPGCards = d.Data[p].EPGCards;
    model.EPGList = d.Data[p].EPGList;
  }
  layout_.ReSizeMyCard(turn_.m_Player[0], INVERTED);
  layout_.ReSizeECard(turn_.m_Player[1], INVERTED, false);
  layout_.ReSizeEEGP(turn_.m_Player[1], true);
  // Both counts at zero mean a drawn hand. Otherwise HuPick chooses between the two winning texts,
  // and the tally is only filled here; the flow shows it once the end text is done.
  if (d.Hu2Count == 0 && d.HuCount == 0) {
    scene_.ShowEndText(END_TEXT::LU, d.HuPlayerID);
  } else {
    scene_.SoundHit();
    scene_.ShowEndText(d.HuPick ? END_TEXT::ZM : END_TEXT::HU, d.HuPlayerID);
    scene_.AccEndInit(d);
  }
  layout_.TurnLowerTreasures(d.LRight);
  scene_.TimeCount(0);
  turn_.State = TableTurn::GAME_SHOWENDTEXT;
}

void TableMessages::OnLizh(const LizhMJ13Data& d) {
  // The row has ten places; a treasure card beyond them has nowhere to go.
  if (d.RightCard != 0 && turn_.TreasureID < TableLayout::kTreasureCards) {
    // TreasureID is the next free place: at 1 the card goes to place 1 and the index becomes 2,
    // and at kTreasureCards nothing more is turned.
    layout_.TurnTreasure(turn_.TreasureID, d.RightCard);
    ++turn_.TreasureID;
  }
  // An empty list also skips the card update at the end, so the opponent's cards are replaced only
  // by a message that carries a list.
  if (d.TingList[0] == 0) return;
  if (d.pid == 1) {
    if (turn_.m_Player[1].TingMarkFlg == 0) {
      turn_.m_Player[1].TingMarkFlg = 1;
      scene_.ShowTingmark(ITableScene::kOpponent);
    }
  } else if (d.pid == 0) {
    const auto count =
        std::count_if(d.TingList.begin(), d.TingList.end(), [](std::uint8_t c) { return c != 0; });
    scene_.ShowTingBox(static_cast<std::uint8_t>(count), d.TingList);
  }
  // Comes after the ready flag is set above, so that RedrawOpponent already finds AnyReady() true
  // and turns the cards face up.
  if (d.cardFlg) {
    turn_.m_Player[1].Cards() = d.CData[1];
    RedrawOpponent();
  }
}

void TableMessages::OnDonden(const DondenMJ13Data& d) {
  scene_.DondenSubCount();
  scene_.ShowDondenAni();
  // Both sides are replaced before anything is redrawn, because the redraws and the ready marks
  // below all read the new models.
  for (std::size_t p = 0; p < 2; ++p) turn_.m_Player[p].TakeSide(d.Data[p]);
  RedrawOpponent();
  for (int side : {ITableScene::kMe, ITableScene::kOpponent}) {
    const bool ready = turn_.m_Player[static_cast<std::size_t>(side)].TingMarkFlg != 0;
    const bool shown = scene_.TingmarkShown(side);
    // Acts only on a difference between flag and mark, so a mark that is already right is left
    // alone.
    if (ready && !shown) scene_.ShowTingmark(side);
    if (!ready && shown) scene_.HideTingmark(side);
  }
  layout_.ReSizeMyCard(turn_.m_Player[0], STAND);
  layout_.ReSizeMyEGP(turn_.m_Player[0]);
  layout_.ReSizeAllSea(turn_.m_Player[0], turn_.m_Player[1]);
  turn_.State = TableTurn::GAME_DONDEN;
}

void TableMessages::OnSelect(const SelectMJ13Data& d) {
  if (d.pid != 1) return;
  // A chow or pong takes this player's last discard; a kong does so only when its first parameter
  // is 1. Other kongs leave the pool as it is.
  const bool tookMyDiscard = d.Action == SelectMJ13Data::CHOW || d.Action == SelectMJ13Data::PONG ||
                             (d.Action == SelectMJ13Data::KONG && d.SelectParameter[0] == 1);
  if (tookMyDiscard) layout_.SubMySea(turn_.m_Player[0]);
  turn_.m_Player[1].Cards() = d.CData;
  RedrawOpponent();
}

void TableMessages::OnTips(const TipsMJ13Data& d) {
  if (d.pid != 1) return;
  auto& opponent = turn_.m_Player[1];
  if (d.kind == TipsMJ13Data::DRAW) {
    scene_.SoundCardClick();
    // Replacement cards for kongs are counted too, and WallLeft() adds the kongs back: ten draws
    // with one kong on the table lower the count by nine.
    ++turn_.m_WallDraws;
    opponent.PickCard = d.card;
    layout_.ShowEDrawnCard(d.card, turn_.AnyReady());
    turn_.State = TableTurn::GAME_WAIT_E_PICK;
    turn_.m_Time = 0.0f;
  } else if (d.kind == TipsMJ13Data::DISCARD) {
    if (d.pos == TableLayout::kDrawnCardTouch) {
      opponent.PickCard = 0;
      layout_.HideEDrawnCard();
      turn_.State = TableTurn::GAME_WAIT;
    } else if (d.pos < TableLayout::kHandSlots) {
      // The slot is emptied but the row is not closed up yet. The flow calls CloseEGap after the
      // pause, so the player can see where the card came from.
      opponent.HandCards[d.pos] = 0;
      layout_.HideESlot(d.pos);
      turn_.m_Time = 0.0f;
      turn_.State = TableTurn::GAME_WAIT_E_ARRANGE;
    } else {
      Dropped(static_cast<std::uint8_t>(ServerMJ13Code::TIPS));  // no such hand position
      return;
    }
    // Reached only for a valid position; a bad one has returned above with hand, pool and state
    // unchanged.
    layout_.AddESea(opponent, d.card, scene_);
  }
}

void TableMessages::OnSnapshot(const SnapshotMJ13Data& d) {
  TableSnapshot(turn_, layout_, scene_).Apply(d);
}

// Takes the ready flags and cards from the models, so callers must update those first.
void TableMessages::RedrawOpponent() {
  const bool faceUp = turn_.AnyReady();
  layout_.ReSizeECard(turn_.m_Player[1], faceUp ? INVERTED : STAND, !faceUp);
  layout_.ReSizeEEGP(turn_.m_Player[1], faceUp);
}

}  // namespace mj
