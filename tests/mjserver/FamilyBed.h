#pragma once

#include <gtest/gtest.h>

#include <atomic>
#include <iostream>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "FlakyStore.h"
#include "ServerConfig.h"
#include "ServerMetrics.h"
#include "SessionRegistry.h"
#include "families/BetTableAccess.h"
#include "families/Operations.h"
#include "families/SeatHolder.h"
#include "families/ServerContext.h"
#include "families/StoreLines.h"
#include "protocol/ServerCode.h"
#include "server/TestDir.h"
#include "server/metrics/MetricsText.h"
#include "server/session/Outbox.h"
#include "server/session/RefusalLog.h"
#include "server/session/WorkerPool.h"

namespace mj::test {

// What the families sent and dropped, in order.
class RecordingOutbox : public server::Outbox {
 public:
  struct Sent {
    SessionId session;
    std::uint8_t code;
    ParameterTable params;
  };
  bool Send(SessionId session, std::uint8_t code, const ParameterTable& params) override {
    sent.push_back({session, code, params});
    return true;
  }
  void Drop(SessionId session) override { dropped.push_back(session); }

  // The first event to the session with this code (and sub-code) not taken yet; taken.
  std::optional<ParameterTable> Take(SessionId session, std::uint8_t code, int sub = -1) {
    for (auto it = sent.begin(); it != sent.end(); ++it) {
      if (it->session == session && it->code == code &&
          (sub < 0 || it->params.GetByte(0) == static_cast<std::uint8_t>(sub))) {
        ParameterTable found = std::move(it->params);
        sent.erase(it);
        return found;
      }
    }
    return std::nullopt;
  }
  std::size_t SentTo(SessionId session) const {
    std::size_t n = 0;
    for (const Sent& s : sent) n += s.session == session ? 1 : 0;
    return n;
  }
  bool Dropped(SessionId session) const {
    for (const SessionId d : dropped) {
      if (d == session) return true;
    }
    return false;
  }

  std::vector<Sent> sent;
  std::vector<SessionId> dropped;
};

// The seats of running hands as the families ask them, recorded.
class FakeSeats : public server::SeatHolder {
 public:
  struct Opened {
    server::AccountId first, second;
    server::TableEngine::Config config;
  };
  void Open(server::AccountId first, server::AccountId second,
            const server::TableEngine::Config& config) override {
    opened.push_back({first, second, config});
  }
  bool Seated(server::AccountId account) const override { return held.count(account) != 0; }
  const server::TableEngine::Config* Rejoin(server::AccountId account) override {
    const auto it = held.find(account);
    return it == held.end() ? nullptr : &it->second;
  }
  void Leave(server::AccountId account) override { left.push_back(account); }

  std::map<server::AccountId, server::TableEngine::Config> held;
  std::vector<Opened> opened;
  std::vector<server::AccountId> left;
};

// The bet table as the other families reach it, recorded.
class FakeBetTable : public server::BetTableAccess {
 public:
  void SendAccess(SessionId session, server::SessionRegistry::Player&,
                  std::optional<server::ServerMetrics::Timing> timing) override {
    access.push_back(session);
    timed += timing ? 1 : 0;
  }
  void LeaveQueue(SessionId session) override { leftQueue.push_back(session); }

  std::vector<SessionId> access;
  int timed = 0;
  std::vector<SessionId> leftQueue;
};

// One family's world without a transport: the shared context over a recording outbox, a SQLite
// store (that fails on demand) in a temporary directory, a stepped clock, the session registry
// and a real worker pool that the test drains. The family under test registers its rows in
// `operations`; Send goes through the same dispatch the server uses.
class FamilyBed {
 public:
  static server::ServerConfig Config() {
    auto config = server::ServerConfig::Parse("port = 0\nworkers = 2\n", "test");
    EXPECT_TRUE(config) << config.error();
    return *config;
  }

  explicit FamilyBed(server::ServerConfig config = Config())
      : config_(WithDataDir(std::move(config), dir_)),
        store_(OpenStore(dir_)),
        refusals_([this](const std::string& line) { Note(line); },
                  config_.refusalLogLinesPerMinute),
        lines_(pool_, sessions_, metrics_),
        ctx_(
            config_,
            server::ServerClock{[this] { return nowMs.load(); },
                                [this] { return nowSeconds.load(); }},
            [this](const std::string& line) { Note(line); }, out, sessions_, lines_, metrics_,
            refusals_, store_, pool_),
        operations(ctx_) {}
  ~FamilyBed() {
    Drain();
    pool_.Shutdown();
    pool_.DrainCompletions();
    if (::testing::Test::HasFailure()) {
      for (const auto& line : Log()) std::cerr << "server: " << line << "\n";
    }
  }

