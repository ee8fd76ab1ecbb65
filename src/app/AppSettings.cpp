/*
 * Builds the application settings by laying three sources over the built-in defaults and checking
 * the result. FromCommandLine collects the file path and the overrides and hands them to Load,
 * which applies the JSON file, then the environment, then the overrides, so a later source
 * replaces an earlier one. One table ties each key name to a member pointer, and the member's type
 * picks how a value is parsed. Ranges are checked once, after the last source, and the first
 * failure ends the load with an error instead of partly filled settings.
 */
#include "app/AppSettings.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <limits>
#include <nlohmann/json.hpp>
#include <system_error>
#include <utility>
#include <variant>
#include <vector>

#ifndef MJ_DEFAULT_SETTINGS_FILE
// A build may define this itself to point elsewhere. The fallback is a relative path, so it
// resolves against the working directory.
#define MJ_DEFAULT_SETTINGS_FILE "config/settings.json"
#endif

namespace mj {
namespace {

using Member =
    std::variant<std::string AppSettings::*, std::int32_t AppSettings::*, bool AppSettings::*>;

// The name serves as JSON key, as "--set" name and as the source of the environment variable's
// name. The alternative held by member decides which values the key accepts.
struct KeyDef {
  const char* name;
  Member member;
};

// A field without a row here cannot be set from any source. A new setting needs its row and, if
// its values are limited, a check in Validate.
constexpr KeyDef kKeys[] = {
    {"web_host", &AppSettings::webHost},
    {"file_cipher_key", &AppSettings::fileCipherKey},
    {"operator_tap_count", &AppSettings::operatorTapCount},
    {"installed_version_code", &AppSettings::installedVersionCode},
    {"server_public_key", &AppSettings::serverPublicKey},
    {"handshake_timeout_ms", &AppSettings::handshakeTimeoutMs},
    {"data_dir", &AppSettings::dataDir},
    {"ads_rewarded_android", &AppSettings::adsRewardedAndroid},
    {"ads_rewarded_ios", &AppSettings::adsRewardedIos},
    {"ads_interstitial_android", &AppSettings::adsInterstitialAndroid},
    {"ads_interstitial_ios", &AppSettings::adsInterstitialIos},
    {"ads_game_id_android", &AppSettings::adsGameIdAndroid},
    {"ads_game_id_ios", &AppSettings::adsGameIdIos},
    {"ads_test_mode", &AppSettings::adsTestMode},
    {"ads_video_seconds", &AppSettings::adsVideoSeconds},
    {"ads_interstitial_seconds", &AppSettings::adsInterstitialSeconds},
    {"ads_interstitial_gap_s", &AppSettings::adsInterstitialGapSeconds},
    {"ads_interstitial_skip_s", &AppSettings::adsInterstitialSkipSeconds},
    {"ads_after_connection_error", &AppSettings::adsAfterConnectionError},
    {"ads_fail_initialize", &AppSettings::adsFailInitialize},
    {"ads_fail_load", &AppSettings::adsFailLoad},
    {"ads_fail_show", &AppSettings::adsFailShow},
    {"games_player_id", &AppSettings::gamesPlayerId},
    {"games_display_name", &AppSettings::gamesDisplayName},
    {"games_fail_sign_in", &AppSettings::gamesFailSignIn},
    {"games_token_signing_key", &AppSettings::gamesTokenSigningKey},
    {"games_token_audience", &AppSettings::gamesTokenAudience},
    {"games_token_lifetime_seconds", &AppSettings::gamesTokenLifetimeSeconds},
    {"gpu_renderer", &AppSettings::gpuRenderer},
};

// Matches exactly, including case. The result points into the constant table, so it stays valid
// for the whole run.
const KeyDef* FindKey(std::string_view name) {
  for (const KeyDef& k : kKeys) {
    if (name == k.name) return &k;
  }
  return nullptr;
}

// Turns "web_host" into "MJ_WEB_HOST". The cast to unsigned char is needed because toupper is
// undefined for negative char values.
std::string EnvName(std::string_view key) {
  std::string out = "MJ_";
  for (char c : key) out.push_back(static_cast<char>(std::toupper(static_cast<unsigned char>(c))));
  return out;
}

// from_chars stops at the first character it cannot use, so the end pointer must have reached the
// end of the text: "12x" stops at the x and is refused. "2147483648" is refused as out of range,
// and so are a leading space or plus sign.
std::optional<std::int32_t> ParseInt32(std::string_view s) {
  std::int32_t v = 0;
  const auto [ptr, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
  if (ec != std::errc() || ptr != s.data() + s.size() || s.empty()) return std::nullopt;
  return v;
}

// Sets a key from text (environment or command line). Values are never echoed: the cipher
// key is one of them.
std::optional<std::string> SetFromText(AppSettings& s, const KeyDef& key, std::string_view text) {
  // get_if returns a pointer to the stored member pointer, hence the two stars: one dereferences
  // that pointer, the other belongs to the .* that selects the field in s.
  if (auto* str = std::get_if<std::string AppSettings::*>(&key.member)) {
    s.** str = std::string(text);
    return std::nullopt;
  }
  if (auto* flag = std::get_if<bool AppSettings::*>(&key.member)) {
    if (text == "true" || text == "1") {
      s.** flag = true;
    } else if (text == "false" || text == "0") {
      s.** flag = false;
    } else {
      return std::string("the value of ") + key.name + " is not true, false, 1 or 0";
    }
    return std::nullopt;
  }
  const std::optional<std::int32_t> v = ParseInt32(text);
  if (!v) return std::string("the value of ") + key.name + " is not a 32-bit integer";
  // Strings and flags have returned above, so the variant can only hold the integer alternative
  // here.
  s.*std::get<std::int32_t AppSettings::*>(key.member) = *v;
  return std::nullopt;
}

// Stricter about types than SetFromText: a quoted "5" is no integer here, and 1 or 0 is no flag. A
// null is refused for every key.
std::optional<std::string> SetFromJson(AppSettings& s, const KeyDef& key,
                                       const nlohmann::json& value) {
  if (auto* str = std::get_if<std::string AppSettings::*>(&key.member)) {
    if (!value.is_string()) return std::string("key ") + key.name + " must be a string";
    s.** str = value.get<std::string>();
    return std::nullopt;
  }
  if (auto* flag = std::get_if<bool AppSettings::*>(&key.member)) {
    if (!value.is_boolean()) return std::string("key ") + key.name + " must be true or false";
    s.** flag = value.get<bool>();
    return std::nullopt;
  }
  const auto limits = std::numeric_limits<std::int32_t>();
  // The JSON library keeps non-negative and negative integers in different 64-bit types, so each
  // is compared in its own type. The check must come before the narrowing get below, which would
  // turn 4294967297 into 1. A number written as 5.0 is a float and is refused.
  if (!value.is_number_integer() ||
      (value.is_number_unsigned() &&
       value.get<std::uint64_t>() > static_cast<std::uint64_t>(limits.max())) ||
      (!value.is_number_unsigned() &&
       (value.get<std::int64_t>() < limits.min() || value.get<std::int64_t>() > limits.max()))) {
    return std::string("key ") + key.name + " must be a 32-bit integer";
  }
  s.*std::get<std::int32_t AppSettings::*>(key.member) = value.get<std::int32_t>();
  return std::nullopt;
}

// "file:line:column: message" from a JSON syntax error at byte offset `byte` (1-based, as the
// parser counts).
std::string SyntaxError(const std::filesystem::path& file, const std::string& text,
                        const nlohmann::json::parse_error& e) {
  const std::size_t end = std::min<std::size_t>(e.byte > 0 ? e.byte - 1 : 0, text.size());
  std::size_t line = 1;
  std::size_t col = 1;
  for (std::size_t i = 0; i < end; ++i) {
    if (text[i] == '\n') {
      ++line;
      col = 1;
    } else {
      ++col;
    }
  }
  std::string what = e.what();
  // Keep the parser's own explanation, without its prefix and position.
  const auto colon = what.find(": ", what.find("column"));
  // The search starts at "column", so an earlier colon in the prefix is not taken. A message
  // without that word keeps its full text.
  if (colon != std::string::npos) what = what.substr(colon + 2);
  // ... and without the text it last read, which may be the cipher key. What it expected
  // instead is one of a few fixed token names and stays.
  const auto lastRead = what.find("; last read: ");
  if (lastRead != std::string::npos) {
    std::string expected;
    const auto exp = what.rfind("; expected ");
    if (exp != std::string::npos && exp > lastRead) {
      static constexpr std::string_view kTokenNames[] = {"true literal",
                                                         "false literal",
                                                         "null literal",
                                                         "string literal",
                                                         "number literal",
                                                         "'['",
                                                         "'{'",
                                                         "']'",
                                                         "'}'",
                                                         "':'",
                                                         "','",
                                                         "end of input",
                                                         "'[', '{', or a literal"};
      // 11 is the length of "; expected ". The whole tail must equal a listed name, so input text
      // that happens to contain the same phrase is dropped with the rest.
      const std::string_view name = std::string_view(what).substr(exp + 11);
      if (std::find(std::begin(kTokenNames), std::end(kTokenNames), name) !=
          std::end(kTokenNames)) {
        expected = what.substr(exp);
      }
    }
    what = what.substr(0, lastRead) + expected;
  }
  return file.string() + ":" + std::to_string(line) + ":" + std::to_string(col) + ": " + what;
}

// True for an empty string, so callers check the length themselves.
bool IsHex(std::string_view s) {
  for (char c : s) {
    if (!std::isxdigit(static_cast<unsigned char>(c))) return false;
  }
  return true;
}

// Returns the message of the first rule broken, or nothing. It also changes s: trailing slashes
// are trimmed from webHost so that DocumentUrl can join a path with exactly one.
std::optional<std::string> Validate(AppSettings& s) {
  // A view into webHost, used only until the trimming below shortens the string under it.
  const std::string_view host = s.webHost;
  std::size_t scheme = 0;
  if (host.starts_with("https://")) {
    scheme = 8;
  } else if (host.starts_with("http://")) {
    scheme = 7;
  } else {
    return "web_host must begin with https:// (or http:// for a local server)";
  }
  // The size test comes first because it guards the index: with nothing after the scheme,
  // host[scheme] would lie past the view's end.
  if (host.size() == scheme || host[scheme] == '/' ||
      host.find_first_of(" \t\r\n") != std::string_view::npos) {
    return "web_host has no host name or holds white space";
  }
  while (s.webHost.size() > scheme + 1 && s.webHost.back() == '/') s.webHost.pop_back();
  if (s.fileCipherKey.size() != 32) {
    return "file_cipher_key must be exactly 32 characters (it is the AES-256 key of the record "
           "files)";
  }
  if (s.operatorTapCount < 1) return "operator_tap_count must be 1 or more";
  if (s.installedVersionCode < 0) return "installed_version_code must not be negative";
  // Empty is a valid state, for which ServerPublicKey returns nothing.
  if (!s.serverPublicKey.empty() && (s.serverPublicKey.size() != 64 || !IsHex(s.serverPublicKey))) {
    return "server_public_key must be empty or 64 hexadecimal digits";
  }
  if (s.handshakeTimeoutMs < 1 || s.handshakeTimeoutMs > 60000) {
    return "handshake_timeout_ms must be 1 to 60000";
  }
  for (const auto& [seconds, name] :
       {std::pair{s.adsVideoSeconds, "ads_video_seconds"},
        std::pair{s.adsInterstitialSeconds, "ads_interstitial_seconds"}}) {
    if (seconds < 1 || seconds > 300) return std::string(name) + " must be 1 to 300";
  }
  if (s.adsInterstitialGapSeconds < 0 || s.adsInterstitialGapSeconds > 86400) {
    return "ads_interstitial_gap_s must be 0 to 86400";
  }
  if (s.adsInterstitialSkipSeconds < 0 || s.adsInterstitialSkipSeconds > 300) {
    return "ads_interstitial_skip_s must be 0 to 300";
  }
  if (s.gamesPlayerId.empty() || s.gamesPlayerId.size() > 128) {
    return "games_player_id must be 1 to 128 bytes";
  }
  // Unlike the player id, the display name may be empty.
  if (s.gamesDisplayName.size() > 128) return "games_display_name must be at most 128 bytes";
  if (!s.gamesTokenSigningKey.empty() &&
      (s.gamesTokenSigningKey.size() != 64 || !IsHex(s.gamesTokenSigningKey))) {
    return "games_token_signing_key must be empty or 64 hexadecimal digits";
  }
  if (s.gamesTokenAudience.empty() || s.gamesTokenAudience.size() > 128) {
    return "games_token_audience must be 1 to 128 bytes";
  }
  if (s.gamesTokenLifetimeSeconds < 1 || s.gamesTokenLifetimeSeconds > 86400) {
    return "games_token_lifetime_seconds must be 1 to 86400";
  }
  return std::nullopt;
}

// A variable that is set but empty counts as unset and falls through to the next choice. The last
// resort is relative to the working directory.
std::string DefaultDataDir(const EnvLookup& env) {
  if (auto xdg = env("XDG_DATA_HOME"); xdg && !xdg->empty()) {
    return (std::filesystem::path(*xdg) / "mahjong13").string();
  }
  if (auto home = env("HOME"); home && !home->empty()) {
    return (std::filesystem::path(*home) / ".local" / "share" / "mahjong13").string();
  }
  return "data";
}

Error Fail(std::string message) { return Error(std::move(message)); }

}  // namespace

// Accepts the path with or without its leading slash; both give the same address.
std::string AppSettings::DocumentUrl(std::string_view path) const {
  std::string url = webHost;
  if (!path.starts_with('/')) url.push_back('/');
  url.append(path);
  return url;
}

bool AppSettings::AllowsPlainHttp() const { return webHost.starts_with("http://"); }

// Checks length and digits again because the field is public and can be filled without Load. The
// digit check matters: from_chars would read "1g" as 1 without an error.
std::optional<std::array<std::uint8_t, 32>> AppSettings::ServerPublicKey() const {
  if (serverPublicKey.size() != 64 || !IsHex(serverPublicKey)) return std::nullopt;
  std::array<std::uint8_t, 32> out{};
  for (std::size_t i = 0; i < out.size(); ++i) {
    // Two digits make one byte: for i = 1 it reads characters 2 and 3, and "0a" becomes 10.
    const auto [ptr, ec] = std::from_chars(serverPublicKey.data() + 2 * i,
                                           serverPublicKey.data() + 2 * i + 2, out[i], 16);
    if (ec != std::errc()) return std::nullopt;
  }
  return out;
}

std::filesystem::path AppSettings::DefaultFile() { return MJ_DEFAULT_SETTINGS_FILE; }

std::optional<std::string> AppSettings::ProcessEnv(std::string_view name) {
  // The copy into a string supplies the terminating null that getenv needs and a string_view does
  // not promise.
  const char* v = std::getenv(std::string(name).c_str());
  if (v == nullptr) return std::nullopt;
  return std::string(v);
}

Result<AppSettings> AppSettings::Load(const std::filesystem::path& file, const EnvLookup& env,
                                      std::span<const std::string> overrides) {
  AppSettings s;
  // Opened in binary so that the parser's byte offsets, which SyntaxError turns into line and
  // column, match the file.
  std::ifstream in(file, std::ios::binary);
  if (!in) return Fail("settings file " + file.string() + " cannot be opened");
  const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (in.bad()) return Fail("settings file " + file.string() + " cannot be read");

  nlohmann::json doc;
  try {
    doc = nlohmann::json::parse(text);
  } catch (const nlohmann::json::parse_error& e) {
    return Fail(SyntaxError(file, text, e));
  }
  if (!doc.is_object()) return Fail(file.string() + ": the settings must be one JSON object");
  // An unknown key is an error, so a misspelt setting stops the load instead of silently leaving
  // the default.
  for (const auto& [name, value] : doc.items()) {
    const KeyDef* key = FindKey(name);
    if (key == nullptr) return Fail(file.string() + ": unknown key " + name);
    if (auto err = SetFromJson(s, *key, value)) return Fail(file.string() + ": " + *err);
  }

  // Walks the table, not the environment, so other variables beginning with MJ_, such as
  // MJ_SETTINGS, are not reported as unknown.
  for (const KeyDef& key : kKeys) {
    const std::string var = EnvName(key.name);
    // A variable that is set but empty still applies: it clears a string setting and is an error
    // for an integer or a flag.
    if (auto v = env(var)) {
      if (auto err = SetFromText(s, key, *v)) return Fail("environment " + var + ": " + *err);
    }
  }

  for (const std::string& o : overrides) {
    // Splits at the first equals sign, so the value may hold more of them:
    // "games_display_name=a=b" sets "a=b".
    const auto eq = o.find('=');
    const std::string name = o.substr(0, eq);
    const KeyDef* key = FindKey(name);
    // Without an equals sign eq is npos, and eq + 1 below would wrap to 0, so this test has to
    // come first.
    if (eq == std::string::npos || key == nullptr) {
      return Fail("--set " + name + ": expected key=value with one of the settings keys");
    }
    if (auto err = SetFromText(s, *key, std::string_view(o).substr(eq + 1))) {
      return Fail("--set " + name + ": " + *err);
    }
  }

  // Checked only after all sources, so an out-of-range value in the file can be put right by a
  // later one: a handshake_timeout_ms of 0 passes if an override sets 5000. A value of the wrong
  // type has already failed by then.
  if (auto err = Validate(s)) return Fail("settings (" + file.string() + "): " + *err);
  if (s.dataDir.empty()) s.dataDir = DefaultDataDir(env);
  return s;
}

// If the file is named more than once, the last one counts. Overrides keep their order, so for a
// repeated key the last one wins.
Result<AppSettings> AppSettings::FromCommandLine(std::span<const std::string> args,
                                                 const EnvLookup& env) {
  std::optional<std::filesystem::path> file;
  std::vector<std::string> overrides;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    if (a == "--settings" || a == "--set") {
      if (i + 1 >= args.size()) return Fail(a + " needs a value");
      // Steps over the value, so it is not examined as an option itself, even if it begins with
      // dashes.
      const std::string& v = args[++i];
      if (a == "--settings") {
        file = v;
      } else {
        overrides.push_back(v);
      }
    } else if (a.starts_with("--settings=")) {
      file = a.substr(11);
    } else if (a.starts_with("--set=")) {
      overrides.push_back(a.substr(6));
    }
  }
  // MJ_SETTINGS is consulted only when no argument named a file.
  if (!file) {
    if (auto v = env("MJ_SETTINGS"); v && !v->empty()) file = *v;
  }
  return Load(file.value_or(DefaultFile()), env, overrides);
}

}  // namespace mj
