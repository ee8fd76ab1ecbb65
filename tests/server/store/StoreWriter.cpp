// Changes one wallet by +1 silver coin, forever, and prints each committed change's count, so
// that a test can kill it in the middle of a write. usage: mj_store_writer STORE ACCOUNT, where
// STORE is a SQLite file or a PostgreSQL connection string ("postgresql://...").
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "server/store/PgStore.h"
#include "server/store/SqliteStore.h"

int main(int argc, char** argv) {
  if (argc != 3) return 2;
  const std::string target = argv[1];
  std::unique_ptr<mj::server::Store> store;
  if (target.rfind("postgres", 0) == 0) {
    auto opened = mj::server::PgStore::Open(target, 1);
    if (!opened) return 1;
    store = std::move(opened).value();
  } else {
    auto opened = mj::server::SqliteStore::Open(target);
    if (!opened) return 1;
    store = std::move(opened).value();
  }
  const auto account = std::strtoll(argv[2], nullptr, 10);
  mj::server::WalletChange change;
  change.silver = 1;
  change.reason = "hand";
  for (long n = 1;; ++n) {
    if (!store->ChangeWallet(account, change)) return 1;
    std::printf("%ld\n", n);
    std::fflush(stdout);
  }
}