  // A new session signing in from the address; signingIn: how many of its address's sessions
  // are, itself included.
  SessionId Connect(const std::string& address = "10.0.0.1", std::size_t* signingIn = nullptr) {
    const SessionId session = nextSession_++;
    const std::size_t n = sessions_.Add(session, address);
    if (signingIn != nullptr) *signingIn = n;
    return session;
  }
  // A new account, and a session logged in as it, in the lobby.
  SessionId SignedIn(const std::string& name, server::Wallet wallet = {1000, 0, 0, 0},
                     bool isOperator = false) {
    server::Account a;
    a.name = name;
    a.nickname = "nick " + name;
    a.wallet = wallet;
    auto made = store_.inner().CreateAccount(a);
    EXPECT_TRUE(made) << made.error();
    if (isOperator) {
      EXPECT_TRUE(store_.inner().SetOperator(name, true));
    }
    const SessionId session = Connect();
    sessions_.LoggedIn(session, made->id, name);
    server::SessionRegistry::Player& p = *sessions_.Find(session);
    p.place = server::SessionRegistry::Place::kLobby;
    p.wallet = made->wallet;
    p.nickname = a.nickname;
    p.isOperator = isOperator;
    return session;
  }
  server::AccountId AccountOf(SessionId session) { return sessions_.Find(session)->account; }

  // An operation from the session, through the dispatch.
  void Send(SessionId session, std::uint8_t code, const ParameterTable& params,
            bool sealed = false) {
    operations.Dispatch(session, code, params, sealed);
  }
  // Runs the store work and the completions until nothing is left.
  void Drain() {
    for (;;) {
      const bool completed = pool_.DrainCompletions() != 0;
      if (pool_.Pending() != 0) {
        pool_.WaitForCompletion(50);
        continue;
      }
      if (pool_.DrainCompletions() != 0 || completed) continue;
      // Nothing running and nothing to complete: a line still holding work would wait forever.
      if (!lines_.Idle()) ADD_FAILURE() << "store work stuck in its line";
      break;
    }
    ctx_.LogPoolFailures();
  }

  std::size_t Logged(const std::string& text) const {
    std::size_t n = 0;
    for (const auto& line : Log()) n += line.find(text) != std::string::npos ? 1 : 0;
    return n;
  }
  std::vector<std::string> Log() const {
    std::lock_guard lock(logMutex_);
    return log_;
  }
  // One sample of the metrics page ("mjserver_store_seconds_count{purpose=\"settle\"}").
  double Sample(const std::string& key) const {
    auto samples = ParseMetrics(metrics_.Render());
    EXPECT_TRUE(samples);
    return samples ? mj::test::Sample(*samples, key) : -1;
  }
  double Refusals(const char* reason) const {
    return Sample(std::string("mjserver_refusals_total{reason=\"") + reason + "\"}");
  }

  server::ServerContext& ctx() { return ctx_; }
  const server::ServerConfig& config() const { return config_; }
  FlakyStore& store() { return store_; }
  server::SessionRegistry& sessions() { return sessions_; }
  server::ServerMetrics& metrics() { return metrics_; }
  server::WorkerPool& pool() { return pool_; }
  server::StoreLines& lines() { return lines_; }
  std::string Path(const std::string& name) const { return dir_ / name; }

  std::atomic<std::int64_t> nowMs{1'000'000};
  std::atomic<std::int64_t> nowSeconds{1'700'000'000};
  RecordingOutbox out;

 private:
  static server::ServerConfig WithDataDir(server::ServerConfig config, const ServerTestDir& dir) {
    config.dataDir = dir / "data";
    return config;
  }
  static std::unique_ptr<server::SqliteStore> OpenStore(const ServerTestDir& dir) {
    auto store = server::SqliteStore::Open(dir / "mjserver.db");
    EXPECT_TRUE(store) << store.error();
    return std::move(store).value();
  }
  void Note(const std::string& line) {
    std::lock_guard lock(logMutex_);
    log_.push_back(line);
  }

  ServerTestDir dir_;
  server::ServerConfig config_;
  FlakyStore store_;
  server::ServerMetrics metrics_;
  server::SessionRegistry sessions_;
  server::WorkerPool pool_{2};
  mutable std::mutex logMutex_;
  std::vector<std::string> log_;
  server::RefusalLog refusals_;
  server::StoreLines lines_;
  server::ServerContext ctx_;
  SessionId nextSession_ = 1;

 public:
  server::Operations operations;
};

}  // namespace mj::test
