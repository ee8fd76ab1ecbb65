/*
 * Keeps accounts, wallets, hands, sessions, the seat queue and tournament entries in PostgreSQL.
 * Public calls pass a body to Run, which leases a pooled connection, opens a transaction at the
 * chosen isolation level, commits when the body succeeds and repeats it after a conflict. Coin
 * changes to an existing wallet go through ChangeIn, which writes the wallet and its audit row
 * together, so LedgerAudit can later rebuild each balance from the audit table. Several servers
 * may share the database, so claims and takes are decided by single statements or row locks and
 * not by state in memory. Open migrates the schema before it hands out a store.
 */
#include "server/store/PgStore.h"

#include <array>
#include <chrono>
#include <pqxx/pqxx>
#include <random>
#include <thread>
#include <type_traits>
#include <utility>

#include "server/store/LedgerAudit.h"

namespace mj::server {
namespace {

// Each step brings the database one version up; schema_version holds the count applied.
constexpr std::array<const char*, 2> kMigrations = {
    R"sql(
CREATE TABLE accounts (
  id BIGSERIAL PRIMARY KEY,
  name TEXT NOT NULL UNIQUE,
  nickname TEXT NOT NULL,
  kind INTEGER NOT NULL,
  password_hash TEXT NOT NULL,
  is_operator BOOLEAN NOT NULL DEFAULT false,
  created BIGINT NOT NULL DEFAULT extract(epoch FROM now())::bigint
);
CREATE TABLE wallets (
  account_id BIGINT PRIMARY KEY REFERENCES accounts(id),
  silver BIGINT NOT NULL CHECK (silver >= 0),
  gold BIGINT NOT NULL CHECK (gold >= 0),
  red_gems BIGINT NOT NULL CHECK (red_gems >= 0),
  video_ready_at BIGINT NOT NULL DEFAULT 0
);
CREATE TABLE hands (
  id BIGSERIAL PRIMARY KEY,
  at BIGINT NOT NULL DEFAULT extract(epoch FROM now())::bigint,
  seat0 BIGINT NOT NULL,
  seat1 BIGINT NOT NULL,
  winner INTEGER NOT NULL,
  gold BOOLEAN NOT NULL,
  amount BIGINT NOT NULL,
  paid BIGINT NOT NULL,
  note TEXT NOT NULL
);
CREATE TABLE audit (
  id BIGSERIAL PRIMARY KEY,
  account_id BIGINT NOT NULL,
  at BIGINT NOT NULL DEFAULT extract(epoch FROM now())::bigint,
  what TEXT NOT NULL,
  silver BIGINT NOT NULL DEFAULT 0,
  gold BIGINT NOT NULL DEFAULT 0,
  red_gems BIGINT NOT NULL DEFAULT 0,
  hand_id BIGINT
);
CREATE INDEX audit_account ON audit(account_id);
CREATE INDEX audit_hand ON audit(hand_id);
CREATE TABLE sessions (
  account_id BIGINT PRIMARY KEY,
  server_id TEXT NOT NULL,
  heartbeat BIGINT NOT NULL
);
CREATE INDEX sessions_server ON sessions(server_id);
CREATE TABLE tournament_entries (
  period BIGINT NOT NULL,
  account_id BIGINT NOT NULL,
  nickname TEXT NOT NULL,
  coins_won BIGINT NOT NULL DEFAULT 0,
  claimed BOOLEAN NOT NULL DEFAULT false,
  joined BIGINT NOT NULL DEFAULT extract(epoch FROM now())::bigint,
  PRIMARY KEY (period, account_id)
);
CREATE TABLE servers (
  server_id TEXT PRIMARY KEY,
  address TEXT NOT NULL,
  load BIGINT NOT NULL,
  heartbeat BIGINT NOT NULL
);
CREATE TABLE away_hands (
  account_id BIGINT PRIMARY KEY REFERENCES accounts(id),
  result INTEGER NOT NULL,
  coins BIGINT NOT NULL,
  gold BOOLEAN NOT NULL
);
)sql",
    // The queue of players waiting for a seat, one row per account across the servers.
    R"sql(
CREATE TABLE seat_queue (
  account_id BIGINT PRIMARY KEY,
  server_id TEXT NOT NULL,
  stake INTEGER NOT NULL,
  big_slam BOOLEAN NOT NULL,
  since BIGINT NOT NULL,
  heartbeat BIGINT NOT NULL
);
CREATE INDEX seat_queue_match ON seat_queue(server_id, stake, big_slam, since);
)sql",
};

// Held for the migration's transaction: a second server starting at once waits, then finds
// the schema current.
constexpr std::int64_t kMigrationLock = 0x6d6a2d73746f7265;  // "mj-store"

using Serializable = pqxx::transaction<pqxx::serializable>;
using ReadCommitted = pqxx::work;
using Snapshot = pqxx::transaction<pqxx::repeatable_read>;

