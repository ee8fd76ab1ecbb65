// A player whose link drops mid-hand signs in again and is back at the same hand: the login
// reply names the hand, the table's ready brings the snapshot (never the other's concealed
// cards), and the hand plays on to a settlement that moves only its payout.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>

#include "ServerFixture.h"
#include "protocol/DondenMJ13Data.h"
#include "protocol/EndMJ13Data.h"
#include "protocol/MJ13Message.h"
#include "protocol/SnapshotMJ13Data.h"
#include "server/bots/TableBot.h"
#include "server/table/TableView.h"

namespace mj::test {
namespace {

using SC = ServerCode;

std::int64_t Silver(RunningServer& server, const std::string& name) {
  auto account = server.store().FindAccount(name);
  return account && *account ? (*account)->wallet.silver : -1;
}

std::uint8_t CodeOf(const ParameterTable& event) { return event.GetByte(0).value_or(0); }

std::array<std::uint8_t, 13> Sorted(std::array<std::uint8_t, 13> cards) {
  std::sort(cards.begin(), cards.end());
  return cards;
}

// No record to this client shows the other side's concealed cards before a ready mark opens
// them (the end record shows every hand, as it does to a client that stayed).
void ExpectOpponentHidden(const ParameterTable& event) {
  const ParameterTable* record = event.Find<ParameterTable>(1);
  if (record == nullptr) return;
  const auto hidden = [](const DondenMJ13Data::Player& p) {
    for (const std::uint8_t c : p.HandCards) {
      if (c != 0 && c != server::TableView::kHiddenCard) return false;
    }
    return p.PickCard == 0 || p.PickCard == server::TableView::kHiddenCard;
  };
  const auto code = static_cast<ServerMJ13Code>(CodeOf(event));
  if (code == ServerMJ13Code::SNAPSHOT) {
    const auto s = SnapshotMJ13Data::ToData(*record);
    ASSERT_TRUE(s);
    if (s->Data[0].TingMarkFlg == 0 && s->Data[1].TingMarkFlg == 0) {
      EXPECT_TRUE(hidden(s->Data[1]));
    }
  } else if (code == ServerMJ13Code::DONDEN) {
    const auto d = DondenMJ13Data::ToData(*record);
    ASSERT_TRUE(d);
    if (d->Data[0].TingMarkFlg == 0 && d->Data[1].TingMarkFlg == 0) {
      EXPECT_TRUE(hidden(d->Data[1]));
    }
  }
}

// One round of play: each client's next record, if any, answered by its bot; A's records go to
// onA with whether A's bot answered. False when neither client had a record.
bool Round(Client& a, server::TableBot& brainA, Client& b, server::TableBot& brainB,
           const std::function<bool(const ParameterTable&, bool answered)>& onA) {
  bool any = false;
  for (auto [client, brain, isA] :
       {std::tuple{&a, &brainA, true}, std::tuple{&b, &brainB, false}}) {
    auto event = client->TakeAny(MJ13Message::kEventCode, 20);
    if (!event) continue;
    any = true;
    const auto ops = brain->OnMessage(*event);
    for (const ParameterTable& op : ops) client->Send(MJ13Message::kOperationCode, op);
    if (isA && !onA(*event, !ops.empty())) break;
  }
  return any;
}

TEST(GameServerRejoin, ADroppedSeatSignsInAgainIsBackAtTheSameHandAndPlaysItToTheEnd) {
  server::ServerConfig config = RunningServer::Config();
  config.botWaitMs = 600000;  // only the two of them
  RunningServer server(config);
  const std::string nameA = Guid(70), nameB = Guid(71);
  auto a = std::make_unique<Client>(server);
  Client b(server);
  const std::string passwordA = a->Register(nameA);
  ASSERT_EQ(a->Login(nameA, passwordA)->GetByte(0), SC::LoginEv::kLoggedIn);
  ASSERT_TRUE(b.SignIn(nameB));
  for (Client* c : {a.get(), &b}) {
    c->Send(SC::Op::kBetTable, {{0, SC::BetTableOp::kRequestAccess}});
    ASSERT_TRUE(c->Take(SC::Ev::kBetTable, SC::BetTableEv::kAccess));
  }
  for (Client* c : {a.get(), &b}) {
    c->Send(SC::Op::kBetTable, {{0, SC::BetTableOp::kRequestSeat}, {1, std::int32_t{3}}});
  }
  for (Client* c : {a.get(), &b}) ASSERT_TRUE(c->Take(SC::Ev::kBetTable, SC::BetTableEv::kSeat));
  server::TableBot brainA, brainB;
  a->Send(MJ13Message::kOperationCode, brainA.Hello());
  b.Send(MJ13Message::kOperationCode, brainB.Hello());
  // Both play a few records; A drops when the table waits on B (A has nothing to answer, so
  // its bot's view of its cards is the server's).
  const std::int64_t sumBefore = Silver(server, nameA) + Silver(server, nameB);
  int seenByA = 0;
  bool waitsOnB = false;
  for (int quiet = 0; !(seenByA >= 6 && waitsOnB) && quiet < 100;) {
    const bool any = Round(*a, brainA, b, brainB, [&](const ParameterTable& event, bool answered) {
      ++seenByA;
      waitsOnB = !answered && CodeOf(event) != static_cast<std::uint8_t>(ServerMJ13Code::END);
      return !(seenByA >= 6 && waitsOnB);
    });
    if (!any) ++quiet;
  }
  ASSERT_TRUE(waitsOnB) << "the hand did not get going";
  const std::array<std::uint8_t, 13> cardsA = Sorted(brainA.view().HandCards);

  // A's link drops; A signs in again.
  a.reset();
  ASSERT_TRUE(b.WaitFor([&] { return server.Logged(" left") == 1; }));
  a = std::make_unique<Client>(server);
  const auto login = a->Login(nameA, passwordA);
  ASSERT_TRUE(login);
  ASSERT_EQ(login->GetByte(0), SC::LoginEv::kLoggedIn);
  EXPECT_EQ(login->GetInt(SC::LoginKey::kHandStake), 3);
  EXPECT_EQ(login->GetBool(SC::LoginKey::kHandGold), false);
  EXPECT_TRUE(login->GetInt(SC::LoginKey::kHandBigStake));

  // B plays on before A's table is ready (A's limit runs out: its default is played): A gets
  // none of it until the snapshot, which has it.
  server.Advance(server::TableEngine::kTurnMs + 1000);
  for (int i = 0; i < 3; ++i) {
    auto event = b.TakeAny(MJ13Message::kEventCode, 100);
    if (!event) continue;
    for (const ParameterTable& op : brainB.OnMessage(*event)) {
      b.Send(MJ13Message::kOperationCode, op);
    }
  }
  // The table scene's ready: the snapshot first, with A's own cards. A fresh bot plays A on.
  a->Send(MJ13Message::kOperationCode, MJ13Message::BuildReady());
  auto first = a->TakeAny(MJ13Message::kEventCode);
  ASSERT_TRUE(first);
  ASSERT_EQ(CodeOf(*first), static_cast<std::uint8_t>(ServerMJ13Code::SNAPSHOT));
  const auto snap = SnapshotMJ13Data::ToData(*first->Find<ParameterTable>(1));
  ASSERT_TRUE(snap);
  EXPECT_EQ(Sorted(snap->Data[0].HandCards), cardsA);
  ExpectOpponentHidden(*first);
  brainA = server::TableBot();
  for (const ParameterTable& op : brainA.OnMessage(*first)) {
    a->Send(MJ13Message::kOperationCode, op);
  }

  // Both play on; every record A gets is checked.
  std::optional<EndMJ13Data> end;
  for (int quiet = 0; !end && quiet < 400;) {
    const bool any = Round(*a, brainA, b, brainB, [&](const ParameterTable& event, bool) {
      ExpectOpponentHidden(event);
      if (CodeOf(event) == static_cast<std::uint8_t>(ServerMJ13Code::END)) {
        end = EndMJ13Data::ToData(*event.Find<ParameterTable>(1));
        EXPECT_TRUE(end);
      }
      return true;
    });
    if (!any) {
      server.Advance(server::TableEngine::kTurnMs + 1000);
      ++quiet;
    }
  }
  ASSERT_TRUE(end) << "the rejoined seat never saw the end";
  // The rejoined session is back at the bet table with its settled wallet.
  auto access = a->Take(SC::Ev::kBetTable, SC::BetTableEv::kAccess);
  ASSERT_TRUE(access);
  EXPECT_EQ(access->GetInt(SC::AccessKey::kSilverCoin), Silver(server, nameA));
  EXPECT_EQ(Silver(server, nameA) + Silver(server, nameB), sumBefore) << "coins made or lost";
  EXPECT_EQ(server.Logged("back at its hand"), 1u);
  // A hand that ended is not open any more: a restart calls nothing void.
  for (Client* c : {a.get(), &b}) c->ServerGone();
  server.Stop();
  server.Start();
  Client later(server);
  const auto next = later.Login(nameA, passwordA);
  ASSERT_TRUE(next);
  EXPECT_FALSE(next->GetByte(SC::LoginKey::kAwayResult));
}

// A server stopped mid-hand (here orderly; a crash leaves the same file) voids the hand: no
// coins move, and each seat's next login says the hand was void, once.
TEST(GameServerRejoin, AHandCutShortByARestartIsToldVoidAtTheNextLoginWithNoCoinsMoved) {
  server::ServerConfig config = RunningServer::Config();
  config.botWaitMs = 600000;
  RunningServer server(config);
  const std::string nameA = Guid(73), nameB = Guid(74);
  std::string passwordA;
  std::int64_t before = 0;
  {
    Client a(server), b(server);
    passwordA = a.Register(nameA);
    ASSERT_EQ(a.Login(nameA, passwordA)->GetByte(0), SC::LoginEv::kLoggedIn);
    ASSERT_TRUE(b.SignIn(nameB));
    for (Client* c : {&a, &b}) {
      c->Send(SC::Op::kBetTable, {{0, SC::BetTableOp::kRequestAccess}});
      ASSERT_TRUE(c->Take(SC::Ev::kBetTable, SC::BetTableEv::kAccess));
    }
    for (Client* c : {&a, &b}) {
      c->Send(SC::Op::kBetTable, {{0, SC::BetTableOp::kRequestSeat}, {1, std::int32_t{3}}});
    }
    for (Client* c : {&a, &b}) ASSERT_TRUE(c->Take(SC::Ev::kBetTable, SC::BetTableEv::kSeat));
    for (Client* c : {&a, &b}) c->Send(MJ13Message::kOperationCode, MJ13Message::BuildReady());
    ASSERT_TRUE(a.TakeAny(MJ13Message::kEventCode));  // dealt
    before = Silver(server, nameA);
    for (Client* c : {&a, &b}) c->ServerGone();
    server.Stop();
  }
  server.Start();
  Client again(server);
  const auto login = again.Login(nameA, passwordA);
  ASSERT_TRUE(login);
  ASSERT_EQ(login->GetByte(0), SC::LoginEv::kLoggedIn);
  EXPECT_FALSE(login->GetInt(SC::LoginKey::kHandStake)) << "no hand survives a restart";
  EXPECT_EQ(login->GetByte(SC::LoginKey::kAwayResult), SC::AwayResult::kVoid);
  EXPECT_EQ(login->GetInt(SC::LoginKey::kAwayCoins), 0);
  EXPECT_EQ(Silver(server, nameA), before);
}

}  // namespace
}  // namespace mj::test
