// The lobby alone, through its rows: the red-gem lottery with a fixed draw, the video reward at
// the edge of its cool-down, leaving a table.
#include <gtest/gtest.h>

#include "FamilyBed.h"
#include "families/LobbyFamily.h"

namespace mj::test {
namespace {

using SC = ServerCode;

class LobbyWorld {
 public:
  explicit LobbyWorld(server::ServerConfig config)
      : bed(std::move(config)), lobby(bed.ctx(), seats, betTable, [this](std::uint32_t bound) {
          bounds.push_back(bound);
          return roll;
        }) {
    lobby.Register(bed.operations);
  }
  ~LobbyWorld() { bed.Drain(); }

  server::Wallet WalletOf(SessionId s) {
    return bed.store().inner().FindAccountById(bed.AccountOf(s))->value().wallet;
  }

  FamilyBed bed;
  FakeSeats seats;
  FakeBetTable betTable;
  std::uint32_t roll = 0;
  std::vector<std::uint32_t> bounds;
  server::LobbyFamily lobby;
};

server::ServerConfig Lottery() {
  auto config = FamilyBed::Config();
  config.lobby.lotteryCost = 500;
  config.lobby.lotteryPrizes = {{0, 3}, {300, 1}, {1000, 1}};
  return config;
}

// A draw takes the cost and pays the prize the roll lands on: the lottery's message with the
// gems won, then the wallet; a wallet below the cost gets the wallet alone and keeps its gems.
TEST(LobbyFamily, TheRedGemLotteryTakesTheCostPaysThePrizeAndStopsBelowTheCost) {
  LobbyWorld w(Lottery());
  const SessionId s = w.bed.SignedIn("gems", {1000, 0, 900, 0});
  w.roll = 3;  // past the first prize's weight of 3: the second, 300 gems
  w.bed.Send(s, SC::Op::kLobby, {{0, SC::LobbyOp::kRedGemAward}});
  w.bed.Drain();
  EXPECT_EQ(w.bounds, (std::vector<std::uint32_t>{5})) << "rolled over the total weight";
  ASSERT_EQ(w.bed.out.sent.size(), 2u);
  EXPECT_EQ(w.bed.out.sent[0].code, SC::Ev::kTournament) << "the lottery's message comes first";
  auto won = w.bed.out.Take(s, SC::Ev::kTournament, SC::TournamentEv::kLottery);
  ASSERT_TRUE(won);
  EXPECT_EQ(won->GetInt(1), 300);
  auto wallet = w.bed.out.Take(s, SC::Ev::kWallet, SC::WalletEv::kUpdate);
  ASSERT_TRUE(wallet);
  EXPECT_EQ(wallet->GetInt(SC::WalletUpdateKey::kRedGem), 700);
  EXPECT_EQ(wallet->GetInt(SC::WalletUpdateKey::kSilverCoin), 1000);
  EXPECT_EQ(w.WalletOf(s).redGems, 700);
  EXPECT_EQ(w.bed.sessions().Find(s)->wallet.redGems, 700);

  w.roll = 0;  // the first prize: nothing
  w.bed.Send(s, SC::Op::kLobby, {{0, SC::LobbyOp::kRedGemAward}});
  w.bed.Drain();
  EXPECT_EQ(w.bed.out.Take(s, SC::Ev::kTournament)->GetInt(1), 0);
  EXPECT_EQ(w.bed.out.Take(s, SC::Ev::kWallet)->GetInt(SC::WalletUpdateKey::kRedGem), 200);

  // 200 gems, below the cost of 500: the wallet alone, nothing taken.
  w.bed.Send(s, SC::Op::kLobby, {{0, SC::LobbyOp::kRedGemAward}});
  w.bed.Drain();
  EXPECT_FALSE(w.bed.out.Take(s, SC::Ev::kTournament));
  EXPECT_EQ(w.bed.out.Take(s, SC::Ev::kWallet)->GetInt(SC::WalletUpdateKey::kRedGem), 200);
  EXPECT_EQ(w.WalletOf(s).redGems, 200);
  EXPECT_EQ(w.bed.Sample(R"(mjserver_store_seconds_count{purpose="wallet"})"), 3);
  EXPECT_EQ(w.bed.Sample(R"(mjserver_operation_seconds_count{family="3"})"), 3);

  // The store down: refused, not answered.
  w.bed.store().Fail("FindAccountById");
  w.bed.Send(s, SC::Op::kLobby, {{0, SC::LobbyOp::kRedGemAward}});
  w.bed.Drain();
  EXPECT_EQ(w.bed.out.SentTo(s), 0u);
  EXPECT_EQ(w.bed.Refusals("store_failed"), 1);
}

// The video reward is paid once per cool-down, again from its last second on; a claim before
// is refused and answered with the unchanged wallet.
TEST(LobbyFamily, TheVideoRewardPaysOncePerCoolDown) {
  auto config = FamilyBed::Config();
  config.lobby.videoReward = 100;
  config.lobby.videoCooldownSeconds = 600;
  LobbyWorld w(config);
  const SessionId s = w.bed.SignedIn("video");
  const std::int64_t start = w.bed.nowSeconds;
  struct Case {
    std::int64_t at;
    std::int64_t silver;
    double coolingDown;
  } cases[] = {{start, 1100, 0}, {start + 599, 1100, 1}, {start + 600, 1200, 1}};
  for (const Case& c : cases) {
    w.bed.nowSeconds = c.at;
    w.bed.Send(s, SC::Op::kLobby, {{0, SC::LobbyOp::kVideoReward}});
    w.bed.Drain();
    auto wallet = w.bed.out.Take(s, SC::Ev::kWallet, SC::WalletEv::kUpdate);
    ASSERT_TRUE(wallet) << c.at - start;
    EXPECT_EQ(wallet->GetInt(SC::WalletUpdateKey::kSilverCoin), c.silver) << c.at - start;
    EXPECT_EQ(w.bed.Refusals("cooling_down"), c.coolingDown) << c.at - start;
  }
  EXPECT_EQ(w.WalletOf(s).videoReadyAt, start + 1200);
}

// Leaving a table: the seat stays the account's (played by the time limits), the player goes
// back to the bet table, and the operation is answered with the access event.
TEST(LobbyFamily, LeavingATableKeepsTheSeatAndSendsThePlayerToTheBetTable) {
  LobbyWorld w(FamilyBed::Config());
  const SessionId s = w.bed.SignedIn("leaver");
  w.bed.Send(s, SC::Op::kLobby, {{0, SC::LobbyOp::kLeaveTable}});
  EXPECT_EQ(w.bed.Refusals("wrong_place"), 1) << "only from a table";
  w.bed.sessions().Find(s)->place = server::SessionRegistry::Place::kSeated;
  w.bed.Send(s, SC::Op::kLobby, {{0, SC::LobbyOp::kLeaveTable}});
  EXPECT_EQ(w.seats.left, (std::vector<server::AccountId>{w.bed.AccountOf(s)}));
  EXPECT_EQ(w.betTable.access, (std::vector<SessionId>{s}));
  EXPECT_EQ(w.betTable.timed, 1) << "the access event answers the operation";
  EXPECT_EQ(w.bed.sessions().Find(s)->place, server::SessionRegistry::Place::kLobby);
}

}  // namespace
}  // namespace mj::test
