/*
 * Exercises ServerHost over real loopback sockets, from creation through handshake, sealed traffic
 * and drops to floods of peers. Served pairs a server with a recording listener and is met by
 * RawClient, which sends hand-made frames; LoopbackLink puts the real client at the other end.
 * Neither end moves on its own, so a test hands PumpUntil a function that services both and a
 * condition to wait for. A peer first holds a slot, then becomes a session in events.connected
 * when its handshake succeeds, and only then do its operations count.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <functional>
#include <iostream>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "LoopbackLink.h"
#include "RawEnet.h"
#include "net/KeyPair.h"
#include "net/NoiseHandshake.h"
#include "net/SecureChannel.h"
#include "net/ServerHost.h"
#include "net/TransportFrame.h"
#include "wire/WireCodec.h"

namespace mj {
namespace {

using test::Bytes;
using test::LoopbackLink;
using test::PumpUntil;
using test::RawClient;
using test::RecordingServerListener;

// An operation as it looks without sealing: the kind byte, then the encoded message. The tests
// send it where the server must refuse plain traffic, before and after the handshake.
Bytes PlainOp(std::uint8_t code, const ParameterTable& params) {
  Bytes frame{static_cast<std::uint8_t>(FrameKind::kOperation)};
  WireCodec::AppendMessage(code, params, frame);
  return frame;
}

// Message 1 of a handshake with the given hello payload, sealed to key.
Bytes HandshakeWith(const KeyPair::PublicKey& key, const Bytes& hello) {
  auto initiator = NoiseHandshake::Initiator(key, TransportFrame::Prologue());
  return TransportFrame::Handshake(FrameKind::kHandshakeInit, *initiator.WriteMessage(hello));
}

// The server is created with a reference to events, so events must stay declared above it: it is
// then constructed first and destroyed last.
struct Served {
  RecordingServerListener events;
  std::unique_ptr<ServerHost> server;
  explicit Served(ServerHostSettings settings = {})
      : server(test::MakeServer(events, std::move(settings))) {}
  // One pass over both ends: the server, then the raw client.
  std::function<void()> PumpWith(RawClient& raw) {
    // Holds raw by reference, so the returned function must not outlive the client it was made
    // for.
    return [this, &raw] {
      server->Service(1);
      raw.Service();
    };
  }
  // A raw client that has finished the handshake.
  std::unique_ptr<RawClient> Proven(const char* from = nullptr) {
    auto raw = std::make_unique<RawClient>(server->Port(), from);
    auto pump = PumpWith(*raw);
    // EXPECT rather than ASSERT, because gtest's ASSERT macros return without a value and this
    // function returns a client. A failure here is recorded and the caller goes on with an
    // unproven client.
    EXPECT_TRUE(PumpUntil(pump, [&] { return raw->connected; }));
    raw->StartHandshake(server->PublicKey());
    EXPECT_TRUE(PumpUntil(pump, [&] { return raw->Finish(); }));
    return raw;
  }
};

TEST(ServerHostTest, CreateRefusesUnusableSettings) {
  RecordingServerListener events;
  // Kept alive for the whole test, since its bound port is what makes the "port in use" case fail.
  auto first = test::MakeServer(events);
  ASSERT_TRUE(first);
  EXPECT_NE(first->Port(), 0);

  struct Case {
    const char* name;
    ServerHostSettings settings;
  };
  // Every case starts from default settings and changes one field, so a refusal can only come from
  // the field its name tells of.
  std::vector<Case> cases(7);
  cases[0].name = "port in use";
  cases[0].settings.port = first->Port();
  cases[1].name = "empty application name";
  cases[1].settings.applicationName = "";
  cases[2].name = "no peers";
  cases[2].settings.maxPeers = 0;
  cases[3].name = "packet limit beyond the codec's";
  cases[3].settings.maxPacketSize = WireCodec::kMaxMessageSize + 1;
  cases[4].name = "no peers per address";
  cases[4].settings.maxPeersPerAddress = 0;
  cases[5].name = "no handshake limit";
  cases[5].settings.handshakeTimeoutMs = 0;
  cases[6].name = "more peers than ENet can number";
  // The limit itself is already refused, not just values above it.
  cases[6].settings.maxPeers = ENET_PROTOCOL_MAXIMUM_PEER_ID;
  for (Case& c : cases) {
    auto created = ServerHost::Create(std::move(c.settings), events);
    EXPECT_FALSE(created) << c.name;
    EXPECT_FALSE(created.error().message().empty()) << c.name;
  }
}

TEST(ServerHostTest, PeersThatDoNotOpenWithAValidHandshakeAreDropped) {
  struct Case {
    const char* name;
    Bytes frame;
    std::uint8_t channel;
    DropReason reason;
  };
  Served served;
  const KeyPair::PublicKey key = served.server->PublicKey();
  Bytes truncated = HandshakeWith(key, TransportFrame::Hello("ZUServer"));
  truncated.resize(NoiseHandshake::kOverhead);
  Bytes flagged = HandshakeWith(key, TransportFrame::Hello("ZUServer"));
  flagged[0] |= TransportFrame::kSealedFlag;
  // The hello alone is as long as the whole frame may be, so the handshake bytes around it push
  // the frame over the limit.
  Bytes oversized = HandshakeWith(key, Bytes(TransportFrame::kMaxHandshakeInit, 'a'));
  // Only the last case has its own reason: its handshake opens and its hello reads well, but names
  // another application. Everything that fails earlier, from an empty frame to a wrong key, is
  // reported alike as kProtocol.
  const Case cases[] = {
      {"operation before the handshake", PlainOp(1, {{0, std::uint8_t{1}}}), 0,
       DropReason::kProtocol},
      {"garbage", {0xde, 0xad}, 0, DropReason::kProtocol},
      {"empty frame", {}, 0, DropReason::kProtocol},
      {"truncated handshake", truncated, 0, DropReason::kProtocol},
      {"flagged handshake", flagged, 0, DropReason::kProtocol},
      {"oversized handshake", oversized, 0, DropReason::kProtocol},
      {"handshake on channel 1", HandshakeWith(key, TransportFrame::Hello("ZUServer")), 1,
       DropReason::kProtocol},
      {"sealed to another key",
       HandshakeWith(KeyPair::Generate().publicKey(), TransportFrame::Hello("ZUServer")), 0,
       DropReason::kProtocol},
      {"malformed hello", HandshakeWith(key, {1, 1, 200, 'Z'}), 0, DropReason::kProtocol},
      {"another application", HandshakeWith(key, TransportFrame::Hello("Other")), 0,
       DropReason::kWrongApplication},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Emptied for each case, so that the single refusal expected below belongs to this case and
    // not to an earlier one.
    served.events.refused.clear();
    RawClient raw(served.server->Port());
    auto pump = served.PumpWith(raw);
    ASSERT_TRUE(PumpUntil(pump, [&] { return raw.connected; }));
    raw.Send(c.frame, c.channel);
    // Waits for both ends: the client must have received the drop with its reason, and the server
    // must have freed the slot before the next case connects.
    ASSERT_TRUE(
        PumpUntil(pump, [&] { return raw.disconnected && served.server->SessionCount() == 0; }));
    EXPECT_EQ(raw.reason, static_cast<std::uint32_t>(c.reason));
    EXPECT_TRUE(raw.received.empty()) << "no answer to a bad handshake";
    EXPECT_EQ(served.events.refused.size(), 1u);
  }
  EXPECT_TRUE(served.events.connected.empty());
  EXPECT_TRUE(served.events.operations.empty());
  // No disconnect is reported either, because the listener was never told of a connect: the two
  // events come in pairs or not at all.
  EXPECT_TRUE(served.events.disconnected.empty());
}

TEST(ServerHostTest, SilentPeerIsDroppedAfterTheHandshakeTimeout) {
  ServerHostSettings settings;
  settings.handshakeTimeoutMs = 50;
  Served served(std::move(settings));
  // The raw client connects at the ENet level but never calls StartHandshake, so only the 50 ms
  // limit can end the link.
  RawClient raw(served.server->Port());
  ASSERT_TRUE(PumpUntil(served.PumpWith(raw), [&] { return raw.disconnected; }));
  EXPECT_EQ(raw.reason, static_cast<std::uint32_t>(DropReason::kHandshakeTimeout));
  EXPECT_EQ(served.server->SessionCount(), 0u);
  EXPECT_TRUE(served.events.connected.empty());
}

TEST(ServerHostTest, AfterTheHandshakeOnlySealedOperationsCountAndTheLinkStays) {
  Served served;
  auto raw = served.Proven();
  auto pump = served.PumpWith(*raw);
  ASSERT_EQ(served.events.connected.size(), 1u);
  // Sealing, not sending, uses up a counter, so the order of these two calls fixes the counters at
  // 0 and 1 whatever the order of sending.
  Bytes skipped = raw->SealedOp(9, {});
  Bytes sealed = raw->SealedOp(3, {{0, std::uint8_t{4}}}, true);
  // skipped used counter 0; sending only "sealed" (counter 1) first is refused, then 0 opens.
  const std::vector<Bytes> bad = {
      {},
      {0x42},
      PlainOp(3, {{0, std::uint8_t{4}}}),  // plain, as the old link allowed
      sealed,                              // counter ahead of the expected one
      HandshakeWith(served.server->PublicKey(), TransportFrame::Hello("ZUServer")),
      {static_cast<std::uint8_t>(FrameKind::kEvent), 1, 0},
      {static_cast<std::uint8_t>(FrameKind::kHandshakeReply)},
  };
  // A refused frame must not advance the expected counter. All seven frames are refused with it
  // still at 0; then skipped opens as 0, and the very bytes of sealed that were refused before
  // open as 1.
  for (const Bytes& frame : bad) raw->Send(frame);
  raw->Send(skipped);
  raw->Send(sealed);
  ASSERT_TRUE(PumpUntil(pump, [&] { return served.events.operations.size() == 2; }));
  EXPECT_EQ(served.events.refused.size(), bad.size());
  EXPECT_EQ(served.events.connected.size(), 1u);
  EXPECT_EQ(served.events.operations[0].code, 9);
  // Both operations travelled sealed; encrypted reports the flag passed to SealedOp, which was
  // left off for code 9 and set for code 3.
  EXPECT_FALSE(served.events.operations[0].encrypted);
  EXPECT_EQ(served.events.operations[1].code, 3);
  EXPECT_TRUE(served.events.operations[1].encrypted);
  EXPECT_FALSE(raw->disconnected);
}

TEST(ServerHostTest, RecordedSessionReplayedOnANewLinkIsRefused) {
  Served served;
  // The victim logs in (flagged, as SendE does) and bets; an eavesdropper records the frames.
  auto victim = std::make_unique<RawClient>(served.server->Port());
  auto pump = served.PumpWith(*victim);
  ASSERT_TRUE(PumpUntil(pump, [&] { return victim->connected; }));
  // StartHandshake sends message 1 and also returns its bytes, so recorded[0] is already on its
  // way. The two operations after it are only sealed here and are sent below.
  std::vector<Bytes> recorded{victim->StartHandshake(served.server->PublicKey())};
  ASSERT_TRUE(PumpUntil(pump, [&] { return victim->Finish(); }));
  const ParameterTable login{{0, std::uint8_t{1}}, {1, std::string("password")}};
  recorded.push_back(victim->SealedOp(2, login, true));
  recorded.push_back(victim->SealedOp(5, {{0, std::uint8_t{3}}}));
  victim->Send(recorded[1]);
  victim->Send(recorded[2]);
  const SessionId victimSession = served.events.connected.at(0);
  ASSERT_TRUE(served.server->SendEvent(victimSession, 4, {{0, std::uint8_t{1}}}));
  ASSERT_TRUE(PumpUntil(
      pump, [&] { return served.events.operations.size() == 2 && !victim->received.empty(); }));

  // The replay: a fresh link, the same bytes in the same order.
  RawClient replayer(served.server->Port());
  auto replay = served.PumpWith(replayer);
  ASSERT_TRUE(PumpUntil(replay, [&] { return replayer.connected; }));
  for (const Bytes& frame : recorded) replayer.Send(frame);
  // Message 1 is valid by itself, so the replayer does get a reply and a session. The two sealed
  // frames were made with the victim's keys and are the two refusals.
  ASSERT_TRUE(PumpUntil(
      replay, [&] { return served.events.refused.size() == 2 && !replayer.received.empty(); }));
  // Extra passes give an operation that was wrongly accepted time to show up before the count is
  // checked; the 2 are the victim's own.
  for (int i = 0; i < 20; ++i) replay();
  EXPECT_EQ(served.events.operations.size(), 2u) << "nothing replayed was taken";
  for (const auto& why : served.events.refused) {
    EXPECT_NE(why.find("sealed message refused"), std::string::npos) << why;
  }
  // The server answered the replayed message 1 with keys of a new session.
  EXPECT_NE(replayer.received[0], victim->received.size() > 1 ? victim->received[0] : Bytes{});
  const SessionId replayed = served.events.connected.at(1);
  ASSERT_TRUE(served.server->SendEvent(replayed, 4, {{0, std::uint8_t{1}}}));
  ASSERT_TRUE(PumpUntil(replay, [&] { return replayer.received.size() == 2; }));
  // The indexes differ because the victim's Finish took the handshake reply out of received, while
  // the replayer never calls Finish: its reply stays at 0 and the event follows at 1.
  EXPECT_NE(replayer.received[1], victim->received[0]) << "the same event, the same ciphertext";
}

TEST(ServerHostTest, TwoSessionsNeverSealTheSamePlaintextAlike) {
  Served served;
  auto first = served.Proven();
  auto second = served.Proven();
  const ParameterTable login{{0, std::uint8_t{1}}, {1, std::string("password")}};
  // Both are the first message sealed on their link, with equal code, parameters and flag, so only
  // the keys of the two sessions can make the bytes differ.
  EXPECT_NE(first->SealedOp(2, login, true), second->SealedOp(2, login, true));
  for (const SessionId session : served.events.connected) {
    ASSERT_TRUE(served.server->SendEvent(session, 4, login));
  }
  ASSERT_TRUE(PumpUntil(
      [&] {
        served.server->Service(1);
        first->Service();
        second->Service();
      },
      [&] { return !first->received.empty() && !second->received.empty(); }));
  EXPECT_NE(first->received[0], second->received[0]);
  const std::string wire(first->received[0].begin(), first->received[0].end());
  EXPECT_EQ(wire.find("password"), std::string::npos);
}

TEST(ServerHostTest, SendsNeedAFinishedHandshake) {
  LoopbackLink link;
  // Stops the client from starting the handshake by itself, which leaves a stretch where the
  // server holds a peer but no finished session.
  link.clientEvents.establishOnConnect = false;
  EXPECT_FALSE(link.server->SendEvent(1, 1, {}));
  EXPECT_FALSE(link.server->Drop(1));
  ASSERT_TRUE(link.Connect(link.PinnedSettings()));
  // SessionCount includes peers that have not finished the handshake, unlike IsConnected and the
  // connected events checked below.
  ASSERT_TRUE(link.Until([&] { return link.server->SessionCount() == 1; }));
  link.Settle();
  EXPECT_TRUE(link.serverEvents.connected.empty());
  EXPECT_FALSE(link.server->IsConnected(1));
  EXPECT_FALSE(link.server->SendEvent(1, 1, {}));
  ASSERT_TRUE(link.client->EstablishEncryption());
  ASSERT_TRUE(link.Until([&] { return !link.serverEvents.connected.empty(); }));
  const SessionId session = link.Session();
  EXPECT_TRUE(link.server->IsConnected(session));
  EXPECT_TRUE(link.server->SendEvent(session, 1, {}));
  EXPECT_TRUE(link.server->SendResponse(session, 1, {}, true));
  // The string alone is as long as the packet limit, so the encoded message around it must exceed
  // it. The send fails but the session stays usable, as the Drop below shows.
  const ParameterTable huge{{1, std::string(ServerHostSettings{}.maxPacketSize, 'x')}};
  EXPECT_FALSE(link.server->SendEvent(session, 1, huge));
  EXPECT_TRUE(link.server->Drop(session));
  // The first Drop has already marked the session as closing, and from then on the id is refused,
  // even though no pass has run in between.
  EXPECT_FALSE(link.server->Drop(session));
  EXPECT_FALSE(link.server->SendEvent(session, 1, {})) << "closing";
}

// Peers that finished the handshake and then say nothing hold at most their address's share.
TEST(ServerHostTest, IdlePeersFromOneAddressHoldOnlyTheirShare) {
  ServerHostSettings settings;
  settings.maxPeersPerAddress = 4;
  Served served(std::move(settings));
  std::vector<std::unique_ptr<RawClient>> idle;
  for (int i = 0; i < 12; ++i) {
    idle.push_back(std::make_unique<RawClient>(served.server->Port(), "127.0.0.2"));
  }
  auto pumpAll = [&] {
    served.server->Service(1);
    for (auto& raw : idle) {
      raw->Service();
      // Runs on each pass for each client, so handshakeStarted keeps message 1 from being sent
      // twice. Finish is then polled until the channel exists, which is what proven counts.
      if (raw->connected && !raw->disconnected && !raw->handshakeStarted) {
        raw->StartHandshake(served.server->PublicKey());
      }
      if (!raw->channel) raw->Finish();
    }
  };
  auto proven = [&] {
    return std::count_if(idle.begin(), idle.end(), [](auto& raw) { return !!raw->channel; });
  };
  ASSERT_TRUE(PumpUntil(pumpAll, [&] { return proven() == 4; }));
  // The rest are refused, evicted by a newer unproven one, or kept waiting outside.
  ASSERT_TRUE(PumpUntil(pumpAll, [&] {
    return std::any_of(idle.begin(), idle.end(), [](auto& raw) {
      return raw->disconnected &&
             raw->reason == static_cast<std::uint32_t>(DropReason::kAddressFull);
    });
  }));
  // Reaching 4 could be a moment on the way to more. The further passes let the waiting clients
  // keep trying, and the count must still be 4.
  for (int i = 0; i < 50; ++i) pumpAll();
  EXPECT_EQ(proven(), 4);
  EXPECT_LE(served.server->SessionCount(), 4u);
  // Another address still gets in.
  auto good = served.Proven("127.0.0.1");
  EXPECT_TRUE(good->channel);
}

TEST(ServerHostTest, SessionIdsAreNeverReusedWhenEnetRecyclesThePeerSlot) {
  ServerHostSettings settings;
  // With a single slot each round has to reuse the one before it, which is the case where an id
  // derived from the slot would repeat.
  settings.maxPeers = 1;
  LoopbackLink link(std::move(settings));
  std::vector<SessionId> seen;
  for (int round = 0; round < 3; ++round) {
    ASSERT_TRUE(link.ConnectSecured());
    seen.push_back(link.serverEvents.connected.back());
    link.client->Disconnect();
    // The slot must be free on the server before the next round connects, as there is no second
    // one to take.
    ASSERT_TRUE(link.Until([&] { return link.server->SessionCount() == 0; }));
    EXPECT_FALSE(link.server->SendEvent(seen.back(), 1, {}));
    link.serverEvents.connected.clear();
    link.clientEvents.statuses.clear();
  }
  EXPECT_NE(seen[0], seen[1]);
  EXPECT_NE(seen[1], seen[2]);
  EXPECT_NE(seen[0], seen[2]);
  // This list is not cleared between rounds, so it must hold the three ids in order, one
  // disconnect for each session.
  EXPECT_EQ(link.serverEvents.disconnected, seen);
}

TEST(ServerHostTest, LargeMessagesTravelInDatagramsWithinTheServersMtu) {
  ServerHostSettings settings;
  settings.mtu = 576;
  LoopbackLink link(std::move(settings));
  std::size_t largestDatagram = 0;
  link.MakeClient(link.PinnedSettings());  // asks for 1400
  // Only measures: returning false lets the datagram through. It is set before Connect, so the
  // handshake's datagrams are measured as well.
  link.client->SetPacketFilter([&](std::span<const std::uint8_t> datagram) {
    largestDatagram = std::max(largestDatagram, datagram.size());
    return false;
  });
  ASSERT_TRUE(link.client->Connect(test::AddressOf(*link.server), "ZUServer"));
  ASSERT_TRUE(link.Until([&] { return link.client->IsEncryptionAvailable(); }));
  // At 576 bytes a datagram, 20000 bytes need at least 35 of them, so the message has to be
  // fragmented and put together again in both directions.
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
  // Returning true drops the datagram, here every tenth one the filter sees, starting with the
  // connect itself.
  link.client->SetPacketFilter([&](auto) { return ++clientSeen % 10 == 0; });
  ASSERT_TRUE(link.client->Connect(test::AddressOf(*link.server), "ZUServer"));
  ASSERT_TRUE(link.Until([&] { return link.client->IsEncryptionAvailable(); }));
  constexpr int kCount = 200;
  for (int i = 0; i < kCount; ++i) {
    // Every third event carries the encrypted flag (0, 3, 6 and so on), so the order check below
    // also covers a mix of flagged and unflagged events.
    ASSERT_TRUE(link.server->SendEvent(link.Session(), 5, {{1, std::int32_t{i}}}, i % 3 == 0));
  }
  // Waits for at least 200, then settles, so that a duplicate arriving late is still caught by the
  // exact count.
  ASSERT_TRUE(link.Until([&] { return link.clientEvents.events.size() >= kCount; }));
  link.Settle();
  ASSERT_EQ(link.clientEvents.events.size(), static_cast<std::size_t>(kCount));
  for (int i = 0; i < kCount; ++i) EXPECT_EQ(link.clientEvents.events[i].params.GetInt(1), i);
  EXPECT_TRUE(link.clientEvents.debug.empty());
}

// The flood connects from the same machine, says nothing and reconnects whenever it is
// dropped, while greeted idle peers hold what they may; a good client still gets in.
TEST(ServerHostTest, GoodClientConnectsThroughAReconnectingFloodAndIdlePeers) {
  ServerHostSettings settings;
  // The numbers are chosen to fill the server: the idle address takes its 8, and the three flood
  // addresses, allowed 8 each, compete for the 16 slots left.
  settings.maxPeers = 24;
  settings.maxPeersPerAddress = 8;
  LoopbackLink link(std::move(settings));
  const std::uint16_t port = link.server->Port();
  std::vector<std::unique_ptr<RawClient>> idle;
  for (int i = 0; i < 64; ++i) idle.push_back(std::make_unique<RawClient>(port, "127.0.0.2"));
  auto pumpIdle = [&] {
    link.server->Service(0);
    for (auto& raw : idle) {
      raw->Service();
      if (raw->connected && !raw->disconnected && !raw->handshakeStarted) {
        raw->StartHandshake(link.server->PublicKey());
      }
      if (!raw->channel) raw->Finish();
    }
  };
  // The idle peers settle first: their address's share proven; the rest are refused or kept
  // waiting outside, and keep trying.
  auto proven = [&] {
    return std::count_if(idle.begin(), idle.end(), [](auto& raw) { return !!raw->channel; });
  };
  ASSERT_TRUE(PumpUntil(pumpIdle, [&] { return proven() == 8; }));

  const char* floodFrom[] = {"127.0.0.3", "127.0.0.4", "127.0.0.5"};
  std::vector<std::unique_ptr<RawClient>> flood;
  for (int i = 0; i < 60; ++i) flood.push_back(std::make_unique<RawClient>(port, floodFrom[i % 3]));
  int reconnects = 0;
  auto pumpAttackers = [&] {
    pumpIdle();
    for (std::size_t i = 0; i < flood.size(); ++i) {
      flood[i]->Service();
      if (flood[i]->disconnected) {
        // Replaced in place, so the client keeps its index and with it its address: each of the
        // three addresses stays at 20 clients throughout.
        flood[i] = std::make_unique<RawClient>(port, floodFrom[i % 3]);
        ++reconnects;
      }
    }
  };
  // Let the flood fill what it can and start churning.
  ASSERT_TRUE(PumpUntil(pumpAttackers, [&] { return reconnects >= 100; }));
  EXPECT_EQ(proven(), 8) << "the flood evicts no proven peer, and no more idle ones get in";
  EXPECT_EQ(link.server->SessionCount(), 24u) << "the flood fills the server";

  const int before = reconnects;
  const auto started = std::chrono::steady_clock::now();
  ASSERT_TRUE(link.Connect(link.PinnedSettings()));
  // The pump is written out so that the attackers move together with the good client; servicing
  // only the link's own two ends would let the flood stand still.
  ASSERT_TRUE(PumpUntil(
      [&] {
        pumpAttackers();
        link.client->Service();
      },
      [&] { return link.client->IsEncryptionAvailable(); }));
  const auto took = std::chrono::duration_cast<std::chrono::milliseconds>(
      std::chrono::steady_clock::now() - started);
  std::cout << "good client secured after " << took.count() << " ms, while the flood reconnected "
            << reconnects - before << " times\n";
  // Without this the test could pass because the flood had died down. The time taken is printed
  // but not checked, as it depends on the machine.
  EXPECT_GT(reconnects, before) << "the flood kept running";
  // And the link works.
  ASSERT_TRUE(link.client->OpCustom(5, {{0, std::uint8_t{1}}}, true));
  ASSERT_TRUE(PumpUntil(
      [&] {
        pumpAttackers();
        link.client->Service();
      },
      [&] { return !link.serverEvents.operations.empty(); }));
}

}  // namespace
}  // namespace mj

namespace mj {
namespace {

// A connect that never answers (as from a spoofed address): the server's half-open slot sends
// no more bytes back than the connect brought, and then lets the slot go.
TEST(ServerHostTest, AConnectThatNeverAnswersGetsBackNoMoreBytesThanItSent) {
  Served served;
  // A bare ENet host instead of RawClient, whose Service would answer the server and complete the
  // connect.
  EnetHost::Options options;
  options.channels = SecureChannel::kChannels;
  auto created = EnetHost::Create(options);
  ASSERT_TRUE(created) << created.error();
  auto& client = *created;
  ENetAddress address{};
  enet_address_set_host(&address, "127.0.0.1");
  address.port = served.server->Port();
  ASSERT_NE(enet_host_connect(client->get(), &address, SecureChannel::kChannels, 0), nullptr);
  enet_host_flush(client->get());  // the connect goes out once; this host is never serviced
  // Read after the flush, since enet_host_connect only queues the command. Nothing is sent from
  // this host later, so the figure is the whole of what the server was given.
  const std::size_t sent = client->get()->totalSentData;
  ASSERT_GT(sent, 0u);

  // What comes back is read off the socket by hand, so ENet never answers it. ENet's resends
  // would come at 0.5, 1.5 and 3.5 s; they are held past the slot, which is gone after 2 s.
  std::size_t received = 0;
  // 2.5 s lies after the slot's end at 2 s and before the resend at 3.5 s. It covers the two
  // earlier resend times, so a resend at 0.5 or 1.5 s would be counted.
  const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(2500);
  while (std::chrono::steady_clock::now() < until) {
    served.server->Service(5);
    std::uint8_t buffer[1500];
    ENetBuffer into{buffer, sizeof buffer};
    ENetAddress from{};
    for (;;) {
      // Set again for each call, because enet_socket_wait overwrites it with what it found. The
      // timeout of 0 makes it a poll, and the inner loop empties the socket before the server is
      // serviced again.
      enet_uint32 wait = ENET_SOCKET_WAIT_RECEIVE;
      if (enet_socket_wait(client->get()->socket, &wait, 0) != 0 ||
          !(wait & ENET_SOCKET_WAIT_RECEIVE)) {
        break;
      }
      const int n = enet_socket_receive(client->get()->socket, &from, &into, 1);
      if (n <= 0) break;
      received += static_cast<std::size_t>(n);
    }
  }
  // Guards the comparison below, which would also hold if the server had sent nothing at all.
  EXPECT_GT(received, 0u) << "the server never answered the connect";
  EXPECT_LE(received, sent) << "sent " << sent << " bytes, got back " << received;
  EXPECT_EQ(served.server->SessionCount(), 0u);
}

}  // namespace
}  // namespace mj
