#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "LoopbackLink.h"
#include "net/EnetHost.h"
#include "net/KeyPair.h"
#include "net/SecureChannel.h"
#include "net/ServerHost.h"
#include "net/SessionKeys.h"
#include "net/TransportFrame.h"
#include "wire/WireCodec.h"

namespace mj {
namespace {

using Bytes = std::vector<std::uint8_t>;
using test::LoopbackLink;
using test::PumpUntil;
using test::RecordingServerListener;

// A bare ENet client that sends whatever frames a test gives it.
class RawClient {
 public:
  explicit RawClient(std::uint16_t port) {
    EnetHost::Options options;
    options.channels = SecureChannel::kChannels;
    std::string error;
    host_ = EnetHost::Create(options, error);
    EXPECT_TRUE(host_) << error;
    ENetAddress address{};
    enet_address_set_host(&address, "127.0.0.1");
    address.port = port;
    peer_ = enet_host_connect(host_->get(), &address, SecureChannel::kChannels, 0);
  }
  ~RawClient() {
    if (!disconnected) enet_peer_disconnect_now(peer_, 0);
  }
  RawClient(const RawClient&) = delete;
  RawClient& operator=(const RawClient&) = delete;

  void Service() {
    ENetEvent event{};
    while (host_->Service(event, 0) > 0) {
      if (event.type == ENET_EVENT_TYPE_CONNECT) connected = true;
      if (event.type == ENET_EVENT_TYPE_DISCONNECT) {
        disconnected = true;
        reason = event.data;
      }
      if (event.type == ENET_EVENT_TYPE_RECEIVE) {
        received.emplace_back(event.packet->data, event.packet->data + event.packet->dataLength);
        enet_packet_destroy(event.packet);
      }
    }
    host_->Flush();
  }
  void Send(const Bytes& frame) { ASSERT_TRUE(EnetHost::Send(peer_, 0, frame)); }

  bool connected = false;
  bool disconnected = false;
  std::uint32_t reason = 0;
  std::vector<Bytes> received;