// Reading a NULL this way throws, so the columns passed here must be NOT NULL or coalesced in the
// query.
std::int64_t Int(const pqxx::field& f) { return f.as<std::int64_t>(); }

// Reads by position, so the order has to match kAccountColumns: 0 to 5 are the account, 6 to 9 its
// wallet. A column added in the middle there shifts every index after it here.
Account AccountOf(const pqxx::row& r) {
  Account a;
  a.id = Int(r[0]);
  a.name = r[1].as<std::string>();
  a.nickname = r[2].as<std::string>();
  a.kind = static_cast<AccountKind>(r[3].as<int>());
  a.passwordHash = r[4].as<std::string>();
  a.isOperator = r[5].as<bool>();
  a.wallet = {Int(r[6]), Int(r[7]), Int(r[8]), Int(r[9])};
  return a;
}

// Ends in an open WHERE to which each caller appends its condition, with values still passed as
// parameters. The inner join means that an account without a wallet is not found at all.
constexpr const char* kAccountColumns =
    "SELECT a.id, a.name, a.nickname, a.kind, a.password_hash, a.is_operator, w.silver, "
    "w.gold, w.red_gems, w.video_ready_at FROM accounts a JOIN wallets w ON w.account_id = "
    "a.id WHERE ";

// Takes the caller's transaction, so it also sees what that transaction has written but not yet
// committed.
std::optional<Account> FindIn(pqxx::transaction_base& tx, AccountId id) {
  const auto r = tx.exec_params(std::string(kAccountColumns) + "a.id = $1", id);
  if (r.empty()) return std::nullopt;
  return AccountOf(r[0]);
}

// hand: the hand the audit row belongs to (0: none).
Result<Store::Changed> ChangeIn(pqxx::transaction_base& tx, AccountId id,
                                const WalletChange& change, std::int64_t hand) {
  // The row lock lasts until the transaction ends, so no other change can slip in between this
  // read and the UPDATE below.
  const auto r = tx.exec_params(
      "SELECT silver, gold, red_gems, video_ready_at FROM wallets WHERE account_id = $1 "
      "FOR UPDATE",
      id);
  if (r.empty()) return Error("no wallet for account " + std::to_string(id));
  const Wallet before{Int(r[0][0]), Int(r[0][1]), Int(r[0][2]), Int(r[0][3])};
  const std::optional<Wallet> after = Store::Applied(before, change);
  // Returning an error makes Run roll back the whole transaction, including anything the caller
  // wrote before this call.
  if (!after) return Error(Store::kInsufficient);
  tx.exec_params(
      "UPDATE wallets SET silver = $1, gold = $2, red_gems = $3, video_ready_at = $4 "
      "WHERE account_id = $5",
      after->silver, after->gold, after->redGems, after->videoReadyAt, id);
  // The audit row records the real difference between the two wallets, not the requested change,
  // so the rows always add up to the balance: silver going from 100 to 70 is written as -30. The
  // last field stays 0 because videoReadyAt is not a coin.
  const Wallet moved{after->silver - before.silver, after->gold - before.gold,
                     after->redGems - before.redGems, 0};
  // NULLIF turns hand 0 into NULL. The ledger's hand query skips NULLs, so a change outside a hand
  // is not mistaken for a row of a hand that was never settled.
  tx.exec_params(
      "INSERT INTO audit (account_id, what, silver, gold, red_gems, hand_id) "
      "VALUES ($1, $2, $3, $4, $5, NULLIF($6, 0))",
      id, change.reason.empty() ? std::string("wallet") : change.reason, moved.silver, moved.gold,
      moved.redGems, hand);
  return Store::Changed{*after, moved};
}

// Tells callers whether a conditional statement found its row, which is how joins, claims and
// queueing learn their outcome without a separate read.
bool Affected(const pqxx::result& r) { return r.affected_rows() > 0; }

}  // namespace

class PgStore::Connection : public pqxx::connection {
 public:
  using pqxx::connection::connection;
};

// One connection of the pool, for one call; connected on first use, dropped when it broke.
class PgStore::Lease {
 public:
  // Blocks while every slot is leased. A slot holding null is a connection not opened yet or
  // dropped as broken, and it counts as available. A thread must not take a second lease while it
  // holds one: with a pool of one it would wait for itself.
  explicit Lease(PgStore& store) : store_(store) {
    std::unique_lock lock(store_.mutex_);
    store_.returned_.wait(lock, [this] { return !store_.idle_.empty(); });
    conn_ = std::move(store_.idle_.back());
    store_.idle_.pop_back();
    // Connecting can take long, so the mutex is released first; otherwise other threads could
    // neither take nor return a connection meanwhile.
    lock.unlock();
    if (conn_ != nullptr) return;
    try {
      conn_ = std::make_unique<Connection>(store_.url_);
      // Notices ("already exists, skipping") are not the log's business.
      conn_->set_variable("client_min_messages", "warning");
    } catch (const std::exception& e) {
      // libpq's message names the host and user at most, never the password; the connection
      // string itself is not repeated.
      conn_.reset();
      // The constructor does not throw on a failed connect. The caller must check conn() for null
      // and read the reason from error().
      error_ = std::string("cannot connect to the PostgreSQL store: ") + e.what();
    }
  }
  // Puts the slot back even when it is null, so the pool keeps its size after a failure. Slots are
  // taken from and returned to the back, so an open connection is reused before an unopened slot
  // further forward.
  ~Lease() {
    {
      std::lock_guard lock(store_.mutex_);
      store_.idle_.push_back(std::move(conn_));
    }
    store_.returned_.notify_one();
  }
  Lease(const Lease&) = delete;
  Lease& operator=(const Lease&) = delete;

