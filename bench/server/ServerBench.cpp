// The game server under load on loopback: logins per second through the whole path (the
// handshake, the login with its keyed password hash, the reply) with 500 clients at once, and
// lobby round trips per second with 500 clients connected.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "GameServer.h"
#include "net/NetService.h"
#include "protocol/ServerCode.h"
#include "server/accounts/PasswordHasher.h"
#include "server/store/SqliteStore.h"

namespace mj::server {
namespace {

using SC = ServerCode;

// Puts n into both ends of a UUID-shaped name, so different numbers give different names. For n =
// 26 the result is 0000001a-0000-4000-8000-00000000001a: 36 characters and the terminator, which
// fit in 40.
std::string Name(int n) {
  char text[40];
  std::snprintf(text, sizeof text, "%08x-0000-4000-8000-%012x", n, n);
  return text;
}

// The real server on its own thread over a store in a fresh temporary file.
class Bed {
 public:
  explicit Bed(std::size_t sessions) {
    dir_ =
        std::filesystem::temp_directory_path() / ("mj_server_bench_" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir_);
    auto config = ServerConfig::Parse("port = 0\n", "bench");
    config_ = *config;
    config_.webEnabled = false;
    config_.database = (dir_ / "bench.db").string();
    // Room for a round's clients while the last round's links close.
    config_.maxSessions = 4 * sessions + 16;
    config_.maxSessionsPerAddress = 4 * sessions + 16;
    config_.signInSessionsPerAddress = 4 * sessions + 16;
    config_.maxPlayers = sessions + 16;
    config_.loginFailuresPerAccount = 1000000;
    config_.loginFailuresPerAddress = 1000000;
    store_ = std::move(SqliteStore::Open(config_.database)).value();
    server_ =
        std::move(GameServer::Create(config_, *store_, key_, passwordKey_, [](const std::string&) {
        })).value();
    thread_ = std::thread([this] { server_->Run(stop_); });
  }
  ~Bed() {
    stop_ = true;
    thread_.join();
    server_.reset();
    store_.reset();
    std::error_code ec;
    std::filesystem::remove_all(dir_, ec);
  }

  // Accounts named Name(first) .. Name(first + count - 1), all with this password.
  void MakeAccounts(int first, int count, const std::string& password) {
    MakeAccountsHashed(first, count, DevicePasswords(passwordKey_).Hash(password));
  }
  void MakeAccountsHashed(int first, int count, const std::string& hash) {
    for (int i = first; i < first + count; ++i) {
      Account a;
      a.name = Name(i);
      a.nickname = "bench";
      a.passwordHash = hash;
      a.wallet.silver = 1000;
      (void)store_->CreateAccount(a);
    }
  }

  int Port() const { return server_->Port(); }
  const KeyPair& key() const { return key_; }

 private:
  std::filesystem::path dir_;
  ServerConfig config_;
  KeyPair key_ = KeyPair::Generate();
  DevicePasswords::Key passwordKey_{1, 2, 3};
  std::unique_ptr<SqliteStore> store_;
  std::unique_ptr<GameServer> server_;
  std::atomic<bool> stop_{false};
  std::thread thread_;
};

// One client link, pumped by the benchmark thread.
struct Client {
  NetService net;
  std::shared_ptr<NetService::ConnectEventHandler> onConnect;
  std::shared_ptr<NetService::EventHandler> onEvent;
  bool up = false;
  bool lost = false;
  int answers = 0;
  std::uint8_t want = 0;

