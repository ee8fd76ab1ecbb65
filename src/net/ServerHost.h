#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>

#include "net/DropReason.h"
#include "net/KeyPair.h"
#include "net/PacketFilter.h"
#include "wire/ParameterTable.h"
#include "net/ServerListener.h"

namespace mj {

struct ServerHostSettings {
  // The long-term key pair whose public half the clients pin.
  KeyPair keyPair = KeyPair::Generate();
  std::string bindAddress = "127.0.0.1";
  std::uint16_t port = 0;  // 0 = an ephemeral port, see ServerHost::Port()
  std::string applicationName = "ZUServer";
  std::size_t maxPeers = 64;
  std::size_t maxPacketSize = 256 * 1024;  // largest WireCodec message accepted or sent
  std::uint32_t mtu = 1400;
  // A peer that has not sent a valid hello this long after connecting is dropped, so silent
  // peers cannot hold every slot; 0 waits forever.
  std::uint32_t helloTimeoutMs = 5000;
};

class ServerHost;

struct ServerHostCreateResult {
  std::unique_ptr<ServerHost> host;  // null on failure
  std::string error;
};

// The server side of the game link: accepts ENet peers, checks their hello, runs the key
// exchange with the long-term key pair and carries operations, events and responses.
//
// Not thread-safe: every call, Service() included, must come from one thread at a time (ENet
// hosts are not thread-safe). Listener callbacks happen only inside Service(); they may call
// Send*, Drop and the other members, but must not destroy the host.
class ServerHost {
 public:
  static ServerHostCreateResult Create(ServerHostSettings settings, ServerListener& listener);
  ~ServerHost();  // disconnects every peer at once and reports nothing
  ServerHost(const ServerHost&) = delete;
  ServerHost& operator=(const ServerHost&) = delete;

  std::uint16_t Port() const;
  const KeyPair::PublicKey& PublicKey() const;

  // Waits up to timeoutMs for the first ENet event, then takes in everything else that has
  // arrived without waiting, calls the listener, and sends what is queued.
  void Service(int timeoutMs);

  // Reliable, channel 0. False for an unknown, closing or not yet greeted session, for an
  // encrypted send before the exchange completed, or for a message over maxPacketSize.
  bool SendEvent(SessionId session, std::uint8_t code, const ParameterTable& params,
                 bool encrypt = false);
  bool SendResponse(SessionId session, std::uint8_t code, const ParameterTable& params,
                    bool encrypt = false);
  // Disconnects after what is queued for the peer; OnPeerDisconnected follows.
  bool Drop(SessionId session);

  bool IsConnected(SessionId session) const;
  bool IsSecured(SessionId session) const;
  std::size_t SessionCount() const;

  // Test hooks: drop received datagrams, and send bytes that no well-behaved server sends.
  void SetPacketFilter(PacketFilter filter);
  bool DebugSendRaw(SessionId session, std::span<const std::uint8_t> frame,
                    std::uint8_t channelId = 0);

 private:
  class Impl;
  explicit ServerHost(std::unique_ptr<Impl> impl);
  std::unique_ptr<Impl> impl_;
};

}  // namespace mj
