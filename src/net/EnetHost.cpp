#include "net/EnetHost.h"

#include <enet/time.h>

#include <algorithm>

namespace mj {

namespace {

// ENet's intercept callback gets no user pointer, so the host being serviced on this thread
// is named here for the length of one enet_host_service call.
thread_local EnetHost* tServicing = nullptr;

class ServicingScope {
 public:
  explicit ServicingScope(EnetHost* host) : previous_(tServicing) { tServicing = host; }
  ~ServicingScope() { tServicing = previous_; }
  ServicingScope(const ServicingScope&) = delete;
  ServicingScope& operator=(const ServicingScope&) = delete;

 private:
  EnetHost* previous_;
};

}  // namespace

Result<std::unique_ptr<EnetHost>> EnetHost::Create(const Options& options) {
  std::unique_ptr<EnetHost> self(new EnetHost());
  if (enet_initialize() != 0) return Error("ENet could not be initialised");
  self->initialised_ = true;
  self->host_ = enet_host_create(options.bind, options.peers, options.channels, 0, 0);
  if (self->host_ == nullptr) {
    return Error(options.bind != nullptr ? "could not bind the ENet host (address in use?)"
                                         : "could not create the ENet host");
  }
  // 1.3.17 takes the MTU from the host when a peer is created (connect or accept); set it
  // before the first peer exists.
  self->host_->mtu =
      std::clamp<std::uint32_t>(options.mtu, ENET_PROTOCOL_MINIMUM_MTU, ENET_PROTOCOL_MAXIMUM_MTU);
  // The 32 MiB defaults would let a peer make us buffer far more than any game message.
  self->host_->maximumPacketSize = options.maxPacketSize;
  self->host_->maximumWaitingData = 4 * options.maxPacketSize;
  self->host_->intercept = &EnetHost::Intercept;
  if (options.receiveBuffer > 0) {
    enet_socket_set_option(self->host_->socket, ENET_SOCKOPT_RCVBUF, options.receiveBuffer);
  }
  return self;
}

EnetHost::~EnetHost() {
  if (host_ != nullptr) enet_host_destroy(host_);
  if (initialised_) enet_deinitialize();
}

std::uint16_t EnetHost::BoundPort() const {
  ENetAddress address{};
  if (enet_socket_get_address(host_->socket, &address) != 0) return 0;
  return address.port;
}

int EnetHost::Service(ENetEvent& event, std::uint32_t timeoutMs) {
  ServicingScope scope(this);
  return enet_host_service(host_, &event, timeoutMs);
}

std::uint32_t EnetHost::ElapsedSince(std::uint32_t earlier) {
  return ENET_TIME_DIFFERENCE(enet_time_get(), earlier);
}

void EnetHost::Flush() { enet_host_flush(host_); }

void EnetHost::SetPacketFilter(PacketFilter filter) { filter_ = std::move(filter); }

void EnetHost::SetConnectGate(ConnectGate gate) { gate_ = std::move(gate); }

bool EnetHost::Send(ENetPeer* peer, std::uint8_t channelId, std::span<const std::uint8_t> bytes,
                    bool reliable) {
  ENetPacket* packet =
      enet_packet_create(bytes.data(), bytes.size(), reliable ? ENET_PACKET_FLAG_RELIABLE : 0);
  if (packet == nullptr) return false;
  if (enet_peer_send(peer, channelId, packet) != 0) {
    // A refused packet stays ours unless ENet already queued part of it.
    if (packet->referenceCount == 0) enet_packet_destroy(packet);
    return false;
  }
  return true;
}

int ENET_CALLBACK EnetHost::Intercept(ENetHost* host, ENetEvent* /*event*/) {
  EnetHost* self = tServicing;
  if (self == nullptr || self->host_ != host) return 0;
  const std::span<const std::uint8_t> datagram(host->receivedData, host->receivedDataLength);
  if (self->filter_ && self->filter_(datagram)) return 1;
  if (self->gate_ && datagram.size() >= 2) {
    // The header's first field names the peer; a connection attempt has none yet.
    const auto field = static_cast<std::uint16_t>((datagram[0] << 8) | datagram[1]);
    const std::uint16_t peerId =
        field & ~(ENET_PROTOCOL_HEADER_FLAG_MASK | ENET_PROTOCOL_HEADER_SESSION_MASK);
    if (peerId == ENET_PROTOCOL_MAXIMUM_PEER_ID && !self->gate_(host->receivedAddress)) return 1;
  }
  return 0;
}

}  // namespace mj
