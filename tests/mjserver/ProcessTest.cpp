// The mjserver program itself: its first start makes the key pair, a later one loads it, a
// signal stops it cleanly, and a bad configuration stops it before it serves.
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

#include "server/TestDir.h"
#include "server/bots/BotMatch.h"

extern char** environ;

namespace mj::test {
namespace {

// One started program, filled by Spawn. Finish reaps pid and closes out, so each Running is
// finished once.
struct Running {
  pid_t pid = 0;
  FILE* out = nullptr;  // standard output and error together
};

// Starts args[0], which must be a path because posix_spawn does not search PATH. The argv pointers
// refer into args, so the strings must stay put until the call returns.
Running Spawn(const std::vector<std::string>& args) {
  int pipeFds[2];
  EXPECT_EQ(::pipe(pipeFds), 0);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, pipeFds[1], 1);
  posix_spawn_file_actions_adddup2(&actions, pipeFds[1], 2);
  posix_spawn_file_actions_addclose(&actions, pipeFds[0]);
  std::vector<char*> argv;
  for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  Running r;
  EXPECT_EQ(posix_spawn(&r.pid, argv[0], &actions, nullptr, argv.data(), environ), 0);
  posix_spawn_file_actions_destroy(&actions);
  ::close(pipeFds[1]);
  // The parent's write end has to be closed by now: if it stayed open, reading would not reach end
  // of file after the child exits and ReadUntil could hang.
  r.out = ::fdopen(pipeFds[0], "r");
  return r;
}

// Reads lines until one holds the text (or the output ends); all of them.
std::string ReadUntil(FILE* out, const std::string& text) {
  std::string all;
  char line[512];
  while (std::fgets(line, sizeof line, out) != nullptr) {
    all += line;
    if (std::string(line).find(text) != std::string::npos) break;
  }
  return all;
}

// Waits before closing out, so a child still shutting down does not write into a pipe without a
// reader. A child killed by the signal itself gives -1, which sets it apart from one that handled
// the signal and returned 0.
int Finish(Running& r) {
  int status = 0;
  ::waitpid(r.pid, &status, 0);
  std::fclose(r.out);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

std::string FileText(const std::string& path) {
  std::ifstream in(path);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

TEST(MjserverProgram, MakesItsKeyOnceLoadsItAfterAndStopsCleanlyOnASignal) {
  ServerTestDir dir;
  const std::string config = dir / "mjserver.conf";
  // Port 0 lets the system pick a free port. The temporary stream closes at the end of the
  // statement, so the file is complete before the program reads it.
  std::ofstream(config) << "port = 0\nweb_port = 0\ndata_dir = " << (dir / "data") << "\n";
  std::string firstKey;
  // Both rounds share one directory. An empty firstKey marks the first round, which must make the
  // key; the second must load it.
  for (const int signal : {SIGTERM, SIGINT}) {
    Running r = Spawn({MJSERVER, "--config", config});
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
      // An empty or missing key file would give an empty string, which find locates at position 0,
      // so the check fails rather than passing on nothing.
      EXPECT_EQ(out.find(secret.substr(0, 64)), std::string::npos);
    } else {
      EXPECT_EQ(key, firstKey);
    }
  }
}

TEST(MjserverProgram, ABadConfigurationNamesFileAndLineAndDoesNotServe) {
  ServerTestDir dir;
  const std::string config = dir / "mjserver.conf";
  // The bad value sits on the second line, hence the 2 in the expected message.
  std::ofstream(config) << "port = 0\nmax_stake = lots\n";
  Running r = Spawn({MJSERVER, "--config", config});
  const std::string out = ReadUntil(r.out, "\n");
  EXPECT_NE(out.find(config + ":2: 'max_stake'"), std::string::npos) << out;
  EXPECT_EQ(Finish(r), 2);
}

TEST(MjserverProgram, GrantsTheOperatorRoleOnlyToAnExistingAccount) {
  ServerTestDir dir;
  const std::string config = dir / "mjserver.conf";
  std::ofstream(config) << "data_dir = " << (dir / "data") << "\n";
  std::filesystem::create_directories(dir / "data");
  Running r = Spawn({MJSERVER, "admin", "grant-operator", "nobody", "--config", config});
  const std::string out = ReadUntil(r.out, "\n");
  EXPECT_NE(out.find("no account is named nobody"), std::string::npos) << out;
  EXPECT_EQ(Finish(r), 1);
}

// A hand's log, played back by the program move by move; a file that is no log is refused.
TEST(MjserverProgram, ReplaysAHandLogMoveByMove) {
  ServerTestDir dir;
  SeedRandom::Seed seed{};
  seed[0] = 42;
  server::test::BotMatch match(seed, {.stake = 2});
  match.Play();
  ASSERT_TRUE(match.engine.Ended());
  const std::string path = dir / "hand.log";
  std::ofstream(path) << match.log.Text();
  Running r = Spawn({MJSERVER, "replay", path});
  // The text is not expected to hold this byte, so the call reads to the end of the output and
  // empties the pipe before Finish waits.
  std::string out = ReadUntil(r.out, "\x01");
  EXPECT_EQ(Finish(r), 0);
  EXPECT_NE(out.find("seat 0 is dealt"), std::string::npos) << out;
  EXPECT_NE(out.find("discards"), std::string::npos) << out;
  // A negative winner means a drawn hand, so the expected line follows how this seed played out.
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