 private:
  std::unique_ptr<EnetHost> host_;
  ENetPeer* peer_ = nullptr;
};

Bytes Op(std::uint8_t code, const ParameterTable& params) {
  Bytes frame{static_cast<std::uint8_t>(FrameKind::kOperation)};
  WireCodec::AppendMessage(code, params, frame);
  return frame;
}

Bytes HelloBytes(const std::string& name) { return TransportFrame::Hello(name); }

struct Served {
  RecordingServerListener events;
  std::unique_ptr<ServerHost> server;
  explicit Served(ServerHostSettings settings = {})
      : server(test::MakeServer(events, std::move(settings))) {}
  // One pass over both ends: the server, then the raw client.
  std::function<void()> PumpWith(RawClient& raw) {
    return [this, &raw] {
      server->Service(1);
      raw.Service();
    };
  }
};

TEST(ServerHostTest, CreateRefusesUnusableSettings) {
  RecordingServerListener events;
  auto first = test::MakeServer(events);
  ASSERT_TRUE(first);
  EXPECT_NE(first->Port(), 0);

  struct Case {
    const char* name;
    ServerHostSettings settings;
  };
  std::vector<Case> cases(4);
  cases[0].name = "port in use";
  cases[0].settings.port = first->Port();
  cases[1].name = "empty application name";
  cases[1].settings.applicationName = "";
  cases[2].name = "no peers";
  cases[2].settings.maxPeers = 0;
  cases[3].name = "packet limit beyond the codec's";
  cases[3].settings.maxPacketSize = WireCodec::kMaxMessageSize + 1;
  for (Case& c : cases) {
    auto created = ServerHost::Create(std::move(c.settings), events);
    EXPECT_FALSE(created.host) << c.name;
    EXPECT_FALSE(created.error.empty()) << c.name;
  }
}

TEST(ServerHostTest, PeersThatDoNotOpenWithAValidHelloAreDropped) {
  struct Case {
    const char* name;
    std::vector<Bytes> frames;
    DropReason reason;
  };
  const KeyPair someone = KeyPair::Generate();
  const Case cases[] = {
      {"operation before hello",
       {Op(1, {{0, std::uint8_t{1}}}), HelloBytes("ZUServer")},
       DropReason::kProtocol},
      {"key request before hello",
       {TransportFrame::KeyRequest(someone.publicKey())},
       DropReason::kProtocol},
      {"garbage", {{0xde, 0xad}}, DropReason::kProtocol},
      {"empty frame", {{}}, DropReason::kProtocol},
      {"malformed hello", {{1, 1, 200, 'Z'}}, DropReason::kProtocol},
      {"sealed hello", {{0x81, 1, 1, 'Z'}}, DropReason::kProtocol},
      {"another application", {HelloBytes("Other")}, DropReason::kWrongApplication},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Served served;
    RawClient raw(served.server->Port());
    auto pump = served.PumpWith(raw);
    ASSERT_TRUE(PumpUntil(pump, [&] { return raw.connected; }));
    for (const Bytes& frame : c.frames) raw.Send(frame);
    ASSERT_TRUE(
        PumpUntil(pump, [&] { return raw.disconnected && served.server->SessionCount() == 0; }));
    EXPECT_EQ(raw.reason, static_cast<std::uint32_t>(c.reason));
    EXPECT_TRUE(served.events.connected.empty());
    EXPECT_TRUE(served.events.operations.empty());
    EXPECT_TRUE(served.events.disconnected.empty());
    EXPECT_EQ(served.events.refused.size(), 1u);
  }
}

TEST(ServerHostTest, SilentPeerIsDroppedAfterTheHelloTimeout) {
  ServerHostSettings settings;
  settings.helloTimeoutMs = 50;
  Served served(std::move(settings));
  RawClient raw(served.server->Port());
  ASSERT_TRUE(PumpUntil(served.PumpWith(raw), [&] { return raw.disconnected; }));
  EXPECT_EQ(raw.reason, static_cast<std::uint32_t>(DropReason::kHelloTimeout));
  EXPECT_TRUE(served.events.connected.empty());
}

TEST(ServerHostTest, AfterTheHelloBadFramesAreRefusedAndTheLinkStays) {
  Served served;
  RawClient raw(served.server->Port());
  auto pump = served.PumpWith(raw);
  ASSERT_TRUE(PumpUntil(pump, [&] { return raw.connected; }));
  raw.Send(HelloBytes("ZUServer"));
  const std::vector<Bytes> bad = {
      {},
      {0x42},
      {static_cast<std::uint8_t>(FrameKind::kOperation), 1, 3, 0, 8},        // truncated value
      {static_cast<std::uint8_t>(FrameKind::kOperation), 1, 1, 0, 1, 1, 9},  // trailing byte
      {static_cast<std::uint8_t>(FrameKind::kOperation) | 0x80,
       0,
       0,
       0,
       0,
       0,
       0,
       0,
       0,
       1,
       2,
       3,
       4,
       5,
       6,
       7,
       8,
       9,
       10,
       11,
       12,
       13,
       14,
       15,
       16},  // sealed before the exchange
      HelloBytes("ZUServer"),
      {static_cast<std::uint8_t>(FrameKind::kEvent), 1, 0},
      {static_cast<std::uint8_t>(FrameKind::kKeyConfirm) | 0x80},
  };
  for (const Bytes& frame : bad) raw.Send(frame);
  raw.Send(Op(3, {{0, std::uint8_t{4}}}));
  ASSERT_TRUE(PumpUntil(pump, [&] { return !served.events.operations.empty(); }));
  EXPECT_EQ(served.events.refused.size(), bad.size());
  EXPECT_EQ(served.events.connected.size(), 1u);
  EXPECT_EQ(served.events.operations[0].code, 3);
  EXPECT_FALSE(served.events.operations[0].encrypted);
  EXPECT_FALSE(raw.disconnected);
}

TEST(ServerHostTest, KeyExchangeRunsOnceAndRefusesUnusableClientKeys) {
  struct Case {
    const char* name;
    Bytes request;
    bool dropped;
  };
  const Case cases[] = {
      {"all-zero client key", TransportFrame::KeyRequest(KeyPair::PublicKey{}), true},
      {"short key", {static_cast<std::uint8_t>(FrameKind::kKeyRequest), 1, 2, 3}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Served served;
    RawClient raw(served.server->Port());
    auto pump = served.PumpWith(raw);
    ASSERT_TRUE(PumpUntil(pump, [&] { return raw.connected; }));
    raw.Send(HelloBytes("ZUServer"));
    raw.Send(c.request);
    ASSERT_TRUE(
        PumpUntil(pump, [&] { return raw.disconnected && !served.events.disconnected.empty(); }));
    EXPECT_EQ(raw.reason, static_cast<std::uint32_t>(DropReason::kProtocol));
    EXPECT_TRUE(served.events.secured.empty());
    EXPECT_EQ(served.events.disconnected, served.events.connected);
  }

  Served served;
  RawClient raw(served.server->Port());
  auto pump = served.PumpWith(raw);
  ASSERT_TRUE(PumpUntil(pump, [&] { return raw.connected; }));
  const KeyPair client = KeyPair::Generate();
  raw.Send(HelloBytes("ZUServer"));
  raw.Send(TransportFrame::KeyRequest(client.publicKey()));
  raw.Send(TransportFrame::KeyRequest(client.publicKey()));
  ASSERT_TRUE(PumpUntil(pump, [&] { return !served.events.refused.empty(); }));
  EXPECT_EQ(served.events.secured.size(), 1u);
  ASSERT_EQ(raw.received.size(), 1u) << "one confirmation only";
  SecureChannel channel(*SessionKeys::ForClient(client, served.server->PublicKey()));
  EXPECT_TRUE(TransportFrame::OpenKeyConfirm(channel, *TransportFrame::Parse(raw.received[0]),
                                             client.publicKey(), served.server->PublicKey()));
}

TEST(ServerHostTest, SendsNeedAGreetedSessionAndSealedSendsAnExchange) {
  LoopbackLink link;
  link.clientEvents.establishOnConnect = false;
  EXPECT_FALSE(link.server->SendEvent(1, 1, {}));
  EXPECT_FALSE(link.server->Drop(1));
  ASSERT_TRUE(link.Connect(link.PinnedSettings()));
  ASSERT_TRUE(link.Until([&] { return !link.serverEvents.connected.empty(); }));
  const SessionId session = link.Session();
  EXPECT_TRUE(link.server->IsConnected(session));
  EXPECT_FALSE(link.server->SendEvent(session, 1, {}, true));
  EXPECT_FALSE(link.server->SendResponse(session, 1, {}, true));
  EXPECT_TRUE(link.server->SendEvent(session, 1, {}));
  const ParameterTable huge{{1, std::string(ServerHostSettings{}.maxPacketSize, 'x')}};
  EXPECT_FALSE(link.server->SendEvent(session, 1, huge));
  EXPECT_TRUE(link.server->Drop(session));
  EXPECT_FALSE(link.server->Drop(session));
  EXPECT_FALSE(link.server->SendEvent(session, 1, {})) << "closing";
}

TEST(ServerHostTest, SessionIdsAreNeverReusedWhenEnetRecyclesThePeerSlot) {
  ServerHostSettings settings;
  settings.maxPeers = 1;
  LoopbackLink link(std::move(settings));
  std::vector<SessionId> seen;
  for (int round = 0; round < 3; ++round) {
    ASSERT_TRUE(link.ConnectSecured());
    seen.push_back(link.serverEvents.connected.back());
    link.client->Disconnect();
    ASSERT_TRUE(link.Until([&] { return link.server->SessionCount() == 0; }));
    EXPECT_FALSE(link.server->SendEvent(seen.back(), 1, {}));
    link.serverEvents.connected.clear();
    link.serverEvents.secured.clear();
    link.clientEvents.statuses.clear();
  }
  EXPECT_NE(seen[0], seen[1]);
  EXPECT_NE(seen[1], seen[2]);
  EXPECT_NE(seen[0], seen[2]);
  EXPECT_EQ(link.serverEvents.disconnected, seen);
}

TEST(ServerHostTest, LargeMessagesTravelInDatagramsWithinTheServersMtu) {
  ServerHostSettings settings;
  settings.mtu = 576;
  LoopbackLink link(std::move(settings));
  std::size_t largestDatagram = 0;
  link.MakeClient(link.PinnedSettings());  // asks for 1400
  link.client->SetPacketFilter([&](std::span<const std::uint8_t> datagram) {
    largestDatagram = std::max(largestDatagram, datagram.size());
    return false;
  });
  ASSERT_TRUE(link.client->Connect(test::AddressOf(*link.server), "ZUServer").started);
  ASSERT_TRUE(link.Until([&] { return link.client->IsEncryptionAvailable(); }));
  const ParameterTable big{{1, std::vector<std::uint8_t>(20000, 0x5a)}};
  ASSERT_TRUE(link.server->SendEvent(link.Session(), 7, big, true));
  ASSERT_TRUE(link.client->OpCustom(7, big, true, 0, true));
  ASSERT_TRUE(link.Until([&] {
    return link.clientEvents.events.size() == 1 && link.serverEvents.operations.size() == 1;
  }));
  EXPECT_EQ(link.clientEvents.events[0].params, big);
  EXPECT_EQ(link.serverEvents.operations[0].params, big);
  EXPECT_LE(largestDatagram, 576u);
  EXPECT_GT(largestDatagram, 400u) << "fragments fill the MTU";
}

TEST(ServerHostTest, LossyLinkDeliversEveryEventOnceAndInOrder) {
  LoopbackLink link;
  int clientSeen = 0;
  link.MakeClient(link.PinnedSettings());
  link.client->SetPacketFilter([&](auto) { return ++clientSeen % 10 == 0; });
  ASSERT_TRUE(link.client->Connect(test::AddressOf(*link.server), "ZUServer").started);
  ASSERT_TRUE(link.Until([&] { return link.client->IsEncryptionAvailable(); }));
  constexpr int kCount = 200;
  for (int i = 0; i < kCount; ++i) {
    ASSERT_TRUE(link.server->SendEvent(link.Session(), 5, {{1, std::int32_t{i}}}, i % 3 == 0));
  }
  ASSERT_TRUE(link.Until([&] { return link.clientEvents.events.size() >= kCount; }));
  link.Settle();
  ASSERT_EQ(link.clientEvents.events.size(), static_cast<std::size_t>(kCount));
  for (int i = 0; i < kCount; ++i) EXPECT_EQ(link.clientEvents.events[i].params.GetInt(1), i);
  EXPECT_TRUE(link.clientEvents.debug.empty());
}

}  // namespace
}  // namespace mj
