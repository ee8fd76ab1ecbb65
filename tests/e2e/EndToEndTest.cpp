// The game as it runs: mjserver and two headless clients with the automatic player, as
// processes on loopback, meeting at the same stake.
#include <gtest/gtest.h>
#include <signal.h>

#include <array>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "app/TempDir.h"
#include "e2e/ChildProcess.h"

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

class EndToEndTest : public ::testing::Test {
 protected:
  // mjserver on ephemeral ports over the data directory; a bot waits long enough for two
  // clients to meet each other.
  void StartServer() {
    const std::filesystem::path config = dir / "mjserver.conf";
    std::ofstream(config) << "port = 0\nweb_port = 0\ndata_dir = \"" << (dir / "server").string()
                          << "\"\nbot_wait_ms = 60000\nboard_message = \"e2e\"\n";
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
  std::unique_ptr<ChildProcess> StartClient(int n) {
    return std::make_unique<ChildProcess>(
        std::vector<std::string>{MJ_CLIENT_PROGRAM, "--headless", "--autoplay", "--set",
                                 "data_dir=" + (dir / ("client" + std::to_string(n))).string(),
                                 "--set", "server_public_key=" + key, "--set", "web_host=" + web,
                                 "--set", "ads_interstitial_seconds=1"});
  }

  TempDir dir;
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
  // Both read the same hand: one player's win is the other's loss.
  const auto won = [&](std::size_t i) {
    return clients[i]->output().find("(the player won)") != std::string::npos;
  };
  const auto drawn = [&](std::size_t i) {
    return clients[i]->output().find("(a drawn hand)") != std::string::npos;
  };
  EXPECT_EQ(drawn(0), drawn(1));
  if (!drawn(0)) {
    EXPECT_NE(won(0), won(1)) << clients[0]->output() << clients[1]->output();
  }
  // They met each other, so no bot took a seat.
  EXPECT_EQ(server->output().find("seated with a bot"), std::string::npos) << server->output();
  server->Signal(SIGTERM);
  EXPECT_EQ(server->Wait(), 0) << server->output();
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
  server->Signal(SIGTERM);
  EXPECT_EQ(server->Wait(), 0) << server->output();
}

}  // namespace
}  // namespace mj::test
