/*
 * Checks how accounts are proved and kept: password hashing, the limit on repeated failures, the
 * form of names, and sign-in by device or by games-service token. The service tests run
 * AccountService over a real SQLite file in a temporary directory, and read rows back through the
 * store to see what a login or registration left there. One of them writes an old store by hand
 * first, so that opening it has to migrate it. The hasher and the limiter are tested alone, the
 * limiter with times passed in as plain numbers, so nothing waits on a clock.
 */
#include <gtest/gtest.h>
#include <sqlite3.h>

#include "server/TestDir.h"
#include "server/accounts/AccountService.h"
#include "server/accounts/FailureLimiter.h"
#include "server/accounts/GamesServiceVerifier.h"
#include "server/accounts/LoginReason.h"
#include "server/accounts/PasswordHasher.h"
#include "server/store/SqliteStore.h"

namespace mj::server {
namespace {

// Hashing the same password twice must give two different strings, yet the salt travels in the
// string, so Verify needs only the hash and the password. An empty or malformed hash must come
// back as a plain false, since a stored value may be either.
TEST(PasswordHasher, HashesAreArgon2idSaltedAndCheckOnlyTheirPassword) {
  const std::string password = PasswordHasher::NewPassword();
  auto a = PasswordHasher::Hash(password);
  auto b = PasswordHasher::Hash(password);
  ASSERT_TRUE(a && b);
  EXPECT_EQ(a->rfind("$argon2id$", 0), 0u);
  EXPECT_NE(*a, *b);  // salted
  EXPECT_EQ(a->find(password), std::string::npos);
  EXPECT_TRUE(PasswordHasher::Verify(*a, password));
  EXPECT_FALSE(PasswordHasher::Verify(*a, password + "x"));
  EXPECT_FALSE(PasswordHasher::Verify("", password));
  EXPECT_FALSE(PasswordHasher::Verify("not a hash", password));
  EXPECT_NE(PasswordHasher::NewPassword(), password);
}

// A store as the server wrote it before hands were settled by account and passwords keyed:
// schema version 2, an argon2id hash, a wallet with a hand already paid. The migration keeps
// its rows and its ledger whole, the right password still signs in, and that first good login
// replaces the hash with the keyed one, which the next login checks.
constexpr const char* kVersion2Store = R"sql(
CREATE TABLE accounts (id INTEGER PRIMARY KEY AUTOINCREMENT, name TEXT NOT NULL UNIQUE,
  nickname TEXT NOT NULL, kind INTEGER NOT NULL, password_hash TEXT NOT NULL,
  is_operator INTEGER NOT NULL DEFAULT 0,
  created INTEGER NOT NULL DEFAULT (strftime('%s','now')));
CREATE TABLE wallets (account_id INTEGER PRIMARY KEY REFERENCES accounts(id),
  silver INTEGER NOT NULL CHECK (silver >= 0), gold INTEGER NOT NULL CHECK (gold >= 0),
  red_gems INTEGER NOT NULL CHECK (red_gems >= 0), video_ready_at INTEGER NOT NULL DEFAULT 0);
CREATE TABLE audit (id INTEGER PRIMARY KEY AUTOINCREMENT, account_id INTEGER NOT NULL,
  at INTEGER NOT NULL DEFAULT (strftime('%s','now')), what TEXT NOT NULL,
  silver INTEGER NOT NULL DEFAULT 0, gold INTEGER NOT NULL DEFAULT 0,
  red_gems INTEGER NOT NULL DEFAULT 0);
CREATE INDEX audit_account ON audit(account_id);
CREATE TABLE sessions (account_id INTEGER PRIMARY KEY, server_id TEXT NOT NULL,
  heartbeat INTEGER NOT NULL);
CREATE TABLE tournament_entries (period INTEGER NOT NULL, account_id INTEGER NOT NULL,
  nickname TEXT NOT NULL, coins_won INTEGER NOT NULL DEFAULT 0,
  claimed INTEGER NOT NULL DEFAULT 0, joined INTEGER NOT NULL DEFAULT (strftime('%s','now')),
  PRIMARY KEY (period, account_id));
INSERT INTO wallets VALUES (1, 1020, 0, 0, 0);
INSERT INTO audit (account_id, what, silver) VALUES (1, 'created', 1000), (1, 'hand', 20);
PRAGMA user_version = 2;
)sql";

// Follows one account from the old hash to the keyed one. The order matters: the wrong guess comes
// while the old hash is still stored, and the first good login replaces it, so the logins after
// that exercise the keyed path.
TEST(AccountService, DevicePasswordsAreKeyedHashesAndOldArgon2idOnesMoveAtTheNextGoodLogin) {
  test::ServerTestDir dir;
  const std::string name = "0123abcd-4567-89ef-0123-456789abcdef";
  const std::string password = PasswordHasher::NewPassword();
  const std::string old = *PasswordHasher::Hash(password);  // as the argon2id server stored it
  {
    // The old file is written through a bare SQLite handle and closed before SqliteStore opens it,
    // so the store finds it as an earlier server would have left it.
    sqlite3* raw = nullptr;
    ASSERT_EQ(sqlite3_open((dir / "s.db").c_str(), &raw), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(raw, kVersion2Store, nullptr, nullptr, nullptr), SQLITE_OK);
    // Inserted apart from the script because the hash is made at run time. Id 1 has to match the
    // wallet and audit rows already written; they could go in first because SQLite does not
    // enforce foreign keys by default.
    const std::string account =
        "INSERT INTO accounts (id, name, nickname, kind, password_hash) "
        "VALUES (1, '" +
        name + "', 'guest1', 0, '" + old + "')";
    ASSERT_EQ(sqlite3_exec(raw, account.c_str(), nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(raw);
  }
  auto store = SqliteStore::Open(dir / "s.db");
  ASSERT_TRUE(store) << store.error();
  // Opening the store is what migrates it, here from version 2 to 5. A new schema version means
  // changing this number.
  EXPECT_EQ((*store)->SchemaVersion(), 5);
  // An empty list means no discrepancy: the audit rows add up to 1000 + 20 = 1020 silver, which is
  // what the wallet holds.
  EXPECT_EQ(*(*store)->AuditLedger(), std::vector<std::string>());
  const DevicePasswords::Key key{1, 2, 3};
  AccountService service(**store, {}, nullptr, DevicePasswords(key));
  // Reads the row afresh on each call, so every check sees what the database holds at that moment.
  auto stored = [&] { return (*(*store)->FindAccount(name))->passwordHash; };

  EXPECT_EQ(service.LoginDevice(name, password + "x").reason, LoginReason::kWrongPassword);
  EXPECT_EQ(stored(), old);  // a wrong guess replaces nothing
  auto first = service.LoginDevice(name, password);
  ASSERT_TRUE(first.account) << first.why;
  EXPECT_EQ(first.account->wallet.silver, 1020);
  EXPECT_TRUE(DevicePasswords::IsKeyed(stored()));
  EXPECT_EQ(stored().find(password), std::string::npos);
  EXPECT_TRUE(service.LoginDevice(name, password).account);
  EXPECT_EQ(service.LoginDevice(name, password + "x").reason, LoginReason::kWrongPassword);
  // Under another server's secret the same hash opens nothing.
  AccountService other(**store, {}, nullptr, DevicePasswords(DevicePasswords::Key{9}));
  EXPECT_EQ(other.LoginDevice(name, password).reason, LoginReason::kWrongPassword);

  // A registration stores the keyed form at once.
  const std::string fresh = "1123abcd-4567-89ef-0123-456789abcdef";
  auto made = service.RegisterDevice(fresh, "guest2");
  ASSERT_TRUE(made.registered) << made.why;
  const std::string hash = (*(*store)->FindAccount(fresh))->passwordHash;
  EXPECT_TRUE(DevicePasswords::IsKeyed(hash));
  // A separate DevicePasswords built from the same key accepts the hash, so checking depends on
  // nothing kept inside the service that made it.
  EXPECT_EQ(DevicePasswords(key).Verify(hash, made.password), DevicePasswords::Verdict::kRight);
  // Dropping the first character and adding a "0" gives a wrong password of the right length, so
  // the refusal cannot come from length alone.
  EXPECT_EQ(DevicePasswords(key).Verify(hash, made.password.substr(1) + "0"),
            DevicePasswords::Verdict::kWrong);
}

TEST(FailureLimiter, BlocksAtTheLimitUntilTheOldestFailureLeavesTheWindow) {
  // Three failures within 1000 time units block a key. Two are not enough, and each key is counted
  // separately.
  FailureLimiter limiter(3, 1000);
  limiter.Failed("k", 0);
  limiter.Failed("k", 100);
  EXPECT_FALSE(limiter.Blocked("k", 100));
  limiter.Failed("k", 200);
  EXPECT_TRUE(limiter.Blocked("k", 200));
  EXPECT_FALSE(limiter.Blocked("other", 200));
  // The window's edge is exact: at 999 the failure at 0 still counts, making three, while at 1000
  // only those at 100 and 200 remain.
  EXPECT_TRUE(limiter.Blocked("k", 999));
  EXPECT_FALSE(limiter.Blocked("k", 1000));  // the failure at 0 has left
  // Without this the failure at 1000 would join those at 100 and 200 and block the key again;
  // after it, that failure is the only one.
  limiter.Forget("k");
  limiter.Failed("k", 1000);
  EXPECT_FALSE(limiter.Blocked("k", 1000));
}

TEST(AccountService, DeviceNamesAreTheClientsLowerCaseGuids) {
  // Each refused name breaks the pattern in one way: upper-case letters, one character short, one
  // too many, a digit where the first dash belongs, a letter outside a to f, and nothing at all.
  struct Case {
    const char* name;
    bool ok;
  } cases[] = {
      {"0123abcd-4567-89ef-0123-456789abcdef", true},
      {"0123ABCD-4567-89ef-0123-456789abcdef", false},
      {"0123abcd-4567-89ef-0123-456789abcde", false},
      {"0123abcd-4567-89ef-0123-456789abcdef0", false},
      {"0123abcd04567-89ef-0123-456789abcdef", false},
      {"0123abcg-4567-89ef-0123-456789abcdef", false},
      {"", false},
  };
  for (const Case& c : cases) EXPECT_EQ(AccountService::IsDeviceName(c.name), c.ok) << c.name;
  EXPECT_TRUE(AccountService::IsNickname("guest1234"));
  EXPECT_FALSE(AccountService::IsNickname(""));
  EXPECT_FALSE(AccountService::IsNickname("a\nb"));
  EXPECT_FALSE(AccountService::IsNickname(std::string(65, 'a')));
}

// Stands in for the real token check: "good" passes with 0, the value for no error, and any other
// token is refused with a reason. The identifier and the time are ignored, so the tests can pass
// any. It writes through why without checking it, so callers must supply a string.
class AcceptingVerifier : public GamesServiceVerifier {
 public:
  std::uint8_t Verify(const std::string& token, const std::string&, std::int64_t,
                      std::string* why) const override {
    if (token == "good") return 0;
    *why = "bad signature";
    return LoginReason::kForgedToken;
  }
};

TEST(AccountService, GamesServiceAccountsAreMadeOnFirstSightOfAVerifiedToken) {
  test::ServerTestDir dir;
  auto store = SqliteStore::Open(dir / "s.db");
  ASSERT_TRUE(store);
  AcceptingVerifier verifier;
  AccountService service(**store, {}, &verifier, DevicePasswords(DevicePasswords::Key{}));
  EXPECT_EQ(service.LoginGamesService("g1", "nick", "bad", 0).reason, LoginReason::kForgedToken);
  // A refused token must leave no row behind; the account may appear only once a token has been
  // verified.
  EXPECT_FALSE(*(*store)->FindAccount("g1"));
  auto first = service.LoginGamesService("g1", "nick", "good", 0);
  ASSERT_TRUE(first.account);
  auto second = service.LoginGamesService("g1", "nick", "good", 0);
  ASSERT_TRUE(second.account);
  // The second login has to find the account made by the first, not make another.
  EXPECT_EQ(first.account->id, second.account->id);
  // A device account's name is not a games-service identifier.
  ASSERT_TRUE(service.RegisterDevice("0123abcd-4567-89ef-0123-456789abcdef", "g").registered);
  // The token itself is good here, so the refusal comes from the account: the name is taken by a
  // device account, which a games-service login must not open.
  EXPECT_EQ(
      service.LoginGamesService("0123abcd-4567-89ef-0123-456789abcdef", "n", "good", 0).reason,
      LoginReason::kNoAccount);
}

}  // namespace
}  // namespace mj::server
