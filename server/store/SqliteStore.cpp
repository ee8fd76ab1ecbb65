/*
 * Keeps accounts, wallets, hands, sessions, the seat queue and tournament entries in one SQLite
 * file, through a single connection that mutex_ guards. Open sets up the connection and migrates
 * the schema before handing the store out. After that a public method takes the lock, opens a
 * Transaction if its steps must hold together, runs bound Statements and commits; an early return
 * rolls back. FindWhere and ChangeWalletLocked take no lock, so that methods already holding it
 * can combine them with their own steps. Balances change through ChangeWalletLocked, which writes
 * the wallet and its audit row side by side. Current time and staleness limits for heartbeats come
 * from the caller.
 */
#include "server/store/SqliteStore.h"

#include <sqlite3.h>

#include <array>
#include <utility>

#include "server/store/LedgerAudit.h"

namespace mj::server {
namespace {

// Each step brings the file one version up; a file is at the version of the steps applied.
constexpr std::array<const char*, 5> kMigrations = {
    R"sql(
CREATE TABLE accounts (
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  name TEXT NOT NULL UNIQUE,
  nickname TEXT NOT NULL,
  kind INTEGER NOT NULL,
  password_hash TEXT NOT NULL,
  is_operator INTEGER NOT NULL DEFAULT 0,
  created INTEGER NOT NULL DEFAULT (strftime('%s','now'))
);
CREATE TABLE wallets (
  account_id INTEGER PRIMARY KEY REFERENCES accounts(id),
  silver INTEGER NOT NULL CHECK (silver >= 0),
  gold INTEGER NOT NULL CHECK (gold >= 0),
  red_gems INTEGER NOT NULL CHECK (red_gems >= 0),
  video_ready_at INTEGER NOT NULL DEFAULT 0
);
CREATE TABLE audit (
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  account_id INTEGER NOT NULL,
  at INTEGER NOT NULL DEFAULT (strftime('%s','now')),
  what TEXT NOT NULL,
  silver INTEGER NOT NULL DEFAULT 0,
  gold INTEGER NOT NULL DEFAULT 0,
  red_gems INTEGER NOT NULL DEFAULT 0
);
CREATE INDEX audit_account ON audit(account_id);
)sql",
    R"sql(
CREATE TABLE sessions (
  account_id INTEGER PRIMARY KEY,
  server_id TEXT NOT NULL,
  heartbeat INTEGER NOT NULL
);
CREATE TABLE tournament_entries (
  period INTEGER NOT NULL,
  account_id INTEGER NOT NULL,
  nickname TEXT NOT NULL,
  coins_won INTEGER NOT NULL DEFAULT 0,
  claimed INTEGER NOT NULL DEFAULT 0,
  joined INTEGER NOT NULL DEFAULT (strftime('%s','now')),
  PRIMARY KEY (period, account_id)
);
)sql",
    // Hands settled by account: one row per hand, its audit rows point at it.
    R"sql(
CREATE TABLE hands (
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  at INTEGER NOT NULL DEFAULT (strftime('%s','now')),
  seat0 INTEGER NOT NULL,
  seat1 INTEGER NOT NULL,
  winner INTEGER NOT NULL,
  gold INTEGER NOT NULL,
  amount INTEGER NOT NULL,
  paid INTEGER NOT NULL,
  note TEXT NOT NULL
);
ALTER TABLE audit ADD COLUMN hand_id INTEGER;
CREATE INDEX audit_hand ON audit(hand_id);
)sql",
    // The servers sharing the store, and the results of hands their accounts were away for.
    R"sql(
CREATE TABLE servers (
  server_id TEXT PRIMARY KEY,
  address TEXT NOT NULL,
  load INTEGER NOT NULL,
  heartbeat INTEGER NOT NULL
);
CREATE TABLE away_hands (
  account_id INTEGER PRIMARY KEY REFERENCES accounts(id),
  result INTEGER NOT NULL,
  coins INTEGER NOT NULL,
  gold INTEGER NOT NULL
);
)sql",
    // The queue of players waiting for a seat, one row per account across the servers.
    R"sql(
CREATE TABLE seat_queue (
  account_id INTEGER PRIMARY KEY,
  server_id TEXT NOT NULL,
  stake INTEGER NOT NULL,
  big_slam INTEGER NOT NULL,
  since INTEGER NOT NULL,
  heartbeat INTEGER NOT NULL
);
CREATE INDEX seat_queue_match ON seat_queue(server_id, stake, big_slam, since);
)sql",
};

// SQLite keeps the message of the connection's latest call, so this must run before another call
// on db. In a return statement it does: the text is built before the destructors finalise
// statements or roll back.
Error DbError(sqlite3* db, const std::string& what) {
  return Error(what + ": " + sqlite3_errmsg(db));
}

// A prepared statement with its parameters bound by position; every value goes in bound,
// never spliced into the text.
class Statement {
 public:
  // A failed prepare is not reported here. It leaves ok_ false, which turns the Binds into no-ops
  // and makes Step return SQLITE_ERROR, so callers need to check only the step, and sqlite3_errmsg
  // still describes the first failure.
  Statement(sqlite3* db, const char* sql) : db_(db) {
    ok_ = sqlite3_prepare_v2(db, sql, -1, &stmt_, nullptr) == SQLITE_OK;
  }
  ~Statement() { sqlite3_finalize(stmt_); }
  Statement(const Statement&) = delete;
  Statement& operator=(const Statement&) = delete;

