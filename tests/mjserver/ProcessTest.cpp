// The mjserver program itself: its first start makes the key pair, a later one loads it, a
// signal stops it cleanly, and a bad configuration stops it before it serves.
#include <gtest/gtest.h>
#include <httplib.h>
#include <signal.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

#include "Process.h"
#include "server/PgTestDatabase.h"
#include "server/TestDir.h"
#include "server/bots/BotMatch.h"

namespace mj::test {
namespace {

// A file that cannot be opened gives an empty string and no error, so callers find a missing file
// through what they check in the text.
std::string FileText(const std::string& path) {
  std::ifstream in(path);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// Both runs share one data directory, which is how the second finds the first one's key pair. Each
// run is stopped by a different signal, and an empty firstKey marks the first run.
TEST(MjserverProgram, MakesItsKeyOnceLoadsItAfterAndStopsCleanlyOnASignal) {
  ServerTestDir dir;
  const std::string config = dir / "mjserver.conf";
  // The unnamed stream closes at the end of the statement, so the file is complete on disk before
  // the program is started. Port 0 lets the system pick free ports.
  std::ofstream(config) << "port = 0\nweb_port = 0\ndata_dir = " << (dir / "data") << "\n";
  std::string firstKey;
  for (const int signal : {SIGTERM, SIGINT}) {
    Running r = Spawn({MJSERVER, "--config", config});
    // Waiting for the ready line means the signal reaches a program that is already serving, and
    // the text read so far holds the message about the key pair.
    const std::string out = ReadUntil(r.out, "ready port=");
    EXPECT_NE(out.find(firstKey.empty() ? "made a new key pair" : "loaded the key pair"),
              std::string::npos)
        << out;
    ::kill(r.pid, signal);
    const std::string rest = ReadUntil(r.out, "stopped");
    EXPECT_NE(rest.find("stopped"), std::string::npos) << rest;
    EXPECT_EQ(Finish(r), 0);
    const std::string key = FileText(dir / "data/server_public_key");
    EXPECT_EQ(key.size(), 65u);
    if (firstKey.empty()) {
      firstKey = key;
      // The secret never reaches the output.
      const std::string secret = FileText(dir / "data/server.key");
      EXPECT_EQ(out.find(secret.substr(0, 64)), std::string::npos);
    } else {
      // The second start has to leave the public key file exactly as it was.
      EXPECT_EQ(key, firstKey);
    }
  }
}

// The program's web host serves /metrics unless the configuration turns it off.
TEST(MjserverProgram, ServesMetricsOnItsWebHostUnlessTurnedOff) {
  // The setting is written out in both rounds, so the default is not what is tested here.
  for (const bool enabled : {true, false}) {
    SCOPED_TRACE(enabled);
    ServerTestDir dir;
    const std::string config = dir / "mjserver.conf";
    std::ofstream(config) << "port = 0\nweb_port = 0\ndata_dir = " << (dir / "data")
                          << "\nmetrics_enabled = " << (enabled ? "true" : "false") << "\n";
    Running r = Spawn({MJSERVER, "--config", config});
    const std::string out = ReadUntil(r.out, "ready port=");
    const std::string from = "web host on http://127.0.0.1:";
    const auto at = out.find(from);
    ASSERT_NE(at, std::string::npos) << out;
    // The port is known only from the program's output, and its line has to come before the ready
    // line to be in the text read. stoi stops at the first character that is no digit, so whatever
    // follows the port does no harm.
    httplib::Client web("127.0.0.1", std::stoi(out.substr(at + from.size())));
    auto res = web.Get("/metrics");
    ASSERT_TRUE(res);
    EXPECT_EQ(res->status, enabled ? 200 : 404);
    // The counter is on the page at 0 before anyone has logged in; with metrics off the body must
    // not hold it.
    EXPECT_EQ(res->body.find("mjserver_logins_total{outcome=\"ok\"} 0\n") != std::string::npos,
              enabled);
    // Turning metrics off takes away only that page: the version file is served in both rounds.
    auto ver = web.Get("/mahjong/ver.json");
    ASSERT_TRUE(ver);
    EXPECT_EQ(ver->status, 200);
    ::kill(r.pid, SIGTERM);
    ReadUntil(r.out, "stopped");
    EXPECT_EQ(Finish(r), 0);
  }
}

TEST(MjserverProgram, ABadConfigurationNamesFileAndLineAndDoesNotServe) {
  ServerTestDir dir;
  const std::string config = dir / "mjserver.conf";
  std::ofstream(config) << "port = 0\nmax_stake = lots\n";
  Running r = Spawn({MJSERVER, "--config", config});
  const std::string out = ReadUntil(r.out, "\n");
  // The bad value stands on the file's second line, hence ":2:". Reading stopped at the first
  // newline, so the complaint has to be the first line the program prints.
  EXPECT_NE(out.find(config + ":2: 'max_stake'"), std::string::npos) << out;
  // A bad configuration exits with 2, while a command that ran and failed exits with 1, as in the
  // tests below.
  EXPECT_EQ(Finish(r), 2);
}

TEST(MjserverProgram, GrantsTheOperatorRoleOnlyToAnExistingAccount) {
  ServerTestDir dir;
  const std::string config = dir / "mjserver.conf";
  std::ofstream(config) << "data_dir = " << (dir / "data") << "\n";
  // No server has run on this directory, so the test makes it for the admin command.
  std::filesystem::create_directories(dir / "data");
  Running r = Spawn({MJSERVER, "admin", "grant-operator", "nobody", "--config", config});
  const std::string out = ReadUntil(r.out, "\n");
  EXPECT_NE(out.find("no account is named nobody"), std::string::npos) << out;
  EXPECT_EQ(Finish(r), 1);
}

// On a PostgreSQL store: it migrates, serves and stops, and the admin and audit commands work on
// the same store; the connection string, which may hold a password, is never printed.
TEST(MjserverProgram, ServesAndAuditsAPostgresStoreWithoutPrintingItsUrl) {
  // Needs a PostgreSQL server to test against; without a configured URL the test is skipped, not
  // failed.
  if (PgTestUrl().empty()) GTEST_SKIP() << kNoPgMessage;
  PgTestDatabase db;
  ServerTestDir dir;
  const std::string config = dir / "mjserver.conf";
  std::ofstream(config) << "port = 0\nweb_port = 0\nworkers = 2\nstore = postgres\n"
                        << "postgres_url = \"" << db.url() << "\"\ndata_dir = " << (dir / "data")
                        << "\n";
  Running r = Spawn({MJSERVER, "--config", config});
  const std::string out = ReadUntil(r.out, "ready port=");
  // The number of connections follows from workers = 2 in the configuration.
  EXPECT_NE(out.find("store: PostgreSQL, 2 connections"), std::string::npos) << out;
  ::kill(r.pid, SIGTERM);
  // Joins the output from start to stop, so the search for the URL covers the whole run.
  const std::string rest = out + ReadUntil(r.out, "stopped");
  EXPECT_EQ(Finish(r), 0);
  EXPECT_EQ(rest.find(db.url()), std::string::npos) << rest;
  Running grant = Spawn({MJSERVER, "admin", "grant-operator", "nobody", "--config", config});
  EXPECT_NE(ReadUntil(grant.out, "\n").find("no account is named nobody"), std::string::npos);
  EXPECT_EQ(Finish(grant), 1);
  // The rows are written straight into the tables, past the server: the wallet gets 5 silver with
  // no ledger entry behind it, which the audit must report. The wallet's account_id 1 relies on
  // this being the first account in a fresh database.
  db.Exec("INSERT INTO accounts (name, nickname, kind, password_hash) VALUES ('a', 'A', 0, '')");
  db.Exec("INSERT INTO wallets (account_id, silver, gold, red_gems) VALUES (1, 5, 0, 0)");
  Running audit = Spawn({MJSERVER, "audit", "--config", config});
  // If "ledger clean" never appears, this reads to the end of the output and so collects the
  // faults.
  const std::string faults = ReadUntil(audit.out, "ledger clean");
  EXPECT_NE(faults.find("account 1: no single opening grant"), std::string::npos) << faults;
  EXPECT_EQ(Finish(audit), 1);
}

// A hand's log, played back by the program move by move; a file that is no log is refused.
TEST(MjserverProgram, ReplaysAHandLogMoveByMove) {
  ServerTestDir dir;
  SeedRandom::Seed seed{};
  // A fixed seed deals the same hand on every run.
  seed[0] = 42;
  server::test::BotMatch match(seed, {.stake = 2});
  match.Play();
  ASSERT_TRUE(match.engine.Ended());
  const std::string path = dir / "hand.log";
  std::ofstream(path) << match.log.Text();
  Running r = Spawn({MJSERVER, "replay", path});
  // This byte is not expected in the output, so the whole replay is read up to its end.
  std::string out = ReadUntil(r.out, "\x01");
  EXPECT_EQ(Finish(r), 0);
  EXPECT_NE(out.find("seat 0 is dealt"), std::string::npos) << out;
  EXPECT_NE(out.find("discards"), std::string::npos) << out;
  // A negative winner means a drawn hand. The text to look for follows from the match itself, so
  // the test holds for either ending.
  const bool won = match.engine.outcome().winner >= 0;
  EXPECT_NE(out.find(won ? " receives " : "the hand is drawn"), std::string::npos) << out;

  const std::string bad = dir / "bad.log";
  std::ofstream(bad) << "not a log\n";
  Running refused = Spawn({MJSERVER, "replay", bad});
  out = ReadUntil(refused.out, "\n");
  EXPECT_EQ(Finish(refused), 1);
  EXPECT_NE(out.find("not a hand log"), std::string::npos) << out;
}

}  // namespace
}  // namespace mj::test
