/*
 * Declares a Store kept behind one sqlite3 handle, covering accounts, wallets, sessions, hands,
 * tournament entries and the seat queue. The constructor is private, so an instance comes from
 * Open and is then used through the Store interface. The private wallet step returns
 * Store::Changed, the type that PaySeats expects back from its callback, so a settlement can run
 * on it inside a transaction that is already open.
 */
#pragma once

#include <memory>
#include <mutex>
#include <string>

#include "server/store/Store.h"

// A forward declaration is enough for the pointer below and keeps the SQLite header out of every
// includer.
struct sqlite3;

namespace mj::server {

// The embedded store: one SQLite file in WAL mode, brought to the newest schema on open. Calls
// are serialised on one connection; each is one transaction.
class SqliteStore final : public Store {
 public:
  // Returns a Result because opening can fail, which a constructor could not report without
  // throwing; the caller owns the store.
  static Result<std::unique_ptr<SqliteStore>> Open(const std::string& path);
  ~SqliteStore() override;
  // A copy would share the connection but hold its own mutex, so calls would no longer be
  // serialised.
  SqliteStore(const SqliteStore&) = delete;
  SqliteStore& operator=(const SqliteStore&) = delete;

  // The schema version the file is at (the count of migrations applied).
  int SchemaVersion();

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
  // Fewer than two waiting rows is a successful call with an empty optional, not an error.
  Result<std::optional<std::array<SeatWait, 2>>> TakeSeatPair(const std::string& serverId,
                                                              std::int32_t stake,
                                                              bool bigSlam) override;
  Result<void> Audit(AccountId id, const std::string& what) override;
  Result<std::vector<std::string>> AuditOf(AccountId id) override;
  Result<LedgerRows> ReadLedger() override;
  Result<std::int64_t> SettledHands() override;

 private:
  explicit SqliteStore(sqlite3* db);
  Result<void> Migrate();
  Result<std::optional<Account>> FindWhere(const char* sql, const std::string* name, AccountId id);
  // hand: the hand the audit row belongs to (0: none).
  Result<Changed> ChangeWalletLocked(AccountId id, const WalletChange& change, std::int64_t hand);

  // Not recursive: code that already holds it must not call a method that locks it again.
  std::mutex mutex_;
  // A SQLite transaction belongs to the connection, not the thread, so unserialised callers would
  // mix their statements in one transaction.
  sqlite3* db_;
};

}  // namespace mj::server