  bool ok() const { return ok_; }
  Statement& Bind(std::int64_t v) {
    // SQLite numbers parameters from 1, hence the increment before use. Binds must follow the
    // order of the question marks in the SQL, whichever overload is called.
    ok_ = ok_ && sqlite3_bind_int64(stmt_, ++index_, v) == SQLITE_OK;
    return *this;
  }
  // Zero binds NULL.
  Statement& BindOrNull(std::int64_t v) {
    // Hand ids come from an AUTOINCREMENT column and start at 1, so 0 is free to mean that a
    // change belongs to no hand.
    if (v != 0) return Bind(v);
    ok_ = ok_ && sqlite3_bind_null(stmt_, ++index_) == SQLITE_OK;
    return *this;
  }
  Statement& Bind(const std::string& v) {
    // The length is passed along, so the text needs no terminator. SQLITE_TRANSIENT makes SQLite
    // copy the bytes at once, which lets callers bind temporaries, as SetOperator and
    // ChangeWalletLocked do.
    ok_ = ok_ && sqlite3_bind_text(stmt_, ++index_, v.data(), static_cast<int>(v.size()),
                                   SQLITE_TRANSIENT) == SQLITE_OK;
    return *this;
  }
  // SQLITE_ROW, SQLITE_DONE or an error code.
  int Step() { return ok_ ? sqlite3_step(stmt_) : SQLITE_ERROR; }
  std::int64_t Int(int column) const { return sqlite3_column_int64(stmt_, column); }
  // The text is fetched before its byte count, because fetching may convert the column and change
  // its length. SQLite's pointer lasts only until the next step or finalise, so the bytes are
  // copied out. A NULL column reads as an empty string.
  std::string Text(int column) const {
    const auto* text = sqlite3_column_text(stmt_, column);
    return text == nullptr
               ? std::string()
               : std::string(reinterpret_cast<const char*>(text),
                             static_cast<std::size_t>(sqlite3_column_bytes(stmt_, column)));
  }
  // For statements whose rows are of no interest: one step, with SQLITE_ROW counted as success as
  // well as SQLITE_DONE. An update that matches no row also succeeds, so callers that care look at
  // sqlite3_changes.
  Result<void> Run(const std::string& what) {
    const int rc = Step();
    if (rc != SQLITE_DONE && rc != SQLITE_ROW) return DbError(db_, what);
    return {};
  }

 private:
  sqlite3* db_;
  sqlite3_stmt* stmt_ = nullptr;
  int index_ = 0;
  bool ok_ = false;
};

// Runs every statement in sql in turn, which is how one migration string can create several
// tables. Nothing can be bound here, so the text must be complete. SQLite allocates the message;
// it is copied into the error before sqlite3_free, which accepts null.
Result<void> Exec(sqlite3* db, const char* sql, const std::string& what) {
  char* message = nullptr;
  if (sqlite3_exec(db, sql, nullptr, nullptr, &message) != SQLITE_OK) {
    std::string text = what;
    text += ": ";
    text += message != nullptr ? message : "failed";
    sqlite3_free(message);
    return Error(text);
  }
  return {};
}

// BEGIN IMMEDIATE on construction; ROLLBACK unless Commit() succeeded.
class Transaction {
 public:
  // IMMEDIATE takes the write lock at the start, so a method that reads and then writes cannot
  // find that another process changed the rows in between. Transactions do not nest in SQLite, so
  // helpers called inside one must not open their own.
  explicit Transaction(sqlite3* db) : db_(db) {
    begun_ = Exec(db, "BEGIN IMMEDIATE", "begin").ok();
  }
  ~Transaction() {
    if (begun_ && !committed_) (void)Exec(db_, "ROLLBACK", "rollback");
  }
  Transaction(const Transaction&) = delete;
  Transaction& operator=(const Transaction&) = delete;
  bool begun() const { return begun_; }
  // A failed COMMIT leaves committed_ false, so the destructor still tries to roll back and the
  // connection is not left inside an open transaction.
  Result<void> Commit() {
    auto done = Exec(db_, "COMMIT", "commit");
    committed_ = done.ok();
    return done;
  }

 private:
  sqlite3* db_;
  bool begun_ = false;
  bool committed_ = false;
};

// synchronous=NORMAL for the life of the object (WAL: the commit is not synced until the next
// synced one or a checkpoint), then FULL again.
class Relaxed {
 public:
  // Create this before the Transaction: SQLite refuses to change synchronous inside a transaction,
  // and the result is ignored here, so the wrong order would go unnoticed. Destruction in reverse
  // order then ends the transaction first and restores FULL after it. The setting belongs to the
  // whole connection, so mutex_ must be held throughout.
  explicit Relaxed(sqlite3* db) : db_(db) { (void)Exec(db, "PRAGMA synchronous=NORMAL", "sync"); }
  ~Relaxed() { (void)Exec(db_, "PRAGMA synchronous=FULL", "sync"); }
  Relaxed(const Relaxed&) = delete;
  Relaxed& operator=(const Relaxed&) = delete;

 private:
  sqlite3* db_;
};

}  // namespace

