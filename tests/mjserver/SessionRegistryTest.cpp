// The session registry: sessions signing in counted by address until they log in or go, the
// accounts online by id and by name, and a session that goes taking only its own account.
#include <gtest/gtest.h>

#include "SessionRegistry.h"

namespace mj::server {
namespace {

TEST(SessionRegistry, CountsSessionsSigningInByAddressAndKnowsWhoIsOnline) {
  SessionRegistry r;
  EXPECT_EQ(r.Add(1, "10.0.0.1"), 1u);
  EXPECT_EQ(r.Add(2, "10.0.0.1"), 2u);
  EXPECT_EQ(r.Add(3, "10.0.0.2"), 1u);
  r.LoggedIn(1, 42, "name-a");
  EXPECT_EQ(r.Add(4, "10.0.0.1"), 2u) << "a session logged in no longer counts as signing in";
  EXPECT_EQ(r.SessionOf(42), 1u);
  EXPECT_EQ(r.AccountNamed("name-a"), 42);
  EXPECT_FALSE(r.AccountNamed("name-b"));
  EXPECT_EQ(r.OnlineCount(), 1u);

  EXPECT_EQ(r.Remove(2), 0) << "a session that never logged in held no account";
  EXPECT_EQ(r.Add(5, "10.0.0.1"), 2u);
  EXPECT_EQ(r.Remove(1), 42);
  EXPECT_FALSE(r.Online(42));
  EXPECT_FALSE(r.AccountNamed("name-a"));
  EXPECT_EQ(r.Remove(1), 0) << "twice";
  EXPECT_EQ(r.Find(1), nullptr);
  ASSERT_NE(r.Find(3), nullptr);
  EXPECT_EQ(r.Find(3)->address, "10.0.0.2");
}

}  // namespace
}  // namespace mj::server
