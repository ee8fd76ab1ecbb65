// What only the SQLite store has: its file's schema version. The behaviour both stores share is
// StoreTest's.
#include <gtest/gtest.h>

#include "StoreFixture.h"
#include "server/TestDir.h"
#include "server/store/SqliteStore.h"

namespace mj::server {
namespace {

std::unique_ptr<SqliteStore> OpenStore(const std::string& path) {
  // A failed open is recorded without stopping the caller, which then gets null.
  auto store = SqliteStore::Open(path);
  EXPECT_TRUE(store) << store.error();
  return store ? std::move(store).value() : nullptr;
}

using test::NewAccount;

TEST(SqliteStore, MigratesAFreshFileAndKeepsItsRowsWhenOpenedAgain) {
  test::ServerTestDir dir;
  AccountId id = 0;
  {
    auto store = OpenStore(dir / "s.db");
    EXPECT_EQ(store->SchemaVersion(), 5);
    auto made = store->CreateAccount(NewAccount("a"));
    ASSERT_TRUE(made) << made.error();
    id = made->id;
  }
  auto store = OpenStore(dir / "s.db");
  EXPECT_EQ(store->SchemaVersion(), 5);
  auto found = store->FindAccountById(id);
  ASSERT_TRUE(found && *found);
  EXPECT_EQ((*found)->name, "a");
  EXPECT_EQ((*found)->wallet.silver, 1000);
}

}  // namespace
}  // namespace mj::server
