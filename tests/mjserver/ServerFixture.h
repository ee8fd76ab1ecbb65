#pragma once

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <iostream>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "GameServer.h"
#include "net/NetService.h"
#include "protocol/ServerCode.h"
#include "server/TestDir.h"
#include "server/store/SqliteStore.h"

namespace mj::test {

// The real game server on 127.0.0.1 with an ephemeral port, on a thread of its own, over a
// store in a temporary directory that outlives restarts. The clock runs with real time plus
// an offset the test may move.
class RunningServer {
 public:
  explicit RunningServer(server::ServerConfig config = Config()) : config_(std::move(config)) {
    config_.database = dir_ / "mjserver.db";
    // Hand logs and keys go to the test's directory, not to the working directory's default.
    if (config_.dataDir == server::ServerConfig().dataDir) config_.dataDir = dir_ / "data";
    Start();
  }
  ~RunningServer() {
    Stop();
    if (::testing::Test::HasFailure()) {
      for (const auto& line : log_) std::cerr << "server: " << line << "\n";
    }
  }

  static server::ServerConfig Config() {
    auto config = server::ServerConfig::Parse("port = 0\nworkers = 2\n", "test");
    EXPECT_TRUE(config) << config.error();
    config->webEnabled = false;
    return *config;
  }

  void Start() {
    auto store = server::SqliteStore::Open(config_.database);
    ASSERT_TRUE(store) << store.error();
    store_ = std::move(store).value();
    server::GameServer::Clock clock = server::GameServer::SystemClock();
    auto base = clock;
    clock.nowMs = [base, this] { return base.nowMs() + offsetMs_.load(); };
    clock.nowSeconds = [base, this] { return base.nowSeconds() + offsetMs_.load() / 1000; };
    auto made = server::GameServer::Create(
        config_, *store_, key_, passwordKey_,
        [this](const std::string& line) {
          std::lock_guard lock(logMutex_);
          log_.push_back(line);
        },
        clock,
        // Fixed hands, so that a failure replays: the n-th hand of a run has seed n.
        [this] {
          SeedRandom::Seed seed{};
          const std::uint64_t n = ++hands_;
          for (int i = 0; i < 8; ++i)
            seed[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(n >> (8 * i));
          seed[8] = 0x5e;
          return seed;
        });
    ASSERT_TRUE(made) << made.error();
    server_ = std::move(made).value();
    stop_ = false;
    thread_ = std::thread([this] { server_->Run(stop_); });
  }

  void Stop() {
    stop_ = true;
    if (thread_.joinable()) thread_.join();
    server_.reset();
    store_.reset();
  }

  void Advance(std::int64_t ms) { offsetMs_ += ms; }
  int Port() const { return server_->Port(); }
  // The running server, until the next Stop.
  const server::GameServer& game() const { return *server_; }
  const KeyPair& key() const { return key_; }
  server::SqliteStore& store() { return *store_; }
  server::GameServer& game() { return *server_; }
  std::int64_t NowSeconds() const {
    return server::GameServer::SystemClock().nowSeconds() + offsetMs_.load() / 1000;
  }

  // Log lines holding the text.
  std::size_t Logged(const std::string& text) const {
    std::lock_guard lock(logMutex_);
    std::size_t n = 0;
    for (const auto& line : log_) n += line.find(text) != std::string::npos ? 1 : 0;
    return n;
  }
  std::vector<std::string> Log() const {
    std::lock_guard lock(logMutex_);
    return log_;
  }

 private:
  ServerTestDir dir_;
  server::ServerConfig config_;
  KeyPair key_ = KeyPair::Generate();
  server::DevicePasswords::Key passwordKey_{7, 7, 7};
  std::unique_ptr<server::SqliteStore> store_;
  std::unique_ptr<server::GameServer> server_;
  std::atomic<bool> stop_{false};
  std::atomic<std::int64_t> offsetMs_{0};
  std::atomic<std::uint64_t> hands_{0};
  std::thread thread_;
  mutable std::mutex logMutex_;
  std::vector<std::string> log_;
};

// A client on the real transport (NetService), pumped by the test thread.
class Client {
 public:
  struct Event {
    std::uint8_t code;
    ParameterTable params;
  };

  explicit Client(const RunningServer& server) : Client(server.key().publicKey(), server.Port()) {}
  // A server elsewhere: another process on loopback.
  Client(const KeyPair::PublicKey& serverKey, int port) {
    ClientPeerSettings settings;
    settings.serverPublicKey = serverKey;
    net_.SetPeerSettings(settings);
    onConnect_ = std::make_shared<NetService::ConnectEventHandler>(
        [this](bool up) { (up ? connected_ : lost_) = true; });
    onEvent_ = std::make_shared<NetService::EventHandler>(
        [this](std::uint8_t code, const ParameterTable& t) {
          events_.push_back({code, t});
        });
    onResponse_ = std::make_shared<NetService::ResponseEventHandler>(
        [](std::uint8_t, const ParameterTable&) {});
    net_.AddConnectEvent(onConnect_);
    net_.AddEvent(onEvent_);
    net_.AddResponse(onResponse_);
    EXPECT_TRUE(net_.Connect("127.0.0.1", static_cast<std::uint16_t>(port), "ZUServer"));
    EXPECT_TRUE(WaitFor([this] { return connected_ || lost_; }));
    EXPECT_TRUE(connected_);
  }
  // Pumps until the disconnect has gone out, so the server hears it at once.
  ~Client() {
    net_.Disconnect();
    if (!serverGone_) WaitFor([this] { return lost_ || !net_.Peer().present; });
    net_.RemoveConnectEvent(onConnect_);
    net_.RemoveEvent(onEvent_);
    net_.RemoveResponse(onResponse_);
  }

