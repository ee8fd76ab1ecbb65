// Changes one wallet by +1 silver coin, forever, and prints each committed change's count, so
// that a test can kill it in the middle of a write. usage: mj_store_writer DATABASE ACCOUNT
#include <cstdio>
#include <cstdlib>
#include <string>

#include "server/store/SqliteStore.h"

int main(int argc, char** argv) {
  if (argc != 3) return 2;
  auto store = mj::server::SqliteStore::Open(argv[1]);
  if (!store) return 1;
  const auto account = std::strtoll(argv[2], nullptr, 10);
  mj::server::WalletChange change;
  change.silver = 1;
  change.reason = "hand";
  for (long n = 1;; ++n) {
    if (!(*store)->ChangeWallet(account, change)) return 1;
    std::printf("%ld\n", n);
    std::fflush(stdout);
  }
}
