/*
 * Checks how settings text becomes a ServerConfig and how a key file is made and read back. The
 * config tests hand text and a file name straight to Parse, then judge success by the fields and
 * failure by the exact error message. The key test uses a real file in a temporary directory,
 * because permissions and a second load are what it is about.
 */
#include <gtest/gtest.h>

#include <fstream>

#include "KeyFile.h"
#include "ServerConfig.h"
#include "server/TestDir.h"

namespace mj::server {
namespace {

TEST(ServerConfig, ReadsKeysAndReportsEachBadLineWithFileAndLine) {
  // Spaces around a key and its value are dropped, and so are the quotes around the message.
  auto config = ServerConfig::Parse(
      "# a comment\n"
      "\n"
      "port = 7100\n"
      "  service_message = \"closed for the night\"  \n"
      "tournament_awards = 500, 200\n"
      "lottery_prizes = 0:9, 800:1\n"
      "gift_event = yes\n",
      "mj.conf");
  ASSERT_TRUE(config) << config.error();
  EXPECT_EQ(config->port, 7100);
  EXPECT_EQ(config->web.mes, "closed for the night");
  EXPECT_EQ(config->tournament.awards, (std::vector<std::int64_t>{500, 200}));
  ASSERT_EQ(config->lobby.lotteryPrizes.size(), 2u);
  // The number before the colon is the prize: "800:1" is read as 800 red gems with weight 1.
  EXPECT_EQ(config->lobby.lotteryPrizes[1].redGems, 800);
  EXPECT_TRUE(config->giftEvent);
  EXPECT_EQ(config->store, ServerConfig::StoreKind::kSqlite);
  // ver.json hands out the game port unless told otherwise.
  ASSERT_EQ(config->web.endpoints.size(), 1u);
  EXPECT_EQ(config->web.endpoints[0].port, 7100);

  struct Case {
    const char* text;
    const char* error;
  } cases[] = {
      {"port = 7100\nprot = 1\n", "mj.conf:2: unknown key 'prot'"},
      {"\n\nport\n", "mj.conf:3: expected key = value"},
      {"port = 70000\n", "mj.conf:1: 'port' is not an integer in range"},
      {"port = 12ab\n", "mj.conf:1: 'port' is not an integer in range"},
      {"max_sessions = 4080\n", "mj.conf:1: 'max_sessions' is not an integer in range"},
      {"port = 1\nport = 2\n", "mj.conf:2: 'port' is set twice"},
      {"web_enabled = maybe\n", "mj.conf:1: 'web_enabled' is not true or false"},
      {"tournament_awards = 5,-1\n",
       "mj.conf:1: 'tournament_awards' is not a list of non-negative integers"},
      {"lottery_prizes = 5\n", "mj.conf:1: 'lottery_prizes' is not a list of gems:weight"},
      // A limit the beat cannot keep would let another server take live accounts.
      {"heartbeat_s = 30\nheartbeat_limit_s = 30\n",
       "mj.conf: 'heartbeat_limit_s' must be longer than 'heartbeat_s'"},
      {"store = mysql\n", "mj.conf:1: 'store' is not sqlite or postgres"},
      {"store = postgres\n", "mj.conf: 'store = postgres' needs 'postgres_url'"},
  };
  for (const Case& c : cases) {
    auto bad = ServerConfig::Parse(c.text, "mj.conf");
    ASSERT_FALSE(bad) << c.text;
    EXPECT_EQ(bad.error().message(), c.error);
  }
}

TEST(KeyFile, MakesAKeyPairOnceOwnerOnlyAndLoadsTheSameAfter) {
  test::ServerTestDir dir;
  const std::string path = dir / "keys/server.key";
  auto made = KeyFile::LoadOrCreate(path);
  ASSERT_TRUE(made) << made.error();
  EXPECT_TRUE(made->created);
  // Masking with all also keeps the set-id and sticky bits in the comparison, so the mode must be
  // exactly 0600.
  EXPECT_EQ(std::filesystem::status(path).permissions() & std::filesystem::perms::all,
            std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
  auto loaded = KeyFile::LoadOrCreate(path);
  ASSERT_TRUE(loaded);
  EXPECT_FALSE(loaded->created);
  EXPECT_EQ(loaded->keyPair.publicKey(), made->keyPair.publicKey());

  // The temporary stream truncates the file and closes at the end of the statement, so the bad
  // text is in place before the load. A damaged file must give an error, not a fresh key pair.
  std::ofstream(path) << "not hex at all\n";
  auto broken = KeyFile::LoadOrCreate(path);
  ASSERT_FALSE(broken);
  EXPECT_EQ(broken.error().message().find("not hex"), std::string::npos);  // never echoed
}

}  // namespace
}  // namespace mj::server
