// mjserver: the game server. Usage:
//   mjserver [--config PATH]                                 serve until SIGINT or SIGTERM
//   mjserver admin grant-operator ACCOUNT [--config PATH]    give an account the operator role
//   mjserver admin revoke-operator ACCOUNT [--config PATH]
//   mjserver replay LOG                                      print a hand's log move by move
//   mjserver audit [--config PATH]                           check the ledger; exit 1 on a fault
#include <pthread.h>

#include <atomic>
#include <csignal>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <mutex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "GameServer.h"
#include "KeyFile.h"
#include "ServerConfig.h"
#include "server/store/PgStore.h"
#include "server/store/SqliteStore.h"
#include "server/table/HandLog.h"
#include "server/table/HandReplay.h"
#include "server/web/WebHost.h"

namespace {

// SIGINT and SIGTERM are blocked in every thread and taken by one thread with sigwait, so
// stopping never runs code in a signal handler.
sigset_t StopSignals() {
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, SIGINT);
  sigaddset(&set, SIGTERM);
  return set;
}

// Called from the signal thread as well as handed to the game server, so the mutex keeps lines
// from mixing and gmtime_r fills a local instead of shared storage. The time is read before the
// lock is taken, so neighbouring stamps can be slightly out of order.
void LogLine(const std::string& line) {
  static std::mutex mutex;
  std::time_t now = std::time(nullptr);
  std::tm utc{};
  gmtime_r(&now, &utc);
  char stamp[32];
  std::strftime(stamp, sizeof stamp, "%Y-%m-%dT%H:%M:%SZ", &utc);
  std::lock_guard lock(mutex);
  std::cerr << stamp << ' ' << line << '\n';
}

int Usage() {
  std::cerr << "usage: mjserver [--config PATH]\n"
               "       mjserver admin grant-operator ACCOUNT [--config PATH]\n"
               "       mjserver admin revoke-operator ACCOUNT [--config PATH]\n"
               "       mjserver replay LOG\n"
               "       mjserver audit [--config PATH]\n";
  return 2;
}

// The store the configuration chooses. A PostgreSQL store gets a connection per worker.
mj::Result<std::unique_ptr<mj::server::Store>> OpenStore(const mj::server::ServerConfig& config) {
  using Kind = mj::server::ServerConfig::StoreKind;
  if (config.store == Kind::kPostgres) {
    auto pg = mj::server::PgStore::Open(config.postgresUrl, config.WorkerCount());
    if (!pg) return pg.error();
    return std::unique_ptr<mj::server::Store>(std::move(pg).value());
  }
  auto sqlite = mj::server::SqliteStore::Open(config.DatabasePath());
  if (!sqlite) return sqlite.error();
  return std::unique_ptr<mj::server::Store>(std::move(sqlite).value());
}

int Admin(const mj::server::ServerConfig& config, const std::string& command,
          const std::string& account) {
  if (command != "grant-operator" && command != "revoke-operator") return Usage();
  auto store = OpenStore(config);
  if (!store) {
    std::cerr << "mjserver: " << store.error() << "\n";
    return 1;
  }
  const bool grant = command == "grant-operator";
  if (auto done = (*store)->SetOperator(account, grant); !done) {
    std::cerr << "mjserver: " << done.error() << "\n";
    return 1;
  }
  std::cout << (grant ? "granted the operator role to " : "revoked the operator role of ")
            << account << "\n";
  return 0;
}

// Every wallet against its audit rows and every settled hand against its rows: one line per
// fault on standard output, exit status 1 when there is any.
int Audit(const mj::server::ServerConfig& config) {
  if (config.store == mj::server::ServerConfig::StoreKind::kSqlite &&
      !std::filesystem::exists(config.DatabasePath())) {
    std::cerr << "mjserver: no store at " << config.DatabasePath() << "\n";
    return 2;
  }
  auto store = OpenStore(config);
  if (!store) {
    std::cerr << "mjserver: " << store.error() << "\n";
    return 2;
  }
  auto faults = (*store)->AuditLedger();
  if (!faults) {
    std::cerr << "mjserver: " << faults.error() << "\n";
    return 2;
  }
  for (const auto& line : *faults) std::cout << line << "\n";
  if (!faults->empty()) return 1;
  auto hands = (*store)->SettledHands();
  std::cout << "ledger clean: " << (hands ? *hands : 0) << " hands settled\n";
  return 0;
}