Result<std::unique_ptr<SqliteStore>> SqliteStore::Open(const std::string& path) {
  sqlite3* db = nullptr;
  // NOMUTEX turns off SQLite's own locking of the connection, so two threads must not use it at
  // once. Holding mutex_ in the methods is what ensures that.
  const int rc = sqlite3_open_v2(
      path.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX, nullptr);
  if (rc != SQLITE_OK) {
    std::string message = "cannot open the store " + path + ": ";
    message += db != nullptr ? sqlite3_errmsg(db) : "out of memory";
    // A failed open usually still yields a handle, which has to be closed. The message is taken
    // from it first, and closing null does nothing.
    sqlite3_close(db);
    return Error(message);
  }
  // The store owns the handle from here on, so the error returns below close it through the
  // destructor.
  std::unique_ptr<SqliteStore> store(new SqliteStore(db));
  // Milliseconds. Set before the migrations, so that their BEGIN IMMEDIATE waits up to five
  // seconds for another process's lock instead of failing at once.
  sqlite3_busy_timeout(db, 5000);
  // WAL with full syncs: a commit that returned is on disk, and a process killed mid-write
  // leaves the last committed state.
  for (const char* pragma :
       {"PRAGMA journal_mode=WAL", "PRAGMA synchronous=FULL", "PRAGMA foreign_keys=ON"}) {
    // foreign_keys and synchronous are settings of the connection, not of the file, so they are
    // needed on every open. SQLite ignores a change of foreign_keys inside a transaction, so this
    // has to come before or between transactions.
    if (auto done = Exec(db, pragma, path); !done) return done.error();
  }
  if (auto migrated = store->Migrate(); !migrated) return migrated.error();
  return store;
}

SqliteStore::SqliteStore(sqlite3* db) : db_(db) {}
// sqlite3_close refuses while statements are still open. Statements here are locals of the
// methods, so they are finalised before a method returns.
SqliteStore::~SqliteStore() { sqlite3_close(db_); }

Result<void> SqliteStore::Migrate() {
  std::lock_guard lock(mutex_);
  Statement version(db_, "PRAGMA user_version");
  if (version.Step() != SQLITE_ROW) return DbError(db_, "schema version");
  const auto at = static_cast<std::size_t>(version.Int(0));
  if (at > kMigrations.size()) {
    return Error("the store is at schema version " + std::to_string(at) +
                 ", newer than this server knows (" + std::to_string(kMigrations.size()) + ")");
  }
  for (std::size_t step = at; step < kMigrations.size(); ++step) {
    // One transaction per step: if step 5 fails, the file stays usable at version 4 and the next
    // open resumes there.
    Transaction tx(db_);
    if (!tx.begun()) return DbError(db_, "migration");
    const std::string what = "migration to version " + std::to_string(step + 1);
    if (auto done = Exec(db_, kMigrations[step], what); !done) return done;
    const std::string bump = "PRAGMA user_version=" + std::to_string(step + 1);
    if (auto done = Exec(db_, bump.c_str(), what); !done) return done;
    if (auto done = tx.Commit(); !done) return done;
  }
  return {};
}

// Returns -1 when the version cannot be read; a file that has not been migrated would give 0.
int SqliteStore::SchemaVersion() {
  std::lock_guard lock(mutex_);
  Statement version(db_, "PRAGMA user_version");
  return version.Step() == SQLITE_ROW ? static_cast<int>(version.Int(0)) : -1;
}

// The caller must hold mutex_. The where text goes into the SQL as it is, so it has to be a fixed
// condition with one question mark; the value itself is bound, from name if that is not null and
// otherwise from id. The join means that an account without a wallet row counts as not found.
// Finding nothing gives an empty optional, not an error.
Result<std::optional<Account>> SqliteStore::FindWhere(const char* where, const std::string* name,
                                                      AccountId id) {
  std::string sql =
      "SELECT a.id, a.name, a.nickname, a.kind, a.password_hash, a.is_operator, w.silver, "
      "w.gold, w.red_gems, w.video_ready_at FROM accounts a JOIN wallets w ON w.account_id = "
      "a.id WHERE ";
  sql += where;
  Statement s(db_, sql.c_str());
  if (name != nullptr) {
    s.Bind(*name);
  } else {
    s.Bind(id);
  }
  const int rc = s.Step();
  if (rc == SQLITE_DONE) return std::optional<Account>();
  if (rc != SQLITE_ROW) return DbError(db_, "find account");
  Account a;
  a.id = s.Int(0);
  a.name = s.Text(1);
  a.nickname = s.Text(2);
  a.kind = static_cast<AccountKind>(s.Int(3));
  a.passwordHash = s.Text(4);
  a.isOperator = s.Int(5) != 0;
  // Filled by position: columns 6 to 9 are silver, gold, red gems and the video time. A column
  // added earlier in the SELECT shifts these indexes.
  a.wallet = {s.Int(6), s.Int(7), s.Int(8), s.Int(9)};
  return std::optional<Account>(std::move(a));
}

Result<std::optional<Account>> SqliteStore::FindAccount(const std::string& name) {
  std::lock_guard lock(mutex_);
  return FindWhere("a.name = ?", &name, 0);
}

Result<std::optional<Account>> SqliteStore::FindAccountById(AccountId id) {
  std::lock_guard lock(mutex_);
  return FindWhere("a.id = ?", nullptr, id);
}

