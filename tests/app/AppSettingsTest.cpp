/*
 * Checks how settings are assembled from a JSON file, environment variables and command-line
 * arguments, and how bad input is reported. A fake environment and temporary files keep most cases
 * independent of the machine; the first test reads the committed settings file instead. The tests
 * cover the defaults, then the precedence of the three sources, then a table of faulty inputs,
 * each with a piece of the message it must produce.
 */
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "app/AppSettings.h"
#include "app/FileText.h"
#include "app/TempDir.h"

namespace mj {
namespace {

using test::FileText;
using test::TempDir;

// Has exactly the 32 characters that the settings demand. Its first ten digits are also the text
// that error messages must not contain.
constexpr char kKey[] = "41963158027469318520746913852074";

// The returned function owns its copy of the map, so it may outlive the argument. A missing name
// gives nullopt, which stays distinct from a variable set to an empty string.
EnvLookup FakeEnv(std::map<std::string, std::string> vars) {
  return [vars = std::move(vars)](std::string_view name) -> std::optional<std::string> {
    const auto it = vars.find(std::string(name));
    if (it == vars.end()) return std::nullopt;
    return it->second;
  };
}

TEST(AppSettingsTest, CommittedFileHoldsTheDocumentedDefaults) {
  // HOME is the only variable supplied, so nothing in the environment overrides the file and the
  // data directory has a known base.
  const Result<AppSettings> r =
      AppSettings::Load(AppSettings::DefaultFile(), FakeEnv({{"HOME", "/h"}}));
  ASSERT_TRUE(r) << r.error();
  const AppSettings& s = *r;
  const AppSettings code;  // the defaults in code must agree with the file
  EXPECT_EQ(s.fileCipherKey, kKey);
  // Comparing with both the code default and a literal catches a change made in one place as well
  // as the same change made in both.
  EXPECT_EQ(s.webHost, code.webHost);
  EXPECT_EQ(s.webHost, "http://127.0.0.1:8080");
  EXPECT_TRUE(s.AllowsPlainHttp());
  EXPECT_EQ(s.operatorTapCount, code.operatorTapCount);
  EXPECT_EQ(s.installedVersionCode, code.installedVersionCode);
  EXPECT_EQ(s.serverPublicKey, "");
  // An empty key text is valid and means that there is no key, rather than an error.
  EXPECT_FALSE(s.ServerPublicKey().has_value());
  EXPECT_EQ(s.handshakeTimeoutMs, code.handshakeTimeoutMs);
  EXPECT_EQ(s.handshakeTimeoutMs, 5000);
  // Without XDG_DATA_HOME the directory is built below HOME; the second load shows that
  // XDG_DATA_HOME is used directly when it is set.
  EXPECT_EQ(s.dataDir, "/h/.local/share/mahjong13");
  EXPECT_EQ(s.adsRewardedAndroid, "Android_Rewarded");
  EXPECT_EQ(s.adsRewardedIos, "iOS_Rewarded");
  EXPECT_EQ(s.adsInterstitialAndroid, "Android_Interstitial");
  EXPECT_EQ(s.adsInterstitialIos, "iOS_Interstitial");
  EXPECT_EQ(s.adsGameIdAndroid, code.adsGameIdAndroid);
  EXPECT_EQ(s.adsGameIdIos, code.adsGameIdIos);
  EXPECT_EQ(s.adsTestMode, code.adsTestMode);
  EXPECT_EQ(s.adsVideoSeconds, code.adsVideoSeconds);
  EXPECT_EQ(s.adsInterstitialSeconds, code.adsInterstitialSeconds);
  EXPECT_FALSE(s.adsFailInitialize || s.adsFailLoad || s.adsFailShow || s.gamesFailSignIn);
  EXPECT_EQ(s.gamesPlayerId, code.gamesPlayerId);
  EXPECT_EQ(s.gamesDisplayName, code.gamesDisplayName);
  EXPECT_EQ(s.gamesTokenAudience, code.gamesTokenAudience);
  EXPECT_EQ(s.gamesTokenLifetimeSeconds, code.gamesTokenLifetimeSeconds);
  EXPECT_EQ(s.gamesTokenSigningKey.size(), 64u);  // a development key; none in code
  EXPECT_TRUE(code.gamesTokenSigningKey.empty());

  const Result<AppSettings> xdg =
      AppSettings::Load(AppSettings::DefaultFile(), FakeEnv({{"XDG_DATA_HOME", "/x"}}));
  ASSERT_TRUE(xdg) << xdg.error();
  EXPECT_EQ(xdg->dataDir, "/x/mahjong13");
}

TEST(AppSettingsTest, EnvironmentOverridesTheFileAndArgumentsOverrideBoth) {
  TempDir dir;
  // The file leaves out the timeout and the version code, so their values below can come only from
  // the environment or the arguments.
  FileText::Write(dir / "s.json", std::string(R"({"web_host": "https://a.example", )") +
                                      R"("operator_tap_count": 3, "data_dir": "/d", )" +
                                      R"("file_cipher_key": ")" + kKey + R"("})");
  const std::string pub(64, 'a');
  // Mixes "--set name=value" with "--set=name=value", and puts --fullscreen, which is not a
  // setting, between them to show that parsing carries on past it.
  const std::vector<std::string> args = {"--settings",   (dir / "s.json").string(),
                                         "--set",        "operator_tap_count=6",
                                         "--fullscreen", "--set=server_public_key=" + pub,
                                         "--set",        "handshake_timeout_ms=60000",
                                         "--set",        "ads_fail_show=true",
                                         "--set",        "ads_test_mode=0"};
  const Result<AppSettings> r =
      AppSettings::FromCommandLine(args, FakeEnv({{"MJ_OPERATOR_TAP_COUNT", "4"},
                                                  {"MJ_WEB_HOST", "https://b.example/"},
                                                  {"MJ_INSTALLED_VERSION_CODE", "12"},
                                                  {"MJ_HANDSHAKE_TIMEOUT_MS", "250"},
                                                  {"MJ_ADS_TEST_MODE", "true"},
                                                  {"MJ_GAMES_FAIL_SIGN_IN", "1"}}));
  ASSERT_TRUE(r) << r.error();
  const AppSettings& s = *r;
  // The file says 3, the environment 4 and the argument 6, so this one value shows the whole order
  // of precedence.
  EXPECT_EQ(s.operatorTapCount, 6);
  EXPECT_EQ(s.installedVersionCode, 12);
  // The argument beats the environment's 250, and 60000 is also the largest timeout accepted.
  EXPECT_EQ(s.handshakeTimeoutMs, 60000);
  // The environment's value ends in a slash, which is dropped so that DocumentUrl can append a
  // path starting with one without doubling it.
  EXPECT_EQ(s.webHost, "https://b.example");
  EXPECT_FALSE(s.AllowsPlainHttp());
  EXPECT_EQ(s.DocumentUrl("/mahjong/ver.json"), "https://b.example/mahjong/ver.json");
  // Neither the environment nor the arguments mention the directory, so the file's value survives.
  EXPECT_EQ(s.dataDir, "/d");
  ASSERT_TRUE(s.ServerPublicKey().has_value());
  // The 64 hexadecimal digits become 32 bytes, two digits each, so "aa" gives 0xAA; index 31 is
  // the last byte.
  EXPECT_EQ((*s.ServerPublicKey())[31], 0xAA);
  EXPECT_TRUE(s.adsFailShow);
  EXPECT_FALSE(s.adsTestMode);  // the argument overrides the environment
  EXPECT_TRUE(s.gamesFailSignIn);

  // MJ_SETTINGS names the file when no argument does.
  const Result<AppSettings> viaEnv = AppSettings::FromCommandLine(
      {}, FakeEnv({{"MJ_SETTINGS", (dir / "s.json").string()}, {"MJ_HANDSHAKE_TIMEOUT_MS", "1"}}));
  ASSERT_TRUE(viaEnv) << viaEnv.error();
  EXPECT_EQ(viaEnv->webHost, "https://a.example");
  // The file named by the environment still yields to the environment's own values; 1 is the
  // smallest timeout accepted.
  EXPECT_EQ(viaEnv->handshakeTimeoutMs, 1);
}

TEST(AppSettingsTest, BadSettingsAreReportedWithTheirSource) {
  TempDir dir;
  const std::string file = (dir / "s.json").string();
  // A valid cipher key for rows that test something else; without it they would also break the
  // rule on the key's length.
  const std::string key = std::string(R"("file_cipher_key": ")") + kKey + R"(")";
  // One faulty input: the file's text, the variables and the --set values to load it with, and a
  // substring that the error must contain.
  struct Case {
    const char* name;
    std::string text;
    std::map<std::string, std::string> env;
    std::vector<std::string> overrides;
    std::string expected;
  };
  const std::vector<Case> cases = {
      {"syntax error",
       "{\n  \"web_host\": \"http://h\",\n  \"operator_tap_count\" 5\n}",
       {},
       {},
       file + ":3:24: syntax error"},
      {"unterminated cipher key",
       std::string(R"({"file_cipher_key": ")") + kKey + "\n}",
       {},
       {},
       file + ":1:54: syntax error while parsing value - invalid string: control character"},
      {"cipher key with a stray letter",
       std::string(R"({"file_cipher_key": )") + kKey + "x}",
       {},
       {},
       file + ":1:53: syntax error while parsing object - invalid literal; expected '}'"},
      {"not an object", "[1, 2]", {}, {}, file + ": the settings must be one JSON object"},
      {"wrong type",
       "{" + key + R"(, "operator_tap_count": "5"})",
       {},
       {},
       "operator_tap_count must be a 32-bit integer"},
      {"out of range",
       "{" + key + R"(, "installed_version_code": 4294967296})",
       {},
       {},
       "installed_version_code must be a 32-bit integer"},
      {"unknown key",
       "{" + key + R"(, "web_hots": "https://x"})",
       {},
       {},
       file + ": unknown key web_hots"},
      {"short cipher key",
       R"({"file_cipher_key": "4196315802"})",
       {},
       {},
       "file_cipher_key must be exactly 32 characters"},
      {"no cipher key", "{}", {}, {}, "file_cipher_key must be exactly 32 characters"},
      {"other scheme",
       "{" + key + R"(, "web_host": "ftp://h"})",
       {},
       {},
       "web_host must begin with https://"},
      {"bad server key",
       "{" + key + R"(, "server_public_key": "abc"})",
       {},
       {},
       "server_public_key must be empty or 64 hexadecimal digits"},
      {"bad environment value",
       "{" + key + "}",
       {{"MJ_OPERATOR_TAP_COUNT", "five"}},
       {},
       "environment MJ_OPERATOR_TAP_COUNT: the value of operator_tap_count is not"},
      {"unknown override", "{" + key + "}", {}, {"colour=red"}, "--set colour: expected"},
      {"override without value", "{" + key + "}", {}, {"web_host"}, "--set web_host: expected"},
      {"zero taps", "{" + key + "}", {}, {"operator_tap_count=0"}, "operator_tap_count must be 1"},
      {"no handshake time",
       "{" + key + R"(, "handshake_timeout_ms": 0})",
       {},
       {},
       "handshake_timeout_ms must be 1 to 60000"},
      {"handshake time over a minute",
       "{" + key + "}",
       {{"MJ_HANDSHAKE_TIMEOUT_MS", "60001"}},
       {},
       "handshake_timeout_ms must be 1 to 60000"},
      {"handshake time as text",
       "{" + key + R"(, "handshake_timeout_ms": "5000"})",
       {},
       {},
       "handshake_timeout_ms must be a 32-bit integer"},
      {"flag as text",
       "{" + key + R"(, "ads_test_mode": "true"})",
       {},
       {},
       "ads_test_mode must be true or false"},
      {"flag as a word",
       "{" + key + "}",
       {{"MJ_ADS_FAIL_LOAD", "yes"}},
       {},
       "the value of ads_fail_load is not true, false, 1 or 0"},
      {"no video time", "{" + key + "}", {}, {"ads_video_seconds=0"}, "ads_video_seconds must"},
      {"short signing key",
       "{" + key + R"(, "games_token_signing_key": "4196315802"})",
       {},
       {},
       "games_token_signing_key must be empty or 64 hexadecimal digits"},
      {"no player id", "{" + key + "}", {}, {"games_player_id="}, "games_player_id must"},
      {"no audience", "{" + key + "}", {}, {"games_token_audience="}, "games_token_audience must"},
      {"token lifetime over a day",
       "{" + key + "}",
       {},
       {"games_token_lifetime_seconds=86401"},
       "games_token_lifetime_seconds must be 1 to 86400"},
  };
  for (const Case& c : cases) {
    // Each row overwrites the same path, which is why the expected texts can be built from file in
    // advance.
    FileText::Write(file, c.text);
    const Result<AppSettings> r = AppSettings::Load(file, FakeEnv(c.env), c.overrides);
    // A fatal check, because there is no error to read when the load succeeds; c.name tells which
    // row was wrongly accepted.
    ASSERT_FALSE(r) << c.name;
    const std::string& message = r.error().message();
    // Matching a substring leaves the rest of the wording free to change.
    EXPECT_NE(message.find(c.expected), std::string::npos) << c.name << ": " << message;
    // The full key and the two deliberately short keys all begin with these digits, so one search
    // shows for every row that the message does not quote them.
    EXPECT_EQ(message.find("4196315802"), std::string::npos) << c.name << ": key in " << message;
  }

  // A named file that does not exist is an error; the defaults in code do not stand in for it.
  const Result<AppSettings> missing = AppSettings::Load(dir / "none.json", FakeEnv({}));
  ASSERT_FALSE(missing);
  EXPECT_NE(missing.error().message().find("none.json cannot be opened"), std::string::npos);
  // Here --set is the last argument, with no name=value after it.
  const std::vector<std::string> dangling = {"--set"};
  EXPECT_FALSE(AppSettings::FromCommandLine(dangling, FakeEnv({})));
}

}  // namespace
}  // namespace mj