int Replay(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    std::cerr << "mjserver: cannot read " << path << "\n";
    return 1;
  }
  std::ostringstream text;
  text << in.rdbuf();
  auto log = mj::server::HandLog::Parse(text.str());
  if (!log) {
    std::cerr << "mjserver: " << path << ": " << log.error() << "\n";
    return 1;
  }
  std::cout << mj::server::HandReplay::Describe(*log);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  // Before any thread starts, so that every thread inherits the mask.
  const sigset_t stopSignals = StopSignals();
  pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);
  std::signal(SIGPIPE, SIG_IGN);
  std::vector<std::string> args(argv + 1, argv + argc);
  std::string configPath;
  std::vector<std::string> rest;
  for (std::size_t i = 0; i < args.size(); ++i) {
    if (args[i] == "--config" && i + 1 < args.size()) {
      configPath = args[++i];
    } else {
      rest.push_back(args[i]);
    }
  }
  if (rest.size() == 1 && rest[0] == "--help") return (Usage(), 0);  // asked for: a success
  if (rest.size() == 2 && rest[0] == "replay") return Replay(rest[1]);
  auto config = configPath.empty() ? mj::server::ServerConfig::Parse("", "(defaults)")
                                   : mj::server::ServerConfig::Load(configPath);
  if (!config) {
    std::cerr << "mjserver: " << config.error() << "\n";
    return 2;
  }
  if (!rest.empty()) {
    if (rest.size() == 3 && rest[0] == "admin") return Admin(*config, rest[1], rest[2]);
    if (rest.size() == 1 && rest[0] == "audit") return Audit(*config);
    return Usage();
  }

  std::error_code ec;
  std::filesystem::create_directories(config->dataDir, ec);
  auto key = mj::server::KeyFile::LoadOrCreate(config->KeyFilePath());
  if (!key) {
    std::cerr << "mjserver: " << key.error() << "\n";
    return 1;
  }
  const std::string publicHex = mj::KeyPair::ToHex(key->keyPair.publicKey());
  if (auto written =
          mj::server::KeyFile::WriteWhole(config->PublicKeyFilePath(), publicHex + "\n", 0644);
      !written) {
    std::cerr << "mjserver: " << written.error() << "\n";
    return 1;
  }
  LogLine(std::string(key->created ? "made a new key pair in " : "loaded the key pair from ") +
          config->KeyFilePath());
  LogLine("public key " + publicHex + " (written to " + config->PublicKeyFilePath() +
          "; the client takes it as --set server_public_key=" + publicHex + ")");

  auto passwordKey = mj::server::KeyFile::LoadOrCreateSecret(config->PasswordKeyFilePath());
  if (!passwordKey) {
    std::cerr << "mjserver: " << passwordKey.error() << "\n";
    return 1;
  }
  if (passwordKey->created) LogLine("made the password hash key " + config->PasswordKeyFilePath());

  auto store = OpenStore(*config);
  if (!store) {
    std::cerr << "mjserver: " << store.error() << "\n";
    return 1;
  }
  LogLine(config->store == mj::server::ServerConfig::StoreKind::kPostgres
              ? "store: PostgreSQL, " + std::to_string(config->WorkerCount()) + " connections"
              : "store: SQLite " + config->DatabasePath());
  auto server =
      mj::server::GameServer::Create(*config, **store, key->keyPair, passwordKey->bytes, LogLine);
  if (!server) {
    std::cerr << "mjserver: " << server.error() << "\n";
    return 1;
  }
  // An ephemeral game port (port = 0, public_port unset) is known only now that it is bound;
  // ver.json must name it, not 0.
  for (auto& endpoint : config->web.endpoints) {
    if (endpoint.port == 0) endpoint.port = (*server)->Port();
  }
  // ver.json hands out the least loaded live server of those sharing the store (this one
  // until the first heartbeat has been read back).
  config->web.liveEndpoints = [&chooser = (*server)->servers()] { return chooser.Next(); };
  std::unique_ptr<mj::server::WebHost> web;
  if (config->webEnabled) {
    mj::server::WebHost::Metrics metrics;
    if (config->metricsEnabled) {
      const mj::server::GameServer* game = server->get();
      metrics = [game] { return game->metrics().Render(); };
    }
    auto started = mj::server::WebHost::Start(config->webAddress, config->webPort, config->web,
                                              config->webLimits, std::move(metrics));
    if (!started) {
      std::cerr << "mjserver: " << started.error() << "\n";
      return 1;
    }
    web = std::move(started).value();
    LogLine("web host on http://" + config->webAddress + ":" + std::to_string(web->Port()) +
            "/mahjong/" + (config->metricsEnabled ? " and /metrics" : ""));
  }

  std::atomic<bool> stop{false};
  std::thread signals([&stop, stopSignals] {
    int received = 0;
    sigwait(&stopSignals, &received);
    LogLine(std::string("stopping on ") + (received == SIGINT ? "SIGINT" : "SIGTERM"));
    stop.store(true);
  });

  LogLine("serving on " + config->bindAddress + ":" + std::to_string((*server)->Port()));
  std::cout << "ready port=" << (*server)->Port() << std::endl;
  (*server)->Run(stop);
  signals.join();
  if (web) web->Stop();
  LogLine("stopped");
  return 0;
}