// Writes the account, its wallet and its first audit row in one transaction, so no account exists
// without a wallet for FindWhere to join. The id in the argument is ignored; the returned copy
// carries the new one.
Result<Account> SqliteStore::CreateAccount(const Account& account) {
  std::lock_guard lock(mutex_);
  Transaction tx(db_);
  if (!tx.begun()) return DbError(db_, "create account");
  Statement insert(db_,
                   "INSERT INTO accounts (name, nickname, kind, password_hash, is_operator) "
                   "VALUES (?, ?, ?, ?, ?)");
  insert.Bind(account.name)
      .Bind(account.nickname)
      .Bind(static_cast<std::int64_t>(account.kind))
      .Bind(account.passwordHash)
      .Bind(account.isOperator ? 1 : 0);
  const int rc = insert.Step();
  // The UNIQUE name column decides, with no lookup beforehand, so two servers creating the same
  // name at once cannot both succeed. A duplicate gets its own error, apart from database
  // failures.
  if (rc == SQLITE_CONSTRAINT) return Error(kNameTaken);
  if (rc != SQLITE_DONE) return DbError(db_, "create account");
  Account made = account;
  // Read before the audit insert, which would replace this value with the id of its own row.
  made.id = sqlite3_last_insert_rowid(db_);
  Statement wallet(db_,
                   "INSERT INTO wallets (account_id, silver, gold, red_gems, video_ready_at) "
                   "VALUES (?, ?, ?, ?, ?)");
  wallet.Bind(made.id)
      .Bind(account.wallet.silver)
      .Bind(account.wallet.gold)
      .Bind(account.wallet.redGems)
      .Bind(account.wallet.videoReadyAt);
  if (auto done = wallet.Run("create wallet"); !done) return done.error();
  Statement audit(db_,
                  "INSERT INTO audit (account_id, what, silver, gold, red_gems) "
                  "VALUES (?, 'created', ?, ?, ?)");
  // The starting balance is logged like a change, so an account's audit rows add up to its wallet:
  // created with 500 silver and later charged 200, the rows hold 500 and -200, and the wallet 300.
  audit.Bind(made.id)
      .Bind(account.wallet.silver)
      .Bind(account.wallet.gold)
      .Bind(account.wallet.redGems);
  if (auto done = audit.Run("audit"); !done) return done.error();
  if (auto done = tx.Commit(); !done) return done.error();
  return made;
}

Result<void> SqliteStore::SetOperator(const std::string& name, bool isOperator) {
  std::lock_guard lock(mutex_);
  Transaction tx(db_);
  if (!tx.begun()) return DbError(db_, "set operator");
  Statement update(db_, "UPDATE accounts SET is_operator = ? WHERE name = ?");
  update.Bind(isOperator ? 1 : 0).Bind(name);
  if (auto done = update.Run("set operator"); !done) return done;
  // SQLite counts matched rows even when the value stays the same, so 0 means the name is unknown.
  // Setting a flag that is already set succeeds and is audited again. The count has to be read
  // before the audit insert replaces it.
  if (sqlite3_changes(db_) == 0) return Error("no account is named " + name);
  Statement audit(db_,
                  "INSERT INTO audit (account_id, what) SELECT id, ? FROM accounts WHERE name = ?");
  audit.Bind(std::string(isOperator ? "operator granted" : "operator revoked")).Bind(name);
  if (auto done = audit.Run("audit"); !done) return done;
  return tx.Commit();
}

// A single UPDATE is its own transaction, so none is opened. An unknown id would change no row and
// still step without error, hence the check of the count.
Result<void> SqliteStore::SetPasswordHash(AccountId id, const std::string& hash) {
  std::lock_guard lock(mutex_);
  Statement update(db_, "UPDATE accounts SET password_hash = ? WHERE id = ?");
  update.Bind(hash).Bind(id);
  if (auto done = update.Run("set password hash"); !done) return done;
  if (sqlite3_changes(db_) == 0) return Error("no account " + std::to_string(id));
  return {};
}

Result<Wallet> SqliteStore::ChangeWallet(AccountId id, const WalletChange& change) {
  std::lock_guard lock(mutex_);
  Transaction tx(db_);
  if (!tx.begun()) return DbError(db_, "wallet change");
  // Hand 0 marks a change outside any hand and leaves hand_id NULL in the audit row.
  auto changed = ChangeWalletLocked(id, change, 0);
  if (!changed) return changed.error();
  if (auto done = tx.Commit(); !done) return done.error();
  return changed->after;
}

