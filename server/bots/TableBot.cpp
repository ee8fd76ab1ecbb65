/*
 * Plays one seat by keeping its own model of the table and answering from it. OnMessage feeds a
 * record to the handlers, which update the two seats and the count of seen cards and queue
 * answers. OnCheck is where turns are decided: OwnTurn after a draw, Claim on a discard. Both rank
 * hands through BestDiscard, which relies on Shanten and Useful. Each move is applied to me_ as it
 * is answered, so the model must stay in step with the table.
 */
#include "server/bots/TableBot.h"

#include <algorithm>

#include "protocol/Card.h"
#include "protocol/TableMoveRows.h"
#include "server/rules/HandAnalysis.h"
#include "server/rules/Shanten.h"
#include "server/table/TableEngine.h"

namespace mj::server {

namespace {

// The bot answers only with moves of the table's declared rows.
ParameterTable Answer(TableMove move, std::uint8_t p0 = 0, std::uint8_t p1 = 0) {
  return TableMoveRows::Select(move, p0, p1);
}

}  // namespace

SeatBot::Factory TableBot::Factory() {
  return [] { return std::make_unique<TableBot>(); };
}

ParameterTable TableBot::Hello() { return TableMoveRows::Ready(); }

void TableBot::Seen(std::uint8_t card) {
  if (!Card::IsValid(card)) return;
  const auto i = static_cast<std::size_t>(Card::Index(card));
  // Stops at four, the number of copies of a kind.
  if (seen_[i] < 4) ++seen_[i];
}

std::vector<ParameterTable> TableBot::OnMessage(const ParameterTable& event) {
  ReceiveEvent(event);
  return std::move(answers_);  // and empty again for the next record
}

void TableBot::OnStart(const StartMJ13Data& start, const ParameterTable& /*record*/) {
  me_ = TableSeat{};
  them_ = TableSeat{};
  themKnown_ = false;
  seen_ = {};
  me_.HandCards = start.HandCards[0];
  me_.SortCards();
  Seen(start.RightCard);
  // Exchange the honours that stand alone: they rarely make a set.
  ChangeMJ13Data change;
  for (std::size_t i = 0; i < 13; ++i) {
    const std::uint8_t card = me_.HandCards[i];
    // The flags go by position in the sorted hand, so the sort has to come first. A pair of
    // honours stays.
    change.pos_card[i] = Card::IsHonour(card) && me_.CountInHand(card) == 1;
  }
  answers_.push_back(TableMoveRows::Message(TableMove::kExchange, change));
}

void TableBot::OnChange(const ChangeMJ13Data& change) {
  // Here pos_card carries the new cards themselves, not the flags that OnStart sent in it.
  me_.HandCards = change.pos_card;
  me_.SortCards();
}

void TableBot::OnMagic(const MagicMJ13Data& magic) {
  // A card that wins, else the first offered.
  MagicMJ13Data answer;
  for (std::size_t i = 0; i < 34; ++i) {
    if (!magic.list[i]) continue;
    const std::uint8_t card = Card::Code(static_cast<int>(i));
    // Zero means nothing chosen yet, so the first offered card stays as the fallback while the
    // loop looks for a winning one.
    if (answer.card == 0) answer.card = card;
    if (HandAnalysis::IsComplete(me_.Cards14(card))) {
      answer.card = card;
      break;
    }
  }
  answers_.push_back(TableMoveRows::Message(TableMove::kMagic, answer));
}

void TableBot::OnOpportunity(const OpportunityMJ13Data& /*offer*/) {
  answers_.push_back(TableMoveRows::Message(TableMove::kOpportunity, OpportunityMJ13Data{}));
}

void TableBot::OnLizh(const LizhMJ13Data& lizh) {
  Seen(lizh.RightCard);
  if (lizh.TingList[0] != 0 && lizh.pid == 0) me_.ready = true;
  if (lizh.TingList[0] != 0 && lizh.pid == 1) them_.ready = true;
  // Only a record that shows the opponent's cards makes them known, which OwnTurn requires before
  // it considers a donden.
  if (lizh.cardFlg) {
    them_.Cards() = lizh.CData[1];
    themKnown_ = true;
  }
}

void TableBot::OnDonden(const DondenMJ13Data& d) {
  // The count of dondens is the bot's own tally against the limit, so it is kept across the
  // replacement of the cards.
  const int dondens = me_.dondens;
  me_.Cards() = d.Data[0].Cards();
  me_.ready = d.Data[0].TingMarkFlg != 0;
  me_.dondens = dondens;
  them_.Cards() = d.Data[1].Cards();
  them_.ready = d.Data[1].TingMarkFlg != 0;
}

void TableBot::OnSelect(const SelectMJ13Data& sel) {
  if (sel.pid != 1) return;
  // Counts only the newly exposed cards: if EPGCardid goes from 3 to 6, entries 3, 4 and 5 are
  // added.
  const std::uint8_t before = them_.EPGCardid;
  them_.Cards() = sel.CData;
  for (std::uint8_t k = before; k < them_.EPGCardid; ++k) Seen(them_.EPGCards[k]);
}

void TableBot::OnTips(const TipsMJ13Data& tips) {
  if (tips.pid == 1 && tips.kind == TipsMJ13Data::DISCARD) Seen(tips.card);
}

void TableBot::OnCheck(const CheckMJ13Data& c) {
  // A drawn card means the bot's own turn; zero means OutCard is on offer.
  answers_.push_back(c.PickCard != 0 ? OwnTurn(c) : Claim(c));
}

ParameterTable TableBot::OwnTurn(const CheckMJ13Data& c) {
  // Set before anything is weighed, because the drawn card is part of the 14 cards examined below.
  me_.PickCard = c.PickCard;
  if (c.canHu) return Answer(TableMove::kSelfWin);
  // A ready hand is no longer changed: what was drawn and does not win goes straight out.
  if (me_.ready) {
    const std::uint8_t card = me_.PickCard;
    me_.Discard(card);
    return Answer(TableMove::kDiscard, card);
  }
  // A donden when the opponent's open hand is closer to winning than this one.
  if (themKnown_ && me_.dondens < TableEngine::kMaxDondens && !me_.ready) {
    TableSeat swapped = them_;
    // Both hands are judged with the same drawn card, so the two shanten values compare fairly.
    // With 3 for this hand and 1 for the other, the bot swaps; the new cards arrive through
    // OnDonden.
    swapped.PickCard = me_.PickCard;
    int mine = 0;
    int theirs = 0;
    BestDiscard(me_, &mine);
    BestDiscard(swapped, &theirs);
    if (theirs < mine || (them_.ready && !me_.ready)) {
      ++me_.dondens;
      themKnown_ = false;  // the next donden waits for news of the other hand
      return Answer(TableMove::kDonden);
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
      // Positions 0 to 12 are the hand and 13 is the drawn card.
      const std::uint8_t card = i < 13 ? me_.HandCards[i] : me_.PickCard;
      Hand rest = me_.Cards14();
      rest.Remove(card);
      // At shanten 0 Useful counts the unseen cards that complete the hand. Since bestCount starts
      // at -1, a discard whose waits are all gone can still be chosen.
      const int useful = Useful(rest.Counts(), me_.Melds(), 0);
      if (useful > bestCount) {
        bestCount = useful;
        best = card;
      }
    }
    if (best != 0) {
      me_.Discard(best);
      me_.ready = true;
      return Answer(TableMove::kDeclareReady, best);
    }
  }
  for (std::uint8_t k = 0; k < c.GangCount; ++k) {
    // A kong that keeps the shanten: it draws a card for nothing.
    TableSeat after = me_;
    after.Kong(c, k);
    // Equal shanten is enough here, unlike in Claim. No discard is made, as the kong brings
    // another draw and so another check.
    if (Shanten::Of(after.Cards13()) <= shanten) {
      me_ = after;
      return Answer(TableMove::kSelfKong, k);
    }
  }
  me_.Discard(discard);
  return Answer(TableMove::kDiscard, discard);
}

ParameterTable TableBot::Claim(const CheckMJ13Data& c) {
  Seen(c.OutCard);
  if (c.canHu) return Answer(TableMove::kClaimWin);
  const int now = Shanten::Of(me_.Cards13());
  const std::uint8_t card = c.OutCard;
  if (c.GangCount > 0) {
    TableSeat after = me_;
    after.Kong(c, 0);
    // A claimed kong must lower the shanten, and is then taken without weighing pong or chow.
    if (Shanten::Of(after.Cards13()) < now) {
      me_ = after;
      return Answer(TableMove::kClaimKong);
    }
  }
  // Each chow and the pong, with its best discard; the claim must lower shanten.
  int bestShanten = now;
  TableSeat bestSeat;
  TableMove bestMove = TableMove::kPass;
  std::uint8_t bestOption = 0;
  std::uint8_t bestDiscard = 0;
  // Takes the seat by value, so trying a claim leaves me_ alone. The strict comparison lets the
  // earlier candidate win a tie: pong before chows, then the lower option.
  auto consider = [&](TableSeat after, TableMove move, std::uint8_t option) {
    int s = 0;
    const std::uint8_t discard = BestDiscard(after, &s);
    if (discard != 0 && s < bestShanten) {
      bestShanten = s;
      after.Discard(discard);
      bestSeat = after;
      bestMove = move;
      bestOption = option;
      bestDiscard = discard;
    }
  };
  if (c.PongValue != 0) {
    TableSeat after = me_;
    after.Pong(card);
    consider(after, TableMove::kPong, 0);
  }
  for (std::uint8_t k = 0; k < c.EatCount; ++k) {
    TableSeat after = me_;
    after.Chow(c, k);
    consider(after, TableMove::kChow, k);
  }
  if (bestMove == TableMove::kPong) {
    // bestSeat already has the claim and its discard applied, matching the answer, which carries
    // both.
    me_ = bestSeat;
    return Answer(TableMove::kPong, bestDiscard);
  }
  if (bestMove == TableMove::kChow) {
    me_ = bestSeat;
    return Answer(TableMove::kChow, bestOption, bestDiscard);
  }
  return Answer(TableMove::kPass);
}

// Takes out one card of each held kind in turn and puts it back. The lowest shanten wins, then the
// most useful cards: at equal shanten, 8 beats 6. On a full tie the lower kind index stays. With
// no cards it returns 0 and a shanten of 99.
std::uint8_t TableBot::BestDiscard(const TableSeat& seat, int* shantenAfter) const {
  std::array<std::uint8_t, 34> rest = seat.Cards14().Counts();
  const int melds = seat.Melds();
  std::uint8_t best = 0;
  int bestShanten = 99;
  int bestUseful = -1;
  for (int i = 0; i < Card::kKinds; ++i) {
    if (rest[i] == 0) continue;
    --rest[i];
    const int s = Shanten::Of(rest, melds);
    // Useful is the costly part, so it is skipped for a discard that has already lost on shanten.
    const int useful = s > bestShanten ? -1 : Useful(rest, melds, s);
    ++rest[i];
    if (s > bestShanten) continue;
    if (s < bestShanten || useful > bestUseful) {
      bestShanten = s;
      bestUseful = useful;
      best = Card::Code(i);
    }
  }
  if (shantenAfter != nullptr) *shantenAfter = bestShanten;
  return best;
}

// Copies still unseen of the kinds that would lower the shanten of these cards.
int TableBot::Useful(std::array<std::uint8_t, 34> held, int melds, int shanten) const {
  int total = 0;
  for (int k = 0; k < Card::kKinds; ++k) {
    if (held[k] >= 4) continue;
    // Only kinds next to a held card (or honours held) can help.
    const bool near =
        held[k] > 0 ||
        (k < 27 && ((k % 9 >= 1 && held[k - 1] > 0) || (k % 9 >= 2 && held[k - 2] > 0) ||
                    (k % 9 <= 7 && held[k + 1] > 0) || (k % 9 <= 6 && held[k + 2] > 0)));
    // Terminals and honours count even far from held cards, since a thirteen-orphans hand may need
    // them; melds rule that hand out.
    const bool orphan = k >= 27 || k % 9 == 0 || k % 9 == 8;
    if (!near && !(melds == 0 && orphan)) continue;
    ++held[k];
    const int s = Shanten::Of(held, melds);
    --held[k];
    // With one copy held and two seen, one is left. The floor of 0 keeps overlapping counts from
    // subtracting.
    if (s < shanten) total += std::max(0, 4 - held[k] - seen_[k]);
  }
  return total;
}

}  // namespace mj::server