  Connection* conn() { return conn_.get(); }
  const std::string& error() const { return error_; }
  // Leaves null in the slot, so whoever leases it next opens a new connection.
  void Broken() { conn_.reset(); }

 private:
  PgStore& store_;
  std::unique_ptr<Connection> conn_;
  std::string error_;
};

// Runs body in one transaction of type Tx and turns exceptions from the database into errors
// prefixed with what. The body may run several times, so it has to build its result afresh on each
// run and leave no effect outside the transaction. An error returned by the body is final: it
// rolls back and is not retried.
template <class Tx, class T, class Body>
Result<T> PgStore::Run(const char* what, Body&& body) {
  // One generator per thread, so it needs no lock and threads do not share one sequence of delays.
  thread_local std::minstd_rand jitter(std::random_device{}());
  for (int attempt = 1;; ++attempt) {
    // Declared before the transaction, so the transaction is destroyed first and the connection
    // goes back to the pool with none open. Leasing inside the loop also gives the retry after a
    // break a new connection.
    Lease lease(*this);
    if (lease.conn() == nullptr) return Error(std::string(what) + ": " + lease.error());
    std::string conflict;
    try {
      Tx tx(*lease.conn());
      Result<T> result = body(static_cast<pqxx::transaction_base&>(tx));
      if (!result) return result;  // the transaction rolls back with tx
      tx.commit();
      return result;
    } catch (const pqxx::serialization_failure& e) {
      conflict = e.what();
    } catch (const pqxx::deadlock_detected& e) {
      conflict = e.what();
    } catch (const pqxx::in_doubt_error& e) {
      // This case must not be retried: the commit may have gone through, and a second run could
      // then pay a hand or an award twice. The caller is told that the outcome is unknown.
      lease.Broken();
      return Error(std::string(what) +
                   ": the connection broke during the commit, its outcome "
                   "is unknown: " +
                   e.what());
    } catch (const pqxx::broken_connection& e) {
      // Nothing was committed: once more on a new connection (a server restarted meanwhile).
      lease.Broken();
      // The attempt counter is shared with conflicts, so a break is retried only when it happens
      // on the very first attempt.
      if (attempt >= 2) {
        return Error(std::string(what) + ": the connection to the store broke: " + e.what());
      }
      // Goes straight to the next attempt, without the back-off that conflicts get.
      continue;
    } catch (const std::exception& e) {
      // Other failures, such as a violated CHECK or a malformed statement, are reported at once
      // without a retry.
      return Error(std::string(what) + ": " + e.what());
    }
    // Only conflicts arrive here, since every other path has returned or continued. The
    // transaction was rolled back, so giving up leaves nothing half done.
    if (attempt >= kAttempts) {
      return Error(std::string(what) + ": still in conflict after " + std::to_string(attempt) +
                   " attempts: " + conflict);
    }
    // Back off a growing, random while, so the conflicting calls stop meeting.
    const int cap = 1 << std::min(attempt, 10);
    // The wait is 100 microseconds plus a random part of up to 50 times cap. After attempt 1 cap
    // is 2, so it lasts 100 to 200; after attempt 3 cap is 8, so 100 to 500. The limit of 10 on
    // the shift keeps it at 51300 at most.
    std::this_thread::sleep_for(
        std::chrono::microseconds(100 + std::uniform_int_distribution<int>(0, cap * 50)(jitter)));
  }
}

// Fails when the database cannot be reached or its schema is newer than this build, so a store
// that is returned has connected once and has the current tables.
Result<std::unique_ptr<PgStore>> PgStore::Open(const std::string& url, std::size_t connections) {
  std::unique_ptr<PgStore> store(new PgStore(url, connections));
  if (auto migrated = store->Migrate(); !migrated) return migrated.error();
  return store;
}

PgStore::PgStore(std::string url, std::size_t connections) : url_(std::move(url)) {
  // Fills the pool with null slots; nothing connects until the first lease. At least one slot is
  // needed, because with none the first Lease would wait forever.
  idle_.resize(std::max<std::size_t>(connections, 1));
}

