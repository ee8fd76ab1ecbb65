#pragma once

#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "server/PgTestDatabase.h"
#include "server/TestDir.h"
#include "server/store/PgStore.h"
#include "server/store/SqliteStore.h"

extern char** environ;

namespace mj::test {

inline server::Account NewAccount(const std::string& name, std::int64_t silver = 1000) {
  server::Account a;
  a.name = name;
  a.nickname = "guest1";
  a.passwordHash = "hash";
  a.wallet.silver = silver;
  return a;
}

// A store of the kind the test's parameter names ("sqlite" or "postgres"), fresh for the test;
// a PostgreSQL test skips when MJ_TEST_PG_URL is not set.
class StoreTest : public ::testing::TestWithParam<const char*> {
 protected:
  void SetUp() override {
    if (Pg() && PgTestUrl().empty()) GTEST_SKIP() << kNoPgMessage;
  }
  void TearDown() override {
    second_.reset();
    store_.reset();
    db_.reset();
    dir_.reset();
  }

  bool Pg() const { return std::string(GetParam()) == "postgres"; }

  // A new, empty store in place of the one before.
  server::Store& Fresh() {
    TearDown();
    if (Pg()) {
      db_ = std::make_unique<PgTestDatabase>();
    } else {
      dir_ = std::make_unique<ServerTestDir>();
    }
    return Reopen();
  }
  // The same data, opened again.
  server::Store& Reopen() {
    store_.reset();
    store_ = Open();
    return *store_;
  }
  // A second store on the same data, as another server would open it.
  server::Store& Second() {
    second_ = Open();
    return *second_;
  }
  void Close() {
    second_.reset();
    store_.reset();
  }
  // The file or the connection string.
  std::string Target() const { return Pg() ? db_->url() : *dir_ / "s.db"; }
  // Runs SQL on the data behind the store's back, as a faulty writer would.
  void Spoil(const std::string& sql) {
    Close();
    if (Pg()) {
      db_->Exec(sql);
      return;
    }
    sqlite3* raw = nullptr;
    ASSERT_EQ(sqlite3_open(Target().c_str(), &raw), SQLITE_OK);
    EXPECT_EQ(sqlite3_exec(raw, sql.c_str(), nullptr, nullptr, nullptr), SQLITE_OK) << sql;
    sqlite3_close(raw);
  }

 private:
  std::unique_ptr<server::Store> Open() {
    if (Pg()) {
      auto opened = server::PgStore::Open(Target(), 4);
      EXPECT_TRUE(opened) << opened.error();
      return opened ? std::move(opened).value() : nullptr;
    }
    auto opened = server::SqliteStore::Open(Target());
    EXPECT_TRUE(opened) << opened.error();
    return opened ? std::move(opened).value() : nullptr;
  }

  std::unique_ptr<ServerTestDir> dir_;
  std::unique_ptr<PgTestDatabase> db_;
  std::unique_ptr<server::Store> store_;
  std::unique_ptr<server::Store> second_;
};

// Starts the writer (mj_store_writer) on the store with its output on a pipe; kills it after it
// has committed `after` changes, at whatever point of the next one it has reached.
inline void KillWriterMidWrite(const std::string& target, server::AccountId id, long after) {
  int out[2];
  ASSERT_EQ(::pipe(out), 0);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, out[1], 1);
  posix_spawn_file_actions_addclose(&actions, out[0]);
  const std::string account = std::to_string(id);
  std::string program = MJ_STORE_WRITER;
  std::string where = target;
  char* argv[] = {program.data(), where.data(), const_cast<char*>(account.c_str()), nullptr};
  pid_t pid = 0;
  ASSERT_EQ(posix_spawn(&pid, argv[0], &actions, nullptr, argv, environ), 0);
  posix_spawn_file_actions_destroy(&actions);
  ::close(out[1]);
  FILE* lines = ::fdopen(out[0], "r");
  long committed = 0;
  char line[32];
  while (committed < after && std::fgets(line, sizeof line, lines) != nullptr) {
    committed = std::strtol(line, nullptr, 10);
  }
  ::kill(pid, SIGKILL);
  int status = 0;
  ::waitpid(pid, &status, 0);
  std::fclose(lines);
  EXPECT_GE(committed, after);
}

}  // namespace mj::test
