// A player who goes away mid-hand still pays: the seat stays the account's, the table plays it
// by its time limits, and the hand is settled by account. The winner receives exactly what the
// loser paid, so the pair's coins never grow.
#include <gtest/gtest.h>

#include <memory>

#include "ServerFixture.h"
#include "protocol/EndMJ13Data.h"
#include "protocol/MJ13Message.h"
#include "rules/MJ_D.h"
#include "server/bots/TableBot.h"

namespace mj::test {
namespace {

using SC = ServerCode;

enum class Away { kLeaves, kDrops, kLeavesNearlyBroke };

std::int64_t Silver(RunningServer& server, const std::string& name) {
  auto account = server.store().FindAccount(name);
  return account && *account ? (*account)->wallet.silver : -1;
}

TEST(GameServerLeaver, ASeatThatLeavesOrDropsMidHandPaysAndTheWinnerGetsOnlyWhatWasPaid) {
  for (const Away away : {Away::kLeaves, Away::kDrops, Away::kLeavesNearlyBroke}) {
    SCOPED_TRACE(static_cast<int>(away));
    server::ServerConfig config = RunningServer::Config();
    config.botWaitMs = 600000;  // only the two of them
    RunningServer server(config);
    const std::string nameA = Guid(50), nameB = Guid(51);
    auto a = std::make_unique<Client>(server);
    auto b = std::make_unique<Client>(server);
    const std::string passwordA = a->Register(nameA);
    ASSERT_EQ(a->Login(nameA, passwordA)->GetByte(0), SC::LoginEv::kLoggedIn);
    const std::string passwordB = b->Register(nameB);
    ASSERT_EQ(b->Login(nameB, passwordB)->GetByte(0), SC::LoginEv::kLoggedIn);

    bool someoneWon = false;
    std::int64_t movedA = 0;  // by the last hand
    for (int hand = 0; hand < 6 && (hand < 2 || !someoneWon); ++hand) {
      bool restarted = false;
      if (!a && hand == 1) {
        // The result waits in the store, through a restart of the server.
        b->ServerGone();
        server.Stop();
        server.Start();
        b = std::make_unique<Client>(server);
        ASSERT_EQ(b->Login(nameB, passwordB)->GetByte(0), SC::LoginEv::kLoggedIn);
        restarted = true;
      }
      if (!a) {
        // Back after a hand that ended while away: the reply tells it once, settled already.
        a = std::make_unique<Client>(server);
        const auto login = a->Login(nameA, passwordA);
        ASSERT_EQ(login->GetByte(0), SC::LoginEv::kLoggedIn);
        EXPECT_EQ(login->GetInt(1), Silver(server, nameA));
        EXPECT_EQ(login->GetInt(SC::LoginKey::kAwayCoins), movedA);
        EXPECT_EQ(login->GetByte(SC::LoginKey::kAwayResult),
                  movedA < 0 ? SC::AwayResult::kLost : SC::AwayResult::kDrawn);
        EXPECT_FALSE(login->GetInt(SC::LoginKey::kHandStake)) << "the hand is over";
      }
      if (Silver(server, nameA) < 100) {  // emptied by the last hand: a top-up, audited
        server::WalletChange topUp;
        topUp.silver = 1000;
        topUp.reason = "top-up";
        ASSERT_TRUE(server.store().ChangeWallet((*server.store().FindAccount(nameA))->id, topUp));
      }
      // From the lobby to the bet table; after a hand both are there already (a leaver is
      // sent there), except one that dropped and signed in again.
      for (Client* c : {a.get(), b.get()}) {
        if (hand > 0 && !(c == a.get() && away == Away::kDrops) && !(c == b.get() && restarted)) {
          continue;
        }
        c->Send(SC::Op::kBetTable, {{0, SC::BetTableOp::kRequestAccess}});
        ASSERT_TRUE(c->Take(SC::Ev::kBetTable, SC::BetTableEv::kAccess));
      }
      for (Client* c : {a.get(), b.get()}) {
        c->Send(SC::Op::kBetTable, {{0, SC::BetTableOp::kRequestSeat}, {1, std::int32_t{1}}});
      }
      for (Client* c : {a.get(), b.get()})
        ASSERT_TRUE(c->Take(SC::Ev::kBetTable, SC::BetTableEv::kSeat));
      server::TableBot brain;
      a->Send(MJ13Message::kOperationCode, server::TableBot().Hello());
      b->Send(MJ13Message::kOperationCode, brain.Hello());
      ASSERT_TRUE(a->TakeAny(MJ13Message::kEventCode));  // dealt: the hand runs
      if (away == Away::kLeavesNearlyBroke) {
        server::WalletChange spend;
        spend.silver = 3 - Silver(server, nameA);
        spend.reason = "spent elsewhere";
        ASSERT_TRUE(server.store().ChangeWallet((*server.store().FindAccount(nameA))->id, spend));
      }
      const server::AccountId idA = (*server.store().FindAccount(nameA))->id;
      auto claimElsewhere = [&] {
        const std::int64_t now = server.NowSeconds();
        return *server.store().ClaimSession(idA, "elsewhere", now, now - 120);
      };
      if (away == Away::kDrops) {
        const std::size_t left = server.Logged(" left");
        a.reset();
        for (int i = 0; i < 500 && server.Logged(" left") == left; ++i) {
          std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        // The seat keeps its session row: another server would seat the account twice.
        EXPECT_FALSE(claimElsewhere());
      } else {
        a->Send(SC::Op::kLobby, {{0, SC::LobbyOp::kLeaveTable}});
      }
      const std::int64_t beforeA = Silver(server, nameA), beforeB = Silver(server, nameB);

      // B plays on; while the table waits on A's silent seat, time jumps to its limit.
      std::optional<EndMJ13Data> end;
      for (int quiet = 0; !end && quiet < 400;) {
        auto event = b->TakeAny(MJ13Message::kEventCode, 30);
        if (!event) {
          server.Advance(server::TableEngine::kTurnMs + 1000);
          ++quiet;
          continue;
        }
        if (event->GetByte(0) == static_cast<std::uint8_t>(ServerMJ13Code::END)) {
          end = EndMJ13Data::ToData(*event->Find<ParameterTable>(1));
          ASSERT_TRUE(end);
        }
        for (const ParameterTable& op : brain.OnMessage(*event)) {
          b->Send(MJ13Message::kOperationCode, op);
        }
      }
      ASSERT_TRUE(end) << "the hand did not end";
      if (!a) {
        // The hand's end frees the seat and then the row.
        bool free = false;
        for (int i = 0; i < 500 && !free; ++i) {
          free = claimElsewhere();
          if (!free) std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        EXPECT_TRUE(free);
        ASSERT_TRUE(server.store().ReleaseSession(idA, "elsewhere"));
      }
      auto released = b->Take(SC::Ev::kBetTable, SC::BetTableEv::kAccess);
      ASSERT_TRUE(released);
      const std::int64_t afterA = Silver(server, nameA), afterB = Silver(server, nameB);
      movedA = afterA - beforeA;
      if (a) {
        // Gone to the lobby: told there, with the settled wallet.
        auto told = a->Take(SC::Ev::kWallet, SC::WalletEv::kUpdate);
        ASSERT_TRUE(told);
        EXPECT_EQ(told->GetInt(SC::WalletUpdateKey::kSilverCoin), afterA);
        EXPECT_EQ(told->GetInt(SC::LoginKey::kAwayCoins), movedA);
        EXPECT_EQ(told->GetByte(SC::LoginKey::kAwayResult),
                  movedA < 0 ? SC::AwayResult::kLost : SC::AwayResult::kDrawn);
      }
      EXPECT_EQ(released->GetInt(SC::AccessKey::kSilverCoin), afterB);
      // The silent seat never wins: it only discards and passes.
      const bool drawn = end->HuCount == 0 && end->Hu2Count == 0;
      ASSERT_TRUE(drawn || end->HuPlayerID == 0);
      EXPECT_EQ(afterA + afterB, beforeA + beforeB) << "coins made or lost";
      if (!drawn) {
        someoneWon = true;
        constexpr auto kMultiplier = Tiers::kMultipliers;
        const std::int64_t amount = kMultiplier[MJ_D::GetReward(MJ_D::CalculationTi(*end))];
        const std::int64_t paid = std::min(amount, beforeA);
        EXPECT_EQ(beforeA - afterA, paid);
        EXPECT_EQ(afterB - beforeB, paid);
      }
    }
    EXPECT_TRUE(someoneWon) << "six drawn hands";
    EXPECT_EQ(*server.store().AuditLedger(), std::vector<std::string>());
  }
}

}  // namespace
}  // namespace mj::test
