// The bet table alone, through its rows: access, seat requests and their pairing, the bot in the
// other seat once the wait has run out, and the bet table's video reward.
#include <gtest/gtest.h>

#include <algorithm>
#include <limits>

#include "FamilyBed.h"
#include "families/BetTableFamily.h"

namespace mj::test {
namespace {

using SC = ServerCode;
using Place = server::SessionRegistry::Place;

class BetTableWorld {
 public:
  explicit BetTableWorld(server::ServerConfig config = FamilyBed::Config())
      : bed(std::move(config)), betTable(bed.ctx(), console, seats) {
    betTable.Register(bed.operations);
  }
  ~BetTableWorld() { bed.Drain(); }

  // At the bet table, as its access event put it there.
  SessionId AtTheTable(const std::string& name, server::Wallet wallet = {1000, 0, 0, 0}) {
    const SessionId s = bed.SignedIn(name, wallet);
    bed.Send(s, SC::Op::kBetTable, {{0, SC::BetTableOp::kRequestAccess}});
    bed.Drain();
    EXPECT_TRUE(bed.out.Take(s, SC::Ev::kBetTable, SC::BetTableEv::kAccess));
    return s;
  }
  void RequestSeat(SessionId s, std::int32_t stake) {
    bed.Send(s, SC::Op::kBetTable, {{0, SC::BetTableOp::kRequestSeat}, {1, stake}});
    bed.Drain();
  }