// Defined here, where Connection is a complete type, because destroying the pool's unique_ptrs
// requires it.
PgStore::~PgStore() = default;

Result<void> PgStore::Migrate() {
  return Run<ReadCommitted, void>("migration", [](pqxx::transaction_base& tx) -> Result<void> {
    // Must come before the version is read. The lock belongs to the transaction and is released by
    // its commit or rollback, so it cannot be left behind.
    tx.exec_params("SELECT pg_advisory_xact_lock($1)", kMigrationLock);
    tx.exec("CREATE TABLE IF NOT EXISTS schema_version (version INTEGER NOT NULL)");
    auto r = tx.exec("SELECT version FROM schema_version");
    if (r.empty()) tx.exec("INSERT INTO schema_version (version) VALUES (0)");
    // An empty table means a new database and counts as version 0; the row was just inserted so
    // that the UPDATE below has something to change.
    const auto at = static_cast<std::size_t>(r.empty() ? 0 : r[0][0].as<int>());
    if (at > kMigrations.size()) {
      return Error("the store is at schema version " + std::to_string(at) +
                   ", newer than this server knows (" + std::to_string(kMigrations.size()) + ")");
    }
    // The version is also the index of the next step: at 0 both steps run, at 1 only the one that
    // creates seat_queue, at 2 none. PostgreSQL rolls back CREATE TABLE with the transaction, so a
    // failing step leaves both schema and version as they were. Applied steps must not be edited
    // or reordered, as databases past them never run them again.
    for (std::size_t step = at; step < kMigrations.size(); ++step) tx.exec(kMigrations[step]);
    tx.exec_params("UPDATE schema_version SET version = $1", static_cast<int>(kMigrations.size()));
    return {};
  });
}

// Relies on the row that Migrate leaves behind, so it works on any store that came from Open.
Result<int> PgStore::SchemaVersion() {
  return Run<ReadCommitted, int>("schema version", [](pqxx::transaction_base& tx) -> Result<int> {
    return tx.exec("SELECT version FROM schema_version")[0][0].as<int>();
  });
}

// An unknown name is a success holding an empty optional; an error means that the store could not
// answer.
Result<std::optional<Account>> PgStore::FindAccount(const std::string& name) {
  return Run<ReadCommitted, std::optional<Account>>(
      "find account", [&](pqxx::transaction_base& tx) -> Result<std::optional<Account>> {
        const auto r = tx.exec_params(std::string(kAccountColumns) + "a.name = $1", name);
        if (r.empty()) return std::optional<Account>();
        return std::optional<Account>(AccountOf(r[0]));
      });
}

Result<std::optional<Account>> PgStore::FindAccountById(AccountId id) {
  return Run<ReadCommitted, std::optional<Account>>(
      "find account",
      [&](pqxx::transaction_base& tx) -> Result<std::optional<Account>> { return FindIn(tx, id); });
}

// Account, wallet and opening audit row are written in one transaction, so no account can exist
// without the wallet that lookups join on, or without its opening grant.
Result<Account> PgStore::CreateAccount(const Account& account) {
  return Run<ReadCommitted, Account>(
      "create account", [&](pqxx::transaction_base& tx) -> Result<Account> {
        // The result is the caller's account with only the id replaced by the one the database
        // assigned; an id set by the caller is ignored.
        Account made = account;
        try {
          made.id =
              Int(tx.exec_params1("INSERT INTO accounts (name, nickname, kind, "
                                  "password_hash, is_operator) VALUES ($1, $2, $3, $4, $5) "
                                  "RETURNING id",
                                  account.name, account.nickname, static_cast<int>(account.kind),
                                  account.passwordHash, account.isOperator)[0]);
        } catch (const pqxx::unique_violation&) {
          // The UNIQUE constraint decides, so two simultaneous registrations of a name cannot both
          // succeed. After the violation PostgreSQL refuses further statements in this
          // transaction, so the body has to return here.
          return Error(kNameTaken);
        }
        tx.exec_params(
            "INSERT INTO wallets (account_id, silver, gold, red_gems, video_ready_at) "
            "VALUES ($1, $2, $3, $4, $5)",
            made.id, account.wallet.silver, account.wallet.gold, account.wallet.redGems,
            account.wallet.videoReadyAt);
        // The ledger audit counts rows marked 'created' and expects exactly one per wallet,
        // holding the opening amounts. Changing this word or leaving the row out would make each
        // new account a fault.
        tx.exec_params(
            "INSERT INTO audit (account_id, what, silver, gold, red_gems) "
            "VALUES ($1, 'created', $2, $3, $4)",
            made.id, account.wallet.silver, account.wallet.gold, account.wallet.redGems);
        return made;
      });
}