  // The key and both handlers are in place before Connect, so no event can arrive unheard. The
  // handlers capture `this`, so a Client must stay at one address; the callers hold it by
  // unique_ptr.
  Client(const Bed& bed, std::uint8_t wantCode) : want(wantCode) {
    ClientPeerSettings settings;
    settings.serverPublicKey = bed.key().publicKey();
    net.SetPeerSettings(settings);
    // The conditional picks which flag to set. A link that came up and later dropped has both `up`
    // and `lost` set, and PumpAll tests `lost` first.
    onConnect = std::make_shared<NetService::ConnectEventHandler>(
        [this](bool connected) { (connected ? up : lost) = true; });
    // Events with other codes are ignored, so unrelated messages from the server do not count as
    // answers.
    onEvent = std::make_shared<NetService::EventHandler>(
        [this](std::uint8_t code, const ParameterTable&) { answers += code == want ? 1 : 0; });
    net.AddConnectEvent(onConnect);
    net.AddEvent(onEvent);
    (void)net.Connect("127.0.0.1", bed.Port(), "ZUServer");
  }
  // The handlers are removed while the members they write to still exist.
  ~Client() {
    net.RemoveConnectEvent(onConnect);
    net.RemoveEvent(onEvent);
  }
};

// Pumps every client until each has `answers` answers (or the links are up); false after 60 s.
bool PumpAll(std::vector<std::unique_ptr<Client>>& clients, int answers, bool untilUp = false) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  for (;;) {
    bool done = true;
    for (auto& c : clients) {
      c->net.Service();
      if (c->lost) return false;
      // Service has already run for this client, so one unfinished client does not keep the others
      // from being pumped. `answers` is compared with a running total, not with the count since
      // this call.
      done = done && (untilUp ? c->up : c->answers >= answers);
    }
    if (done) return true;
    if (std::chrono::steady_clock::now() > deadline) return false;
  }
}

// The same with the clients split over a few threads, so that the clients' own handshakes and
// pumping do not set the pace of a server measured through its whole path.
bool PumpAllOn(std::vector<std::unique_ptr<Client>>& clients, int answers, bool untilUp,
               int threads) {
  std::vector<std::vector<std::unique_ptr<Client>>> parts(static_cast<std::size_t>(threads));
  for (std::size_t i = 0; i < clients.size(); ++i) {
    parts[i % parts.size()].push_back(std::move(clients[i]));
  }
  std::vector<char> ok(parts.size(), 0);
  std::vector<std::thread> running;
  for (std::size_t t = 0; t < parts.size(); ++t) {
    running.emplace_back([&, t] { ok[t] = PumpAll(parts[t], answers, untilUp) ? 1 : 0; });
  }
  for (auto& r : running) r.join();
  clients.clear();
  for (std::size_t i = 0; i < parts[0].size(); ++i) {
    for (auto& part : parts) {
      if (i < part.size()) clients.push_back(std::move(part[i]));
    }
  }
  return std::all_of(ok.begin(), ok.end(), [](char v) { return v != 0; });
}

ParameterTable Login(int n, const std::string& password) {
  return {{0, SC::LoginOp::kDevice}, {1, Name(n)}, {2, password}};
}

// Each iteration: 500 clients connect at once (the Noise handshake), log in to accounts of
// their own and have their answer, then leave. The clients run on a few threads of their own.
constexpr int kClientThreads = 4;

void Logins(benchmark::State& state) {
  const int perRound = static_cast<int>(state.range(0));
  const std::string password = PasswordHasher::NewPassword();
  Bed bed(static_cast<std::size_t>(perRound));
  constexpr int kRounds = 8;
  bed.MakeAccounts(0, perRound * kRounds, password);
  int round = 0;
  for (auto _ : state) {
    if (round == kRounds) {
      state.SkipWithError("ran out of accounts");
      break;
    }
    std::vector<std::unique_ptr<Client>> clients;
    for (int i = 0; i < perRound; ++i) {
      clients.push_back(std::make_unique<Client>(bed, SC::Ev::kLoginResult));
    }
    if (!PumpAllOn(clients, 0, true, kClientThreads)) {
      state.SkipWithError("a link did not come up");
      break;
    }
    for (int i = 0; i < perRound; ++i) {
      clients[i]->net.SendE(SC::Op::kLogin, Login(round * perRound + i, password));
    }
    if (!PumpAllOn(clients, 1, false, kClientThreads)) {
      state.SkipWithError("a login was not answered");
      break;
    }
    state.PauseTiming();
    for (auto& c : clients) c->net.Disconnect();
    for (int i = 0; i < 50; ++i) {
      for (auto& c : clients) c->net.Service();
    }
    clients.clear();
    state.ResumeTiming();
    ++round;
  }
  state.SetItemsProcessed(state.iterations() * perRound);
  state.SetLabel(std::to_string(perRound) + " clients at once, keyed BLAKE2b passwords");
}
BENCHMARK(Logins)->Arg(500)->Iterations(5)->Unit(benchmark::kMillisecond)->UseRealTime();

// The old argon2id hashes, as a store made before the keyed form holds them, verified on the
// worker pool (the first good login replaces each).
void LoginsOldHash(benchmark::State& state) {
  const int perRound = static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
  const std::string password = PasswordHasher::NewPassword();
  const std::string hash = *PasswordHasher::Hash(password);
  Bed bed(static_cast<std::size_t>(perRound));
  bed.MakeAccountsHashed(0, perRound * 20, hash);
  int round = 0;
  for (auto _ : state) {
    std::vector<std::unique_ptr<Client>> clients;
    for (int i = 0; i < perRound; ++i) {
      clients.push_back(std::make_unique<Client>(bed, SC::Ev::kLoginResult));
    }
    if (!PumpAll(clients, 0, true)) {
      state.SkipWithError("a link did not come up");
      break;
    }
    for (int i = 0; i < perRound; ++i) {
      clients[i]->net.SendE(SC::Op::kLogin, Login(round * perRound + i, password));
    }
    if (!PumpAll(clients, 1)) {
      state.SkipWithError("a login was not answered");
      break;
    }
    ++round;
  }
  state.SetItemsProcessed(state.iterations() * perRound);
  state.SetLabel(PasswordHasher::Cost() + ", " + std::to_string(perRound) + " at a time");
}
BENCHMARK(LoginsOldHash)->Iterations(20)->Unit(benchmark::kMillisecond)->UseRealTime();

// 500 clients logged in; each iteration every one sends a tournament status request from the
// lobby (a store read on the worker pool) and waits for its answer.
void LobbyRoundTrips(benchmark::State& state) {
  const int clientsWanted = static_cast<int>(state.range(0));
  const std::string password = PasswordHasher::NewPassword();
  Bed bed(static_cast<std::size_t>(clientsWanted));
  bed.MakeAccounts(0, clientsWanted, password);
  std::vector<std::unique_ptr<Client>> clients;
  for (int i = 0; i < clientsWanted; ++i) {
    clients.push_back(std::make_unique<Client>(bed, SC::Ev::kLoginResult));
  }
  if (!PumpAll(clients, 0, true)) {
    state.SkipWithError("a link did not come up");
    return;
  }
  for (int i = 0; i < clientsWanted; ++i) clients[i]->net.SendE(SC::Op::kLogin, Login(i, password));
  if (!PumpAll(clients, 1)) {
    state.SkipWithError("a login was not answered");
    return;
  }
  for (auto& c : clients) {
    c->want = SC::Ev::kTournament;
    c->answers = 0;
  }
  const ParameterTable status{{0, SC::TournamentOp::kStatus}};
  int round = 0;
  for (auto _ : state) {
    ++round;
    for (auto& c : clients) c->net.Send(SC::Op::kTournament, status);
    if (!PumpAll(clients, round)) {
      state.SkipWithError("a round trip was not answered");
      break;
    }
  }
  state.SetItemsProcessed(state.iterations() * clientsWanted);
  state.SetLabel(std::to_string(clientsWanted) + " clients, one status request each");
}
BENCHMARK(LobbyRoundTrips)->Arg(500)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
}  // namespace mj::server
