// The game as it runs: mjserver and two headless clients with the automatic player, as
// processes on loopback, meeting at the same stake.
#include <gtest/gtest.h>
#include <signal.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "app/TempDir.h"
#include "e2e/ChildProcess.h"
#include "server/table/HandLog.h"
#include "server/table/HandReplay.h"

namespace mj::test {
namespace {

using std::chrono::seconds;

// The text after the first `prefix` from `from` on, to the end of its line; empty when absent.
std::string LineAfter(const std::string& output, const std::string& prefix, std::size_t from = 0) {
  const std::size_t at = output.find(prefix, from);
  if (at == std::string::npos) return {};
  const std::size_t start = at + prefix.size();
  return output.substr(start, output.find('\n', start) - start);
}

// The silver of a wallet line ("silver N, gold ...").
std::int64_t SilverOf(const std::string& wallet) {
  const std::size_t at = wallet.find("silver ");
  return at == std::string::npos ? -1 : std::stoll(wallet.substr(at + 7));
}

// What a client's end record said the winner received ("hand result: ...; coins won N").
std::int64_t CoinsWon(const std::string& output) {
  const std::string line = LineAfter(output, "hand result: ");
  const std::size_t at = line.find("; coins won ");
  return at == std::string::npos ? -1 : std::stoll(line.substr(at + 12));
}

// One client's hand, read from what it was sent: its silver moved by exactly the amount its
// end record gave (up when it won, down when it lost, not at all in a drawn hand), and the
// server settled that amount. Returns the amount.
std::int64_t ExpectTheCoinsMovedAsTold(const ChildProcess& client, std::int64_t before,
                                       ChildProcess& server) {
  const std::string& out = client.output();
  const std::int64_t coins = CoinsWon(out);
  const std::int64_t moved = SilverOf(LineAfter(out, "wallet after: ")) - before;
  if (out.find("(a drawn hand)") != std::string::npos) {
    EXPECT_EQ(coins, 0) << out;
    EXPECT_EQ(moved, 0) << out;
    return coins;
  }
  EXPECT_GT(coins, 0) << out;
  const bool won = out.find("(the player won)") != std::string::npos;
  EXPECT_EQ(moved, won ? coins : -coins) << out;
  EXPECT_TRUE(server.WaitFor("settled: " + std::to_string(coins) + " paid", seconds(10)))
      << server.output();
  return coins;
}

// One hand between the two: each moved as it was told, both were told the same amount, and
// one's win is the other's loss.
void ExpectTheCoinsMovedAsTheyWereTold(const std::array<const ChildProcess*, 2>& clients,
                                       const std::array<std::int64_t, 2>& before,
                                       ChildProcess& server) {
  const std::string both = clients[0]->output() + clients[1]->output();
  EXPECT_EQ(ExpectTheCoinsMovedAsTold(*clients[0], before[0], server),
            ExpectTheCoinsMovedAsTold(*clients[1], before[1], server))
      << both;
  const auto said = [&](std::size_t i, const char* what) {
    return clients[i]->output().find(what) != std::string::npos;
  };
  EXPECT_EQ(said(0, "(a drawn hand)"), said(1, "(a drawn hand)")) << both;
  if (!said(0, "(a drawn hand)")) {
    EXPECT_NE(said(0, "(the player won)"), said(1, "(the player won)")) << both;
  }
}

class EndToEndTest : public ::testing::Test {
 protected:
  // mjserver on ephemeral ports over the data directory; a bot waits long enough for two
  // clients to meet each other.
  void StartServer(int botWaitMs = 60000) {
    config = dir / "mjserver.conf";
    std::ofstream(config) << "port = 0\nweb_port = 0\ndata_dir = \"" << (dir / "server").string()
                          << "\"\nbot_wait_ms = " << botWaitMs << "\nboard_message = \"e2e\"\n";
    server = std::make_unique<ChildProcess>(
        std::vector<std::string>{MJSERVER, "--config", config.string()});
    ASSERT_TRUE(server->WaitFor("ready port=", seconds(20))) << server->output();
    web = LineAfter(server->output(), "web host on ");
    web = web.substr(0, web.find("/mahjong/"));
    ASSERT_FALSE(web.empty()) << server->output();
    std::ifstream keyFile(dir / "server" / "server_public_key");
    std::getline(keyFile, key);
    ASSERT_EQ(key.size(), 64u);
  }
  std::unique_ptr<ChildProcess> StartClient(int n, const std::vector<std::string>& extra = {}) {
    std::vector<std::string> args{MJ_CLIENT_PROGRAM,
                                  "--headless",
                                  "--autoplay",
                                  "--set",
                                  "data_dir=" + (dir / ("client" + std::to_string(n))).string(),
                                  "--set",
                                  "server_public_key=" + key,
                                  "--set",
                                  "web_host=" + web,
                                  "--set",
                                  "ads_interstitial_seconds=1"};
    args.insert(args.end(), extra.begin(), extra.end());
    return std::make_unique<ChildProcess>(std::move(args));
  }