// The caller must hold mutex_ and have a Transaction open. None is opened here, because SettleHand
// and ClaimPeriodAward need the wallet change to commit or roll back with their own rows. On an
// error the caller must return without committing, since the wallet may already have been written
// when the audit insert fails.
Result<Store::Changed> SqliteStore::ChangeWalletLocked(AccountId id, const WalletChange& change,
                                                       std::int64_t hand) {
  Statement read(db_,
                 "SELECT silver, gold, red_gems, video_ready_at FROM wallets WHERE account_id = ?");
  read.Bind(id);
  if (read.Step() != SQLITE_ROW) return Error("no wallet for account " + std::to_string(id));
  Wallet before{read.Int(0), read.Int(1), read.Int(2), read.Int(3)};
  const std::optional<Wallet> applied = Applied(before, change);
  // Nothing has been written yet at this point. The refusal has an error of its own, distinct from
  // a missing wallet or a database failure.
  if (!applied) return Error(kInsufficient);
  const Wallet after = *applied;
  // Taken from the two balances and not from the request: if silver goes from 30 to 0, this holds
  // -30 whatever amount was asked for. The last field is 0 because the video time is not a balance
  // and has no audit column.
  const Wallet moved{after.silver - before.silver, after.gold - before.gold,
                     after.redGems - before.redGems, 0};
  Statement write(db_,
                  "UPDATE wallets SET silver = ?, gold = ?, red_gems = ?, video_ready_at = ? "
                  "WHERE account_id = ?");
  write.Bind(after.silver).Bind(after.gold).Bind(after.redGems).Bind(after.videoReadyAt).Bind(id);
  if (auto done = write.Run("wallet change"); !done) return done.error();
  // The audit row holds what actually moved, after the floor.
  Statement audit(db_,
                  "INSERT INTO audit (account_id, what, silver, gold, red_gems, hand_id) "
                  "VALUES (?, ?, ?, ?, ?, ?)");
  audit.Bind(id)
      .Bind(change.reason.empty() ? std::string("wallet") : change.reason)
      .Bind(moved.silver)
      .Bind(moved.gold)
      .Bind(moved.redGems)
      .BindOrNull(hand);
  if (auto done = audit.Run("audit"); !done) return done.error();
  return Changed{after, moved};
}

// Stores the hand, pays the seats if it was scored and returns the wallets, all in one
// transaction. A failure in either seat's payment also removes the hand row and the other seat's
// change.
Result<HandSettled> SqliteStore::SettleHand(const HandResult& hand) {
  std::lock_guard lock(mutex_);
  Transaction tx(db_);
  if (!tx.begun()) return DbError(db_, "settle hand");
  // Both conditions are needed to move coins. A hand with winner 1 and amount 0 is still recorded,
  // but as winner -1 with amount 0.
  const bool scored = (hand.winner == 0 || hand.winner == 1) && hand.amount > 0;
  Statement row(db_,
                "INSERT INTO hands (seat0, seat1, winner, gold, amount, paid, note) "
                "VALUES (?, ?, ?, ?, ?, 0, ?)");
  // The row goes in first with paid = 0, because the wallet changes need its id for their audit
  // rows, while the sum really paid is known only after them.
  row.Bind(hand.seats[0])
      .Bind(hand.seats[1])
      .Bind(std::int64_t{scored ? hand.winner : -1})
      .Bind(std::int64_t{hand.gold ? 1 : 0})
      .Bind(scored ? hand.amount : 0)
      .Bind(hand.note);
  if (auto done = row.Run("hand row"); !done) return done.error();
  HandSettled settled;
  settled.hand = sqlite3_last_insert_rowid(db_);
  if (scored) {
    // PaySeats makes its wallet changes through this callback, which ties them to the new hand and
    // keeps them inside the open transaction.
    auto paid = PaySeats(hand, settled, [&](AccountId id, const WalletChange& change) {
      return ChangeWalletLocked(id, change, settled.hand);
    });
    if (!paid) return paid.error();
    Statement update(db_, "UPDATE hands SET paid = ? WHERE id = ?");
    update.Bind(settled.paid).Bind(settled.hand);
    if (auto done = update.Run("hand row"); !done) return done.error();
  }
  for (std::size_t s = 0; s < 2; ++s) {
    // Seat id 0 has no account to look up, and wallets already filled in are kept. For an unscored
    // hand with seats 7 and 0, wallets[0] is read from the table and wallets[1] stays empty.
    if (hand.seats[s] == 0 || settled.wallets[s]) continue;
    // FindWhere is used directly because FindAccountById would lock mutex_ again. Reading on the
    // same connection, it sees the changes not yet committed.
    auto account = FindWhere("a.id = ?", nullptr, hand.seats[s]);
    if (!account) return account.error();
    if (*account) settled.wallets[s] = (*account)->wallet;
  }
  if (auto done = tx.Commit(); !done) return done.error();
  return settled;
}

// Includes hands without a score, since SettleHand inserts a row for those too.
Result<std::int64_t> SqliteStore::SettledHands() {
  std::lock_guard lock(mutex_);
  Statement s(db_, "SELECT COUNT(*) FROM hands");
  if (s.Step() != SQLITE_ROW) return DbError(db_, "hands");
  return s.Int(0);
}