  FamilyBed bed;
  server::ConsoleState console;
  FakeSeats seats;
  server::BetTableFamily betTable;
};

// The access event: the highest stake the silver allows (1 to the maximum), the big-slam table
// from the configured gold on, the coins (held to 32 bits), and the gift amount only while the
// gift event runs.
TEST(BetTableFamily, AccessAnswersTheHighestStakeTheTableKindAndTheGift) {
  BetTableWorld w;
  struct Case {
    server::Wallet wallet;
    bool gift;
    std::int32_t maxBet;
    bool bigSlam;
    std::int32_t giftSilver;
  } cases[] = {{{1000, 0, 0, 0}, false, 10, false, 0},
               {{50, 0, 0, 0}, false, 1, false, 0},
               {{5000, 99, 0, 0}, true, 10, false, 100},
               {{350, 100, 0, 0}, false, 3, true, 0},
               {{5'000'000'000, 0, 0, 0}, false, 10, false, 0}};
  int n = 0;
  for (const Case& c : cases) {
    w.console.giftEvent = c.gift;
    const SessionId s = w.bed.SignedIn("access" + std::to_string(n++), c.wallet);
    w.bed.Send(s, SC::Op::kBetTable, {{0, SC::BetTableOp::kRequestAccess}});
    w.bed.Drain();
    auto access = w.bed.out.Take(s, SC::Ev::kBetTable, SC::BetTableEv::kAccess);
    ASSERT_TRUE(access) << n;
    using K = SC::AccessKey;
    EXPECT_EQ(access->GetInt(K::kMaxBet), c.maxBet) << n;
    EXPECT_EQ(access->GetBool(K::kBigMunkun), c.bigSlam) << n;
    EXPECT_EQ(access->GetInt(K::kSilverCoin),
              std::min<std::int64_t>(c.wallet.silver, std::numeric_limits<std::int32_t>::max()))
        << n;
    EXPECT_EQ(access->GetInt(K::kGoldCoin), c.wallet.gold) << n;
    EXPECT_EQ(access->GetInt(K::kGiftSilverCoin), c.giftSilver) << n;
    EXPECT_EQ(w.bed.sessions().Find(s)->place, Place::kBetTable) << n;
  }
}

// Two people at one stake and kind sit together; a request the wallet does not allow, one while
// the last hand runs, a malformed one and one during maintenance each change nothing.
TEST(BetTableFamily, SeatRequestsPairTwoPeopleAtOneStakeAndRefuseWhatTheWalletDoesNotAllow) {
  BetTableWorld w;
  const SessionId a = w.AtTheTable("a"), b = w.AtTheTable("b"),
                  c = w.AtTheTable("c", {300, 0, 0, 0});
  w.RequestSeat(c, 4);  // 300 silver: 3 at most
  EXPECT_EQ(w.bed.Refusals("stake"), 1);
  EXPECT_EQ(w.bed.sessions().Find(c)->place, Place::kBetTable);
  w.bed.Send(c, SC::Op::kBetTable, {{0, SC::BetTableOp::kRequestSeat}, {1, std::string("3")}});
  EXPECT_EQ(w.bed.Refusals("bad_request"), 1);
  w.seats.held[w.bed.AccountOf(c)] = {};
  w.RequestSeat(c, 3);
  EXPECT_EQ(w.bed.Refusals("hand_running"), 1);
  w.seats.held.clear();
  w.console.maintenance = true;
  w.RequestSeat(c, 3);
  EXPECT_TRUE(w.bed.out.Take(c, SC::Ev::kBetTable, SC::BetTableEv::kMaintenance));
  w.console.maintenance = false;

  w.RequestSeat(a, 6);
  EXPECT_EQ(w.bed.sessions().Find(a)->place, Place::kQueued);
  w.RequestSeat(c, 3);  // another stake: no partner
  EXPECT_TRUE(w.seats.opened.empty());
  w.RequestSeat(b, 6);
  for (const SessionId s : {a, b}) {
    auto seat = w.bed.out.Take(s, SC::Ev::kBetTable, SC::BetTableEv::kSeat);
    ASSERT_TRUE(seat);
    EXPECT_EQ(seat->GetInt(1), 1000);
    EXPECT_EQ(seat->GetBool(2), false);
    EXPECT_EQ(w.bed.sessions().Find(s)->place, Place::kSeated);
  }
  ASSERT_EQ(w.seats.opened.size(), 1u);
  EXPECT_EQ(w.seats.opened[0].first, w.bed.AccountOf(a));
  EXPECT_EQ(w.seats.opened[0].second, w.bed.AccountOf(b));
  EXPECT_EQ(w.seats.opened[0].config.stake, 6);
  EXPECT_EQ(w.seats.opened[0].config.bigStake, 2);
  EXPECT_EQ(w.bed.sessions().Find(c)->place, Place::kQueued);
  w.RequestSeat(a, 6);
  EXPECT_EQ(w.bed.Logged("seat request while seated"), 1u);
}

// Alone in the queue for the wait, a person gets a bot in the other seat: not a millisecond
// before; one who left the queue meanwhile gets none.
TEST(BetTableFamily, ABotTakesTheOtherSeatOnceTheWaitHasRunOut) {
  auto config = FamilyBed::Config();
  config.botWaitMs = 3000;
  BetTableWorld w(config);
  const SessionId waiter = w.AtTheTable("waiter"), leaver = w.AtTheTable("leaver");
  const std::int64_t queued = w.bed.nowMs;
  w.RequestSeat(waiter, 2);
  w.RequestSeat(leaver, 5);
  w.bed.Send(leaver, SC::Op::kBetTable, {{0, SC::BetTableOp::kLeave}});
  EXPECT_EQ(w.bed.sessions().Find(leaver)->place, Place::kLobby);
  w.betTable.Tick(queued + 2999);
  EXPECT_TRUE(w.seats.opened.empty());
  w.betTable.Tick(queued + 3000);
  ASSERT_EQ(w.seats.opened.size(), 1u);
  EXPECT_EQ(w.seats.opened[0].first, w.bed.AccountOf(waiter));
  EXPECT_EQ(w.seats.opened[0].second, 0);
  EXPECT_EQ(w.seats.opened[0].config.stake, 2);
  EXPECT_TRUE(w.bed.out.Take(waiter, SC::Ev::kBetTable, SC::BetTableEv::kSeat));
  EXPECT_EQ(w.bed.sessions().Find(waiter)->place, Place::kSeated);
  EXPECT_FALSE(w.bed.out.Take(leaver, SC::Ev::kBetTable, SC::BetTableEv::kSeat));
  w.betTable.Tick(queued + 9000);
  EXPECT_EQ(w.seats.opened.size(), 1u);
}

// The bet table's video reward: paid once per cool-down, answered with event 4/6 either way
// (key 1 the silver, key 2 the seconds until the next).
TEST(BetTableFamily, TheVideoRewardIsAnsweredWithTheCoinsAndTheSecondsLeft) {
  auto config = FamilyBed::Config();
  config.lobby.videoReward = 100;
  config.lobby.videoCooldownSeconds = 600;
  BetTableWorld w(config);
  const SessionId s = w.AtTheTable("video");
  const std::int64_t start = w.bed.nowSeconds;
  struct Case {
    std::int64_t at;
    std::int32_t silver, secondsLeft;
    double coolingDown;
  } cases[] = {{start, 1100, 600, 0}, {start + 200, 1100, 400, 1}, {start + 600, 1200, 600, 1}};
  for (const Case& c : cases) {
    w.bed.nowSeconds = c.at;
    w.bed.Send(s, SC::Op::kBetTable, {{0, SC::BetTableOp::kVideoReward}});
    w.bed.Drain();
    auto paid = w.bed.out.Take(s, SC::Ev::kBetTable, SC::BetTableEv::kVideoRewardPaid);
    ASSERT_TRUE(paid) << c.at - start;
    EXPECT_EQ(paid->GetInt(1), c.silver) << c.at - start;
    EXPECT_EQ(paid->GetInt(2), c.secondsLeft) << c.at - start;
    EXPECT_EQ(w.bed.Refusals("cooling_down"), c.coolingDown) << c.at - start;
    EXPECT_EQ(w.bed.sessions().Find(s)->wallet.silver, c.silver) << c.at - start;
  }
  EXPECT_EQ(w.bed.Sample(R"(mjserver_store_seconds_count{purpose="wallet"})"), 4);
}

}  // namespace
}  // namespace mj::test
