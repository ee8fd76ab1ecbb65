#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "core/Result.h"
#include "server/store/StoreTypes.h"

namespace mj::server {

// What the game server keeps: accounts, wallets, live sessions, tournament entries and an audit
// log. Every call is one transaction; an implementation is safe to call from several threads.
class Store {
 public:
  virtual ~Store() = default;

  virtual Result<std::optional<Account>> FindAccount(const std::string& name) = 0;
  virtual Result<std::optional<Account>> FindAccountById(AccountId id) = 0;
  // Fails with kNameTaken when the name exists.
  virtual Result<Account> CreateAccount(const Account& account) = 0;
  virtual Result<void> SetOperator(const std::string& name, bool isOperator) = 0;
  virtual Result<void> SetPasswordHash(AccountId id, const std::string& hash) = 0;

  // Applies the change and writes its audit row in one transaction; the new wallet.
  // Fails with kInsufficient when a balance would go below zero (without floorAtZero).
  virtual Result<Wallet> ChangeWallet(AccountId id, const WalletChange& change) = 0;

  // Settles a hand in one transaction: the hand's row, and both seats' wallet changes with
  // their audit rows. The loser pays the amount down to zero at most; the winner receives
  // exactly what was paid (a bot seat pays in full).
  virtual Result<HandSettled> SettleHand(const HandResult& hand) = 0;

  // The session row that makes "already logged in" hold across servers. False when another
  // server holds a row for the account whose heartbeat is newer than staleBefore.
  virtual Result<bool> ClaimSession(AccountId id, const std::string& serverId, std::int64_t now,
                                    std::int64_t staleBefore) = 0;
  virtual Result<void> ReleaseSession(AccountId id, const std::string& serverId) = 0;
  // Keeps this server's rows live.
  virtual Result<void> Heartbeat(const std::string& serverId, std::int64_t now) = 0;
  // At start and at a clean stop: the session rows of this server and its row of live servers.
  virtual Result<void> ReleaseServerSessions(const std::string& serverId) = 0;

  // The row of live servers the web host chooses from: written (or replaced) with each beat.
  virtual Result<void> AnnounceServer(const ServerRow& server) = 0;
  // Servers whose last beat is not older than staleBefore, least loaded first.
  virtual Result<std::vector<ServerRow>> LiveServers(std::int64_t staleBefore) = 0;

  // A hand's result for an account that was away at its end; replaces an earlier one.
  virtual Result<void> PutAwayHand(AccountId id, const AwayHand& hand) = 0;
  // Reads and forgets it, in one transaction.
  virtual Result<std::optional<AwayHand>> TakeAwayHand(AccountId id) = 0;

  // Tournament entries of one period.
  virtual Result<bool> JoinPeriod(std::int64_t period, AccountId id,
                                  const std::string& nickname) = 0;
  virtual Result<void> AddPeriodWinnings(std::int64_t period, AccountId id, std::int64_t coins) = 0;
  // Best first (most coins, then the earlier entry).
  virtual Result<std::vector<RankingRow>> Ranking(std::int64_t period) = 0;
  // Marks the entry claimed and pays the gems in one transaction; false when already claimed
  // or not entered.
  virtual Result<bool> ClaimPeriodAward(std::int64_t period, AccountId id,
                                        std::int64_t redGems) = 0;

  // The queue of players waiting for a seat, shared by the servers of one store. A table lives
  // on the server that seated it, so a server pairs only its own rows; the queue makes an
  // account wait at most once across servers. False when the account already waits (here or
  // on a server whose beat is not older than staleBefore); rows of servers beaten last before
  // staleBefore are dropped first. `now` is the row's beat, as Heartbeat keeps it.
  virtual Result<bool> QueueSeat(const SeatWait& wait, std::int64_t now,
                                 std::int64_t staleBefore) = 0;
  virtual Result<void> LeaveSeatQueue(AccountId id, const std::string& serverId) = 0;
  // Takes the two of this server's rows at the stake and kind that waited longest, or none
  // when fewer than two are free; rows another worker holds are skipped, never taken twice.
  virtual Result<std::optional<std::array<SeatWait, 2>>> TakeSeatPair(const std::string& serverId,
                                                                      std::int32_t stake,
                                                                      bool bigSlam) = 0;

  virtual Result<void> Audit(AccountId id, const std::string& what) = 0;
  // Every audit row of an account, oldest first, as "reason silver gold gems".
  virtual Result<std::vector<std::string>> AuditOf(AccountId id) = 0;

  // What the ledger audit reads, in one snapshot.
  virtual Result<LedgerRows> ReadLedger() = 0;
  virtual Result<std::int64_t> SettledHands() = 0;
  // The ledger's faults, one line each (empty: clean): LedgerAudit over ReadLedger().
  Result<std::vector<std::string>> AuditLedger();

  // A wallet change as it was applied: the wallet after it and what actually moved (after the
  // floor).
  struct Changed {
    Wallet after;
    Wallet moved;
  };
  using ApplyChange = std::function<Result<Changed>(AccountId, const WalletChange&)>;
  // The settlement, one place for every store, run inside its transaction: the loser pays the
  // amount down to zero at most (Payout::Paid, through Applied), then the winner receives
  // exactly what was paid (a bot seat pays in full and receives nothing). Fills settled.paid
  // and the seats' wallets.
  static Result<void> PaySeats(const HandResult& hand, HandSettled& settled,
                               const ApplyChange& apply);

  // The wallet after a change, or none when a balance would go below zero (without
  // floorAtZero, which takes a loss down to zero at most). The one rule both stores apply.
  static std::optional<Wallet> Applied(const Wallet& before, const WalletChange& change);

  static constexpr const char* kNameTaken = "the account name is taken";
  static constexpr const char* kInsufficient = "the wallet does not hold enough";
};

}  // namespace mj::server
