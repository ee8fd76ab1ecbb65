// The real mjserver killed (SIGKILL) at random moments around the ends of fifty hands between
// two people: after every kill the ledger audits clean, the pair holds the coins it started
// with, and a hand that either player saw end is settled on both sides. On the SQLite file and
// on a PostgreSQL database (MJ_TEST_PG_URL's cluster).
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>

#include <chrono>
#include <fstream>
#include <iostream>
#include <memory>
#include <random>
#include <sstream>
#include <thread>

#include "Process.h"
#include "ServerFixture.h"
#include "protocol/MJ13Message.h"
#include "server/PgTestDatabase.h"
#include "server/TestDir.h"
#include "server/bots/TableBot.h"
#include "server/store/PgStore.h"
#include "server/store/SqliteStore.h"

namespace mj::test {
namespace {

using SC = ServerCode;
using Clock = std::chrono::steady_clock;

// Each hand gets a server process of its own, over the same store and accounts.
constexpr int kHands = 50;

// A file that cannot be opened gives an empty string.
std::string FileText(const std::string& path) {
  std::ifstream in(path);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// One player for one hand: the link, the bot that answers the server's messages, and whether the
// END event arrived.
struct Seat {
  std::unique_ptr<Client> client;
  server::TableBot brain;
  bool sawEnd = false;
};

class SettlementCrash : public ::testing::TestWithParam<const char*> {};

TEST_P(SettlementCrash, KilledAroundTheEndsOfFiftyHandsTheLedgerStaysWhole) {
  const bool pg = std::string(GetParam()) == "postgres";
  if (pg && PgTestUrl().empty()) GTEST_SKIP() << kNoPgMessage;
  // Stays null for SQLite. It lives outside the loop, so one database serves every hand.
  std::unique_ptr<PgTestDatabase> db;
  if (pg) db = std::make_unique<PgTestDatabase>();
  ServerTestDir dir;
  const std::string config = dir / "mjserver.conf";
  // Port 0 lets the system choose, hence the port is read from the ready line below. The temporary
  // stream closes at the end of the statement, so the file is complete before the first server
  // reads it.
  std::ofstream(config) << "port = 0\nweb_enabled = false\nworkers = 2\nbot_wait_ms = 600000\n"
                        << "tournament = false\ndata_dir = " << (dir / "data") << "\n"
                        << (pg ? "store = postgres\npostgres_url = \"" + db->url() + "\"\n" : "");
  // Opens the server's own store directly from the test; called only after the server has been
  // killed.
  auto openStore = [&]() -> Result<std::unique_ptr<server::Store>> {
    if (pg) {
      auto opened = server::PgStore::Open(db->url(), 1);
      if (!opened) return opened.error();
      return std::unique_ptr<server::Store>(std::move(opened).value());
    }
    auto opened = server::SqliteStore::Open(dir / "data/mjserver.db");
    if (!opened) return opened.error();
    return std::unique_ptr<server::Store>(std::move(opened).value());
  };
  // The trace prints the seed when a check fails. It repeats the random choices, not the timing
  // between the processes.
  const unsigned seed = std::random_device()();
  std::mt19937 random(seed);
  SCOPED_TRACE("seed " + std::to_string(seed));
  const std::string names[2] = {Guid(70), Guid(71)};
  // Filled during the first hand only; later hands log in to the same accounts, which must
  // therefore survive the kills.
  std::string passwords[2];
  std::int64_t settledBefore = 0;
  int seenAndSettled = 0, settledUnseen = 0, voidedByTheKill = 0;

  for (int hand = 0; hand < kHands; ++hand) {
    SCOPED_TRACE("hand " + std::to_string(hand));
    Running server = Spawn({MJSERVER, "--config", config});
    const std::string ready = ReadUntil(server.out, "ready port=");
    const auto at = ready.find("ready port=");
    ASSERT_NE(at, std::string::npos) << ready;
    // 11 is the length of "ready port=".
    const int port = std::stoi(ready.substr(at + 11));
    const auto key =
        KeyPair::ParsePublicKeyHex(FileText(dir / "data/server_public_key").substr(0, 64));
    ASSERT_TRUE(key);
    // Made non-blocking only now, after the wait for the ready line. Otherwise the read in the
    // loop below would stall both clients whenever the server had nothing to log.
    const int logFd = ::fileno(server.out);
    ::fcntl(logFd, F_SETFL, ::fcntl(logFd, F_GETFL) | O_NONBLOCK);

    Seat seats[2];
    for (int s = 0; s < 2; ++s) {
      seats[s].client = std::make_unique<Client>(*key, port);
      Client& c = *seats[s].client;
      if (passwords[s].empty()) passwords[s] = c.Register(names[s]);
      auto login = c.Login(names[s], passwords[s]);
      ASSERT_TRUE(login && login->GetByte(0) == SC::LoginEv::kLoggedIn);
      c.Send(SC::Op::kBetTable, {{0, SC::BetTableOp::kRequestAccess}});
      ASSERT_TRUE(c.Take(SC::Ev::kBetTable, SC::BetTableEv::kAccess));
    }
    // Both requests leave before either client waits, since Take pumps only its own link.
    for (Seat& s : seats) {
      s.client->Send(SC::Op::kBetTable, {{0, SC::BetTableOp::kRequestSeat}, {1, std::int32_t{1}}});
    }
    for (Seat& s : seats) {
      ASSERT_TRUE(s.client->Take(SC::Ev::kBetTable, SC::BetTableEv::kSeat));
      s.client->Send(MJ13Message::kOperationCode, s.brain.Hello());
    }

    // Most kills land within a few milliseconds of the server ending the hand (before or after
    // its settlement commits); one in five lands mid-hand.
    const bool midHand = random() % 5 == 0;
    // 5 to 64 events, counted over both clients together.
    const int killAfterEvents = 5 + static_cast<int>(random() % 60);
    // Half the delays are under 1.5 ms and the other half are spread up to 15 ms, so the kills
    // crowd close to the end of the hand.
    const auto delay =
        std::chrono::microseconds(random() % 2 == 0 ? random() % 1500 : random() % 15000);
    std::optional<Clock::time_point> killAt;
    std::string log;
    int events = 0;
    const auto giveUp = Clock::now() + std::chrono::seconds(20);
    // Pumping goes on after the kill time is set, so a player may still see the END event before
    // the kill.
    while (!killAt || Clock::now() < *killAt) {
      ASSERT_LT(Clock::now(), giveUp) << "the hand did not end:\n" << log;
      for (Seat& s : seats) {
        s.client->net().Service();
        while (auto event = s.client->Next(MJ13Message::kEventCode)) {
          ++events;
          if (event->GetByte(0) == static_cast<std::uint8_t>(ServerMJ13Code::END)) s.sawEnd = true;
          for (const ParameterTable& op : s.brain.OnMessage(*event)) {
            s.client->Send(MJ13Message::kOperationCode, op);
          }
        }
      }
      char buffer[4096];
      // Ends when the pipe is empty for now (read gives -1) or closed (0). The text is gathered in
      // one string, so "hand ended" is found even when split between two reads.
      for (ssize_t n; (n = ::read(logFd, buffer, sizeof buffer)) > 0;) log.append(buffer, n);
      if (!killAt && log.find("hand ended") != std::string::npos) killAt = Clock::now() + delay;
      // The first moment chosen stands: a hand that ends before enough events arrive is killed by
      // the log rule instead.
      if (!killAt && midHand && events >= killAfterEvents) killAt = Clock::now();
      std::this_thread::sleep_for(std::chrono::microseconds(50));
    }
    ::kill(server.pid, SIGKILL);
    Finish(server);
    // What the server sent before it died may still be on its way.
    for (int i = 0; i < 20; ++i) {
      // The bots are not asked for answers here, as there is no server left to receive them.
      for (Seat& s : seats) {
        s.client->net().Service();
        while (auto event = s.client->Next(MJ13Message::kEventCode)) {
          s.sawEnd =
              s.sawEnd || event->GetByte(0) == static_cast<std::uint8_t>(ServerMJ13Code::END);
        }
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    const bool sawEnd = seats[0].sawEnd || seats[1].sawEnd;
    // Without ServerGone each client's destructor could wait up to ten seconds for a disconnect.
    for (Seat& s : seats) {
      s.client->ServerGone();
      s.client.reset();
    }

    {
      auto store = openStore();
      ASSERT_TRUE(store) << store.error();
      // Read before another server starts, so the totals are what the kill itself left behind.
      const std::int64_t settled = *(*store)->SettledHands();
      std::int64_t coins = 0;
      for (const std::string& name : names) coins += (*(*store)->FindAccount(name))->wallet.silver;
      EXPECT_EQ(coins, 2000) << "coins made or lost";
      // One player having seen the end is enough to require the settlement, so the commit has to
      // come before the END event is sent.
      if (sawEnd) {
        EXPECT_EQ(settled, settledBefore + 1) << "a hand both saw end was not settled";
        ++seenAndSettled;
      } else if (settled != settledBefore) {
        // Also correct: the commit was made, but the kill came before either player got the news.
        ++settledUnseen;
      } else if (settled == settledBefore && log.find("hand ended") != std::string::npos) {
        // The server logged the end but died before the commit, so the coins must be as before the
        // hand. A kill in mid-hand falls in none of the three counts, which may thus add up to
        // less than fifty.
        ++voidedByTheKill;
      }
      settledBefore = settled;
    }
    Running audit = Spawn({MJSERVER, "audit", "--config", config});
    const std::string faults = ReadUntil(audit.out, "\x01");
    EXPECT_EQ(Finish(audit), 0) << faults;
    // Stops at the first bad hand, since later ones would build on a ledger already wrong.
    if (HasFailure()) return;
  }
  // Shows how the kills were spread; a run in which one count stays at zero did not exercise that
  // outcome.
  std::cout << "hands seen to end and settled: " << seenAndSettled
            << "; settled, the end not yet seen: " << settledUnseen
            << "; ended in the server, voided by the kill before the commit: " << voidedByTheKill
            << "\n";
}

// Puts the store's name in the test's name in place of an index.
std::string StoreName(const ::testing::TestParamInfo<const char*>& store) { return store.param; }

INSTANTIATE_TEST_SUITE_P(Stores, SettlementCrash, ::testing::Values("sqlite", "postgres"),
                         StoreName);

}  // namespace
}  // namespace mj::test
