/*
 * Gives tests a bare ENet client and server that put on the wire just the frames they are told to.
 * Both inherit a record of what they heard, which their Service() calls fill through one shared
 * drain loop, so a test has to keep calling them. On the client the order is Service() until
 * connected, StartHandshake(), Service() until a reply is in, then Finish(). After that the
 * channel exists and SealedOp() can be used.
 */
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "net/EnetHost.h"
#include "net/NoiseHandshake.h"
#include "net/SecureChannel.h"
#include "net/TransportFrame.h"

namespace mj::test {

using Bytes = std::vector<std::uint8_t>;

// What a bare ENet host heard in one Service() call or before.
struct RawEvents {
  // The record only builds up: draining sets flags and appends frames, and never resets them.
  bool connected = false;
  bool disconnected = false;
  std::uint32_t reason = 0;
  std::vector<Bytes> received;
};

// A timeout of 0 takes what has arrived without waiting. If lastConnected is given, a later
// connection overwrites an earlier one.
inline void DrainRaw(EnetHost& host, RawEvents& events, ENetPeer** lastConnected = nullptr) {
  ENetEvent event{};
  while (host.Service(event, 0) > 0) {
    if (event.type == ENET_EVENT_TYPE_CONNECT) {
      events.connected = true;
      if (lastConnected != nullptr) *lastConnected = event.peer;
    }
    if (event.type == ENET_EVENT_TYPE_DISCONNECT) {
      events.disconnected = true;
      // On a disconnect event ENet puts the number sent by the other end into data.
      events.reason = event.data;
    }
    if (event.type == ENET_EVENT_TYPE_RECEIVE) {
      events.received.emplace_back(event.packet->data,
                                   event.packet->data + event.packet->dataLength);
      // The receiver owns the packet and has to free it, which is possible here because its bytes
      // were copied above.
      enet_packet_destroy(event.packet);
    }
  }
  host.Flush();
}

// A bare ENet client, from any loopback address, that sends whatever frames a test gives it
// and can run the handshake by hand.
class RawClient : public RawEvents {
 public:
  // Giving from lets several clients appear under different addresses, for example 127.0.0.2. The
  // local port stays 0, so the system picks one.
  explicit RawClient(std::uint16_t port, const char* from = nullptr) {
    ENetAddress local{};
    EnetHost::Options options;
    options.channels = SecureChannel::kChannels;
    if (from != nullptr) {
      enet_address_set_host(&local, from);
      options.bind = &local;
    }
    auto created = EnetHost::Create(options);
    EXPECT_TRUE(created) << created.error();
    host_ = std::move(created).value();
    ENetAddress address{};
    enet_address_set_host(&address, "127.0.0.1");
    address.port = port;
    // This only starts the connection; it completes in later Service() calls.
    peer_ = enet_host_connect(host_->get(), &address, SecureChannel::kChannels, 0);
  }
  ~RawClient() {
    // Tells the other end at once, since nobody services this host afterwards. A peer already
    // reported as disconnected is left alone.
    if (!disconnected) enet_peer_disconnect_now(peer_, 0);
  }
  RawClient(const RawClient&) = delete;
  RawClient& operator=(const RawClient&) = delete;

  void Service() { DrainRaw(*host_, *this); }
  void Send(const Bytes& frame, std::uint8_t channelId = 0) {
    ASSERT_TRUE(EnetHost::Send(peer_, channelId, frame));
  }

  // Sends message 1 with the hello; Finish() takes the reply once it has arrived.
  Bytes StartHandshake(const KeyPair::PublicKey& server, const std::string& name = "ZUServer") {
    handshakeStarted = true;
    // Starting again discards an unfinished handshake. The prologue has to equal the server's, or
    // message 1 will not open.
    handshake_.emplace(NoiseHandshake::Initiator(server, TransportFrame::Prologue()));
    const Bytes frame = TransportFrame::Handshake(
        FrameKind::kHandshakeInit, *handshake_->WriteMessage(TransportFrame::Hello(name)));
    Send(frame);
    return frame;
  }
  // Returns false both while no reply has come and when the reply is refused. The accepted reply
  // is taken off the list, so received then holds only later frames.
  bool Finish() {
    if (!handshake_ || received.empty()) return false;
    const auto frame = TransportFrame::Parse(received.front());
    if (!frame || frame->kind != FrameKind::kHandshakeReply ||
        !handshake_->ReadMessage(frame->body)) {
      return false;
    }
    channel = std::make_unique<SecureChannel>(*handshake_->Split());
    received.erase(received.begin());
    return true;
  }
  // Needs a finished handshake. Each call uses up a send counter, so frames open at the server
  // only if they are sent once and in the order they were sealed.
  Bytes SealedOp(std::uint8_t code, const ParameterTable& params, bool flagged = false) {
    return *TransportFrame::Message(FrameKind::kOperation, WireCodec::EncodeMessage(code, params),
                                    *channel, 0, flagged);
  }

  bool handshakeStarted = false;
  std::unique_ptr<SecureChannel> channel;

 private:
  std::unique_ptr<EnetHost> host_;
  ENetPeer* peer_ = nullptr;
  std::optional<NoiseHandshake> handshake_;
};

// A bare ENet server on 127.0.0.1 that says only what a test makes it say: an impostor or a
// silent server.
class RawServer : public RawEvents {
 public:
  RawServer() {
    ENetAddress bind{};
    enet_address_set_host(&bind, "127.0.0.1");
    EnetHost::Options options;
    options.bind = &bind;
    options.peers = 4;
    options.channels = SecureChannel::kChannels;
    auto created = EnetHost::Create(options);
    EXPECT_TRUE(created) << created.error();
    host_ = std::move(created).value();
  }
  // The port was left at 0 when binding, so the one the system chose is read back from the host.
  std::string Address() const { return "127.0.0.1:" + std::to_string(host_->BoundPort()); }
  void Service() { DrainRaw(*host_, *this, &peer); }
  // The peer is null until Service() has seen a client connect.
  void Send(const Bytes& frame) { ASSERT_TRUE(EnetHost::Send(peer, 0, frame)); }

  ENetPeer* peer = nullptr;

 private:
  std::unique_ptr<EnetHost> host_;
};

}  // namespace mj::test
