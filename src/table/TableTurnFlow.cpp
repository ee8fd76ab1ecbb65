/*
 * Runs the hand frame by frame: Step looks at turn_.State, advances that state's wait or
 * animation, and on its end sends a command or moves to the next state. All timed states share the
 * one clock turn_.m_Time, so it has to be zeroed before a new wait begins, except where a wait is
 * meant to run on. A new check enters through GAME_COMMAND, where TurnSetUp chooses between the
 * menu and the discard. Returning to GAME_WAIT lets the next queued message be applied.
 */
#include "table/TableTurnFlow.h"

#include "engine/SceneObject.h"
#include "table/ITableScene.h"
#include "table/TableCommands.h"
#include "table/TableLayout.h"
#include "table/TableTurn.h"
#include "table/overlays/CardAnimate.h"
#include "table/overlays/CardObj.h"

namespace mj {
namespace {

using enum CARD_POSTURE;
using T = TableTurn;

}  // namespace

// Does not reset the clock, so it stays true on later frames until someone zeroes m_Time. With a
// limit of 0.3 and frames of 0.125 seconds it turns true on the third frame, at 0.375.
bool TableTurnFlow::Timed(float delta, float limit) {
  turn_.m_Time += delta;
  return turn_.m_Time >= limit;
}

bool TableTurnFlow::Step(float delta, bool cantoOdds) {
  auto& me = turn_.m_Player[0];
  switch (turn_.State) {
    case T::GAME_CHANGE:
      if (Timed(delta, kChangeLimit)) {
        turn_.m_Time = 0.0f;
        scene_.CommandDialog(CMD::CLOSE);
        commands_.sendChange();
      }
      break;
    case T::GAME_PICKSELECT:
      if (Timed(delta, kTurnLimit)) DiscardDrawnCard();
      break;
    case T::GAME_OUTSELECT:
      commands_.sendOutSelect();
      break;
    case T::GAME_OPPORTUNITY:
      // Timed stands first so that the clock advances on every frame, whatever the overlay
      // answers.
      if (Timed(delta, kSpecialLimit) || scene_.LastOpportunityOK()) commands_.sendOpportunity();
      break;
    case T::GAME_DONDEN:
      // There is no time limit here: the state ends only when the scene reports the animation
      // done.
      if (scene_.DondenAniOK()) {
        scene_.CloseDondenAni();
        turn_.m_Time = 0.0f;
        scene_.TimeCount(static_cast<int>(kTurnLimit));
        turn_.State = T::GAME_WAIT;
      }
      break;
    case T::GAME_COMMAND:
      TurnSetUp();
      break;
    case T::ANI_CARDDEAL:
      if (cardAni_.DealUpdate(layout_.CardList(), layout_.CardEList(), layout_.TreasureCard(),
                              delta, scene_)) {
        DealEnded();
      }
      break;
    case T::ANI_CARDREOPEN:
      if (cardAni_.ReOpenUpdate(layout_.CardList(), delta, scene_)) ReOpenEnded();
      break;
    case T::MENU_SELECT:
      // The turn's clock runs on from the set-up: what is left of it goes to the discard.
      if (Timed(delta, kTurnLimit)) {
        scene_.CommandDialog(CMD::CLOSE);
        // stateSave is the discard state TurnSetUp chose. The clock is not zeroed, so after a menu
        // that ran out GAME_PICKSELECT finds its limit already reached and discards on the next
        // frame.
        turn_.State = turn_.stateSave;
      }
      break;
    case T::GAME_WAIT_E_PICK:
      // While this state lasts the hand is not waiting, so the opponent's discard cannot be
      // applied before the drawn card has been visible for the pause.
      if (Timed(delta, kOpponentPause)) {
        turn_.m_Time = 0.0f;
        turn_.State = T::GAME_WAIT;
      }
      break;
    case T::GAME_WAIT_E_ARRANGE:
      if (Timed(delta, kOpponentPause)) {
        layout_.CloseEGap(me, turn_.m_Player[1]);
        turn_.m_Time = 0.0f;
        turn_.State = T::GAME_WAIT;
      }
      break;
    case T::GAME_OUT_SELECT:
      if (Timed(delta, kClaimDiscardLimit)) commands_.DiscardAfterEat(me.SelectGarbageCard());
      break;
    case T::GAME_TING_SELECT:
      if (Timed(delta, kClaimDiscardLimit)) ReadyTimedOut();
      break;
    case T::GAME_TING_OUTCARD:
      if (Timed(delta, kReadyDiscardLimit)) DiscardDrawnCard();
      break;
    case T::GAME_SHOWENDTEXT:
      if (scene_.EndTextOK()) {
        scene_.AccEndShow(turn_.m_HandFair);
        turn_.State = T::GAME_END;
      }
      break;
    case T::GAME_MAGIC0:
      // Kind and card are two steps with a full limit each, so the clock and the countdown start
      // again between them. MagicKindEnd closes the first step whether the player chose or the
      // time ran out.
      if (Timed(delta, kSpecialLimit) || scene_.MagicKindOK()) {
        scene_.MagicKindEnd();
        turn_.m_Time = 0.0f;
        scene_.TimeCount(static_cast<int>(kSpecialLimit));
        turn_.State = T::GAME_MAGIC1;
      }
      break;
    case T::GAME_MAGIC1:
      if (Timed(delta, kSpecialLimit) || scene_.MagicCardOK()) {
        turn_.m_Time = 0.0f;
        scene_.TimeCount(0);
        scene_.HideMagicBox();
        // Read after the box is hidden, so the box must keep its chosen value while it is not
        // shown.
        commands_.sendMagicCard(scene_.MagicCardValue());
      }
      break;
    case T::GAME_PONG_OUT_SELECT:
      if (Timed(delta, kClaimDiscardLimit)) commands_.DiscardAfterPong(me.SelectGarbageCard());
      break;
    case T::GAME_END:
      // A won hand waits for the tally's exit; a drawn one has nothing to show.
      if (cantoOdds && turn_.m_EndData.Hu2Count == 0 && turn_.m_EndData.HuCount == 0) {
        turn_.State = T::GAME_EXIT;
        return true;
      }
      break;
    // GAME_WAIT, GAME_NONE and GAME_EXIT land here: they have nothing to advance.
    default:
      break;
  }
  return false;
}

void TableTurnFlow::TurnSetUp() {
  // Without a check there is no turn to build, and the state stays as it is.
  if (!turn_.m_checkData) return;
  const CheckMJ13Data& c = *turn_.m_checkData;
  auto& me = turn_.m_Player[0];
  if (c.PickCard != 0) {
    scene_.SoundCardClick();
    me.PickCard = c.PickCard;
    CardObj& drawn = *layout_.HandCard();
    drawn.SetCardValue(c.PickCard);
    drawn.SetCard(STAND, c.PickCard);
    drawn.object().SetActive(true);
    turn_.m_Time = 0.0f;
    // Both are set because the menu below may replace State alone. For example, a drawn card with
    // a pong on offer and no ready flag gives State MENU_SELECT and stateSave GAME_PICKSELECT, the
    // state to return to when the menu times out.
    turn_.State = turn_.stateSave = me.TingMarkFlg != 0 ? T::GAME_TING_OUTCARD : T::GAME_PICKSELECT;
  } else {
    turn_.m_Time = 0.0f;
    // No drawn card: the check offers a claim, and if the menu runs out, or nothing is on offer,
    // GAME_OUTSELECT sends the answer.
    turn_.State = turn_.stateSave = T::GAME_OUTSELECT;
  }
  scene_.TimeCount(static_cast<int>(kTurnLimit));
  me.TakeOptions(c);
  const bool eat = c.EatCount != 0;
  const bool gang = c.GangCount != 0;
  const bool pong = c.PongValue != 0;
  const bool ting = c.TingSelectCnt != 0;
  scene_.CommandDialog(eat, pong, gang, ting, c.canHu);
  if (eat || pong || gang || ting || c.canHu) {
    turn_.State = T::MENU_SELECT;
  } else if (turn_.State == T::GAME_PICKSELECT || turn_.State == T::GAME_TING_OUTCARD) {
    scene_.ShowDondenBtn();
  }
}

void TableTurnFlow::DealEnded() {
  auto& me = turn_.m_Player[0];
  // Sorting has to come before the loop, which copies slot i of the hand to card i; this ends the
  // random order in which the cards were dealt.
  me.SortCards();
  const auto mine = layout_.CardList();
  for (std::size_t i = 0; i < mine.size(); ++i) {
    mine[i]->SetCardValue(me.HandCards[i]);
    mine[i]->SetCard(STAND, me.HandCards[i]);
  }
  // The opponent's cards are set with the value 0, as their faces are not known here.
  for (CardObj* card : layout_.CardEList()) card->SetCard(STAND, 0);
  scene_.CommandDialog(CMD::CHANGE);
  scene_.TimeCount(static_cast<int>(kChangeLimit));
  turn_.m_Time = 0.0f;
  turn_.State = T::GAME_CHANGE;
}

void TableTurnFlow::ReOpenEnded() {
  scene_.SoundCardClick();
  auto& me = turn_.m_Player[0];
  // The new cards came in by position, so the hand is sorted only now, and every card is given its
  // face again because any slot may have changed.
  me.SortCards();
  const auto mine = layout_.CardList();
  for (std::size_t i = 0; i < mine.size(); ++i) {
    mine[i]->SetCardValue(me.HandCards[i]);
    mine[i]->SetCard(STAND, me.HandCards[i]);
  }
  turn_.State = T::GAME_WAIT;
}

// The turn ran out: the drawn card goes, as if the player had touched it.
void TableTurnFlow::DiscardDrawnCard() {
  scene_.CloseDondenBtn();
  turn_.m_Time = 0.0f;
  commands_.SendGiveUp(turn_.m_Player[0].PickCard);
}

// ReadyDiscardCard gives 0 when no discard is allowed; any other value is declared ready with at
// once.
void TableTurnFlow::ReadyTimedOut() {
  const std::uint8_t card = commands_.ReadyDiscardCard();
  if (card != 0) {
    commands_.TingFunction(card);
    return;
  }
  // A ready offer without an allowed discard: the turn's limit throws the drawn card away
  // instead, so the hand goes on.
  auto& me = turn_.m_Player[0];
  // With no drawn card in hand, PickCard is 0 and names no card, so the hand's own choice from
  // SelectGarbageCard is sent instead.
  commands_.SendGiveUp(me.PickCard != 0 ? me.PickCard : me.SelectGarbageCard());
}

}  // namespace mj