Result<void> PgStore::SetOperator(const std::string& name, bool isOperator) {
  return Run<ReadCommitted, void>("set operator", [&](pqxx::transaction_base& tx) -> Result<void> {
    const auto r = tx.exec_params(
        "UPDATE accounts SET is_operator = $1 WHERE name = $2 RETURNING id", isOperator, name);
    // RETURNING gives the id for the audit row and also shows whether the name exists, so no
    // separate lookup is needed.
    if (r.empty()) return Error("no account is named " + name);
    // The coin columns default to 0, so this note does not disturb the account's sums.
    tx.exec_params("INSERT INTO audit (account_id, what) VALUES ($1, $2)", Int(r[0][0]),
                   std::string(isOperator ? "operator granted" : "operator revoked"));
    return {};
  });
}

Result<void> PgStore::SetPasswordHash(AccountId id, const std::string& hash) {
  return Run<ReadCommitted, void>(
      "set password hash", [&](pqxx::transaction_base& tx) -> Result<void> {
        // An UPDATE that matches nothing is not an SQL error, so an unknown id has to be detected
        // by the row count.
        if (!Affected(
                tx.exec_params("UPDATE accounts SET password_hash = $1 WHERE id = $2", hash, id))) {
          return Error("no account " + std::to_string(id));
        }
        return {};
      });
}

Result<Wallet> PgStore::ChangeWallet(AccountId id, const WalletChange& change) {
  return Run<Serializable, Wallet>("wallet change",
                                   [&](pqxx::transaction_base& tx) -> Result<Wallet> {
                                     // Hand 0 marks a change that belongs to no hand. When two
                                     // changes to one wallet collide, Run repeats this with the
                                     // new balance.
                                     auto changed = ChangeIn(tx, id, change, 0);
                                     if (!changed) return changed.error();
                                     return changed->after;
                                   });
}

// Records the hand, moves the coins and links the audit rows in a single transaction, so a failure
// at any step leaves neither a hand nor a payment on one side only.
Result<HandSettled> PgStore::SettleHand(const HandResult& hand) {
  return Run<Serializable, HandSettled>(
      "settle hand", [&](pqxx::transaction_base& tx) -> Result<HandSettled> {
        // Both wallets locked in one order, so two settlements never wait on each other.
        tx.exec_params(
            "SELECT account_id FROM wallets WHERE account_id IN ($1, $2) ORDER BY account_id "
            "FOR UPDATE",
            hand.seats[0], hand.seats[1]);
        // Without a winner in seat 0 or 1, or with nothing to pay, the hand is still recorded, but
        // with winner -1 and amount 0. The ledger audit then expects no audit rows for it.
        const bool scored = (hand.winner == 0 || hand.winner == 1) && hand.amount > 0;
        HandSettled settled;
        // The hand is inserted before any payment because the audit rows need its id. Its paid
        // column starts at 0 and is filled in once the payment is known.
        settled.hand = Int(
            tx.exec_params1("INSERT INTO hands (seat0, seat1, winner, gold, amount, paid, note) "
                            "VALUES ($1, $2, $3, $4, $5, 0, $6) RETURNING id",
                            hand.seats[0], hand.seats[1], scored ? hand.winner : -1, hand.gold,
                            scored ? hand.amount : 0, hand.note)[0]);
        if (scored) {
          // The callback binds each wallet change to this transaction and this hand id, so the
          // payments commit with the hand and the audit can find their rows by it.
          auto paid = PaySeats(hand, settled, [&](AccountId id, const WalletChange& change) {
            return ChangeIn(tx, id, change, settled.hand);
          });
          if (!paid) return paid.error();
          // What was paid can be less than the amount, when the loser held less; the audit
          // compares both seats' rows with this figure.
          tx.exec_params("UPDATE hands SET paid = $1 WHERE id = $2", settled.paid, settled.hand);
        }
        // Fills in the wallets that the payment did not already supply, for example both of them
        // after an unscored hand. Seat value 0 has no account and stays empty.
        for (std::size_t s = 0; s < 2; ++s) {
          if (hand.seats[s] == 0 || settled.wallets[s]) continue;
          if (auto account = FindIn(tx, hand.seats[s])) settled.wallets[s] = account->wallet;
        }
        return settled;
      });
}

// True when this server now holds the account's session, including when it held it already. A beat
// equal to staleBefore still counts as live: with staleBefore 1000, a row at 999 can be taken over
// and one at 1000 cannot.
Result<bool> PgStore::ClaimSession(AccountId id, const std::string& serverId, std::int64_t now,
                                   std::int64_t staleBefore) {
  return Run<ReadCommitted, bool>("claim session", [&](pqxx::transaction_base& tx) -> Result<bool> {
    // One statement: a row is written when there is none, when it is this server's, or when
    // its beat went stale; another server's live row stays.
    return !tx.exec_params(
                  "INSERT INTO sessions (account_id, server_id, heartbeat) VALUES ($1, $2, $3) "
                  "ON CONFLICT (account_id) DO UPDATE SET server_id = EXCLUDED.server_id, "
                  "heartbeat = EXCLUDED.heartbeat "
                  "WHERE sessions.server_id = EXCLUDED.server_id OR sessions.heartbeat < $4 "
                  "RETURNING 1",
                  id, serverId, now, staleBefore)
                .empty();
  });
}

