#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/Result.h"
#include "server/accounts/AccountService.h"
#include "server/bettable/StakeRules.h"
#include "server/lobby/LobbyRules.h"
#include "server/tournament/Tournament.h"
#include "server/web/WebDocuments.h"
#include "server/web/WebHost.h"

namespace mj::server {

// mjserver's configuration: "key = value" lines, "#" comments, every key optional. A malformed
// line, an unknown or repeated key, or a bad value is reported as path:line: what is wrong.
// The README documents every key.
struct ServerConfig {
  // The link.
  std::string bindAddress = "127.0.0.1";
  std::uint16_t port = 7001;
  std::size_t maxSessions = 512;
  std::size_t maxSessionsPerAddress = 8;
  std::size_t maxPlayers = 500;  // logged-in sessions; beyond, logins are refused as full
  // Files. Relative paths are taken from the working directory.
  std::string dataDir = "mjserver-data";
  // The store: one SQLite file (the default), or a PostgreSQL database that several servers
  // share, named by a libpq connection string (a URI). A password goes only into that string or
  // the file PGPASSFILE names; the string is never logged.
  enum class StoreKind { kSqlite, kPostgres };
  StoreKind store = StoreKind::kSqlite;
  std::string postgresUrl;
  std::string database;         // empty: <data_dir>/mjserver.db
  std::string keyFile;          // empty: <data_dir>/server.key
  std::string publicKeyFile;    // empty: <data_dir>/server_public_key
  std::string passwordKeyFile;  // empty: <data_dir>/password.key (the device passwords' hash key)
  std::string serverId = "mjserver-1";
  // The session rows and the row of live servers are beaten this often; a server silent for
  // the limit is handed out no more, and its accounts may sign in on another server.
  std::int64_t heartbeatSeconds = 30;
  std::int64_t heartbeatLimitSeconds = 120;
  std::size_t workers = 0;  // 0: one per core
  // The web host.
  bool webEnabled = true;
  bool metricsEnabled = true;  // /metrics on the web host
  std::string webAddress = "127.0.0.1";
  std::uint16_t webPort = 8080;
  std::string publicIp = "127.0.0.1";  // the game server address ver.json hands out
  std::uint16_t publicPort = 0;        // 0: port
  WebDocuments::Settings web;
  WebHost::Limits webLimits;
  // Accounts.
  AccountService::Settings accounts;
  std::size_t loginFailuresPerAddress = 20;
  std::size_t loginFailuresPerAccount = 5;
  std::int64_t loginFailureWindowSeconds = 600;
  std::size_t registrationsPerAddress = 10;  // in the same window
  // A session that has not logged in within the deadline is dropped; an address holds at most
  // this many such sessions at once.
  std::int64_t signInDeadlineSeconds = 15;
  std::size_t signInSessionsPerAddress = 4;
  // The public key (64 hex digits) that signs games-service ID tokens; empty: such logins
  // are refused. And the audience the tokens must name.
  std::string gamesServiceKey;
  std::string gamesServiceAudience = "mahjong13";
  // Lobby, bet table, console defaults.
  LobbyRules::Settings lobby;
  StakeRules::Settings stakes;
  std::int64_t botWaitMs = 3000;
  std::int64_t giftSilver = 100;
  bool giftEvent = false;
  std::int32_t giftIntervalMinutes = 60;
  std::int32_t interstitialMode = 0;
  Tournament::Settings tournament;
  // Where tournament winners send their claim (prize-claim data, event 3/2); empty: not sent.
  std::string prizeEmail;
  // Bad input.
  std::size_t refusalLogLinesPerMinute = 10;
  std::size_t maxRefusalsPerSession = 1000;  // then the session is dropped

  static Result<ServerConfig> Parse(const std::string& text, const std::string& path);
  static Result<ServerConfig> Load(const std::string& path);

  std::string DatabasePath() const;
  // The worker threads (workers, or one per core), and so the PostgreSQL store's connections.
  std::size_t WorkerCount() const;
  std::string KeyFilePath() const;
  std::string PublicKeyFilePath() const;
  std::string PasswordKeyFilePath() const;
};

}  // namespace mj::server