// Copies the whole ledger into memory and never commits: there is nothing to write, and the
// rollback at the end just closes the transaction. Other writers to the file wait meanwhile, as
// the write lock is held.
Result<LedgerRows> SqliteStore::ReadLedger() {
  std::lock_guard lock(mutex_);
  Transaction tx(db_);  // one snapshot for the three reads
  if (!tx.begun()) return DbError(db_, "audit");
  LedgerRows ledger;
  int rc = 0;
  Statement wallets(db_, LedgerAudit::kWalletsSql);
  while ((rc = wallets.Step()) == SQLITE_ROW) {
    // The indexes follow the column order of the SQL constants in LedgerAudit, so a change there
    // has to be matched here. The same goes for the two loops below.
    ledger.wallets.push_back({wallets.Int(0),
                              {wallets.Int(1), wallets.Int(2), wallets.Int(3)},
                              {wallets.Int(4), wallets.Int(5), wallets.Int(6)},
                              wallets.Int(7)});
  }
  // The loop ends on an error as well as on the last row. Checking rc keeps a partly read ledger
  // from passing as a complete one.
  if (rc != SQLITE_DONE) return DbError(db_, "audit wallets");
  Statement hands(db_, LedgerAudit::kHandsSql);
  while ((rc = hands.Step()) == SQLITE_ROW) {
    ledger.hands.push_back({hands.Int(0),
                            {hands.Int(1), hands.Int(2)},
                            hands.Int(3),
                            hands.Int(4) != 0,
                            hands.Int(5),
                            hands.Int(6)});
  }
  if (rc != SQLITE_DONE) return DbError(db_, "audit hands");
  Statement rows(db_, LedgerAudit::kHandRowsSql);
  while ((rc = rows.Step()) == SQLITE_ROW) {
    ledger.rows.push_back({rows.Int(0),
                           rows.Int(1),
                           rows.Int(2),
                           {rows.Int(3), rows.Int(4), rows.Int(5)},
                           {rows.Int(6), rows.Int(7)}});
  }
  if (rc != SQLITE_DONE) return DbError(db_, "audit rows");
  return ledger;
}

Result<bool> SqliteStore::ClaimSession(AccountId id, const std::string& serverId, std::int64_t now,
                                       std::int64_t staleBefore) {
  std::lock_guard lock(mutex_);
  // A session row needs no sync of its own: a crash loses at most rows that the restart
  // releases anyway (ReleaseServerSessions), and a login should not wait on the disk. The next
  // synced commit takes it to disk with it.
  const Relaxed relaxed(db_);
  Transaction tx(db_);
  if (!tx.begun()) return DbError(db_, "claim session");
  Statement read(db_, "SELECT server_id, heartbeat FROM sessions WHERE account_id = ?");
  read.Bind(id);
  const int rc = read.Step();
  // Refused only while another server holds the account with a fresh heartbeat. With staleBefore
  // 1000, a beat of 1000 still blocks and one of 999 can be taken over. The same server may always
  // claim again.
  if (rc == SQLITE_ROW && read.Text(0) != serverId && read.Int(1) >= staleBefore) return false;
  // account_id is the primary key, so REPLACE drops the previous holder's row and an account has
  // one session at most.
  Statement write(db_,
                  "INSERT OR REPLACE INTO sessions (account_id, server_id, heartbeat) "
                  "VALUES (?, ?, ?)");
  write.Bind(id).Bind(serverId).Bind(now);
  if (auto done = write.Run("claim session"); !done) return done.error();
  if (auto done = tx.Commit(); !done) return done.error();
  return true;
}

// Matching server_id keeps a late release by a server that has lost the account from deleting the
// new holder's session. Releasing a session that is not there succeeds.
Result<void> SqliteStore::ReleaseSession(AccountId id, const std::string& serverId) {
  std::lock_guard lock(mutex_);
  Statement s(db_, "DELETE FROM sessions WHERE account_id = ? AND server_id = ?");
  s.Bind(id).Bind(serverId);
  return s.Run("release session");
}

// Refreshes the server's sessions and queue entries together. Rows left without beats fall behind
// the limits that ClaimSession and QueueSeat apply. The beat in the servers table is written by
// AnnounceServer instead.
Result<void> SqliteStore::Heartbeat(const std::string& serverId, std::int64_t now) {
  std::lock_guard lock(mutex_);
  Transaction tx(db_);
  if (!tx.begun()) return DbError(db_, "heartbeat");
  for (const char* sql : {"UPDATE sessions SET heartbeat = ? WHERE server_id = ?",
                          "UPDATE seat_queue SET heartbeat = ? WHERE server_id = ?"}) {
    Statement s(db_, sql);
    s.Bind(now).Bind(serverId);
    if (auto done = s.Run("heartbeat"); !done) return done;
  }
  return tx.Commit();
}

// Removes the server's sessions, its own listing and its queue entries in one step, so no queued
// player remains for a server that has let its sessions go.
Result<void> SqliteStore::ReleaseServerSessions(const std::string& serverId) {
  std::lock_guard lock(mutex_);
  Transaction tx(db_);
  if (!tx.begun()) return DbError(db_, "release sessions");
  for (const char* sql :
       {"DELETE FROM sessions WHERE server_id = ?", "DELETE FROM servers WHERE server_id = ?",
        "DELETE FROM seat_queue WHERE server_id = ?"}) {
    Statement s(db_, sql);
    s.Bind(serverId);
    if (auto done = s.Run("release sessions"); !done) return done;
  }
  return tx.Commit();
}

Result<void> SqliteStore::AnnounceServer(const ServerRow& server) {
  std::lock_guard lock(mutex_);
  const Relaxed relaxed(db_);  // rewritten with every beat: a crash loses nothing that matters
  // Without a Transaction the insert commits as it is stepped, while relaxed is still in force.
  Statement s(db_,
              "INSERT OR REPLACE INTO servers (server_id, address, load, heartbeat) "
              "VALUES (?, ?, ?, ?)");
  s.Bind(server.serverId).Bind(server.address).Bind(server.load).Bind(server.heartbeat);
  return s.Run("announce server");
}

