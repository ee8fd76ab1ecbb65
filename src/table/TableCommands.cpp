/*
 * Turns the player's touches and button presses into moves. A move changes the player's own hand
 * at once, redraws the layout, sends one operation through the link and puts the turn into
 * GAME_WAIT. Chow and pong take two steps: the meld is shown first, and nothing is sent until the
 * discard that goes with it is chosen. The shared turn's State decides what a touch means, so each
 * step must leave the right state behind.
 */
#include "table/TableCommands.h"

#include "protocol/ChangeMJ13Data.h"
#include "protocol/MJ13Message.h"
#include "protocol/MagicMJ13Data.h"
#include "protocol/OpportunityMJ13Data.h"
#include "protocol/TableMoveRows.h"
#include "rules/TimeLimits.h"
#include "table/ITableLink.h"
#include "table/ITableScene.h"
#include "table/TableLayout.h"
#include "table/TableTurn.h"
#include "table/overlays/CardObj.h"
#include "table/overlays/TouchTarget.h"

namespace mj {
namespace {

using enum CARD_POSTURE;
using T = TableTurn;
using Move = TableMove;
// Last index into the concealed hand. The drawn card is not in that array and has its own touch
// number, kDrawnCardTouch.
constexpr int kLastSlot = static_cast<int>(TableLayout::kHandSlots) - 1;

}  // namespace

std::optional<int> TableCommands::TouchNumber(std::string_view name) {
  const std::optional<int> p = TouchTarget::Number(name);
  if (!p || *p < 0 || *p > TableLayout::kDrawnCardTouch) return std::nullopt;
  return p;
}

// Returns 0 both for an empty slot and for a number outside the touch areas, so callers need to
// test just for 0.
std::uint8_t TableCommands::CardAt(int p) const {
  const auto& me = turn_.m_Player[0];
  if (p == TableLayout::kDrawnCardTouch) return me.PickCard;
  if (p < 0 || p > kLastSlot) return 0;
  return me.HandCards[static_cast<std::size_t>(p)];
}

void TableCommands::TouchSelect(int p) {
  const std::uint8_t card = CardAt(p);
  const bool handSlot = p >= 0 && p <= kLastSlot;
  switch (turn_.State) {
    case T::GAME_CHANGE:
      if (handSlot) {
        CardObj& obj = *layout_.CardList()[static_cast<std::size_t>(p)];
        // Face down marks it for the exchange; the code stays with the object.
        if (obj.getPosture() == INVERTED) {
          obj.SetCard(STAND);
        } else {
          obj.SetCard(INVERTED, 0);
        }
      }
      break;
    case T::GAME_PICKSELECT:
      if (card == 0) break;
      // The first touch raises a card and a second touch on the same card discards it. Touching
      // another card lowers the raised one first, so one choice stands at a time.
      if (layout_.IsMyCardRaised(p)) {
        scene_.CloseDondenBtn();
        SendGiveUp(card);
      } else {
        layout_.LowerMyCards();
        layout_.RaiseMyCard(p);
      }
      break;
    case T::GAME_OUT_SELECT:
      if (handSlot && card != 0) DiscardAfterEat(card);
      break;
    case T::GAME_TING_SELECT:
      if (turn_.m_checkData && p >= 0 && p <= TableLayout::kDrawnCardTouch) {
        // A card that may not go out with the declaration is passed as 0, which TingFunction
        // ignores, so the player can go on choosing.
        const bool allowed = turn_.m_checkData->TingSelectPos[static_cast<std::size_t>(p)] != 0;
        TingFunction(allowed ? card : 0);
      }
      break;
    case T::GAME_TING_OUTCARD:
      // In this state touches on the concealed cards are ignored; just the drawn card can be
      // discarded.
      if (p == TableLayout::kDrawnCardTouch && card != 0) {
        scene_.CloseDondenBtn();
        SendGiveUp(card);
      }
      break;
    case T::GAME_PONG_OUT_SELECT:
      if (handSlot && card != 0) DiscardAfterPong(card);
      break;
    default:
      break;
  }
}

void TableCommands::EatBtn() {
  const auto& me = turn_.m_Player[0];
  // With fewer than two variants there is nothing to choose, so the first is taken directly.
  if (me.eatCount < 2) {
    EatVariantBtn(0);
  } else {
    scene_.CommandDialog(me.EatValue, me.eatCard, me.eatCount);
  }
}

void TableCommands::EatVariantBtn(std::uint8_t select) {
  // Kept because the chow is sent later, together with the discard; DiscardAfterEat reads it back.
  turn_.m_SelectEatID = select;
  EatFunction(select);
}

void TableCommands::EatFunction(std::uint8_t select) {
  scene_.SoundCardClick();
  scene_.CommandDialog(CMD::CLOSE);
  // The hand must change before the layout calls below, which draw from it. Nothing is sent here.
  turn_.m_Player[0].EatFunction(select);
  layout_.SubESea(turn_.m_Player[1]);
  layout_.ReSizeMyCard(turn_.m_Player[0], STAND);
  layout_.ReSizeMyEGP(turn_.m_Player[0]);
  scene_.TimeCount(TimeLimits::kPickDiscardMs / 1000);
  turn_.State = T::GAME_OUT_SELECT;
  // The time restarts from zero, so the discard is measured from the meld and not from the start
  // of the menu.
  turn_.m_Time = 0.0f;
}

void TableCommands::PongBtn() {
  scene_.SoundCardClick();
  scene_.CommandDialog(CMD::CLOSE);
  // The hand is changed locally here as well; the pong goes out from DiscardAfterPong.
  turn_.m_Player[0].PongFunction(turn_.m_checkData ? turn_.m_checkData->PongValue : 0);
  layout_.SubESea(turn_.m_Player[1]);
  layout_.ReSizeMyCard(turn_.m_Player[0], STAND);
  layout_.ReSizeMyEGP(turn_.m_Player[0]);
  scene_.TimeCount(TimeLimits::kPickDiscardMs / 1000);
  turn_.State = T::GAME_PONG_OUT_SELECT;
  turn_.m_Time = 0.0f;
}

void TableCommands::GangBtn() {
  const auto& me = turn_.m_Player[0];
  if (me.gangCount > 1) {
    scene_.CommandDialog(me.GangValue, me.gangCount);
  } else {
    GangFunction(0);
  }
}

void TableCommands::GangFunction(std::uint8_t select) {
  auto& me = turn_.m_Player[0];
  scene_.SoundCardClick();
  scene_.CommandDialog(CMD::CLOSE);
  // Read before GangFunction changes the player's data. Only kind 1 takes a card from the
  // opponent's pool; an index beyond the list counts as not on a discard.
  const bool onDiscard = select < me.GangKind.size() && me.GangKind[select] == 1;
  me.GangFunction(select);
  if (onDiscard) layout_.SubESea(turn_.m_Player[1]);
  layout_.ReSizeMyCard(me, STAND);
  layout_.ReSizeMyEGP(me);
  sendGang(select);
  Wait();
}

// Picks the discard for a declaration when the player is not asked. The drawn card comes first,
// then the lowest permitted slot: with slots 2 and 5 marked, the card in slot 2 goes. Returns 0
// when nothing is permitted.
std::uint8_t TableCommands::ReadyDiscardCard() const {
  if (!turn_.m_checkData) return 0;
  const auto& pos = turn_.m_checkData->TingSelectPos;
  const auto& me = turn_.m_Player[0];
  if (pos[TableLayout::kDrawnCardTouch] != 0) return me.PickCard;
  for (std::size_t i = 0; i < TableLayout::kHandSlots; ++i) {
    if (pos[i] != 0) return me.HandCards[i];
  }
  return 0;
}

void TableCommands::TingBtn() {
  scene_.CommandDialog(CMD::CLOSE);
  if (!turn_.m_checkData || turn_.m_checkData->TingSelectCnt < 2) {
    const std::uint8_t card = ReadyDiscardCard();
    if (card == 0 && turn_.State == T::MENU_SELECT) {
      // Nothing may go out with the declaration: back to the turn, whose limit still discards.
      turn_.State = turn_.stateSave;
    }
    // With a card of 0 this does nothing, so the restored state above is kept.
    TingFunction(card);
    return;
  }
  scene_.TimeCount(TimeLimits::kPickDiscardMs / 1000);
  turn_.m_Time = 0.0f;
  const auto& pos = turn_.m_checkData->TingSelectPos;
  for (int p = 0; p <= TableLayout::kDrawnCardTouch; ++p) {
    // All permitted cards rise together to show the choice; the touch that follows is handled
    // under GAME_TING_SELECT.
    if (pos[static_cast<std::size_t>(p)] != 0) layout_.RaiseMyCard(p);
  }
  turn_.State = T::GAME_TING_SELECT;
}

void TableCommands::TingFunction(std::uint8_t card) {
  if (card == 0) return;
  auto& me = turn_.m_Player[0];
  me.GiveUp(card);
  // The flag keeps the mark and its animation from being shown again once the player is ready.
  if (me.TingMarkFlg == 0) {
    me.TingMarkFlg = 1;
    scene_.ShowTingmark(ITableScene::kMe);
  }
  layout_.ReSizeMyCard(me, STAND);
  layout_.AddMySea(me, card, scene_);
  Send(TableMoveRows::Select(Move::kDeclareReady, card));
  Wait();
}

void TableCommands::HuBtn() {
  scene_.CommandDialog(CMD::CLOSE);
  HuFunction();
}

void TableCommands::HuFunction() {
  Send(TableMoveRows::Select(Claiming() ? Move::kClaimWin : Move::kSelfWin));
  Wait();
}

void TableCommands::cmdCloseBtn() {
  scene_.CommandDialog(CMD::CLOSE);
  if (turn_.State == T::MENU_SELECT) {
    // The turn goes on with the time already spent in the menu.
    turn_.State = turn_.stateSave;
    // The donden button returns only if the restored state is one of the two discards after a
    // draw.
    if (turn_.State == T::GAME_TING_OUTCARD || turn_.State == T::GAME_PICKSELECT) {
      scene_.ShowDondenBtn();
    }
  } else if (turn_.State == T::GAME_CHANGE) {
    // During the exchange, closing the dialog confirms it: the cards now face down are sent, even
    // if there are none.
    scene_.TimeCount(0);
    sendChange();
  }
}

void TableCommands::SendGiveUp(std::uint8_t card) {
  auto& me = turn_.m_Player[0];
  me.GiveUp(card);
  layout_.ReSizeMyCard(me, STAND);
  layout_.AddMySea(me, card, scene_);
  Send(TableMoveRows::Select(Move::kDiscard, card));
  Wait();
  scene_.TimeCount(0);
}

void TableCommands::DiscardAfterEat(std::uint8_t card) {
  auto& me = turn_.m_Player[0];
  turn_.m_SelectEatOutCard = card;
  me.GiveUp(card);
  layout_.AddMySea(me, card, scene_);
  layout_.ReSizeMyCard(me, STAND);
  // One message carries both the chosen variant and the discard, which completes the chow begun in
  // EatFunction.
  sendEatOutSelect(turn_.m_SelectEatID, card);
}

void TableCommands::DiscardAfterPong(std::uint8_t card) {
  auto& me = turn_.m_Player[0];
  turn_.m_SelectPongOutCard = card;
  me.GiveUp(card);
  layout_.AddMySea(me, card, scene_);
  layout_.ReSizeMyCard(me, STAND);
  sendPongOutSelect(card);
}

void TableCommands::sendChange() {
  ChangeMJ13Data change;
  const auto cards = layout_.CardList();
  for (std::size_t i = 0; i < cards.size(); ++i) {
    // The posture on screen is the only record of the selection. With cards 0 and 3 face down, the
    // flags begin 1, 0, 0, 1.
    change.pos_card[i] = cards[i]->getPosture() == INVERTED ? 1 : 0;
  }
  Send(TableMoveRows::Message(Move::kExchange, change));
  Wait();
}

void TableCommands::sendDonden() {
  Send(TableMoveRows::Select(Move::kDonden));
  Wait();
}

void TableCommands::sendOutSelect() {
  Send(TableMoveRows::Select(Move::kPass));
  Wait();
}

void TableCommands::sendEatOutSelect(std::uint8_t id, std::uint8_t card) {
  Send(TableMoveRows::Select(Move::kChow, id, card));
  Wait();
}

void TableCommands::sendPongOutSelect(std::uint8_t outcard) {
  Send(TableMoveRows::Select(Move::kPong, outcard));
  Wait();
}

// Unlike the other send methods this one does not call Wait, so the caller has to; GangFunction
// does.
void TableCommands::sendGang(std::uint8_t id) {
  Send(TableMoveRows::Select(Claiming() ? Move::kClaimKong : Move::kSelfKong, id));
}

void TableCommands::sendOpportunity() {
  Send(TableMoveRows::Message(Move::kOpportunity, OpportunityMJ13Data{}));
  Wait();
}

void TableCommands::sendMagicCard(std::uint8_t card) {
  MagicMJ13Data magic;
  magic.card = card;
  Send(TableMoveRows::Message(Move::kMagic, magic));
  Wait();
}

// A PickCard of 0 in the check data means the offer came without a drawn card, so it is a claim.
// Without check data the move counts as the player's own.
bool TableCommands::Claiming() const {
  return turn_.m_checkData && turn_.m_checkData->PickCard == 0;
}

void TableCommands::Send(const ParameterTable& message) {
  link_.Send(MJ13Message::kOperationCode, message);
}

// TouchSelect has no case for GAME_WAIT, so touches are ignored until something else changes the
// state. This prevents a second discard by touch after a move is sent.
void TableCommands::Wait() { turn_.State = T::GAME_WAIT; }

}  // namespace mj
