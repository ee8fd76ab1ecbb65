#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "net/ClientPeer.h"
#include "net/ServerHost.h"
#include "net/StatusCode.h"
#include "wire/WireCodec.h"

namespace mj::test {

// Records what a ClientPeer says, in order; starts the key exchange on kConnect as NetService
// does, unless told not to.
class RecordingPeerListener : public PeerListener {
 public:
  ClientPeer* peer = nullptr;
  bool establishOnConnect = true;
  std::vector<int> statuses;
  std::vector<std::string> debug;
  std::vector<WireMessage> events;
  std::vector<WireMessage> responses;
  // Keeps the order across the different kinds of callback, which the separate vectors above
  // cannot show.
  std::vector<std::string> log;  // "event 3", "response 2", "status 1024", "debug ..."

  void DebugReturn(DebugLevel, const std::string& message) override {
    debug.push_back(message);
    log.push_back("debug " + message);
  }
  void OnOperationResponse(std::uint8_t code, const ParameterTable& params) override {
    responses.push_back({code, params});
    log.push_back("response " + std::to_string(code));
  }
  void OnStatusChanged(int status) override {
    statuses.push_back(status);
    log.push_back("status " + std::to_string(status));
    // The status is recorded first, so whatever the key exchange reports from inside this call
    // lands after it in the log. Without a peer set, the exchange is silently not started.
    if (status == static_cast<int>(StatusCode::kConnect) && establishOnConnect && peer) {
      peer->EstablishEncryption();
    }
  }
  void OnEvent(std::uint8_t code, const ParameterTable& params) override {
    events.push_back({code, params});
    log.push_back("event " + std::to_string(code));
  }

  int Count(StatusCode status) const {
    int n = 0;
    for (int s : statuses) n += s == static_cast<int>(status) ? 1 : 0;
    return n;
  }
};

struct ReceivedOperation {
  SessionId session = 0;
  std::uint8_t code = 0;
  ParameterTable params;
  bool encrypted = false;
};

class RecordingServerListener : public ServerListener {
 public:
  std::vector<SessionId> connected;
  std::vector<SessionId> disconnected;
  std::vector<ReceivedOperation> operations;
  std::vector<std::string> refused;
  std::function<void(SessionId)> onConnected;

  void OnPeerConnected(SessionId session) override {
    connected.push_back(session);
    // Runs after the session is stored, so the hook already finds it in connected.
    if (onConnected) onConnected(session);
  }
  void OnOperation(SessionId session, std::uint8_t code, const ParameterTable& params,
                   bool encrypted) override {
    operations.push_back({session, code, params, encrypted});
  }
  void OnPeerDisconnected(SessionId session) override { disconnected.push_back(session); }
  void OnRefused(SessionId, const std::string& why) override { refused.push_back(why); }
};

inline std::unique_ptr<ServerHost> MakeServer(RecordingServerListener& listener,
                                              ServerHostSettings settings = {}) {
  auto created = ServerHost::Create(std::move(settings), listener);
  // A failed Create is noted without ending the test, and the caller gets a null pointer.
  EXPECT_TRUE(created) << created.error();
  return created ? std::move(created).value() : nullptr;
}

inline std::string AddressOf(const ServerHost& server) {
  return "127.0.0.1:" + std::to_string(server.Port());
}

// Pumps the given services until done() holds; false after the deadline. The deadline only
// bounds a broken test, it is never the thing tested.
template <class Pump, class Done>
bool PumpUntil(Pump pump, Done done, std::chrono::milliseconds limit = std::chrono::seconds(20)) {
  // The condition is looked at only after a pump, so at least one round runs even if it already
  // holds, unless the limit is zero or less. The limit is tested between rounds and does not
  // interrupt a pump that blocks.
  const auto deadline = std::chrono::steady_clock::now() + limit;
  while (std::chrono::steady_clock::now() < deadline) {
    pump();
    if (done()) return true;
  }
  return false;
}

// One server and one client peer on loopback.
struct LoopbackLink {
  // Members are destroyed in reverse order, so each listener is declared before the endpoint that
  // reports to it and outlives it.
  RecordingServerListener serverEvents;
  std::unique_ptr<ServerHost> server;
  RecordingPeerListener clientEvents;
  std::unique_ptr<ClientPeer> client;

  explicit LoopbackLink(ServerHostSettings settings = {}) {
    server = MakeServer(serverEvents, std::move(settings));
  }

  ClientPeerSettings PinnedSettings() const {
    ClientPeerSettings settings;
    settings.serverPublicKey = server->PublicKey();
    return settings;
  }

  void MakeClient(ClientPeerSettings settings) {
    client = std::make_unique<ClientPeer>(clientEvents, ConnectionProtocol::kUdp, settings);
    // Must be set before Connect, because the listener uses this pointer to start the key exchange
    // when kConnect arrives.
    clientEvents.peer = client.get();
  }

  // True means only that the client accepted the call. The connection itself needs further rounds
  // of Pump, usually through Until.
  bool Connect(ClientPeerSettings settings, const std::string& name = "ZUServer") {
    MakeClient(settings);
    return client->Connect(AddressOf(*server), name).ok();
  }

  void Pump() {
    // The server goes first, so what the client sends in this round is picked up by the server in
    // a later one.
    server->Service(1);
    if (client) client->Service();
  }

  template <class Done>
  bool Until(Done done) {
    return PumpUntil([this] { Pump(); }, done);
  }

  // A little more traffic, to show that nothing else was going to arrive.
  void Settle(int rounds = 20) {
    for (int i = 0; i < rounds; ++i) Pump();
  }

  // Waits for both sides, since the client's encryption status and the server's connect callback
  // are separate reports. Once this returns true, Session() has an entry to read; before that, its
  // at(0) would throw.
  bool ConnectSecured() {
    return Connect(PinnedSettings()) && Until([this] {
             return clientEvents.Count(StatusCode::kEncryptionEstablished) == 1 &&
                    serverEvents.connected.size() == 1;
           });
  }

  SessionId Session() const { return serverEvents.connected.at(0); }
};

}  // namespace mj::test