// The server id in the condition protects a session that has moved: a late release from the old
// server matches nothing and leaves the new holder's row. Releasing a missing session succeeds
// too.
Result<void> PgStore::ReleaseSession(AccountId id, const std::string& serverId) {
  return Run<ReadCommitted, void>(
      "release session", [&](pqxx::transaction_base& tx) -> Result<void> {
        tx.exec_params("DELETE FROM sessions WHERE account_id = $1 AND server_id = $2", id,
                       serverId);
        return {};
      });
}

// Refreshes all of the server's sessions and queued players at once. Without the beats, other
// servers could take over the sessions, and QueueSeat would delete the waiting players. The
// servers table gets its beat from AnnounceServer instead.
Result<void> PgStore::Heartbeat(const std::string& serverId, std::int64_t now) {
  return Run<ReadCommitted, void>("heartbeat", [&](pqxx::transaction_base& tx) -> Result<void> {
    tx.exec_params("UPDATE sessions SET heartbeat = $1 WHERE server_id = $2", now, serverId);
    tx.exec_params("UPDATE seat_queue SET heartbeat = $1 WHERE server_id = $2", now, serverId);
    return {};
  });
}

// Clears the server's sessions, its address row and its queued players together, so no reader sees
// only part of them gone. Rows of other servers stay.
Result<void> PgStore::ReleaseServerSessions(const std::string& serverId) {
  return Run<ReadCommitted, void>(
      "release sessions", [&](pqxx::transaction_base& tx) -> Result<void> {
        for (const char* sql : {"DELETE FROM sessions WHERE server_id = $1",
                                "DELETE FROM servers WHERE server_id = $1",
                                "DELETE FROM seat_queue WHERE server_id = $1"}) {
          tx.exec_params(sql, serverId);
        }
        return {};
      });
}

// Inserts or overwrites the server's single row, so it can be repeated to publish a new load and a
// fresh heartbeat.
Result<void> PgStore::AnnounceServer(const ServerRow& server) {
  return Run<ReadCommitted, void>(
      "announce server", [&](pqxx::transaction_base& tx) -> Result<void> {
        tx.exec_params(
            "INSERT INTO servers (server_id, address, load, heartbeat) VALUES ($1, $2, $3, $4) "
            "ON CONFLICT (server_id) DO UPDATE SET address = EXCLUDED.address, "
            "load = EXCLUDED.load, heartbeat = EXCLUDED.heartbeat",
            server.serverId, server.address, server.load, server.heartbeat);
        return {};
      });
}

// Lists the least loaded server first, with ties ordered by id so that the order is stable. A
// heartbeat equal to staleBefore is still included.
Result<std::vector<ServerRow>> PgStore::LiveServers(std::int64_t staleBefore) {
  return Run<ReadCommitted, std::vector<ServerRow>>(
      "live servers", [&](pqxx::transaction_base& tx) -> Result<std::vector<ServerRow>> {
        std::vector<ServerRow> rows;
        for (const auto& r : tx.exec_params(
                 "SELECT server_id, address, load, heartbeat FROM servers WHERE heartbeat >= $1 "
                 "ORDER BY load, server_id",
                 staleBefore)) {
          rows.push_back({r[0].as<std::string>(), r[1].as<std::string>(), Int(r[2]), Int(r[3])});
        }
        return rows;
      });
}

// The account is the key, so only the latest result is kept and a second hand replaces one not yet
// taken.
Result<void> PgStore::PutAwayHand(AccountId id, const AwayHand& hand) {
  return Run<ReadCommitted, void>("away hand", [&](pqxx::transaction_base& tx) -> Result<void> {
    tx.exec_params(
        "INSERT INTO away_hands (account_id, result, coins, gold) VALUES ($1, $2, $3, $4) "
        "ON CONFLICT (account_id) DO UPDATE SET result = EXCLUDED.result, "
        "coins = EXCLUDED.coins, gold = EXCLUDED.gold",
        id, static_cast<int>(hand.result), hand.coins, hand.gold);
    return {};
  });
}

// Reads and deletes in one statement, so of two simultaneous calls only one gets the hand. An
// empty optional means that none was waiting.
Result<std::optional<AwayHand>> PgStore::TakeAwayHand(AccountId id) {
  return Run<ReadCommitted, std::optional<AwayHand>>(
      "take away hand", [&](pqxx::transaction_base& tx) -> Result<std::optional<AwayHand>> {
        const auto r = tx.exec_params(
            "DELETE FROM away_hands WHERE account_id = $1 RETURNING result, coins, gold", id);
        if (r.empty()) return std::optional<AwayHand>();
        return std::optional<AwayHand>(AwayHand{static_cast<std::uint8_t>(r[0][0].as<int>()),
                                                Int(r[0][1]), r[0][2].as<bool>()});
      });
}

