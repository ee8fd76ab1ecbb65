// What only the PostgreSQL store has: its connection, and migrations that servers starting at
// once run exactly once. The behaviour both stores share is StoreTest's.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "server/PgTestDatabase.h"
#include "server/store/PgStore.h"

// libpqxx 6.4 drops a libpq result when it finds its connection broken (the dropped-connection
// test below): a leak of the library, not of the store, so the leak checker is told to pass it.
extern "C" const char* __lsan_default_suppressions() { return "leak:PQmakeEmptyPGresult\n"; }

namespace mj::server {
namespace {

TEST(PgStore, ServersStartingAtOnceMigrateOnce) {
  if (test::PgTestUrl().empty()) GTEST_SKIP() << test::kNoPgMessage;
  test::PgTestDatabase db;
  constexpr int kServers = 8;
  std::atomic<int> ready{0};
  std::vector<Result<std::unique_ptr<PgStore>>> opened;
  for (int s = 0; s < kServers; ++s) opened.emplace_back(Error("not run"));
  std::vector<std::thread> threads;
  for (int s = 0; s < kServers; ++s) {
    threads.emplace_back([&, s] {
      ++ready;
      while (ready.load() < kServers) std::this_thread::yield();
      opened[static_cast<std::size_t>(s)] = PgStore::Open(db.url(), 1);
    });
  }
  for (auto& t : threads) t.join();
  for (auto& store : opened) {
    ASSERT_TRUE(store) << store.error();
    EXPECT_EQ(*(*store)->SchemaVersion(), 2);
  }
  auto account = (*opened[0])->CreateAccount({0, "a", "A", AccountKind::kDevice, "h", false, {}});
  ASSERT_TRUE(account) << account.error();
  opened.clear();
  // Opened again, nothing is migrated twice and the rows are kept.
  auto again = PgStore::Open(db.url(), 1);
  ASSERT_TRUE(again) << again.error();
  EXPECT_TRUE(*(*again)->FindAccount("a"));
}

TEST(PgStore, AStoreNewerThanTheServerIsRefused) {
  if (test::PgTestUrl().empty()) GTEST_SKIP() << test::kNoPgMessage;
  test::PgTestDatabase db;
  ASSERT_TRUE(PgStore::Open(db.url(), 1));
  db.Exec("UPDATE schema_version SET version = 99");
  auto opened = PgStore::Open(db.url(), 1);
  ASSERT_FALSE(opened);
  EXPECT_NE(opened.error().message().find("schema version 99"), std::string::npos)
      << opened.error();
}

// A connection the database drops (a restart, an administrator) is replaced at the next call:
// the call that met it runs again on a new one, as nothing of it was committed.
TEST(PgStore, AConnectionTheDatabaseDroppedIsReplacedAtTheNextCall) {
  if (test::PgTestUrl().empty()) GTEST_SKIP() << test::kNoPgMessage;
  test::PgTestDatabase db;
  auto store = PgStore::Open(db.url(), 1);
  ASSERT_TRUE(store) << store.error();
  auto made =
      (*store)->CreateAccount({0, "a", "A", AccountKind::kDevice, "h", false, {5, 0, 0, 0}});
  ASSERT_TRUE(made) << made.error();
  for (int round = 0; round < 2; ++round) {
    db.Exec(
        "SELECT pg_terminate_backend(pid) FROM pg_stat_activity "
        "WHERE datname = current_database() AND pid <> pg_backend_pid()");
    WalletChange change;
    change.silver = 1;
    auto after = (*store)->ChangeWallet(made->id, change);
    ASSERT_TRUE(after) << after.error();
    EXPECT_EQ(after->silver, 6 + round);
  }
  EXPECT_EQ(*(*store)->AuditLedger(), std::vector<std::string>());
}

// The connection string may hold a password: a store that cannot connect says why without it.
TEST(PgStore, AFailedConnectionNeverShowsTheConnectionString) {
  const std::string url =
      "postgresql://mj:pw-s3cret@/mj?host=/nonexistent/mj-socket-dir&connect_timeout=2";
  auto opened = PgStore::Open(url, 1);
  ASSERT_FALSE(opened);
  const std::string message = opened.error().message();
  EXPECT_NE(message.find("cannot connect to the PostgreSQL store"), std::string::npos) << message;
  EXPECT_EQ(message.find("pw-s3cret"), std::string::npos) << message;
}

}  // namespace
}  // namespace mj::server
