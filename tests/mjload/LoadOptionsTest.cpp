// mjload's command line and state file: every malformed form refused with one line naming it.
#include <gtest/gtest.h>

#include <fstream>

#include "AccountFile.h"
#include "LoadOptions.h"
#include "server/TestDir.h"

namespace mj::test {
namespace {

using load::LoadOptions;

// Two table-like checks of what mjload takes in. Argument lists go through LoadOptions::Parse and
// each result is matched against a fragment of the expected error; an account list then goes
// through AccountFile::Write and Read on one path, so the later steps depend on the file the
// earlier ones left. The key is 64 hex digits, and dropping one gives the 63-digit key that must
// be refused.
const std::string kKey(64, 'a');

TEST(LoadOptions, RefusesEveryMalformedArgumentNamingIt) {
  const struct {
    std::vector<std::string> args;
    // Matched as a substring, so the rest of the message may change freely.
    const char* error;  // empty: accepted
  } cases[] = {
      {{"--server", "127.0.0.1:7001:" + kKey}, ""},
      {{"--server", "localhost:7001:" + kKey, "--drop", "5", "--op-interval-ms", "0"}, ""},
      {{"--web", "http://127.0.0.1:8080", "--pubkey", kKey}, ""},
      {{}, "name a --server or a --web host"},
      {{"--server", "127.0.0.1:7001"}, "HOST:PORT:PUBKEYHEX"},
      {{"--server", "127.0.0.1:0:" + kKey}, "port"},
      {{"--server", "127.0.0.1:70001:" + kKey}, "port"},
      {{"--server", ":" + kKey}, "HOST:PORT:PUBKEYHEX"},
      {{"--server", "127.0.0.1:7001:" + kKey.substr(1)}, "public key"},
      {{"--web", "http://127.0.0.1:8080"}, "--pubkey"},
      {{"--web", "file:///etc/passwd", "--pubkey", kKey}, "http://"},
      {{"--server", "127.0.0.1:7001:" + kKey, "--clients", "0"}, "--clients"},
      {{"--server", "127.0.0.1:7001:" + kKey, "--clients", "12x"}, "--clients"},
      {{"--server", "127.0.0.1:7001:" + kKey, "--drop", "95"}, "--drop"},
      {{"--server", "127.0.0.1:7001:" + kKey, "--seconds"}, "wants a value"},
      {{"--server", "127.0.0.1:7001:" + kKey, "--player", "fast"}, "bot or simple"},
      {{"--server", "127.0.0.1:7001:" + kKey, "--fast"}, "unknown argument --fast"},
  };
  for (const auto& c : cases) {
    auto parsed = LoadOptions::Parse(c.args);
    if (std::string(c.error).empty()) {
      // The streamed text is evaluated only on failure, so error() is not called on a successful
      // parse.
      EXPECT_TRUE(parsed) << (c.args.empty() ? "" : c.args[1]) << ": " << parsed.error();
    } else {
      // Must stop here on a parse that succeeded, since the next check reads its error.
      ASSERT_FALSE(parsed) << c.error;
      EXPECT_NE(parsed.error().message().find(c.error), std::string::npos)
          << parsed.error().message();
    }
  }
}

TEST(LoadAccountFile, KeepsTheAccountsOwnerOnlyAndRefusesAMalformedLine) {
  ServerTestDir dir;
  const std::string path = dir / "accounts";
  // Nothing has been written at this path yet: that reads as an empty list, not as an error.
  auto none = load::AccountFile::Read(path);
  ASSERT_TRUE(none);
  EXPECT_TRUE(none->empty());
  ASSERT_TRUE(load::AccountFile::Write(path, {{"a-guid", "pw"}, {"b-guid", ""}}));
  auto back = load::AccountFile::Read(path);
  ASSERT_TRUE(back);
  ASSERT_EQ(back->size(), 2u);
  EXPECT_EQ((*back)[0].password, "pw");
  // An account without a password must survive the round trip as an empty string.
  EXPECT_EQ((*back)[1].password, "");
  // Exactly 0600: the mask drops the set-id and sticky bits before comparing.
  EXPECT_EQ(std::filesystem::status(path).permissions() & std::filesystem::perms::all,
            std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
  std::ofstream(path) << "a-guid pw extra\n";
  auto bad = load::AccountFile::Read(path);
  ASSERT_FALSE(bad);
  EXPECT_NE(bad.error().message().find(":1:"), std::string::npos) << bad.error().message();
}

}  // namespace
}  // namespace mj::test
