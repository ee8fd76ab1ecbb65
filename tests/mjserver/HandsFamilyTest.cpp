// The hands alone, through their rows: whole hands between table bots playing for people, the
// settlement and its retries, what goes to each seat at the end, the store time booked as
// settlement, the open-hands file and the void hands of the last run, table refusals by kind.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>

#include "FamilyBed.h"
#include "families/HandsFamily.h"
#include "families/SignInFamily.h"
#include "protocol/EndMJ13Data.h"
#include "protocol/MJ13Message.h"
#include "rules/MJ_D.h"
#include "rules/Tiers.h"
#include "server/bots/TableBot.h"

namespace mj::test {
namespace {

using SC = ServerCode;
using Place = server::SessionRegistry::Place;

// The end record inside an end event, as the tally reads it, and whether key 12 is there.
struct SentEnd {
  EndMJ13Data data;
  bool hasPaid = false;
};
SentEnd EndOf(const ParameterTable& event) {
  const auto opened = MJ13Message::Open(event);
  EXPECT_TRUE(opened && opened->record != nullptr);
  if (!opened || opened->record == nullptr) return {};
  const auto data = EndMJ13Data::ToData(*opened->record);
  EXPECT_TRUE(data);
  return {data.value_or(EndMJ13Data{}), opened->record->Contains(EndMJ13Data::kPaidKey)};
}

// The hands with the real session rows behind them (sign-in) and a recorded bet table.
class HandsWorld {
 public:
  explicit HandsWorld(server::ServerConfig config = FamilyBed::Config())
      : bed(std::move(config)),
        tournament(bed.config().tournament),
        hands(bed.ctx(), tournament, server::TableBot::Factory(),
              [this] {
                SeedRandom::Seed seed{};
                seed[0] = static_cast<std::uint8_t>(++handsDealt);
                seed[1] = 0x5e;
                return seed;
              }),
        signIn(bed.ctx(), server::DevicePasswords::Key{}, nullptr, console, hands, betTable) {
    hands.Connect(signIn, betTable);
    hands.Register(bed.operations);
  }
  ~HandsWorld() { bed.Drain(); }

  SessionId Seated(const std::string& name) {
    const SessionId s = bed.SignedIn(name);
    bed.sessions().Find(s)->place = Place::kSeated;
    return s;
  }
  double Finished() {
    double n = 0;
    for (const char* outcome : {"won", "drawn", "void"}) {
      n += bed.Sample(std::string("mjserver_hands_finished_total{outcome=\"") + outcome + "\"}");
    }
    return n;
  }
  // Plays the hand out: each driven session answers as a table bot would, and the clock runs
  // on whenever nobody has anything to answer (the time limits play for the others). The end
  // records each driven session got.
  std::map<SessionId, ParameterTable> PlayOut(const std::vector<SessionId>& driven) {
    std::map<SessionId, server::TableBot> bots;
    std::map<SessionId, ParameterTable> ends;
    for (const SessionId s : driven) bed.Send(s, SC::Op::kTable, bots[s].Hello());
    const double before = Finished();
    const std::size_t ended = bed.Logged("hand ended");
    for (int i = 0; i < 20000 && bed.Logged("hand ended") == ended; ++i) {
      bool answered = false;
      for (const SessionId s : driven) {
        while (auto event = bed.out.Take(s, MJ13Message::kEventCode)) {
          answered = true;
          if (event->GetByte(0) == static_cast<std::uint8_t>(ServerMJ13Code::END)) ends[s] = *event;
          for (const ParameterTable& op : bots[s].OnMessage(*event))
            bed.Send(s, SC::Op::kTable, op);
        }
      }
      if (!answered) {
        bed.nowMs += 5000;
        hands.Tick(bed.nowMs);
      }
    }
    bed.Drain();  // the settlement
    EXPECT_GT(Finished(), before) << "the hand did not end";
    for (const SessionId s : driven) {
      while (auto event = bed.out.Take(s, MJ13Message::kEventCode)) {
        if (event->GetByte(0) == static_cast<std::uint8_t>(ServerMJ13Code::END)) ends[s] = *event;
      }
    }
    return ends;
  }
  std::int64_t Silver(SessionId s) {
    return bed.store().inner().FindAccountById(bed.AccountOf(s))->value().wallet.silver;
  }