// True only when the entry is new. Joining again changes nothing: the first nickname, the coins
// won and the joining time all stay.
Result<bool> PgStore::JoinPeriod(std::int64_t period, AccountId id, const std::string& nickname) {
  return Run<ReadCommitted, bool>("join period", [&](pqxx::transaction_base& tx) -> Result<bool> {
    return Affected(tx.exec_params(
        "INSERT INTO tournament_entries (period, account_id, nickname) VALUES ($1, $2, $3) "
        "ON CONFLICT DO NOTHING",
        period, id, nickname));
  });
}

// The addition happens inside the UPDATE, so concurrent winnings add up and none is lost. For an
// account that has not joined the period no row matches, and the call still succeeds without
// recording anything.
Result<void> PgStore::AddPeriodWinnings(std::int64_t period, AccountId id, std::int64_t coins) {
  return Run<ReadCommitted, void>("period winnings",
                                  [&](pqxx::transaction_base& tx) -> Result<void> {
                                    tx.exec_params(
                                        "UPDATE tournament_entries SET coins_won = coins_won + $1 "
                                        "WHERE period = $2 AND account_id = $3",
                                        coins, period, id);
                                    return {};
                                  });
}

// Equal winnings are ordered by who joined first. Joining times are whole seconds, so the account
// id settles what is still tied and keeps the ranking the same from call to call.
Result<std::vector<RankingRow>> PgStore::Ranking(std::int64_t period) {
  return Run<ReadCommitted, std::vector<RankingRow>>(
      "ranking", [&](pqxx::transaction_base& tx) -> Result<std::vector<RankingRow>> {
        std::vector<RankingRow> rows;
        for (const auto& r : tx.exec_params(
                 "SELECT account_id, nickname, coins_won, claimed FROM tournament_entries "
                 "WHERE period = $1 ORDER BY coins_won DESC, joined ASC, account_id ASC",
                 period)) {
          rows.push_back({Int(r[0]), r[1].as<std::string>(), Int(r[2]), r[3].as<bool>()});
        }
        return rows;
      });
}

// The claimed flag and the payment commit together, so an award is neither paid twice nor marked
// as claimed without being paid. False covers both an award already claimed and an account with no
// entry in the period.
Result<bool> PgStore::ClaimPeriodAward(std::int64_t period, AccountId id, std::int64_t redGems) {
  return Run<Serializable, bool>("claim award", [&](pqxx::transaction_base& tx) -> Result<bool> {
    if (!Affected(tx.exec_params("UPDATE tournament_entries SET claimed = true "
                                 "WHERE period = $1 AND account_id = $2 AND NOT claimed",
                                 period, id))) {
      return false;
    }
    // An award of 0 or less still marks the entry as claimed, but touches no wallet and writes no
    // audit row.
    if (redGems > 0) {
      WalletChange pay;
      pay.redGems = redGems;
      pay.reason = "tournament " + std::to_string(period);
      // An error here also undoes the claimed flag, so the award can be claimed again later.
      if (auto paid = ChangeIn(tx, id, pay, 0); !paid) return paid.error();
    }
    return true;
  });
}

// True when the account was added. False means that it already waits somewhere, on any server or
// stake, since the table holds one row per account; that row is left as it is.
Result<bool> PgStore::QueueSeat(const SeatWait& wait, std::int64_t now, std::int64_t staleBefore) {
  return Run<ReadCommitted, bool>("queue seat", [&](pqxx::transaction_base& tx) -> Result<bool> {
    // Clears expired rows of every server first. Otherwise a player left in the queue by a server
    // that stopped would be refused by the ON CONFLICT below.
    tx.exec_params("DELETE FROM seat_queue WHERE heartbeat < $1", staleBefore);
    return Affected(tx.exec_params(
        "INSERT INTO seat_queue (account_id, server_id, stake, big_slam, since, heartbeat) "
        "VALUES ($1, $2, $3, $4, $5, $6) ON CONFLICT DO NOTHING",
        wait.account, wait.serverId, wait.stake, wait.bigSlam, wait.since, now));
  });
}

// Removes the player only if this server queued them, and succeeds when there is nothing to
// remove, for instance because a pair was just taken.
Result<void> PgStore::LeaveSeatQueue(AccountId id, const std::string& serverId) {
  return Run<ReadCommitted, void>(
      "leave seat queue", [&](pqxx::transaction_base& tx) -> Result<void> {
        tx.exec_params("DELETE FROM seat_queue WHERE account_id = $1 AND server_id = $2", id,
                       serverId);
        return {};
      });
}

