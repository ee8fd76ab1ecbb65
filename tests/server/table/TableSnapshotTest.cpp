// What the table sends a seat that comes back to its hand: the snapshot tells the hand as that
// seat sees it, the open offer is the record the seat was sent for it, and nothing shows the
// other seat's concealed cards before a ready mark.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "protocol/HandWall.h"
#include "protocol/MJ13Message.h"
#include "protocol/SelectMJ13Data.h"
#include "protocol/SnapshotMJ13Data.h"
#include "protocol/StartMJ13Data.h"
#include "server/table/TableEngine.h"
#include "support/ReadyWall.h"

namespace mj::server {
namespace {

using CC = ClientMJ13Code;
using SC = ServerMJ13Code;
using Act = SelectMJ13Data::ActionCode;
using Phase = TableEngine::Phase;

constexpr std::uint8_t kHidden = TableEngine::kHiddenCard;

SeedRandom::Seed SeedOf(int n) {
  SeedRandom::Seed seed{};
  seed[0] = static_cast<std::uint8_t>(n);
  seed[1] = 0x5a;
  return seed;
}

TableInput Op(int seat, ParameterTable params, std::int64_t now) {
  return {TableInput::Kind::kOperation, seat, now, std::move(params)};
}

ParameterTable Select(CC code, std::uint8_t action, std::uint8_t p0 = 0) {
  SelectMJ13Data sel;
  sel.Action = action;
  sel.SelectParameter = {p0, 0, 0};
  return MJ13Message::Build(code, sel);
}

// The phases a rejoin must handle, as a seat comes back to them.
enum class Moment {
  kOwnTurn,
  kOthersTurn,
  kClaimOffered,
  kReady,
  kMagic,
  kLastOpportunity,
  kDondenPending,
};

// One hand played by a driver that declares ready when it may, exchanges with a donden once,
// and lets every other choice run out; `at` sees every state that waits for a seat, with the
// last record each seat was sent for each code.
struct Played {
  const TableEngine& engine;
  int seat;  // the seat coming back
  const std::map<std::uint8_t, ParameterTable>& lastSent;
  bool afterDonden;
  std::int64_t now;
};

void PlayHand(TableEngine engine, const std::function<void(const Played&)>& at) {
  std::array<std::map<std::uint8_t, ParameterTable>, 2> lastSent;
  bool dondenDone = false;
  bool afterDonden = false;
  std::int64_t now = 1000;
  auto record = [&](const TableStep& step) {
    for (const TableMessage& m : step.messages) {
      const auto opened = MJ13Message::Open(m.event);
      ASSERT_TRUE(opened);
      lastSent[static_cast<std::size_t>(m.seat)][opened->code] = *opened->record;
      if (opened->code == static_cast<std::uint8_t>(SC::DONDEN)) afterDonden = true;
    }
  };
  record(engine.Apply(Op(0, MJ13Message::BuildReady(), now)));
  record(engine.Apply(Op(1, MJ13Message::BuildReady(), now)));
  for (int guard = 0; guard < 1000 && !engine.Ended(); ++guard) {
    const int w = engine.Waiting();
    if (w >= 0) {
      now += 1500;  // some of the time limit gone
      for (int s = 0; s < 2; ++s)
        at({engine, s, lastSent[static_cast<std::size_t>(s)], afterDonden, now});
    }
    afterDonden = false;
    if (w >= 0 && engine.phase() == Phase::kTurn) {
      const TableSeat& me = engine.seat(w);
      const CheckMJ13Data& offer = engine.offer();
      if (!me.ready && offer.TingSelectCnt > 0) {
        for (std::size_t i = 0; i < 14; ++i) {
          if (offer.TingSelectPos[i] == 0) continue;
          const std::uint8_t card = i < 13 ? me.HandCards[i] : me.PickCard;
          record(engine.Apply(Op(w, Select(CC::OWN_TURN, Act::READY, card), now)));
          break;
        }
        continue;
      }
      if (!dondenDone && me.PickCard != 0 && engine.LiveLeft() < 60) {
        dondenDone = true;
        const TableStep step = engine.Apply(Op(w, Select(CC::DONDEN, Act::DONDEN), now));
        ASSERT_FALSE(step.Refused()) << step.refusal;
        record(step);
        continue;
      }
    }
    now = std::max(now, engine.deadline());
    record(engine.Apply({TableInput::Kind::kTick, 0, now, {}}));
  }
  EXPECT_TRUE(engine.Ended());
}

struct Opened {
  std::uint8_t code = 0;
  ParameterTable record;
};

std::vector<Opened> OpenAll(const std::vector<ParameterTable>& events) {
  std::vector<Opened> out;
  for (const ParameterTable& e : events) {
    const auto opened = MJ13Message::Open(e);
    EXPECT_TRUE(opened);
    if (opened) out.push_back({opened->code, *opened->record});
  }
  return out;
}

TEST(TableSnapshot, EveryMomentOfAHandAsTheSeatSeesIt) {
  std::vector<TableEngine> hands;
  for (int n = 0; n < 6; ++n) hands.emplace_back(SeedOf(n), TableEngine::Config{}, 1000);
  hands.emplace_back(test::ReadyDealerWall(1), SeedOf(9), TableEngine::Config{.magicPercent = 100},
                     1000);
  std::set<Moment> seen;
  for (std::size_t n = 0; n < hands.size(); ++n) {
    SCOPED_TRACE("hand " + std::to_string(n));
    PlayHand(hands[n], [&](const Played& p) {
      const TableEngine& e = p.engine;
      const int s = p.seat;
      const int other = 1 - s;
      const std::vector<Opened> sent = OpenAll(e.Snapshot(s, p.now));
      ASSERT_FALSE(sent.empty());
      ASSERT_EQ(sent[0].code, static_cast<std::uint8_t>(SC::SNAPSHOT));
      const auto snap = SnapshotMJ13Data::ToData(sent[0].record);
      ASSERT_TRUE(snap);

      // The seat's own side in full, the other's melds, pools and marks.
      const TableSeat& me = e.seat(s);
      const TableSeat& them = e.seat(other);
      EXPECT_EQ(snap->Data[0].Cards(), me.Cards());
      EXPECT_EQ(snap->Data[1].EPGCards, them.EPGCards);
      EXPECT_EQ(snap->Data[1].EPGListid, them.EPGListid);
      for (int k = 0; k < 2; ++k) {
        const TableSeat& side = e.seat(k == 0 ? s : other);
        const auto& pl = snap->Data[static_cast<std::size_t>(k)];
        // The table shows twenty discards; the record carries those.
        const std::size_t shown = std::min<std::size_t>(side.pool.size(), 20);
        EXPECT_EQ(pl.PoolAddidx, shown);
        EXPECT_TRUE(std::equal(side.pool.begin(), side.pool.begin() + shown, pl.PoolCards.begin()));
        EXPECT_EQ(pl.TingMarkFlg, side.ready ? 1 : 0);
      }
      // No concealed card of the other seat before a ready mark: only backs, as many as it holds.
      const bool opened = me.ready || them.ready;
      const auto& theirs = snap->Data[1];
      if (opened) {
        EXPECT_EQ(theirs.HandCards, them.HandCards);
        EXPECT_EQ(theirs.PickCard, them.PickCard);
      } else {
        for (std::size_t i = 0; i < 13; ++i) {
          EXPECT_EQ(theirs.HandCards[i], them.HandCards[i] == 0 ? 0 : kHidden);
        }
        EXPECT_EQ(theirs.PickCard, them.PickCard == 0 ? 0 : kHidden);
      }
      EXPECT_EQ(snap->LiveCount, e.LiveLeft());
      const auto indicators = e.ShownIndicators();
      EXPECT_TRUE(std::equal(indicators.begin(), indicators.end(), snap->RightCards.begin()));
      EXPECT_EQ(snap->RightCards[indicators.size()], 0);
      EXPECT_EQ(snap->Dealer, e.dealer() == s ? 0 : 1);
      EXPECT_EQ(snap->Waiting, e.Waiting() == s ? 0 : 1);
      EXPECT_EQ(snap->DondenCount, me.dondens + them.dondens);
      EXPECT_EQ(snap->SecondsLeft, (e.deadline() - p.now + 999) / 1000);
      EXPECT_EQ(snap->TingList[0] != 0, me.ready);

      // The open offer is the very record the seat was sent for it; the waiting seat's
      // opponent gets none.
      if (e.Waiting() != s) {
        EXPECT_EQ(sent.size(), 1u);
      } else {
        ASSERT_EQ(sent.size(), 2u);
        const std::uint8_t code = sent[1].code;
        ASSERT_TRUE(p.lastSent.contains(code));
        EXPECT_EQ(sent[1].record, p.lastSent.at(code));
      }

      const bool mine = e.Waiting() == s;
      switch (e.phase()) {
        case Phase::kTurn:
          seen.insert(mine ? Moment::kOwnTurn : Moment::kOthersTurn);
          if (p.afterDonden && mine) seen.insert(Moment::kDondenPending);
          break;
        case Phase::kClaim:
          if (mine) seen.insert(Moment::kClaimOffered);
          break;
        case Phase::kMagic:
          if (mine) seen.insert(Moment::kMagic);
          break;
        case Phase::kOpportunity:
          if (mine) seen.insert(Moment::kLastOpportunity);
          break;
        default:
          break;
      }
      if (opened) seen.insert(Moment::kReady);
    });
  }
  for (Moment m : {Moment::kOwnTurn, Moment::kOthersTurn, Moment::kClaimOffered, Moment::kReady,
                   Moment::kMagic, Moment::kLastOpportunity, Moment::kDondenPending}) {
    EXPECT_TRUE(seen.contains(m)) << "moment " << static_cast<int>(m) << " never reached";
  }
}

// Before the first draw the deal is the whole state: a seat coming back is dealt again (its
// exchange, if already sent, is refused as a second one). Before the deal and after the end
// there is nothing to send.
TEST(TableSnapshot, BeforeTheFirstDrawAndAfterTheEnd) {
  TableEngine engine(SeedOf(3), {}, 1000);
  EXPECT_TRUE(engine.Snapshot(0, 1000).empty());
  engine.Apply(Op(0, MJ13Message::BuildReady(), 1000));
  const TableStep deal = engine.Apply(Op(1, MJ13Message::BuildReady(), 1000));
  ASSERT_EQ(engine.phase(), Phase::kExchange);
  for (int s = 0; s < 2; ++s) {
    const std::vector<ParameterTable> again = engine.Snapshot(s, 2000);
    ASSERT_EQ(again.size(), 1u);
    const auto dealt = std::find_if(deal.messages.begin(), deal.messages.end(),
                                    [s](const TableMessage& m) { return m.seat == s; });
    ASSERT_NE(dealt, deal.messages.end());
    EXPECT_EQ(again[0], dealt->event);
  }
  EXPECT_TRUE(engine.Snapshot(2, 2000).empty());
  for (int n = 0; n < 1000 && !engine.Ended(); ++n)
    engine.Apply({TableInput::Kind::kTick, 0, engine.deadline(), {}});
  ASSERT_TRUE(engine.Ended());
  EXPECT_TRUE(engine.Snapshot(0, engine.deadline()).empty());
}

}  // namespace
}  // namespace mj::server