  // Stops the server and checks the ledger it leaves: every wallet against its audit rows and
  // every settled hand against its seats.
  void StopServerAndAudit() {
    server->Signal(SIGTERM);
    EXPECT_EQ(server->Wait(), 0) << server->output();
    ChildProcess audit({MJSERVER, "audit", "--config", config.string()});
    EXPECT_EQ(audit.Wait(), 0) << audit.output();
  }

  TempDir dir;
  std::filesystem::path config;
  std::unique_ptr<ChildProcess> server;
  std::string web;
  std::string key;
};

TEST_F(EndToEndTest, TwoClientsPlayAWholeHandToTheWallet) {
  ASSERT_NO_FATAL_FAILURE(StartServer());
  std::array clients{StartClient(1), StartClient(2)};
  for (auto& client : clients) {
    ASSERT_TRUE(client->started());
    EXPECT_TRUE(client->WaitFor("wallet after: ", seconds(150))) << client->output();
    EXPECT_EQ(client->Wait(), 0) << client->output();
    const std::string& out = client->output();
    EXPECT_NE(out.find("signed in as "), std::string::npos) << out;
    EXPECT_EQ(LineAfter(out, "announcement: "), "e2e") << out;
    EXPECT_NE(out.find("seated at the table"), std::string::npos) << out;
    EXPECT_FALSE(LineAfter(out, "hand result: ").empty()) << out;
  }
  const std::array<std::int64_t, 2> before{
      SilverOf(LineAfter(clients[0]->output(), "seated at the table; wallet: ")),
      SilverOf(LineAfter(clients[1]->output(), "seated at the table; wallet: "))};
  ExpectTheCoinsMovedAsTheyWereTold({clients[0].get(), clients[1].get()}, before, *server);
  // They met each other, so no bot took a seat.
  EXPECT_EQ(server->output().find("seated with a bot"), std::string::npos) << server->output();
  StopServerAndAudit();
}

// Against the server's bot, which wins most hands from a player who discards what it draws:
// the loser's silver fell by exactly the amount its tally showed, which the server settled.
TEST_F(EndToEndTest, AHandAgainstTheBotMovesExactlyWhatTheTallySaid) {
  ASSERT_NO_FATAL_FAILURE(StartServer(500));
  auto client = StartClient(1);
  ASSERT_TRUE(client->WaitFor("seated at the table", seconds(60))) << client->output();
  const std::int64_t before =
      SilverOf(LineAfter(client->output(), "seated at the table; wallet: "));
  EXPECT_TRUE(client->WaitFor("wallet after: ", seconds(150))) << client->output();
  EXPECT_EQ(client->Wait(), 0) << client->output();
  ExpectTheCoinsMovedAsTold(*client, before, *server);
  EXPECT_NE(server->output().find("seated with a bot"), std::string::npos) << server->output();
  StopServerAndAudit();
}

TEST_F(EndToEndTest, AServerGoneMidHandShowsBothTheConnectionErrorAndKeepsTheirWallets) {
  ASSERT_NO_FATAL_FAILURE(StartServer());
  std::array clients{StartClient(1), StartClient(2)};
  std::array<std::string, 2> before;  // the wallets at sign-in and once seated
  std::array<std::string, 2> seated;
  for (std::size_t i = 0; i < clients.size(); ++i) {
    ASSERT_TRUE(clients[i]->WaitFor("seated at the table", seconds(60))) << clients[i]->output();
    before[i] = LineAfter(clients[i]->output(), "wallet: ");
    seated[i] = LineAfter(clients[i]->output(),
                          "wallet: ", clients[i]->output().find("seated at the table"));
  }
  server->Signal(SIGKILL);
  server->Wait();
  for (auto& client : clients) {
    EXPECT_TRUE(client->WaitFor("connection error", seconds(60))) << client->output();
    EXPECT_EQ(client->Wait(), 3) << client->output();
    EXPECT_EQ(client->output().find("hand result"), std::string::npos) << client->output();
  }

  // A restarted server on the same store signs both accounts in with their wallets.
  ASSERT_NO_FATAL_FAILURE(StartServer());
  for (std::size_t i = 0; i < clients.size(); ++i) {
    auto again = StartClient(static_cast<int>(i) + 1);
    ASSERT_TRUE(again->WaitFor("signed in as ", seconds(30))) << again->output();
    ASSERT_TRUE(again->WaitFor("\n", seconds(5), again->output().find("signed in as ")));
    const std::string wallet = LineAfter(again->output(), "wallet: ");
    EXPECT_TRUE(wallet == before[i] || wallet == seated[i])
        << wallet << " | " << before[i] << " | " << seated[i];
    again->Signal(SIGTERM);
    again->Wait();
  }
  StopServerAndAudit();
}

// The concealed cards of a "cards: a b c +d" text, sorted, without the drawn one.
std::vector<int> HandOf(const std::string& text) {
  std::vector<int> cards;
  std::istringstream in(text.substr(0, text.find('+')));
  for (int c = 0; in >> c;) cards.push_back(c);
  std::sort(cards.begin(), cards.end());
  return cards;
}

using Pair = std::array<std::unique_ptr<ChildProcess>, 2>;

// The silver of each once seated.
std::array<std::int64_t, 2> SilverWhenSeated(Pair& clients) {
  std::array<std::int64_t, 2> silver{};
  for (std::size_t i = 0; i < clients.size(); ++i) {
    EXPECT_TRUE(clients[i]->WaitFor("seated at the table", seconds(60))) << clients[i]->output();
    silver[i] = SilverOf(LineAfter(clients[i]->output(), "wallet: "));
  }
  return silver;
}

// Both play the hand to its end; the coins of the pair moved by its payout alone, as each was
// told it.
void ExpectThePairPlaysItOut(Pair& clients, const std::array<std::int64_t, 2>& before,
                             ChildProcess& server) {
  for (auto& client : clients) {
    EXPECT_TRUE(client->WaitFor("wallet after: ", seconds(150))) << client->output();
    EXPECT_EQ(client->Wait(), 0) << client->output();
  }
  ExpectTheCoinsMovedAsTheyWereTold({clients[0].get(), clients[1].get()}, before, server);
}

TEST_F(EndToEndTest, AClientKilledMidHandStartsAgainIsBackAtTheSameHandAndPlaysItToTheEnd) {
  ASSERT_NO_FATAL_FAILURE(StartServer());
  Pair clients{StartClient(1), StartClient(2)};
  const std::array<std::int64_t, 2> before = SilverWhenSeated(clients);
  // Killed once the hand is under way; its link is still half-alive on the server.
  ASSERT_TRUE(clients[0]->WaitFor("first turn to discard", seconds(60))) << clients[0]->output();
  clients[0]->Signal(SIGKILL);
  clients[0]->Wait();
  clients[0] = StartClient(1);
  ASSERT_TRUE(clients[0]->WaitFor("back at the hand; cards: ", seconds(60)))
      << clients[0]->output() << server->output();
  ASSERT_TRUE(clients[0]->WaitFor("; wallet", seconds(5)));
  const std::string shown = LineAfter(clients[0]->output(), "back at the hand; cards: ");
  ExpectThePairPlaysItOut(clients, before, *server);

  // The cards it came back to are the server's at that point of the hand's log.
  ASSERT_TRUE(server->WaitFor("hand ended", seconds(10)));
  const std::string inputs = LineAfter(server->output(), "snapshot after ");
  ASSERT_FALSE(inputs.empty()) << server->output();
  const std::size_t at = std::stoul(inputs);
  std::string text;
  for (int tries = 0; text.empty() && tries < 100; ++tries) {
    for (const auto& entry : std::filesystem::directory_iterator(dir / "server" / "hands")) {
      if (entry.path().extension() == ".log") {
        std::ifstream in(entry.path());
        text.assign(std::istreambuf_iterator<char>(in), {});
      }
    }
    if (text.empty()) std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  auto log = server::HandLog::Parse(text);
  ASSERT_TRUE(log) << log.error().message();
  ASSERT_LE(at, log->inputs().size());
  server::TableEngine engine = log->NewEngine();
  for (std::size_t n = 0; n < at; ++n) engine.Apply(log->inputs()[n]);
  // The client reads its cards a few frames after the snapshot: a record or two may follow.
  bool same = false;
  for (std::size_t n = at; !same && n <= std::min(at + 6, log->inputs().size()); ++n) {
    for (int seat = 0; seat < 2 && !same; ++seat) {
      std::vector<int> cards;
      for (const std::uint8_t c : engine.seat(seat).HandCards) {
        if (c != 0) cards.push_back(c);
      }
      std::sort(cards.begin(), cards.end());
      same = cards == HandOf(shown);
    }
    if (n < log->inputs().size()) engine.Apply(log->inputs()[n]);
  }
  EXPECT_TRUE(same) << shown << "\n" << server::HandReplay::Describe(*log);
  StopServerAndAudit();
}

// An app switch long enough for the link to drop: the scenes hear of the pause, the process is
// frozen past the point where the server dropped the link and the client's own link gives up
// at its first look, then thawed. The player sees the connection error, confirms it, signs in
// again and is back at the same hand, which it plays to the end.
TEST_F(EndToEndTest, AnAppSwitchThatOutlastsTheLinkEndsBackAtTheSameHand) {
  ASSERT_NO_FATAL_FAILURE(StartServer());
  Pair clients{StartClient(1, {"--reconnect"}), StartClient(2)};
  const std::array<std::int64_t, 2> before = SilverWhenSeated(clients);
  ASSERT_TRUE(clients[0]->WaitFor("first turn to discard", seconds(60))) << clients[0]->output();
  const std::size_t serverFrom = server->output().size();
  const auto frozenAt = std::chrono::steady_clock::now();
  clients[0]->Signal(SIGTSTP);
  ASSERT_TRUE(clients[0]->WaitFor("client: switched away", seconds(10))) << clients[0]->output();
  // The server drops the silent link within ENet's longest timeout (30 s); the client's link,
  // thawed later than that, gives up at once.
  ASSERT_TRUE(server->WaitFor(" left", seconds(40), serverFrom)) << server->output();
  std::this_thread::sleep_until(frozenAt + seconds(31));
  clients[0]->Signal(SIGCONT);
  ASSERT_TRUE(clients[0]->WaitFor("connection error: signing in again", seconds(30)))
      << clients[0]->output();
  ASSERT_TRUE(clients[0]->WaitFor("back at the hand; cards: ", seconds(60)))
      << clients[0]->output() << server->output();
  ExpectThePairPlaysItOut(clients, before, *server);
  StopServerAndAudit();
}

}  // namespace
}  // namespace mj::test
