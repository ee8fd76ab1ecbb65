#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>

#include "core/Result.h"
#include "net/DropReason.h"
#include "net/KeyPair.h"
#include "net/PacketFilter.h"
#include "net/ServerListener.h"
#include "wire/ParameterTable.h"

namespace mj {

struct ServerHostSettings {
  // The long-term static key pair whose public half the clients pin.
  KeyPair keyPair = KeyPair::Generate();
  std::string bindAddress = "127.0.0.1";
  std::uint16_t port = 0;  // 0 = an ephemeral port, see ServerHost::Port()
  std::string applicationName = "ZUServer";
  std::size_t maxPeers = 64;
  // Peers from one IP address, so that one machine cannot hold every slot.
  std::size_t maxPeersPerAddress = 8;
  std::size_t maxPacketSize = 256 * 1024;  // largest WireCodec message accepted or sent
  std::uint32_t mtu = 1400;
  // A peer that has not finished the handshake this long after ENet connected it (or that
  // ENet has held half-open this long) is dropped, so silent peers cannot hold the slots.
  std::uint32_t handshakeTimeoutMs = 5000;
};

// The server side of the game link: accepts ENet peers, answers their Noise NK handshake with
// the long-term key pair, checks the hello inside it, and carries sealed operations, events
// and responses.
//
// Slots: at most maxPeers sessions, at most maxPeersPerAddress from one address. When a
// newcomer finds either limit reached, the oldest peer that has not finished its handshake
// (of that address, or of all) makes room; when every one of them has, the newcomer is
// refused. A good client finishes its handshake within a round trip, so a flood of peers that
// connect and say nothing keeps evicting only itself.
//
// Not thread-safe: every call, Service() included, must come from one thread at a time (ENet
// hosts are not thread-safe). Listener callbacks happen only inside Service(); they may call
// Send*, Drop and the other members, but must not destroy the host.
class ServerHost {
 public:
  static Result<std::unique_ptr<ServerHost>> Create(ServerHostSettings settings,
                                                    ServerListener& listener);
  ~ServerHost();  // disconnects every peer at once and reports nothing
  ServerHost(const ServerHost&) = delete;
  ServerHost& operator=(const ServerHost&) = delete;

  std::uint16_t Port() const;
  const KeyPair::PublicKey& PublicKey() const;

  // Waits up to timeoutMs for the first ENet event, then takes in everything else that has
  // arrived without waiting, calls the listener, and sends what is queued.
  void Service(int timeoutMs);

  // Sealed, reliable, channel 0; encrypt is the flag the client sees. False for an unknown or
  // closing session, one that has not finished its handshake, or a message over
  // maxPacketSize.
  bool SendEvent(SessionId session, std::uint8_t code, const ParameterTable& params,
                 bool encrypt = false);
  bool SendResponse(SessionId session, std::uint8_t code, const ParameterTable& params,
                    bool encrypt = false);
  // Disconnects after what is queued for the peer; OnPeerDisconnected follows.
  bool Drop(SessionId session);

  // The session finished its handshake and is not closing.
  bool IsConnected(SessionId session) const;
  // The peer's IPv4 address, dotted ("127.0.0.1"); empty for an unknown session.
  std::string PeerAddress(SessionId session) const;
  // Sessions, with and without a finished handshake.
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