  // Pumps the link until done holds, for up to ten seconds (or withinMs).
  bool WaitFor(const std::function<bool()>& done, int withinMs = 10000) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(withinMs);
    while (!done()) {
      if (std::chrono::steady_clock::now() > deadline) return false;
      net_.Service();
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
  }

  // The first event not taken yet with this code and sub-code; taken. Empty after ten seconds.
  std::optional<ParameterTable> Take(std::uint8_t code, std::uint8_t sub) {
    std::optional<ParameterTable> found;
    WaitFor([&] {
      for (auto it = events_.begin(); it != events_.end(); ++it) {
        if (it->code == code && it->params.GetByte(0) == sub) {
          found = it->params;
          events_.erase(it);
          return true;
        }
      }
      return false;
    });
    return found;
  }
  // The next event with this code, whatever its sub-code.
  std::optional<ParameterTable> TakeAny(std::uint8_t code, int withinMs = 10000) {
    std::optional<ParameterTable> found;
    WaitFor(
        [&] {
          for (auto it = events_.begin(); it != events_.end(); ++it) {
            if (it->code == code) {
              found = it->params;
              events_.erase(it);
              return true;
            }
          }
          return false;
        },
        withinMs);
    return found;
  }

  // The first event not taken yet with this code, without waiting or pumping.
  std::optional<ParameterTable> Next(std::uint8_t code) {
    for (auto it = events_.begin(); it != events_.end(); ++it) {
      if (it->code == code) {
        ParameterTable found = std::move(it->params);
        events_.erase(it);
        return found;
      }
    }
    return std::nullopt;
  }

  // Sends and pumps once, so the operation leaves now rather than at this client's next wait.
  void Send(std::uint8_t code, const ParameterTable& t) {
    net_.Send(code, t);
    net_.Service();
  }
  void SendE(std::uint8_t code, const ParameterTable& t) {
    net_.SendE(code, t);
    net_.Service();
  }

  // Registers the device account name; the password the server sent, or empty.
  std::string Register(const std::string& name) {
    SendE(ServerCode::Op::kRegister,
          {{0, std::uint8_t{1}}, {1, name}, {2, std::string("guest123")}, {3, std::int32_t{0}}});
    auto result = TakeAny(ServerCode::Ev::kRegisterResult);
    if (!result || result->GetByte(0) != ServerCode::RegisterEv::kRegistered) return {};
    return result->GetString(1).value_or("");
  }
  // The login result event.
  std::optional<ParameterTable> Login(const std::string& name, const std::string& password) {
    SendE(ServerCode::Op::kLogin, {{0, std::uint8_t{1}}, {1, name}, {2, password}});
    return TakeAny(ServerCode::Ev::kLoginResult);
  }
  // Registers and logs in; false when either failed.
  bool SignIn(const std::string& name) {
    const std::string password = Register(name);
    if (password.empty()) return false;
    auto result = Login(name, password);
    return result && result->GetByte(0) == ServerCode::LoginEv::kLoggedIn;
  }
  // From the lobby to a seat at the stake: the seat event, or empty.
  std::optional<ParameterTable> Sit(std::int32_t stake) {
    Send(ServerCode::Op::kBetTable, {{0, ServerCode::BetTableOp::kRequestAccess}});
    if (!Take(ServerCode::Ev::kBetTable, ServerCode::BetTableEv::kAccess)) return std::nullopt;
    Send(ServerCode::Op::kBetTable, {{0, ServerCode::BetTableOp::kRequestSeat}, {1, stake}});
    return Take(ServerCode::Ev::kBetTable, ServerCode::BetTableEv::kSeat);
  }

  bool lost() const { return lost_; }
  // The server was killed: no disconnect to wait for.
  void ServerGone() { serverGone_ = true; }
  // The link, for a client scene to take over once signed in.
  NetService& net() { return net_; }
  std::size_t pending() const { return events_.size(); }

 private:
  NetService net_;
  std::shared_ptr<NetService::ConnectEventHandler> onConnect_;
  std::shared_ptr<NetService::EventHandler> onEvent_;
  std::shared_ptr<NetService::ResponseEventHandler> onResponse_;
  bool connected_ = false;
  bool lost_ = false;
  bool serverGone_ = false;
  std::vector<Event> events_;
};

// Device account names as the client makes them.
inline std::string Guid(int n) {
  char text[40];
  std::snprintf(text, sizeof text, "%08x-0000-4000-8000-%012x", n, n);
  return text;
}

}  // namespace mj::test
