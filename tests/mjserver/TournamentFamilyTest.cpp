// The tournament alone, through its rows: the award claimed with the wallet after it, the
// prize-claim data only where an address is configured, and a store that fails refused, not
// answered.
#include <gtest/gtest.h>

#include "FamilyBed.h"
#include "families/TournamentFamily.h"

namespace mj::test {
namespace {

using SC = ServerCode;

TEST(TournamentFamily, AClaimIsAnsweredWithTheWalletAndTheStoreFailingIsRefused) {
  for (const bool email : {false, true}) {
    auto config = FamilyBed::Config();
    config.tournament.startSeconds = 1'700'000'000;
    config.tournament.prepSeconds = 60;
    config.tournament.runSeconds = 600;
    config.tournament.awards = {300};
    config.prizeEmail = email ? "prize@example.com" : "";
    FamilyBed bed(config);
    server::TournamentFamily tournament(bed.ctx());
    tournament.Register(bed.operations);
    const SessionId s = bed.SignedIn("winner"), second = bed.SignedIn("second");
    auto askFrom = [&](SessionId from, std::uint8_t sub) {
      bed.Send(from, SC::Op::kTournament, {{0, sub}});
      bed.Drain();
    };
    auto ask = [&](std::uint8_t sub) { askFrom(s, sub); };
    bed.nowSeconds = config.tournament.startSeconds + 60;  // running
    ask(SC::TournamentOp::kJoin);
    EXPECT_EQ(bed.out.Take(s, SC::Ev::kTournament, SC::TournamentOp::kJoin)->GetByte(1), 3);
    askFrom(second, SC::TournamentOp::kJoin);
    ASSERT_TRUE(bed.store().inner().AddPeriodWinnings(1, bed.AccountOf(s), 50));
    bed.nowSeconds += 600;  // ended: first of one
    ask(SC::TournamentOp::kEndAndClaim);
    EXPECT_TRUE(bed.out.Take(s, SC::Ev::kTournament, SC::TournamentOp::kStatus));
    EXPECT_EQ(bed.out.Take(s, SC::Ev::kWallet, SC::WalletEv::kUpdate)->GetInt(2), 300);
    EXPECT_EQ(bed.sessions().Find(s)->wallet.redGems, 300);
    auto prize = bed.out.Take(s, SC::Ev::kWallet, SC::WalletEv::kPrizeClaim);
    EXPECT_EQ(prize.has_value(), email);
    if (prize) {
      EXPECT_EQ(prize->GetString(2), "winner");
    }
    EXPECT_EQ(bed.Sample(R"(mjserver_store_seconds_count{purpose="tournament"})"), 3);
    // Second of one award: the claim confirms the period and earns no prize-claim data.
    askFrom(second, SC::TournamentOp::kEndAndClaim);
    EXPECT_TRUE(bed.out.Take(second, SC::Ev::kTournament, SC::TournamentOp::kStatus));
    EXPECT_EQ(bed.out.Take(second, SC::Ev::kWallet, SC::WalletEv::kUpdate)->GetInt(2), 0);
    EXPECT_EQ(bed.out.SentTo(second), 1u) << "the join's answer alone is left";
    bed.out.sent.clear();

    bed.store().Fail("Ranking", 10);
    ask(SC::TournamentOp::kRanking);
    EXPECT_EQ(bed.out.SentTo(s), 0u);
    EXPECT_EQ(bed.Refusals("store_failed"), 1);
    EXPECT_EQ(bed.Logged("refused: store: the store is down"), 1u);
    bed.sessions().Find(s)->place = server::SessionRegistry::Place::kBetTable;
    ask(SC::TournamentOp::kStatus);
    EXPECT_EQ(bed.Refusals("wrong_place"), 1) << "from the lobby only";
  }
}

}  // namespace
}  // namespace mj::test
