/*
 * Turns a text of "key = value" lines into a ServerConfig and refuses anything it does not
 * understand. Parse splits each line and looks the key up in the table from Keys, whose Setter
 * checks the value and stores it. Checks that span several keys and values derived from others
 * come after the last line, as keys may stand in any order. Load only reads the file for Parse,
 * and the path methods supply defaults when the configuration is used.
 */
#include "ServerConfig.h"

#include <algorithm>
#include <charconv>
#include <fstream>
#include <functional>
#include <limits>
#include <map>
#include <set>
#include <sstream>
#include <thread>

#include "net/KeyPair.h"

namespace mj::server {
namespace {

using Setter = std::function<const char*(ServerConfig&, const std::string&)>;

// Accepts the text only if all of it is one number: "80x" stops before the end and is refused, as
// are an empty text, a leading plus and a number too large for long long. out is untouched on
// failure. The cast comes after the range check, so min and max must themselves fit T.
template <class T>
bool ParseInt(const std::string& text, T& out, long long min, long long max) {
  long long v = 0;
  const char* end = text.data() + text.size();
  auto [p, ec] = std::from_chars(text.data(), end, v);
  if (ec != std::errc() || p != end || v < min || v > max) return false;
  out = static_cast<T>(v);
  return true;
}

// For fields directly in ServerConfig, with T deduced from the member pointer. The lambda captures
// by copy because it outlives this call in the static table.
template <class T>
Setter Int(T ServerConfig::*field, long long min, long long max) {
  return [=](ServerConfig& c, const std::string& v) -> const char* {
    return ParseInt(v, c.*field, min, max) ? nullptr : "is not an integer in range";
  };
}

// For fields inside a nested struct, such as web.ver, which a pointer to a ServerConfig member
// cannot name. Callers spell out T, since it cannot be deduced from a lambda.
template <class T>
Setter IntAt(std::function<T&(ServerConfig&)> field, long long min, long long max) {
  return [=](ServerConfig& c, const std::string& v) -> const char* {
    return ParseInt(v, field(c), min, max) ? nullptr : "is not an integer in range";
  };
}

// The words are matched exactly, so "True" or "on" is refused rather than read as false.
Setter Bool(std::function<bool&(ServerConfig&)> field) {
  return [=](ServerConfig& c, const std::string& v) -> const char* {
    if (v == "true" || v == "1" || v == "yes") {
      field(c) = true;
    } else if (v == "false" || v == "0" || v == "no") {
      field(c) = false;
    } else {
      return "is not true or false";
    }
    return nullptr;
  };
}

// Takes any text, the empty one included; for several paths empty means the default that the
// methods at the end supply.
Setter Text(std::function<std::string&(ServerConfig&)> field) {
  return [=](ServerConfig& c, const std::string& v) -> const char* {
    field(c) = v;
    return nullptr;
  };
}

// "1000,500,300": non-negative integers.
Setter IntList(std::function<std::vector<std::int64_t>&(ServerConfig&)> field) {
  return [=](ServerConfig& c, const std::string& v) -> const char* {
    // Filled aside and stored only when every item is good, so a bad list leaves the field alone.
    // "1000, 500,300" gives three numbers because spaces around an item are dropped. "1000,,300"
    // is refused for its blank item, "1000,500," passes as two numbers, and an empty value gives
    // an empty list.
    std::vector<std::int64_t> out;
    std::stringstream in(v);
    for (std::string item; std::getline(in, item, ',');) {
      const auto a = item.find_first_not_of(' ');
      const auto b = item.find_last_not_of(' ');
      std::int64_t n = 0;
      if (a == std::string::npos || !ParseInt(item.substr(a, b - a + 1), n, 0, 1'000'000'000)) {
        return "is not a list of non-negative integers";
      }
      out.push_back(n);
    }
    field(c) = std::move(out);
    return nullptr;
  };
}

// "0:50,100:30": gems and weight per prize.
const char* SetPrizes(ServerConfig& c, const std::string& v) {
  std::vector<LobbyRules::Prize> prizes;
  std::stringstream in(v);
  for (std::string item; std::getline(in, item, ',');) {
    // Split at the first colon, so "0:50:3" leaves "50:3" as the weight and is refused.
    const auto colon = item.find(':');
    if (colon == std::string::npos) return "is not a list of gems:weight";
    LobbyRules::Prize p;
    // A blank part becomes an empty string, which ParseInt then refuses, so "100:" is an error.
    auto trim = [](std::string s) {
      const auto a = s.find_first_not_of(' ');
      const auto b = s.find_last_not_of(' ');
      return a == std::string::npos ? std::string() : s.substr(a, b - a + 1);
    };
    // A prize may give 0 gems but needs a weight of at least 1. "0:50,100:30" makes two prizes, 0
    // gems with weight 50 and 100 gems with weight 30.
    if (!ParseInt(trim(item.substr(0, colon)), p.redGems, 0, 1'000'000'000) ||
        !ParseInt(trim(item.substr(colon + 1)), p.weight, 1, 1'000'000)) {
      return "is not a list of gems:weight";
    }
    prizes.push_back(p);
  }
  // Unlike the integer lists, an empty value is an error here: the configuration never replaces
  // its prizes with none.
  if (prizes.empty()) return "names no prize";
  c.lobby.lotteryPrizes = std::move(prizes);
  return nullptr;
}

// The one list of keys a file may use. A Setter returns null on success, or the end of a sentence
// that Parse puts after the key, as in "'port' is not an integer in range". These phrases are
// string literals, so the pointer stays valid. A new key needs an entry here, with a range that
// fits its field.
const std::map<std::string, Setter>& Keys() {
  // Below the 32-bit limit of 2,147,483,647, so it can bound the int32 fields as well as the
  // 64-bit ones.
  constexpr long long kBig = 1'000'000'000;
  using C = ServerConfig;
  // Built on the first call and shared by later ones; callers get a reference to it, not a copy.
  static const std::map<std::string, Setter> keys = {
      {"bind_address", Text([](C& c) -> std::string& { return c.bindAddress; })},
      {"port", Int(&C::port, 0, 65535)},
      // ENet names 4,095 peers, of which the server host keeps 16 spare for newcomers.
      {"max_sessions", Int(&C::maxSessions, 1, 4079)},
      {"max_sessions_per_address", Int(&C::maxSessionsPerAddress, 1, 4095)},
      {"max_players", Int(&C::maxPlayers, 1, 100000)},
      {"data_dir", Text([](C& c) -> std::string& { return c.dataDir; })},
      {"store",
       [](C& c, const std::string& v) -> const char* {
         if (v == "sqlite") {
           c.store = C::StoreKind::kSqlite;
         } else if (v == "postgres") {
           c.store = C::StoreKind::kPostgres;
         } else {
           return "is not sqlite or postgres";
         }
         return nullptr;
       }},
      {"postgres_url", Text([](C& c) -> std::string& { return c.postgresUrl; })},
      {"database", Text([](C& c) -> std::string& { return c.database; })},
      {"key_file", Text([](C& c) -> std::string& { return c.keyFile; })},
      {"public_key_file", Text([](C& c) -> std::string& { return c.publicKeyFile; })},
      {"password_key_file", Text([](C& c) -> std::string& { return c.passwordKeyFile; })},
      {"server_id", Text([](C& c) -> std::string& { return c.serverId; })},
      {"heartbeat_s", Int(&C::heartbeatSeconds, 1, 3600)},
      {"heartbeat_limit_s", Int(&C::heartbeatLimitSeconds, 2, 86400)},
      {"workers", Int(&C::workers, 0, 256)},
      {"web_enabled", Bool([](C& c) -> bool& { return c.webEnabled; })},
      {"metrics_enabled", Bool([](C& c) -> bool& { return c.metricsEnabled; })},
      {"web_address", Text([](C& c) -> std::string& { return c.webAddress; })},
      {"web_port", Int(&C::webPort, 0, 65535)},
      {"web_request_deadline_ms",
       IntAt<int>([](C& c) -> int& { return c.webLimits.requestDeadlineMs; }, 100, 600000)},
      {"web_connections_per_address",
       IntAt<std::size_t>([](C& c) -> std::size_t& { return c.webLimits.connectionsPerAddress; },
                          1, 100000)},
      {"public_ip", Text([](C& c) -> std::string& { return c.publicIp; })},
      {"public_port", Int(&C::publicPort, 0, 65535)},
      {"app_version",
       IntAt<std::int32_t>([](C& c) -> std::int32_t& { return c.web.ver; }, 0, kBig)},
      {"service_stage",
       IntAt<std::int32_t>([](C& c) -> std::int32_t& { return c.web.stage; }, 0, 2)},
      {"service_message", Text([](C& c) -> std::string& { return c.web.mes; })},
      {"board_version",
       IntAt<std::int32_t>([](C& c) -> std::int32_t& { return c.web.boardVer; }, 0, kBig)},
      {"board_message", Text([](C& c) -> std::string& { return c.web.boardMsg; })},
      {"new_account_silver",
       IntAt<std::int64_t>([](C& c) -> std::int64_t& { return c.accounts.newAccountWallet.silver; },
                           0, kBig)},
      {"new_account_gold",
       IntAt<std::int64_t>([](C& c) -> std::int64_t& { return c.accounts.newAccountWallet.gold; },
                           0, kBig)},
      {"new_account_red_gems",
       IntAt<std::int64_t>(
           [](C& c) -> std::int64_t& { return c.accounts.newAccountWallet.redGems; }, 0, kBig)},
      {"login_failures_per_address", Int(&C::loginFailuresPerAddress, 1, 100000)},
      {"login_failures_per_account", Int(&C::loginFailuresPerAccount, 1, 100000)},
      {"login_failure_window_s", Int(&C::loginFailureWindowSeconds, 1, 86400)},
      {"games_service_key",
       [](C& c, const std::string& v) -> const char* {
         // An empty value is allowed and leaves the server without a games service verifier. Any
         // other is parsed here just to check it; the text is what gets stored.
         if (!v.empty() && !KeyPair::ParsePublicKeyHex(v)) return "is not 64 hex digits";
         c.gamesServiceKey = v;
         return nullptr;
       }},
      {"games_service_audience",
       [](C& c, const std::string& v) -> const char* {
         // Here empty is refused, so the default can be had only by leaving the line out. The
         // limit counts bytes, not characters.
         if (v.empty() || v.size() > 128) return "is not 1 to 128 bytes";
         c.gamesServiceAudience = v;
         return nullptr;
       }},
      {"registrations_per_address", Int(&C::registrationsPerAddress, 1, 100000)},
      {"sign_in_deadline_s", Int(&C::signInDeadlineSeconds, 1, 3600)},
      {"sign_in_sessions_per_address", Int(&C::signInSessionsPerAddress, 1, 4095)},
      {"lottery_cost",
       IntAt<std::int64_t>([](C& c) -> std::int64_t& { return c.lobby.lotteryCost; }, 1, kBig)},
      {"lottery_prizes", SetPrizes},
      {"video_reward",
       IntAt<std::int64_t>([](C& c) -> std::int64_t& { return c.lobby.videoReward; }, 0, kBig)},
      {"video_cooldown_s",
       IntAt<std::int64_t>([](C& c) -> std::int64_t& { return c.lobby.videoCooldownSeconds; }, 0,
                           86400 * 7)},
      {"coins_per_stake",
       IntAt<std::int64_t>([](C& c) -> std::int64_t& { return c.stakes.coinsPerStake; }, 1, kBig)},
      {"max_stake",
       IntAt<std::int32_t>([](C& c) -> std::int32_t& { return c.stakes.maxStake; }, 1, 1000)},
      {"big_slam_gold",
       IntAt<std::int64_t>([](C& c) -> std::int64_t& { return c.stakes.bigSlamGold; }, 0, kBig)},
      {"bot_wait_ms", Int(&C::botWaitMs, 0, 3'600'000)},
      {"gift_silver", Int(&C::giftSilver, 0, kBig)},
      {"gift_event", Bool([](C& c) -> bool& { return c.giftEvent; })},
      {"gift_interval_min", Int(&C::giftIntervalMinutes, 1, 100000)},
      {"interstitial_mode", Int(&C::interstitialMode, 0, 2)},
      {"tournament", Bool([](C& c) -> bool& { return c.tournament.enabled; })},
      {"tournament_start",
       IntAt<std::int64_t>([](C& c) -> std::int64_t& { return c.tournament.startSeconds; }, 0,
                           1LL << 40)},
      {"tournament_prep_s",
       IntAt<std::int64_t>([](C& c) -> std::int64_t& { return c.tournament.prepSeconds; }, 0,
                           86400 * 30)},
      {"tournament_run_s",
       IntAt<std::int64_t>([](C& c) -> std::int64_t& { return c.tournament.runSeconds; }, 1,
                           86400 * 30)},
      {"tournament_awards",
       IntList([](C& c) -> std::vector<std::int64_t>& { return c.tournament.awards; })},
      {"tournament_rows",
       IntAt<std::size_t>([](C& c) -> std::size_t& { return c.tournament.rankingRows; }, 1, 100)},
      {"prize_email", Text([](C& c) -> std::string& { return c.prizeEmail; })},
      {"refusal_log_lines_per_minute", Int(&C::refusalLogLinesPerMinute, 0, 100000)},
      {"max_refusals_per_session", Int(&C::maxRefusalsPerSession, 1, 1'000'000)},
  };
  return keys;
}

// Strips the carriage return too, so a file with Windows line ends reads the same as any other.
// Spaces inside the text stay.
std::string Trim(const std::string& s) {
  const auto a = s.find_first_not_of(" \t\r");
  if (a == std::string::npos) return {};
  const auto b = s.find_last_not_of(" \t\r");
  return s.substr(a, b - a + 1);
}

}  // namespace

// Starts from the defaults and stops at the first bad line, so the caller gets either a complete
// configuration or one error. path is used in messages only.
Result<ServerConfig> ServerConfig::Parse(const std::string& text, const std::string& path) {
  ServerConfig config;
  std::set<std::string> seen;
  std::istringstream lines(text);
  std::string line;
  // Blank and comment lines are counted too, so the number in a message matches the one an editor
  // shows.
  for (int number = 1; std::getline(lines, line); ++number) {
    auto where = [&](const std::string& what) {
      return Error(path + ":" + std::to_string(number) + ": " + what);
    };
    const std::string trimmed = Trim(line);
    // A # starts a comment only at the head of a line; further on it is part of the value.
    if (trimmed.empty() || trimmed.front() == '#') continue;
    // Splits at the first equals sign, so a value may hold more of them, as a database URL ending
    // in "?sslmode=require" does.
    const auto eq = trimmed.find('=');
    if (eq == std::string::npos) return where("expected key = value");
    const std::string key = Trim(trimmed.substr(0, eq));
    std::string value = Trim(trimmed.substr(eq + 1));
    // Takes off one outer pair of quotes after the trimming, which is how a value can keep spaces
    // at its ends. The size test keeps a lone quote from counting as both ends. There are no
    // escapes inside.
    if (value.size() >= 2 && value.front() == '"' && value.back() == '"') {
      value = value.substr(1, value.size() - 2);
    }
    const auto it = Keys().find(key);
    // An unknown key is an error, so a misspelt one cannot quietly leave its default in force.
    if (it == Keys().end()) return where("unknown key '" + key + "'");
    // insert reports false for a key already present, so a second setting is refused instead of
    // overriding the first.
    if (!seen.insert(key).second) return where("'" + key + "' is set twice");
    // The value is not repeated: it may be a secret.
    if (const char* bad = it->second(config, value)) return where("'" + key + "' " + bad);
  }
  // Compared after all lines are read, so the defaults take part when just one of the two is set.
  // Equal values are refused: a heartbeat of 30 needs a limit of at least 31.
  if (config.heartbeatLimitSeconds <= config.heartbeatSeconds) {
    return Error(path + ": 'heartbeat_limit_s' must be longer than 'heartbeat_s'");
  }
  if (config.store == StoreKind::kPostgres && config.postgresUrl.empty()) {
    return Error(path + ": 'store = postgres' needs 'postgres_url'");
  }
  // Without a public port of its own the server announces the one it listens on: port 5000 and
  // public_port 0 give 5000. This has to precede the next line, which copies the value into the
  // endpoint.
  if (config.publicPort == 0) config.publicPort = config.port;
  // The web part gets a single endpoint, this server, in place of whatever the list held.
  config.web.endpoints = {{config.publicIp, config.publicPort}};
  return config;
}

// Gives an error only when the file cannot be opened; an empty file parses as all defaults,
// subject to the same final checks.
Result<ServerConfig> ServerConfig::Load(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return Error(path + ": cannot be read");
  std::ostringstream text;
  text << in.rdbuf();
  return Parse(text.str(), path);
}

// With no database set, the file lies in the data directory: "/srv/mj" gives
// "/srv/mj/mjserver.db". A path that is set is used as it stands and is not joined to data_dir.
// The key file methods below follow the same rule.
std::string ServerConfig::DatabasePath() const {
  return database.empty() ? dataDir + "/mjserver.db" : database;
}
std::size_t ServerConfig::WorkerCount() const {
  // 0 means one worker per hardware thread. hardware_concurrency may return 0 when it cannot tell,
  // and the max keeps the pool from having no workers.
  return workers != 0 ? workers : std::max(1u, std::thread::hardware_concurrency());
}
std::string ServerConfig::KeyFilePath() const {
  return keyFile.empty() ? dataDir + "/server.key" : keyFile;
}
std::string ServerConfig::PasswordKeyFilePath() const {
  return passwordKeyFile.empty() ? dataDir + "/password.key" : passwordKeyFile;
}
// The name differs from the default in KeyFilePath, so both files can lie in one data directory.
std::string ServerConfig::PublicKeyFilePath() const {
  return publicKeyFile.empty() ? dataDir + "/server_public_key" : publicKeyFile;
}

}  // namespace mj::server
