#pragma once

#include <enet/enet.h>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>

#include "core/Result.h"
#include "net/PacketFilter.h"

namespace mj {

// One ENet host with the limits the game link needs, for ClientPeer and ServerHost only.
//
// ENet is initialised per host (enet_initialize / enet_deinitialize are reference counted
// where they do anything at all). Not thread-safe: the owner serialises every call.
class EnetHost {
 public:
  struct Options {
    const ENetAddress* bind = nullptr;  // null for a client host
    std::size_t peers = 1;
    std::size_t channels = 1;
    std::uint32_t mtu = 1400;
    std::size_t maxPacketSize = 256 * 1024;  // whole ENet packets, frame header included
    // The socket's receive buffer (0: ENet's 256 KiB). A server takes bursts of connects from
    // thousands of players at once; the kernel caps it at net.core.rmem_max.
    int receiveBuffer = 0;
  };

  // Fails when ENet cannot start or the host cannot be created (or bound).
  static Result<std::unique_ptr<EnetHost>> Create(const Options& options);
  ~EnetHost();
  EnetHost(const EnetHost&) = delete;
  EnetHost& operator=(const EnetHost&) = delete;

  ENetHost* get() const { return host_; }
  std::uint16_t BoundPort() const;

  // One enet_host_service call (it returns at most one event). The packet filter sees the
  // datagrams it receives.
  int Service(ENetEvent& event, std::uint32_t timeoutMs);
  void Flush();
  void SetPacketFilter(PacketFilter filter);
  // Asked for every datagram that opens a connection (addressed to no peer yet) before ENet
  // gives it a slot; false drops it.
  using ConnectGate = std::function<bool(const ENetAddress& from)>;
  void SetConnectGate(ConnectGate gate);

  // Milliseconds on ENet's clock since an earlier enet_time_get() reading.
  static std::uint32_t ElapsedSince(std::uint32_t earlier);

  // Reliable packet on channelId; false (nothing queued) when ENet refuses it.
  static bool Send(ENetPeer* peer, std::uint8_t channelId, std::span<const std::uint8_t> bytes,
                   bool reliable = true);

 private:
  EnetHost() = default;
  static int ENET_CALLBACK Intercept(ENetHost* host, ENetEvent* event);

  ENetHost* host_ = nullptr;
  bool initialised_ = false;
  PacketFilter filter_;
  ConnectGate gate_;
};

}  // namespace mj