// A beat equal to staleBefore still counts as live. The least loaded server comes first, and equal
// loads are ordered by id so that the result is stable.
Result<std::vector<ServerRow>> SqliteStore::LiveServers(std::int64_t staleBefore) {
  std::lock_guard lock(mutex_);
  Statement s(db_,
              "SELECT server_id, address, load, heartbeat FROM servers WHERE heartbeat >= ? "
              "ORDER BY load, server_id");
  s.Bind(staleBefore);
  std::vector<ServerRow> rows;
  int rc;
  while ((rc = s.Step()) == SQLITE_ROW) rows.push_back({s.Text(0), s.Text(1), s.Int(2), s.Int(3)});
  if (rc != SQLITE_DONE) return DbError(db_, "live servers");
  return rows;
}

// One row per account: a second hand put away before the first is taken replaces it.
Result<void> SqliteStore::PutAwayHand(AccountId id, const AwayHand& hand) {
  std::lock_guard lock(mutex_);
  Statement s(db_,
              "INSERT OR REPLACE INTO away_hands (account_id, result, coins, gold) "
              "VALUES (?, ?, ?, ?)");
  s.Bind(id).Bind(std::int64_t{hand.result}).Bind(hand.coins).Bind(std::int64_t{hand.gold ? 1 : 0});
  return s.Run("away hand");
}

// Reading and deleting share a transaction, so a result is handed out once even if two servers ask
// together. If the delete or the commit fails, the row stays for a later call.
Result<std::optional<AwayHand>> SqliteStore::TakeAwayHand(AccountId id) {
  std::lock_guard lock(mutex_);
  Transaction tx(db_);
  if (!tx.begun()) return DbError(db_, "take away hand");
  Statement read(db_, "SELECT result, coins, gold FROM away_hands WHERE account_id = ?");
  read.Bind(id);
  const int rc = read.Step();
  if (rc == SQLITE_DONE) return std::optional<AwayHand>();
  if (rc != SQLITE_ROW) return DbError(db_, "take away hand");
  AwayHand hand{static_cast<std::uint8_t>(read.Int(0)), read.Int(1), read.Int(2) != 0};
  Statement forget(db_, "DELETE FROM away_hands WHERE account_id = ?");
  forget.Bind(id);
  if (auto done = forget.Run("take away hand"); !done) return done.error();
  if (auto done = tx.Commit(); !done) return done.error();
  return std::optional<AwayHand>(hand);
}

Result<bool> SqliteStore::QueueSeat(const SeatWait& wait, std::int64_t now,
                                    std::int64_t staleBefore) {
  std::lock_guard lock(mutex_);
  const Relaxed relaxed(db_);  // like a session row: a restart releases what a crash left
  Transaction tx(db_);
  if (!tx.begun()) return DbError(db_, "queue seat");
  // Clears stale entries of all servers, and does so before the insert: an account's own dead row
  // would otherwise hold the primary key and make the insert be ignored. A beat equal to
  // staleBefore survives, matching the limit in ClaimSession.
  Statement stale(db_, "DELETE FROM seat_queue WHERE heartbeat < ?");
  stale.Bind(staleBefore);
  if (auto done = stale.Run("queue seat"); !done) return done.error();
  Statement insert(db_,
                   "INSERT OR IGNORE INTO seat_queue "
                   "(account_id, server_id, stake, big_slam, since, heartbeat) "
                   "VALUES (?, ?, ?, ?, ?, ?)");
  insert.Bind(wait.account)
      .Bind(wait.serverId)
      .Bind(std::int64_t{wait.stake})
      .Bind(std::int64_t{wait.bigSlam ? 1 : 0})
      .Bind(wait.since)
      .Bind(now);
  if (auto done = insert.Run("queue seat"); !done) return done.error();
  // Zero changes means the account was already waiting, on this or another server. Its old row is
  // untouched, so it keeps its stake and its place by since.
  const bool queued = sqlite3_changes(db_) > 0;
  if (auto done = tx.Commit(); !done) return done.error();
  return queued;
}

// Deletes nothing if the account waits through another server or has already been paired, and
// still reports success.
Result<void> SqliteStore::LeaveSeatQueue(AccountId id, const std::string& serverId) {
  std::lock_guard lock(mutex_);
  Statement s(db_, "DELETE FROM seat_queue WHERE account_id = ? AND server_id = ?");
  s.Bind(id).Bind(serverId);
  return s.Run("leave seat queue");
}

// Takes the two longest-waiting players with the same server, stake and bigSlam. With waits since
// 10, 12 and 15, the first two leave the queue and the third stays; equal times are settled by
// account id.
Result<std::optional<std::array<SeatWait, 2>>> SqliteStore::TakeSeatPair(
    const std::string& serverId, std::int32_t stake, bool bigSlam) {
  using Pair = std::optional<std::array<SeatWait, 2>>;
  std::lock_guard lock(mutex_);
  const Relaxed relaxed(db_);
  // One writer at a time (BEGIN IMMEDIATE): no row can be taken twice.
  Transaction tx(db_);
  if (!tx.begun()) return DbError(db_, "take seat pair");
  Statement read(db_,
                 "SELECT account_id, since FROM seat_queue "
                 "WHERE server_id = ? AND stake = ? AND big_slam = ? "
                 "ORDER BY since, account_id LIMIT 2");
  read.Bind(serverId).Bind(std::int64_t{stake}).Bind(std::int64_t{bigSlam ? 1 : 0});
  std::array<SeatWait, 2> pair;
  std::size_t found = 0;
  int rc = 0;
  while ((rc = read.Step()) == SQLITE_ROW) {
    // LIMIT 2 in the query is what keeps found within the two elements of pair.
    pair[found++] = {read.Int(0), serverId, stake, bigSlam, read.Int(1)};
  }
  if (rc != SQLITE_DONE) return DbError(db_, "take seat pair");
  // A lone player stays queued: nothing has been deleted, and the transaction simply rolls back.
  if (found < 2) return Pair();
  for (const SeatWait& taken : pair) {
    Statement remove(db_, "DELETE FROM seat_queue WHERE account_id = ?");
    remove.Bind(taken.account);
    if (auto done = remove.Run("take seat pair"); !done) return done.error();
  }
  if (auto done = tx.Commit(); !done) return done.error();
  return Pair(pair);
}

