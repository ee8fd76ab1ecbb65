// Wallet changes and hand settlements per second on SqliteStore and PgStore, from one thread
// and from eight (each thread on accounts of its own, as players at different tables are).
// SQLite serialises every call on its one connection; PostgreSQL runs them on a pool.
#include <benchmark/benchmark.h>

#include <memory>
#include <mutex>
#include <string>

#include "server/PgTestDatabase.h"
#include "server/TestDir.h"
#include "server/store/PgStore.h"
#include "server/store/SqliteStore.h"

namespace mj::server {
namespace {

constexpr int kMaxThreads = 8;

struct Bench {
  std::unique_ptr<test::ServerTestDir> dir;
  std::unique_ptr<test::PgTestDatabase> db;
  std::unique_ptr<Store> store;
  AccountId accounts[2 * kMaxThreads] = {};
};

// Opened once per kind and kept for every run; null when the kind cannot run here.
Bench* Get(bool pg) {
  static Bench benches[2];
  static std::once_flag once[2];
  Bench& b = benches[pg ? 1 : 0];
  std::call_once(once[pg ? 1 : 0], [&b, pg] {
    if (pg) {
      if (test::PgTestUrl().empty()) return;
      b.db = std::make_unique<test::PgTestDatabase>();
      auto opened = PgStore::Open(b.db->url(), kMaxThreads);
      if (opened) b.store = std::move(opened).value();
    } else {
      b.dir = std::make_unique<test::ServerTestDir>();
      auto opened = SqliteStore::Open(*b.dir / "bench.db");
      if (opened) b.store = std::move(opened).value();
    }
    if (!b.store) return;
    for (int i = 0; i < 2 * kMaxThreads; ++i) {
      Account a;
      a.name = "bench-" + std::to_string(i);
      a.nickname = "bench";
      a.wallet.silver = 1'000'000'000;
      b.accounts[i] = b.store->CreateAccount(a)->id;
    }
  });
  return b.store ? &b : nullptr;
}

void WalletChanges(benchmark::State& state, bool pg) {
  Bench* b = Get(pg);
  if (b == nullptr) {
    state.SkipWithError("no PostgreSQL: set MJ_TEST_PG_URL (scripts/bench does)");
    return;
  }
  const AccountId id = b->accounts[state.thread_index()];
  WalletChange change;
  change.silver = 1;
  change.reason = "bench";
  for (auto _ : state) {
    if (!b->store->ChangeWallet(id, change)) state.SkipWithError("the change failed");
  }
  state.SetItemsProcessed(state.iterations());
}

void Settlements(benchmark::State& state, bool pg) {
  Bench* b = Get(pg);
  if (b == nullptr) {
    state.SkipWithError("no PostgreSQL: set MJ_TEST_PG_URL (scripts/bench does)");
    return;
  }
  HandResult hand;
  hand.seats = {b->accounts[state.thread_index()], b->accounts[kMaxThreads + state.thread_index()]};
  hand.amount = 30;
  hand.note = "bench";
  int n = 0;
  for (auto _ : state) {
    hand.winner = n++ % 2;  // back and forth: the wallets stay where they were
    if (!b->store->SettleHand(hand)) state.SkipWithError("the settlement failed");
  }
  state.SetItemsProcessed(state.iterations());
}

BENCHMARK_CAPTURE(WalletChanges, sqlite, false)->Threads(1)->Threads(kMaxThreads)->UseRealTime();
BENCHMARK_CAPTURE(WalletChanges, postgres, true)->Threads(1)->Threads(kMaxThreads)->UseRealTime();
BENCHMARK_CAPTURE(Settlements, sqlite, false)->Threads(1)->Threads(kMaxThreads)->UseRealTime();
BENCHMARK_CAPTURE(Settlements, postgres, true)->Threads(1)->Threads(kMaxThreads)->UseRealTime();

}  // namespace
}  // namespace mj::server
