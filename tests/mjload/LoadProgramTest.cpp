// The mjload program against the mjserver program on ephemeral loopback ports: a lossy run
// with the ledger audit clean and status 0, and a server that falls silent mid-run reported
// as every client's connection error rather than a hang.
#include <gtest/gtest.h>
#include <signal.h>

#include <fstream>
#include <regex>
#include <sstream>
#include <string>

#include "mjserver/Process.h"
#include "server/TestDir.h"

namespace mj::test {
namespace {

struct Server {
  std::string config;
  Running process;
  std::string port;
  std::string key;
};

Server StartServer(const ServerTestDir& dir) {
  Server s;
  s.config = dir / "mjserver.conf";
  std::ofstream(s.config) << "port = 0\nweb_enabled = false\nworkers = 2\nbot_wait_ms = 200\n"
                          << "max_sessions_per_address = 64\nsign_in_sessions_per_address = 64\n"
                          << "new_account_silver = 1000000\ndata_dir = " << (dir / "data") << "\n";
  s.process = Spawn({MJSERVER, "--config", s.config});
  const std::string out = ReadUntil(s.process.out, "ready port=");
  std::smatch m;
  EXPECT_TRUE(std::regex_search(out, m, std::regex("ready port=([0-9]+)"))) << out;
  s.port = m[1];
  std::ifstream in(dir / "data/server_public_key");
  in >> s.key;
  return s;
}

// Reads the rest of the output and the status.
std::pair<std::string, int> Wait(Running& r) {
  std::string all;
  char line[512];
  while (std::fgets(line, sizeof line, r.out) != nullptr) all += line;
  return {all, Finish(r)};
}

TEST(MjloadProgram, PlaysThroughALossyLinkAndTheAuditIsClean) {
  ServerTestDir dir;
  Server server = StartServer(dir);
  Running load =
      Spawn({MJLOAD, "--server", "127.0.0.1:" + server.port + ":" + server.key, "--clients", "6",
             "--threads", "2", "--seconds", "4", "--op-interval-ms", "0", "--drop", "5", "--quiet",
             "--audit", std::string(MJSERVER) + " audit --config " + server.config});
  const auto [out, status] = Wait(load);
  EXPECT_EQ(status, 0) << out;
  EXPECT_NE(out.find("errors: none"), std::string::npos) << out;
  EXPECT_NE(out.find("ledger clean"), std::string::npos) << out;
  std::smatch m;
  ASSERT_TRUE(std::regex_search(out, m, std::regex("hands completed: ([0-9]+)"))) << out;
  EXPECT_GT(std::stoi(m[1]), 0) << out;
  ::kill(server.process.pid, SIGTERM);
  Wait(server.process);
}

TEST(MjloadProgram, AServerThatFallsSilentIsEveryClientsConnectionError) {
  ServerTestDir dir;
  Server server = StartServer(dir);
  Running load =
      Spawn({MJLOAD, "--server", "127.0.0.1:" + server.port + ":" + server.key, "--clients", "4",
             "--threads", "2", "--seconds", "40", "--op-interval-ms", "0"});
  // Stopped once the clients have signed in: no answer, no disconnect, nothing.
  ReadUntil(load.out, "signed in 4/4");
  ::kill(server.process.pid, SIGSTOP);
  const auto [out, status] = Wait(load);
  EXPECT_NE(out.find("errors: connection error: 4"), std::string::npos) << out;
  EXPECT_EQ(out.find("lost answer"), std::string::npos) << out;
  EXPECT_EQ(status, 0) << out;
  ::kill(server.process.pid, SIGKILL);
  ::kill(server.process.pid, SIGCONT);
  Wait(server.process);
}

}  // namespace
}  // namespace mj::test
