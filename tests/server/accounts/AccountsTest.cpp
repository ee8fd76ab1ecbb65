/*
 * Checks password hashing, the limit on repeated failures, and the account service working on a
 * real SQLite store. Times are passed in as plain numbers, so the limiter can be tested at the
 * exact edge of its window without waiting. The service test keeps its database in a temporary
 * directory and is given a verifier that accepts a single token, which leaves only the service's
 * own decisions to check.
 */
#include <gtest/gtest.h>

#include "server/TestDir.h"
#include "server/accounts/AccountService.h"
#include "server/accounts/FailureLimiter.h"
#include "server/accounts/GamesServiceVerifier.h"
#include "server/accounts/LoginReason.h"
#include "server/accounts/PasswordHasher.h"
#include "server/store/SqliteStore.h"

namespace mj::server {
namespace {

// The same password hashed twice gives two different strings, so a stored hash can be checked only
// through Verify and not by hashing again and comparing.
TEST(PasswordHasher, HashesAreArgon2idSaltedAndCheckOnlyTheirPassword) {
  const std::string password = PasswordHasher::NewPassword();
  auto a = PasswordHasher::Hash(password);
  auto b = PasswordHasher::Hash(password);
  ASSERT_TRUE(a && b);
  // Searching backwards from position 0 can match only at the very start, which makes this a
  // prefix test.
  EXPECT_EQ(a->rfind("$argon2id$", 0), 0u);
  EXPECT_NE(*a, *b);  // salted
  EXPECT_EQ(a->find(password), std::string::npos);
  EXPECT_TRUE(PasswordHasher::Verify(*a, password));
  EXPECT_FALSE(PasswordHasher::Verify(*a, password + "x"));
  // An empty or malformed stored hash counts as a wrong password and is not an error the caller
  // must handle.
  EXPECT_FALSE(PasswordHasher::Verify("", password));
  EXPECT_FALSE(PasswordHasher::Verify("not a hash", password));
  EXPECT_NE(PasswordHasher::NewPassword(), password);
}

// Three failures within 1000 block a key, and each key is counted by itself.
TEST(FailureLimiter, BlocksAtTheLimitUntilTheOldestFailureLeavesTheWindow) {
  FailureLimiter limiter(3, 1000);
  limiter.Failed("k", 0);
  limiter.Failed("k", 100);
  EXPECT_FALSE(limiter.Blocked("k", 100));
  limiter.Failed("k", 200);
  EXPECT_TRUE(limiter.Blocked("k", 200));
  EXPECT_FALSE(limiter.Blocked("other", 200));
  // At 999 the failure at 0 still counts. At 1000 its age equals the window and it drops out,
  // leaving those at 100 and 200, one short of the limit.
  EXPECT_TRUE(limiter.Blocked("k", 999));
  EXPECT_FALSE(limiter.Blocked("k", 1000));  // the failure at 0 has left
  // Without this the failure at 1000 would join those at 100 and 200 and block the key again.
  limiter.Forget("k");
  limiter.Failed("k", 1000);
  EXPECT_FALSE(limiter.Blocked("k", 1000));
}

// The refused names each break one rule: an upper-case letter, a character too few, a character
// too many, a digit in place of a dash, a letter beyond f, and nothing at all.
TEST(AccountService, DeviceNamesAreTheClientsLowerCaseGuids) {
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

// Accepts the token "good" whatever the other arguments are. Any other token sets the reason text,
// so why must not be null then.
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
  // Declared before the store, so it is destroyed after it and the database is closed before its
  // directory is removed.
  test::ServerTestDir dir;
  auto store = SqliteStore::Open(dir / "s.db");
  ASSERT_TRUE(store);
  AcceptingVerifier verifier;
  AccountService service(**store, {}, &verifier);
  EXPECT_EQ(service.LoginGamesService("g1", "nick", "bad", 0).reason, LoginReason::kForgedToken);
  // The refused login must leave no account behind. The lookup itself succeeds and holds an empty
  // result.
  EXPECT_FALSE(*(*store)->FindAccount("g1"));
  auto first = service.LoginGamesService("g1", "nick", "good", 0);
  ASSERT_TRUE(first.account);
  auto second = service.LoginGamesService("g1", "nick", "good", 0);
  ASSERT_TRUE(second.account);
  EXPECT_EQ(first.account->id, second.account->id);
  // A device account's name is not a games-service identifier.
  ASSERT_TRUE(service.RegisterDevice("0123abcd-4567-89ef-0123-456789abcdef", "g").registered);
  // Even a good token does not open an account that was registered as a device.
  EXPECT_EQ(
      service.LoginGamesService("0123abcd-4567-89ef-0123-456789abcdef", "n", "good", 0).reason,
      LoginReason::kNoAccount);
}

}  // namespace
}  // namespace mj::server
