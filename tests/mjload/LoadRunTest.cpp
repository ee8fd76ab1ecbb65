// mjload's clients in-process against the real server in-process: hands played through a
// lossy link with every wallet adding up, the same accounts signed in again from the state
// file, and a duplicated answer or a wallet off by a coin caught and failing the run.
#include <gtest/gtest.h>

#include <string>

#include "AccountFile.h"
#include "LoadRun.h"
#include "mjserver/ServerFixture.h"
#include "protocol/ServerCode.h"

namespace mj::test {
namespace {

using load::LoadOptions;
using load::LoadRun;
using load::LoadStats;

server::ServerConfig LoadConfig() {
  server::ServerConfig config = RunningServer::Config();
  config.botWaitMs = 200;
  // The clients share the loopback addresses: the per-address limits of a load run.
  config.maxSessionsPerAddress = 64;
  config.signInSessionsPerAddress = 64;
  config.accounts.newAccountWallet.silver = 1000000;
  return config;
}

LoadOptions Options(const RunningServer& server, double seconds) {
  LoadOptions o;
  o.servers.push_back({"127.0.0.1", server.Port(), server.key().publicKey()});
  o.clients = 6;
  o.threads = 2;
  o.seconds = seconds;
  o.opIntervalMs = 0;
  o.sourceAddresses = 3;
  return o;
}

TEST(LoadRun, PlaysHandsThroughALossyLinkAndSignsTheSameAccountsInAgain) {
  // Six clients over three source addresses: two an address, where one address would hold
  // only four of them.
  server::ServerConfig config = LoadConfig();
  config.maxSessionsPerAddress = 4;
  RunningServer server(config);
  ServerTestDir dir;
  LoadOptions options = Options(server, 4);
  options.dropPercent = 5;
  options.stateFile = dir / "accounts";
  for (int run = 0; run < 2; ++run) {
    auto report = LoadRun(options).Run(nullptr);
    ASSERT_TRUE(report) << report.error();
    EXPECT_GT(report->hands, 0) << "run " << run;
    EXPECT_TRUE(report->errors.empty()) << "run " << run << ": " << report->errors.begin()->first;
    EXPECT_FALSE(report->failed);
    EXPECT_EQ(report->logins, options.clients);
    EXPECT_GT(report->latency.count, 0u);
  }
  // The second run signed the first run's accounts in: nobody registered twice.
  auto accounts = load::AccountFile::Read(options.stateFile);
  ASSERT_TRUE(accounts);
  ASSERT_EQ(accounts->size(), 6u);
  for (const auto& a : *accounts) EXPECT_FALSE(a.password.empty()) << a.name;
  EXPECT_EQ(server.Logged("registered a device account"), 6u);
  auto faults = server.store().AuditLedger();
  ASSERT_TRUE(faults);
  EXPECT_TRUE(faults->empty()) << faults->front();
}

// A fault injected where the client reads its answers: each one must fail the run under its
// own kind, and nothing else.
TEST(LoadRun, CatchesADuplicatedAnswerAndAWalletThatDoesNotAddUp) {
  using SC = ServerCode;
  struct Case {
    const char* name;
    const char* kind;
    std::function<int(int, std::uint8_t, ParameterTable&)> tap;
  };
  int accessSeen = 0;
  const Case cases[] = {
      {"the login reply twice", LoadStats::kDuplicate,
       [](int client, std::uint8_t code, ParameterTable&) {
         return client == 0 && code == SC::Ev::kLoginResult ? 2 : 1;
       }},
      {"a coin more after a hand", LoadStats::kWallet,
       [&accessSeen](int client, std::uint8_t code, ParameterTable& t) {
         // The first 4/1 answers the bet-table request; each later one is a hand's release.
         if (client == 0 && code == SC::Ev::kBetTable && t.GetByte(0) == SC::BetTableEv::kAccess &&
             ++accessSeen >= 2) {
           t.Emplace<std::int32_t>(SC::AccessKey::kSilverCoin,
                                   *t.GetInt(SC::AccessKey::kSilverCoin) + 1);
         }
         return 1;
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RunningServer server(LoadConfig());
    LoadOptions options = Options(server, 3);
    options.clients = 2;
    LoadRun run(options);
    run.SetTap(c.tap);
    auto report = run.Run(nullptr);
    ASSERT_TRUE(report) << report.error();
    EXPECT_TRUE(report->failed);
    EXPECT_GE(report->errors[c.kind], 1);
    for (const auto& [kind, count] : report->errors) {
      EXPECT_TRUE(kind == c.kind) << kind << ": " << count;
    }
  }
}

}  // namespace
}  // namespace mj::test
