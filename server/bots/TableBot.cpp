#include "server/bots/TableBot.h"

#include <algorithm>

#include "protocol/ChangeMJ13Data.h"
#include "protocol/DondenMJ13Data.h"
#include "protocol/LizhMJ13Data.h"
#include "protocol/MJ13Message.h"
#include "protocol/MagicMJ13Data.h"
#include "protocol/OpportunityMJ13Data.h"
#include "protocol/SelectMJ13Data.h"
#include "protocol/StartMJ13Data.h"
#include "protocol/TipsMJ13Data.h"

namespace mj::server {

namespace {

using SC = ServerMJ13Code;
using CC = ClientMJ13Code;
using Act = SelectMJ13Data::ActionCode;

ParameterTable SelectOp(CC code, std::uint8_t action, std::uint8_t p0 = 0, std::uint8_t p1 = 0) {
  SelectMJ13Data sel;
  sel.Action = action;
  sel.SelectParameter = {p0, p1, 0};
  return MJ13Message::Build(code, sel);
}

template <class Cards>
void CopyCards(TableSeat& seat, const Cards& cd) {
  seat.hand = cd.HandCards;
  seat.pick = cd.PickCard;
  seat.epgCards = cd.EPGCards;
  seat.epgList = cd.EPGList;
  seat.epgCardid = cd.EPGCardid;
  seat.epgListid = cd.EPGListid;
}

}  // namespace

SeatBot::Factory TableBot::Factory() {
  return [] { return std::make_unique<TableBot>(); };
}

ParameterTable TableBot::Hello() { return MJ13Message::BuildReady(); }

void TableBot::Seen(std::uint8_t card) {
  const int i = HandShape::Index(card);
  if (i >= 0 && seen_[static_cast<std::size_t>(i)] < 4) ++seen_[static_cast<std::size_t>(i)];
}

std::vector<ParameterTable> TableBot::OnMessage(const ParameterTable& event) {
  const auto opened = MJ13Message::Open(event);
  if (!opened) return {};
  const ParameterTable& record = *opened->record;
  switch (static_cast<SC>(opened->code)) {
    case SC::START: {
      const auto start = StartMJ13Data::ToData(record);
      if (!start) return {};
      me_ = TableSeat{};
      them_ = TableSeat{};
      themKnown_ = false;
      seen_ = {};
      me_.hand = start->HandCards[0];
      me_.Sort();
      Seen(start->RightCard);
      // Exchange the honours that stand alone: they rarely make a set.
      ChangeMJ13Data change;
      const HandShape::Counts c = HandShape::CountOf(me_.hand);
      for (std::size_t i = 0; i < 13; ++i) {
        const std::uint8_t card = me_.hand[i];
        change.pos_card[i] = card >= 31 && c[static_cast<std::size_t>(HandShape::Index(card))] == 1;
      }
      return {MJ13Message::Build(CC::CHANGE, change)};
    }
    case SC::CHANGE: {
      if (const auto change = ChangeMJ13Data::ToData(record)) {
        me_.hand = change->pos_card;
        me_.Sort();
      }
      return {};
    }
    case SC::CHECK: {
      const auto check = CheckMJ13Data::ToData(record);
      if (!check) return {};
      return OnCheck(*check);
    }
    case SC::MAGIC: {
      const auto magic = MagicMJ13Data::ToData(record);
      if (!magic) return {};
      // A card that wins, else the first offered.
      MagicMJ13Data answer;
      for (std::size_t i = 0; i < 34; ++i) {
        if (!magic->list[i]) continue;
        const std::uint8_t card = HandShape::Card(static_cast<int>(i));
        if (answer.card == 0) answer.card = card;
        if (HandShape::IsComplete(me_.ConcealedWith(card), me_.Melds())) {
          answer.card = card;
          break;
        }
      }
      return {MJ13Message::Build(CC::MAGIC, answer)};
    }
    case SC::OPPORTUNITY:
      return {MJ13Message::Build(CC::OPPORTUNITY, OpportunityMJ13Data{})};
    case SC::LIZH: {
      const auto lizh = LizhMJ13Data::ToData(record);
      if (!lizh) return {};
      Seen(lizh->RightCard);
      if (lizh->TingList[0] != 0 && lizh->pid == 0) me_.ready = true;
      if (lizh->TingList[0] != 0 && lizh->pid == 1) them_.ready = true;
      if (lizh->cardFlg) {
        CopyCards(them_, lizh->CData[1]);
        themKnown_ = true;
      }
      return {};
    }
    case SC::DONDEN: {
      const auto d = DondenMJ13Data::ToData(record);
      if (!d) return {};
      const int dondens = me_.dondens;
      CopyCards(me_, d->Data[0]);
      me_.ready = d->Data[0].TingMarkFlg != 0;
      me_.dondens = dondens;
      CopyCards(them_, d->Data[1]);
      them_.ready = d->Data[1].TingMarkFlg != 0;
      return {};
    }
    case SC::SELECT: {
      const auto sel = SelectMJ13Data::ToData(record);
      if (!sel || sel->pid != 1) return {};
      const std::uint8_t before = them_.epgCardid;
      CopyCards(them_, sel->CData);
      for (std::uint8_t k = before; k < them_.epgCardid; ++k) Seen(them_.epgCards[k]);
      return {};
    }
    case SC::TIPS: {
      const auto tips = TipsMJ13Data::ToData(record);
      if (tips && tips->pid == 1 && tips->kind == TipsMJ13Data::DISCARD) Seen(tips->card);
      return {};
    }
    default:
      return {};
  }
}

std::vector<ParameterTable> TableBot::OnCheck(const CheckMJ13Data& c) {
  if (c.PickCard != 0) return OwnTurn(c);
  return Claim(c);
}

std::vector<ParameterTable> TableBot::OwnTurn(const CheckMJ13Data& c) {
  me_.pick = c.PickCard;
  if (c.canHu) return {SelectOp(CC::OWN_TURN, Act::WIN)};
  if (me_.ready) {
    const std::uint8_t card = me_.pick;
    me_.Discard(card);
    return {SelectOp(CC::OWN_TURN, Act::DISCARD, card)};
  }
  // A donden when the opponent's open hand is closer to winning than this one.
  if (themKnown_ && me_.dondens < 5 && !me_.ready) {
    TableSeat swapped = them_;
    swapped.pick = me_.pick;
    int mine = 0;
    int theirs = 0;
    BestDiscard(me_, &mine);
    BestDiscard(swapped, &theirs);
    if (theirs < mine || (them_.ready && !me_.ready)) {
      ++me_.dondens;
      themKnown_ = false;  // the next donden waits for news of the other hand
      return {SelectOp(CC::DONDEN, Act::DONDEN)};
    }
  }
  int shanten = 0;
  const std::uint8_t discard = BestDiscard(me_, &shanten);
  if (c.TingSelectCnt > 0) {
    // Declare with the offered discard that waits on the most cards.
    int bestCount = -1;
    std::uint8_t best = 0;
    for (std::size_t i = 0; i < 14; ++i) {
      if (c.TingSelectPos[i] == 0) continue;
      const std::uint8_t card = i < 13 ? me_.hand[i] : me_.pick;
      HandShape::Counts rest = me_.Concealed();
      --rest[static_cast<std::size_t>(HandShape::Index(card))];
      const int useful = Useful(rest, me_.Melds(), 0);
      if (useful > bestCount) {
        bestCount = useful;
        best = card;
      }
    }
    if (best != 0) {
      me_.Discard(best);
      me_.ready = true;
      return {SelectOp(CC::OWN_TURN, Act::READY, best)};
    }
  }
  for (std::uint8_t k = 0; k < c.GangCount; ++k) {
    // A kong that keeps the shanten: it draws a card for nothing.
    TableSeat after = me_;
    const std::uint8_t card = c.GangValue[k];
    if (c.MGang[k] == 0) {
      for (int n = 0; n < 4; ++n) after.TakeFromHand(card);
      if (after.pick != card) after.PutInHand(after.pick);
      after.pick = 0;
      after.AddMeld(TableSeat::CONCEALED_KONG, {card, card, card, card});
    } else {
      after.AddToPong(card);
      if (c.GangKind[k] == 3) {
        after.TakeFromHand(card);
        after.PutInHand(after.pick);
      }
      after.pick = 0;
    }
    if (HandShape::Shanten(after.Concealed(), after.Melds()) <= shanten) {
      me_ = after;
      return {SelectOp(CC::OWN_TURN, Act::KONG, k)};
    }
  }
  me_.Discard(discard);
  return {SelectOp(CC::OWN_TURN, Act::DISCARD, discard)};
}

std::vector<ParameterTable> TableBot::Claim(const CheckMJ13Data& c) {
  Seen(c.OutCard);
  if (c.canHu) return {SelectOp(CC::OWN_TURN, Act::WIN)};
  const int now = HandShape::Shanten(me_.Concealed(), me_.Melds());
  const std::uint8_t card = c.OutCard;
  if (c.GangCount > 0) {
    TableSeat after = me_;
    for (int n = 0; n < 3; ++n) after.TakeFromHand(card);
    after.AddMeld(TableSeat::EXPOSED_KONG, {card, card, card, card});
    if (HandShape::Shanten(after.Concealed(), after.Melds()) < now) {
      me_ = after;
      return {SelectOp(CC::OWN_TURN, Act::KONG, 0)};
    }
  }
  // Each chow and the pong, with its best discard; the claim must lower shanten.
  int bestShanten = now;
  TableSeat bestSeat;
  std::uint8_t bestAction = 0;
  std::uint8_t bestOption = 0;
  std::uint8_t bestDiscard = 0;
  auto consider = [&](TableSeat after, std::uint8_t action, std::uint8_t option) {
    int s = 0;
    const std::uint8_t discard = BestDiscard(after, &s);
    if (discard != 0 && s < bestShanten) {
      bestShanten = s;
      after.Discard(discard);
      bestSeat = after;
      bestAction = action;
      bestOption = option;
      bestDiscard = discard;
    }
  };
  if (c.PongValue != 0) {
    TableSeat after = me_;
    after.TakeFromHand(card);
    after.TakeFromHand(card);
    after.AddMeld(TableSeat::PONG, {card, card, card, 0});
    consider(after, Act::PONG, 0);
  }
  for (std::uint8_t k = 0; k < c.EatCount; ++k) {
    TableSeat after = me_;
    after.TakeFromHand(c.EatValue[2 * k]);
    after.TakeFromHand(c.EatValue[2 * k + 1]);
    after.AddMeld(TableSeat::CHOW, {card, c.EatValue[2 * k], c.EatValue[2 * k + 1], 0});
    consider(after, Act::CHOW, k);
  }
  if (bestAction == Act::PONG) {
    me_ = bestSeat;
    return {SelectOp(CC::ANSWER, Act::PONG, bestDiscard)};
  }
  if (bestAction == Act::CHOW) {
    me_ = bestSeat;
    return {SelectOp(CC::ANSWER, Act::CHOW, bestOption, bestDiscard)};
  }
  return {SelectOp(CC::ANSWER, Act::PASS)};
}

std::uint8_t TableBot::BestDiscard(const TableSeat& seat, int* shantenAfter) const {
  const HandShape::Counts all = seat.Concealed();
  std::uint8_t best = 0;
  int bestShanten = 99;
  int bestUseful = -1;
  for (std::size_t i = 0; i < 34; ++i) {
    if (all[i] == 0) continue;
    HandShape::Counts rest = all;
    --rest[i];
    const int s = HandShape::Shanten(rest, seat.Melds());
    if (s > bestShanten) continue;
    const int useful = Useful(rest, seat.Melds(), s);
    if (s < bestShanten || useful > bestUseful) {
      bestShanten = s;
      bestUseful = useful;
      best = HandShape::Card(static_cast<int>(i));
    }
  }
  if (shantenAfter != nullptr) *shantenAfter = bestShanten;
  return best;
}

// Copies still unseen of the kinds that would lower the shanten of these cards.
int TableBot::Useful(const HandShape::Counts& c, int melds, int shanten) const {
  int total = 0;
  HandShape::Counts work = c;
  for (std::size_t k = 0; k < 34; ++k) {
    if (work[k] >= 4) continue;
    // Only kinds next to a held card (or honours held) can help.
    const bool near =
        work[k] > 0 ||
        (k < 27 && ((k % 9 >= 1 && work[k - 1] > 0) || (k % 9 >= 2 && work[k - 2] > 0) ||
                    (k % 9 <= 7 && work[k + 1] > 0) || (k % 9 <= 6 && work[k + 2] > 0)));
    const bool orphan = k >= 27 || k % 9 == 0 || k % 9 == 8;
    if (!near && !(melds == 0 && orphan)) continue;
    ++work[k];
    const int s = shanten == 0 ? (HandShape::IsComplete(work, melds) ? -1 : 0)
                               : HandShape::Shanten(work, melds);
    --work[k];
    if (s < shanten) total += std::max(0, 4 - work[k] - seen_[k]);
  }
  return total;
}

}  // namespace mj::server
