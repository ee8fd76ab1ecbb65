#pragma once

#include <condition_variable>
#include <cstddef>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "server/store/Store.h"

namespace mj::server {

// The store shared by several game servers: PostgreSQL through libpqxx. The connection string is
// a libpq URI or key=value string; a password comes only from it or from the file PGPASSFILE
// names (libpq's own rules), and the string itself is never logged or put in an error. Calls run
// in parallel on a small pool of connections, each call one transaction; wallet changes and
// settlements are SERIALIZABLE and retried on a serialisation failure or deadlock. The schema is
// brought to the newest version on open, under an advisory lock, so servers starting together
// migrate once.
class PgStore final : public Store {
 public:
  // connections: the pool's size (at least 1; one per worker thread is enough).
  static Result<std::unique_ptr<PgStore>> Open(const std::string& url, std::size_t connections);
  ~PgStore() override;
  PgStore(const PgStore&) = delete;
  PgStore& operator=(const PgStore&) = delete;

  // The count of migrations applied.
  Result<int> SchemaVersion();

  Result<std::optional<Account>> FindAccount(const std::string& name) override;
  Result<std::optional<Account>> FindAccountById(AccountId id) override;
  Result<Account> CreateAccount(const Account& account) override;
  Result<void> SetOperator(const std::string& name, bool isOperator) override;
  Result<void> SetPasswordHash(AccountId id, const std::string& hash) override;
  Result<Wallet> ChangeWallet(AccountId id, const WalletChange& change) override;
  Result<HandSettled> SettleHand(const HandResult& hand) override;
  Result<bool> ClaimSession(AccountId id, const std::string& serverId, std::int64_t now,
                            std::int64_t staleBefore) override;
  Result<void> ReleaseSession(AccountId id, const std::string& serverId) override;
  Result<void> Heartbeat(const std::string& serverId, std::int64_t now) override;
  Result<void> ReleaseServerSessions(const std::string& serverId) override;
  Result<void> AnnounceServer(const ServerRow& server) override;
  Result<std::vector<ServerRow>> LiveServers(std::int64_t staleBefore) override;
  Result<void> PutAwayHand(AccountId id, const AwayHand& hand) override;
  Result<std::optional<AwayHand>> TakeAwayHand(AccountId id) override;
  Result<bool> JoinPeriod(std::int64_t period, AccountId id, const std::string& nickname) override;
  Result<void> AddPeriodWinnings(std::int64_t period, AccountId id, std::int64_t coins) override;
  Result<std::vector<RankingRow>> Ranking(std::int64_t period) override;
  Result<bool> ClaimPeriodAward(std::int64_t period, AccountId id, std::int64_t redGems) override;
  Result<bool> QueueSeat(const SeatWait& wait, std::int64_t now, std::int64_t staleBefore) override;
  Result<void> LeaveSeatQueue(AccountId id, const std::string& serverId) override;
  Result<std::optional<std::array<SeatWait, 2>>> TakeSeatPair(const std::string& serverId,
                                                              std::int32_t stake,
                                                              bool bigSlam) override;
  Result<void> Audit(AccountId id, const std::string& what) override;
  Result<std::vector<std::string>> AuditOf(AccountId id) override;
  Result<LedgerRows> ReadLedger() override;
  Result<std::int64_t> SettledHands() override;

  // How often a SERIALIZABLE call is tried before its conflict is reported.
  static constexpr int kAttempts = 20;

 private:
  class Connection;
  class Lease;
  template <class Tx, class T, class Body>
  Result<T> Run(const char* what, Body&& body);

  PgStore(std::string url, std::size_t connections);
  Result<void> Migrate();

  std::string url_;
  std::mutex mutex_;
  std::condition_variable returned_;
  std::vector<std::unique_ptr<Connection>> idle_;  // null: not connected yet (or broken)
};

}  // namespace mj::server
