/*
 * Provides a server that is its own listener: the host calls back into the object that owns it,
 * and the callbacks append to public vectors for the test to inspect. Those callbacks come as the
 * test services the host, normally through the wait loop at the end.
 */
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <vector>

#include "net/ClientPeer.h"
#include "net/ServerHost.h"

namespace mj::test {

// A game-server peer on 127.0.0.1 with an ephemeral port, serviced by the test thread.
class LoopbackServer : public ServerListener {
 public:
  struct Operation {
    SessionId session;
    std::uint8_t code;
    ParameterTable params;
    bool encrypted;
  };

  explicit LoopbackServer(ServerHostSettings settings = {}) {
    auto created = ServerHost::Create(std::move(settings), *this);
    EXPECT_TRUE(created) << created.error();
    if (created) host = std::move(created).value();
  }

  ClientPeerSettings ClientSettings() const {
    // Carries the key of this very host, so settings taken from one instance do not fit another.
    ClientPeerSettings s;
    s.serverPublicKey = host->PublicKey();
    return s;
  }

  int Port() const { return host->Port(); }

  void OnPeerConnected(SessionId session) override { sessions.push_back(session); }
  void OnOperation(SessionId session, std::uint8_t code, const ParameterTable& params,
                   bool encrypted) override {
    operations.push_back({session, code, params, encrypted});
  }
  void OnPeerDisconnected(SessionId session) override { gone.push_back(session); }

  std::unique_ptr<ServerHost> host;
  std::vector<SessionId> sessions, gone;
  std::vector<Operation> operations;
};

// Services the server (and whatever `step` pumps) until `done` holds or five seconds pass.
inline bool PumpUntil(LoopbackServer& server, const std::function<void()>& step,
                      const std::function<bool()>& done) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  // The condition is tested before any servicing, so one that already holds returns true at once,
  // even past the deadline. An empty step, such as nullptr, leaves the client side to another
  // thread.
  while (!done()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    server.host->Service(1);
    if (step) step();
  }
  return true;
}

}  // namespace mj::test