  FamilyBed bed;
  server::ConsoleState console;
  FakeBetTable betTable;
  int handsDealt = 0;
  server::Tournament tournament;
  server::HandsFamily hands;
  server::SignInFamily signIn;
};

// The store refusing the settlement is tried three times in all: refused twice, the hand still
// settles; refused three times, it is void (no coin moves, each seat's loss logged). Either way
// the end record reaches both seats only afterwards and both go back to the bet table.
TEST(HandsFamily, ASettlementIsTriedThreeTimesBeforeTheHandIsVoid) {
  for (const int refusals : {2, 3}) {
    HandsWorld w;
    const SessionId a = w.Seated("a"), b = w.Seated("b");
    w.bed.store().Fail("SettleHand", refusals);
    server::TableEngine::Config config;
    config.stake = 2;
    w.hands.Open(w.bed.AccountOf(a), w.bed.AccountOf(b), config);
    const auto ends = w.PlayOut({a, b});
    const bool settled = refusals < 3;
    EXPECT_EQ(w.bed.store().Calls("SettleHand"), 3) << refusals;
    EXPECT_EQ(ends.size(), 2u) << refusals;
    EXPECT_EQ(w.betTable.access, (std::vector<SessionId>{a, b})) << refusals;
    EXPECT_EQ(w.bed.Sample(R"(mjserver_hands_finished_total{outcome="void"})"), settled ? 0 : 1)
        << refusals;
    EXPECT_EQ(w.Silver(a) + w.Silver(b), 2000) << "no coin made or lost";
    const bool drawn = w.bed.Logged("hand ended: drawn") != 0;
    for (const auto& [seat, end] : ends) {
      EXPECT_EQ(EndOf(end).hasPaid, settled && !drawn) << "what was paid, only once it was";
    }
    EXPECT_EQ(w.Silver(a) == 1000, drawn || !settled) << refusals;
    if (!settled) {
      EXPECT_EQ(w.bed.Logged("error: store write failed"), drawn ? 0u : 2u);
    }
    EXPECT_FALSE(w.hands.Seated(w.bed.AccountOf(a)));
  }
}

// A loser holding less than the amount pays what it holds: both end records say so under key
// 12, the winner gains exactly that and the tally reads it. A drawn hand (the time limits play
// both seats, and never claim a win) carries no key 12.
TEST(HandsFamily, TheEndRecordsOfAWonHandSayWhatTheLoserPaid) {
  HandsWorld w;
  server::TableEngine::Config config;
  config.stake = 1000;  // any win's amount is more than either seat holds
  bool sawWin = false;
  for (int hand = 0; hand < 8 && !sawWin; ++hand) {
    const std::string n = std::to_string(hand);
    const SessionId a = w.bed.SignedIn("a" + n, {7, 0, 0, 0});
    const SessionId b = w.bed.SignedIn("b" + n, {9, 0, 0, 0});
    for (const SessionId s : {a, b}) w.bed.sessions().Find(s)->place = Place::kSeated;
    const std::size_t drawsBefore = w.bed.Logged("hand ended: drawn");
    w.hands.Open(w.bed.AccountOf(a), w.bed.AccountOf(b), config);
    const auto ends = w.PlayOut({a, b});
    ASSERT_EQ(ends.size(), 2u);
    if (w.bed.Logged("hand ended: drawn") > drawsBefore) continue;
    sawWin = true;
    const bool aLost = w.Silver(a) == 0;
    const std::int64_t held = aLost ? 7 : 9;
    EXPECT_EQ(w.Silver(aLost ? b : a), (aLost ? 9 : 7) + held) << "the winner gains what was paid";
    EXPECT_EQ(w.Silver(aLost ? a : b), 0);
    for (const auto& [seat, end] : ends) {
      const SentEnd sent = EndOf(end);
      EXPECT_TRUE(sent.hasPaid);
      EXPECT_EQ(sent.data.Paid, held);
      EXPECT_EQ(MJ_D::WinAmount(sent.data, config.stake, Tiers::kMultipliers), held);
    }
  }
  EXPECT_TRUE(sawWin) << "no hand of eight was won";

  const SessionId a = w.bed.SignedIn("drawn a", {7, 0, 0, 0});
  const SessionId b = w.bed.SignedIn("drawn b", {9, 0, 0, 0});
  for (const SessionId s : {a, b}) w.bed.sessions().Find(s)->place = Place::kSeated;
  w.hands.Open(w.bed.AccountOf(a), w.bed.AccountOf(b), config);
  w.PlayOut({});
  ASSERT_EQ(w.bed.Logged("hand ended: drawn"), 1u);
  for (const SessionId s : {a, b}) {
    int ends = 0;
    while (auto event = w.bed.out.Take(s, MJ13Message::kEventCode)) {
      if (event->GetByte(0) != static_cast<std::uint8_t>(ServerMJ13Code::END)) continue;
      ++ends;
      EXPECT_FALSE(EndOf(*event).hasPaid);
    }
    EXPECT_EQ(ends, 1);
  }
}

// Only the settlement transaction is timed as `settle`: the tournament's record of the winnings
// and the away row of a seat that was not there are booked apart. The away seat's result waits
// in the store, its session row is given up, and the hand's log is written.
TEST(HandsFamily, OnlyTheSettlementIsTimedAsSettle) {
  HandsWorld w;
  const SessionId a = w.Seated("a"), b = w.Seated("b");
  const server::AccountId away = w.bed.AccountOf(b);
  server::TableEngine::Config config;
  config.stake = 3;
  bool sawAWin = false;
  for (int hand = 0; hand < 8 && !sawAWin; ++hand) {
    w.bed.sessions().Find(a)->place = Place::kSeated;
    w.hands.Open(w.bed.AccountOf(a), away, config);
    if (hand == 0) {
      w.bed.sessions().Remove(b);  // dropped at once: the time limits play its seat
      w.hands.Leave(away);
    }
    const double settleBefore = w.bed.Sample(R"(mjserver_store_seconds_count{purpose="settle"})");
    const double recordBefore =
        w.bed.Sample(R"(mjserver_store_seconds_count{purpose="tournament"})");
    const double wonBefore = w.bed.Sample(R"(mjserver_hands_finished_total{outcome="won"})");
    const auto ends = w.PlayOut({a});
    ASSERT_EQ(ends.size(), 1u);
    const bool won = w.bed.Sample(R"(mjserver_hands_finished_total{outcome="won"})") > wonBefore;
    sawAWin = won;
    EXPECT_EQ(w.bed.Sample(R"(mjserver_store_seconds_count{purpose="settle"})"), settleBefore + 1);
    EXPECT_EQ(w.bed.Sample(R"(mjserver_store_seconds_count{purpose="tournament"})"),
              recordBefore + (won ? 1 : 0));
    auto kept = w.bed.store().inner().TakeAwayHand(away);
    ASSERT_TRUE(kept && *kept) << "the away seat's result waits for its next login";
    EXPECT_EQ((*kept)->result, won ? SC::AwayResult::kLost : SC::AwayResult::kDrawn);
  }
  EXPECT_TRUE(sawAWin) << "no hand of eight was won";

  EXPECT_EQ(w.bed.Sample(R"(mjserver_store_seconds_count{purpose="other"})"), w.handsDealt);
  EXPECT_EQ(w.bed.store().Calls("ReleaseSession"), w.handsDealt);
  std::size_t logs = 0;
  for (const auto& entry : std::filesystem::directory_iterator(w.bed.Path("data/hands"))) {
    logs += entry.path().extension() == ".log" ? 1 : 0;
  }
  EXPECT_EQ(logs, static_cast<std::size_t>(w.handsDealt));
}

// A seat that left the table for the lobby hears of its hand's end with its wallet.
TEST(HandsFamily, ASeatInTheLobbyAtTheEndGetsItsWalletWithTheResult) {
  HandsWorld w;
  const SessionId a = w.Seated("a"), b = w.Seated("b");
  w.hands.Open(w.bed.AccountOf(a), w.bed.AccountOf(b), {});
  w.hands.Leave(w.bed.AccountOf(b));
  w.bed.sessions().Find(b)->place = Place::kLobby;
  w.PlayOut({a});
  auto wallet = w.bed.out.Take(b, SC::Ev::kWallet, SC::WalletEv::kUpdate);
  ASSERT_TRUE(wallet);
  EXPECT_EQ(wallet->GetInt(SC::WalletUpdateKey::kSilverCoin), w.Silver(b));
  EXPECT_TRUE(wallet->GetByte(SC::LoginKey::kAwayResult));
  EXPECT_EQ(w.betTable.access, (std::vector<SessionId>{a}));
}

// Who holds a seat in a running hand is on disk; a restart voids those hands for each account.
TEST(HandsFamily, TheOpenHandsFileVoidsTheLastRunsHandsAtTheNextStart) {
  HandsWorld w;
  const SessionId a = w.Seated("a"), b = w.Seated("b");
  const server::AccountId ida = w.bed.AccountOf(a), idb = w.bed.AccountOf(b);
  w.hands.Open(ida, 0, {});
  w.hands.Open(idb, 0, {});
  const std::string path = w.bed.Path("data/open-hands");
  {
    std::ifstream in(path);
    std::vector<server::AccountId> listed;
    for (server::AccountId id = 0; in >> id;) listed.push_back(id);
    EXPECT_EQ(listed, (std::vector<server::AccountId>{ida, idb}));
  }
  // The next run, on the same data: one of the two void rows fails to be written.
  server::HandsFamily next(w.bed.ctx(), w.tournament, server::TableBot::Factory(),
                           SeedRandom::Fresh);
  w.bed.store().Fail("PutAwayHand");
  next.VoidLastRunsHands();
  EXPECT_FALSE(std::filesystem::exists(path));
  EXPECT_EQ(w.bed.Logged("2 seats of hands the last run left unfinished are void"), 1u);
  EXPECT_EQ(w.bed.Logged("void hand of the last run"), 1u);
  auto voided = w.bed.store().inner().TakeAwayHand(idb);
  ASSERT_TRUE(voided && *voided);
  EXPECT_EQ((*voided)->result, SC::AwayResult::kVoid);
  next.VoidLastRunsHands();  // no file: nothing
  EXPECT_EQ(w.bed.Logged("left unfinished"), 1u);
}

// Table messages go to the seat's table; a refusal reaches the metrics by its kind.
TEST(HandsFamily, TableMessagesAreRefusedByKindAwayFromATable) {
  HandsWorld w;
  const SessionId a = w.Seated("a"), lobby = w.bed.SignedIn("lobby");
  w.bed.Send(lobby, SC::Op::kTable, {{0, std::uint8_t{2}}});
  EXPECT_EQ(w.bed.Refusals("wrong_place"), 1) << "the row: only when seated";
  w.bed.Send(a, SC::Op::kTable, {{0, std::uint8_t{2}}});
  EXPECT_EQ(w.bed.Logged("table message while not seated"), 1u);
  w.hands.Open(w.bed.AccountOf(a), 0, {});
  w.bed.Send(a, SC::Op::kTable, {{0, std::uint8_t{9}}});  // a message with no record
  EXPECT_EQ(w.bed.Refusals("table_malformed"), 1);
  EXPECT_EQ(w.bed.Refusals("table_other"), 0);
  EXPECT_EQ(w.bed.Logged("refused: malformed table message"), 1u);
}

}  // namespace
}  // namespace mj::test