// Returns true for a first entry and false for a repeat. A repeat keeps the existing nickname,
// winnings and joining time, so joining again cannot reset a score.
Result<bool> SqliteStore::JoinPeriod(std::int64_t period, AccountId id,
                                     const std::string& nickname) {
  std::lock_guard lock(mutex_);
  Statement s(db_,
              "INSERT OR IGNORE INTO tournament_entries (period, account_id, nickname) "
              "VALUES (?, ?, ?)");
  s.Bind(period).Bind(id).Bind(nickname);
  if (auto done = s.Run("join period"); !done) return done.error();
  return sqlite3_changes(db_) > 0;
}

// The addition happens inside the UPDATE, so no earlier total has to be read. An account that has
// not joined the period matches no row, and its coins are dropped without an error.
Result<void> SqliteStore::AddPeriodWinnings(std::int64_t period, AccountId id, std::int64_t coins) {
  std::lock_guard lock(mutex_);
  Statement s(db_,
              "UPDATE tournament_entries SET coins_won = coins_won + ? "
              "WHERE period = ? AND account_id = ?");
  s.Bind(coins).Bind(period).Bind(id);
  return s.Run("period winnings");
}

// Equal winnings are ranked by who joined first, and by account id for those who joined within the
// same second, so the order is the same on each call.
Result<std::vector<RankingRow>> SqliteStore::Ranking(std::int64_t period) {
  std::lock_guard lock(mutex_);
  Statement s(db_,
              "SELECT account_id, nickname, coins_won, claimed FROM tournament_entries "
              "WHERE period = ? ORDER BY coins_won DESC, joined ASC, account_id ASC");
  s.Bind(period);
  std::vector<RankingRow> rows;
  int rc = 0;
  while ((rc = s.Step()) == SQLITE_ROW) {
    rows.push_back({s.Int(0), s.Text(1), s.Int(2), s.Int(3) != 0});
  }
  if (rc != SQLITE_DONE) return DbError(db_, "ranking");
  return rows;
}

// Marks the entry and pays it in one transaction, so if the payment fails the mark is undone too
// and the award can be claimed later.
Result<bool> SqliteStore::ClaimPeriodAward(std::int64_t period, AccountId id,
                                           std::int64_t redGems) {
  std::lock_guard lock(mutex_);
  Transaction tx(db_);
  if (!tx.begun()) return DbError(db_, "claim award");
  Statement mark(db_,
                 "UPDATE tournament_entries SET claimed = 1 "
                 "WHERE period = ? AND account_id = ? AND claimed = 0");
  mark.Bind(period).Bind(id);
  if (auto done = mark.Run("claim award"); !done) return done.error();
  // The claimed = 0 condition lets one claim through; a second one, or one by an account that
  // never joined, changes no row and gets false. The count must be read before the wallet
  // statements overwrite it.
  if (sqlite3_changes(db_) == 0) return false;
  // An award of 0 still marks the entry as claimed, but writes no wallet change or audit row.
  if (redGems > 0) {
    WalletChange pay;
    pay.redGems = redGems;
    pay.reason = "tournament " + std::to_string(period);
    if (auto paid = ChangeWalletLocked(id, pay, 0); !paid) return paid.error();
  }
  if (auto done = tx.Commit(); !done) return done.error();
  return true;
}

// Records an event without money: the amounts default to 0 and hand_id to NULL, so the sums over
// the account's rows are unaffected.
Result<void> SqliteStore::Audit(AccountId id, const std::string& what) {
  std::lock_guard lock(mutex_);
  Statement s(db_, "INSERT INTO audit (account_id, what) VALUES (?, ?)");
  s.Bind(id).Bind(what);
  return s.Run("audit");
}

// Gives one line per audit row, oldest first: the text, then silver, gold and red gems. A new
// account with 500 silver reads "created 500 0 0".
Result<std::vector<std::string>> SqliteStore::AuditOf(AccountId id) {
  std::lock_guard lock(mutex_);
  Statement s(db_,
              "SELECT what, silver, gold, red_gems FROM audit WHERE account_id = ? ORDER BY id");
  s.Bind(id);
  std::vector<std::string> rows;
  int rc = 0;
  while ((rc = s.Step()) == SQLITE_ROW) {
    std::string row = s.Text(0);
    for (int c = 1; c <= 3; ++c) {
      row += ' ';
      row += std::to_string(s.Int(c));
    }
    rows.push_back(std::move(row));
  }
  if (rc != SQLITE_DONE) return DbError(db_, "audit");
  return rows;
}

}  // namespace mj::server