// Takes the two longest-waiting players of this server with the same stake and big slam setting,
// the longest first. An empty optional means that fewer than two could be locked at this moment.
Result<std::optional<std::array<SeatWait, 2>>> PgStore::TakeSeatPair(const std::string& serverId,
                                                                     std::int32_t stake,
                                                                     bool bigSlam) {
  using Pair = std::optional<std::array<SeatWait, 2>>;
  return Run<ReadCommitted, Pair>(
      "take seat pair", [&](pqxx::transaction_base& tx) -> Result<Pair> {
        // Rows another worker or server is taking are skipped, not waited for: each row is taken
        // once, and nobody queues behind a lock.
        const auto r = tx.exec_params(
            "SELECT account_id, since FROM seat_queue "
            "WHERE server_id = $1 AND stake = $2 AND big_slam = $3 "
            "ORDER BY since, account_id LIMIT 2 FOR UPDATE SKIP LOCKED",
            serverId, stake, bigSlam);
        // A single row is only locked, not deleted, so that player goes on waiting with the same
        // place once the transaction ends.
        if (r.size() < 2) return Pair();
        std::array<SeatWait, 2> pair;
        for (std::size_t i = 0; i < 2; ++i) {
          pair[i] = {Int(r[static_cast<pqxx::result::size_type>(i)][0]), serverId, stake, bigSlam,
                     Int(r[static_cast<pqxx::result::size_type>(i)][1])};
        }
        // The rows are still locked from the SELECT, so nobody else can take either player before
        // this delete commits.
        tx.exec_params("DELETE FROM seat_queue WHERE account_id IN ($1, $2)", pair[0].account,
                       pair[1].account);
        return Pair(pair);
      });
}

// Adds a note with no coins, so the wallet sums in the ledger audit are unaffected.
Result<void> PgStore::Audit(AccountId id, const std::string& what) {
  return Run<ReadCommitted, void>("audit", [&](pqxx::transaction_base& tx) -> Result<void> {
    tx.exec_params("INSERT INTO audit (account_id, what) VALUES ($1, $2)", id, what);
    return {};
  });
}

// One line per row, oldest first, with the three coin changes after the text: a grant of 500
// silver and 10 red gems reads "created 500 0 10".
Result<std::vector<std::string>> PgStore::AuditOf(AccountId id) {
  return Run<ReadCommitted, std::vector<std::string>>(
      "audit", [&](pqxx::transaction_base& tx) -> Result<std::vector<std::string>> {
        std::vector<std::string> rows;
        for (const auto& r : tx.exec_params("SELECT what, silver, gold, red_gems FROM audit "
                                            "WHERE account_id = $1 ORDER BY id",
                                            id)) {
          std::string row = r[0].as<std::string>();
          for (int c = 1; c <= 3; ++c) row += ' ' + std::to_string(Int(r[c]));
          rows.push_back(std::move(row));
        }
        return rows;
      });
}

Result<LedgerRows> PgStore::ReadLedger() {
  // Repeatable read gives all three queries the same snapshot. At read committed, a hand settled
  // after the second query would have audit rows in the third but no hand, and Faults would report
  // them as naming a hand never settled.
  return Run<Snapshot, LedgerRows>("audit", [](pqxx::transaction_base& tx) -> Result<LedgerRows> {
    LedgerRows ledger;
    for (const auto& r : tx.exec(LedgerAudit::kWalletsSql)) {
      // The aggregates fill LedgerRows by position, so the column order in LedgerAudit's queries
      // and the field order here have to change together.
      ledger.wallets.push_back({Int(r[0]),
                                {Int(r[1]), Int(r[2]), Int(r[3])},
                                {Int(r[4]), Int(r[5]), Int(r[6])},
                                Int(r[7])});
    }
    for (const auto& r : tx.exec(LedgerAudit::kHandsSql)) {
      ledger.hands.push_back(
          {Int(r[0]), {Int(r[1]), Int(r[2])}, Int(r[3]), r[4].as<bool>(), Int(r[5]), Int(r[6])});
    }
    for (const auto& r : tx.exec(LedgerAudit::kHandRowsSql)) {
      // The last pair is what the account held before the row, in silver and gold only; hands are
      // never played for red gems.
      ledger.rows.push_back({Int(r[0]),
                             Int(r[1]),
                             Int(r[2]),
                             {Int(r[3]), Int(r[4]), Int(r[5])},
                             {Int(r[6]), Int(r[7])}});
    }
    return ledger;
  });
}

// Counts every recorded hand, including those stored with winner -1 that paid nothing.
Result<std::int64_t> PgStore::SettledHands() {
  return Run<ReadCommitted, std::int64_t>("hands",
                                          [](pqxx::transaction_base& tx) -> Result<std::int64_t> {
                                            return Int(tx.exec("SELECT COUNT(*) FROM hands")[0][0]);
                                          });
}

}  // namespace mj::server
