/*
 * Drives ClientPeer over ENet links on the local machine, through connecting, the key handshake,
 * operations, events and the end of the link. One thread services both ends: a test starts an
 * action, pumps until a condition holds, then compares what the recording listeners collected.
 * Several tests go on pumping or call Settle before comparing, because a second disconnect or a
 * duplicate could still arrive after the first. LoopbackLink pairs the client with the real
 * server, while AgainstRawServer pairs it with one that sends just the frames a test hands it.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "LoopbackLink.h"
#include "RawEnet.h"
#include "net/ClientPeer.h"
#include "net/KeyPair.h"
#include "net/StatusCode.h"
#include "net/TransportFrame.h"

namespace mj {
namespace {

using test::LoopbackLink;
using test::PumpUntil;
using test::RecordingPeerListener;
using Bytes = std::vector<std::uint8_t>;

// The listeners record statuses as plain int, as OnStatusChanged receives them, so the expected
// lists need the enum values converted.
constexpr int kConnect = static_cast<int>(StatusCode::kConnect);
constexpr int kDisconnect = static_cast<int>(StatusCode::kDisconnect);
constexpr int kEstablished = static_cast<int>(StatusCode::kEncryptionEstablished);
constexpr int kFailed = static_cast<int>(StatusCode::kEncryptionFailedToEstablish);

// Copies by range, so zero bytes inside a frame do not cut the string short and a search covers
// the whole frame.
std::string Text(const std::vector<std::uint8_t>& bytes) {
  return std::string(bytes.begin(), bytes.end());
}

bool Contains(const std::vector<std::string>& lines, const std::string& part) {
  return std::any_of(lines.begin(), lines.end(),
                     [&](const std::string& line) { return line.find(part) != std::string::npos; });
}

TEST(ClientPeerTest, ConnectThenKeyExchangeReportsEachStatusOnce) {
  LoopbackLink link;
  ASSERT_TRUE(link.ConnectSecured());
  link.Settle();
  // Comparing the whole list checks the order as well as the count: the link is up before
  // encryption is established, and nothing else is reported.
  EXPECT_EQ(link.clientEvents.statuses, (std::vector<int>{kConnect, kEstablished}));
  EXPECT_TRUE(link.client->IsEncryptionAvailable());
  ASSERT_EQ(link.serverEvents.connected.size(), 1u);
  EXPECT_TRUE(link.server->IsConnected(link.Session()));
  // The handshake runs once per link.
  EXPECT_FALSE(link.client->EstablishEncryption());
}

TEST(ClientPeerTest, ServerWithoutThePinnedKeyNeverEstablishes) {
  struct Case {
    const char* name;
    KeyPair::PublicKey pinned;
  };
  // The pinned key is the client's sole idea of who the server is, so each case leaves the server
  // itself unchanged and alters just that key.
  const Case cases[] = {
      {"another server's key", KeyPair::Generate().publicKey()},
      {"all-zero key", KeyPair::PublicKey{}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    LoopbackLink link;
    ClientPeerSettings settings;
    settings.serverPublicKey = c.pinned;
    ASSERT_TRUE(link.Connect(settings));
    ASSERT_TRUE(link.Until([&] { return link.clientEvents.Count(StatusCode::kDisconnect) > 0; }));
    link.Settle();
    // The real server cannot open message 1 and drops the peer; a key that cannot be used
    // at all fails on our side first.
    EXPECT_EQ(link.clientEvents.statuses.front(), kConnect);
    // The list is not compared whole, because the two cases fail at different places. A
    // kEncryptionFailedToEstablish between the first and last status is accepted here;
    // kEncryptionEstablished is not.
    EXPECT_EQ(link.clientEvents.Count(StatusCode::kEncryptionEstablished), 0);
    EXPECT_EQ(link.clientEvents.Count(StatusCode::kDisconnect), 1);
    EXPECT_EQ(link.clientEvents.statuses.back(), kDisconnect);
    EXPECT_FALSE(link.client->IsEncryptionAvailable());
    EXPECT_FALSE(link.client->OpCustom(1, {}, true, 0, true));
    // ENet did connect, but the server reports a session as connected only after a handshake it
    // could open.
    EXPECT_TRUE(link.serverEvents.connected.empty());
  }
}

// A client peer against a bare server that says only what the test makes it say.
struct AgainstRawServer {
  // Pins the public half of a pair whose secret half is dropped at once, so no answer a test makes
  // can come from the pinned key.
  static ClientPeerSettings Settings(std::uint32_t handshakeTimeoutMs) {
    ClientPeerSettings settings;
    settings.serverPublicKey = KeyPair::Generate().publicKey();
    settings.handshakeTimeoutMs = handshakeTimeoutMs;
    return settings;
  }
  explicit AgainstRawServer(std::uint32_t handshakeTimeoutMs)
      : peer(events, ConnectionProtocol::kUdp, Settings(handshakeTimeoutMs)) {
    // Listener and peer refer to each other: the peer takes the listener in its constructor, and
    // the listener gets its pointer back once the peer exists.
    events.peer = &peer;
  }
  void Pump() {
    server.Service();
    peer.Service();
  }

  test::RawServer server;
  // Must be declared before peer. Members are built in this order and destroyed in reverse, so the
  // listener is there for the peer's whole life.
  RecordingPeerListener events;
  ClientPeer peer;
};

// An impostor that accepts the link and says everything it can without the pinned key's
// secret: plain and flagged events and responses before and after a forged answer.
TEST(ClientPeerTest, ImpostorIsNeverHeard) {
  const KeyPair impostorKey = KeyPair::Generate();
  for (const bool answers : {true, false}) {
    SCOPED_TRACE(answers ? "forged answer" : "no answer");
    AgainstRawServer link(300);
    test::RawServer& impostor = link.server;
    const RecordingPeerListener& events = link.events;
    ASSERT_TRUE(link.peer.Connect(impostor.Address(), "ZUServer"));
    auto pump = [&] { link.Pump(); };
    // Waits for the client's first frame, so the frames below arrive while the client is still
    // expecting a handshake answer.
    ASSERT_TRUE(PumpUntil(pump, [&] { return !impostor.received.empty(); }));
    Bytes plainEvent{static_cast<std::uint8_t>(FrameKind::kEvent)};
    WireCodec::AppendMessage(4, {{0, std::uint8_t{1}}}, plainEvent);
    Bytes plainResponse = plainEvent;
    // The first byte of a frame is its kind, so changing it turns the same message into a
    // response.
    plainResponse[0] = static_cast<std::uint8_t>(FrameKind::kResponse);
    Bytes flagged = plainEvent;
    // Claims to be sealed although the body is still plain, so the flag alone must not get a frame
    // accepted.
    flagged[0] |= TransportFrame::kSealedFlag;
    for (const Bytes& frame : {plainEvent, plainResponse, flagged}) impostor.Send(frame);
    if (answers) {
      // A genuine handshake answer, but made with the impostor's own static key.
      auto own = NoiseHandshake::Initiator(impostorKey.publicKey(), TransportFrame::Prologue());
      // The client's own first message was made for the pinned key, so the impostor cannot read
      // it. It writes a first message to its own key instead and reads that, which brings the
      // responder to the point where it can produce a well-formed reply.
      auto responder = NoiseHandshake::Responder(impostorKey, TransportFrame::Prologue());
      ASSERT_TRUE(responder.ReadMessage(*own.WriteMessage(TransportFrame::Hello("ZUServer"))));
      impostor.Send(
          TransportFrame::Handshake(FrameKind::kHandshakeReply, *responder.WriteMessage({})));
      for (const Bytes& frame : {plainEvent, plainResponse, flagged}) impostor.Send(frame);
    }
    ASSERT_TRUE(PumpUntil(pump, [&] { return events.Count(StatusCode::kDisconnect) > 0; }));
    // Twenty more rounds after the disconnect give a late event or a second status the chance to
    // show up.
    for (int i = 0; i < 20; ++i) pump();
    // Both rounds must end the same way: a forged answer is worth no more to the client than
    // silence, and the failure is reported before the disconnect.
    EXPECT_EQ(events.statuses, (std::vector<int>{kConnect, kFailed, kDisconnect}));
    EXPECT_TRUE(events.events.empty());
    EXPECT_TRUE(events.responses.empty());
  }
}

TEST(ClientPeerTest, SilentServerEndsTheHandshakeWithOneFailure) {
  // The raw server accepts the ENet connection but is given nothing to send, so the 200 ms
  // handshake limit is what ends the link.
  AgainstRawServer link(200);
  ASSERT_TRUE(link.peer.Connect(link.server.Address(), "ZUServer"));
  ASSERT_TRUE(PumpUntil([&] { link.Pump(); },
                        [&] { return link.events.Count(StatusCode::kDisconnect) > 0; }));
  for (int i = 0; i < 20; ++i) link.Pump();
  EXPECT_EQ(link.events.statuses, (std::vector<int>{kConnect, kFailed, kDisconnect}));
  EXPECT_TRUE(Contains(link.events.debug, "did not answer the handshake"));
}

TEST(ClientPeerTest, WrongApplicationNameEndsInOneDisconnect) {
  LoopbackLink link;
  // The key is the right one and just the name differs, so the refusal must come from the name
  // check. Both sides are expected to say why.
  ASSERT_TRUE(link.Connect(link.PinnedSettings(), "OtherServer"));
  ASSERT_TRUE(link.Until([&] { return link.clientEvents.Count(StatusCode::kDisconnect) > 0; }));
  link.Settle();
  EXPECT_EQ(link.clientEvents.Count(StatusCode::kEncryptionEstablished), 0);
  EXPECT_EQ(link.clientEvents.Count(StatusCode::kDisconnect), 1);
  EXPECT_TRUE(link.serverEvents.connected.empty());
  EXPECT_TRUE(Contains(link.serverEvents.refused, "another application"));
  EXPECT_TRUE(Contains(link.clientEvents.debug, "serves another application"));
}

TEST(ClientPeerTest, AddressesThatCannotBeUsedDoNotStart) {
  RecordingPeerListener events;
  // Covers a missing host or port, ports outside 1 to 65535, and text that a lenient number parser
  // would take, such as "45x0", "+80" or the overlong "0000080". The .invalid domain is reserved
  // and does not resolve.
  for (const std::string address :
       {"", "127.0.0.1", "127.0.0.1:", ":4530", "127.0.0.1:0", "127.0.0.1:65536", "127.0.0.1:45x0",
        "127.0.0.1:-1", "127.0.0.1:+80", "127.0.0.1:0000080", "no-such-host.invalid:4530"}) {
    ClientPeer peer(events, ConnectionProtocol::kUdp, {});
    const Result<void> result = peer.Connect(address, "ZUServer");
    EXPECT_FALSE(result) << address;
    EXPECT_FALSE(result.error().message().empty()) << address;
    // Servicing a peer whose Connect failed must stay silent. The listener is shared by all the
    // peers here, so the empty log at the end covers each of them.
    peer.Service();
  }
  ClientPeer peer(events, ConnectionProtocol::kUdp, {});
  // This address is well formed, so the empty name is what gets refused, and the message must say
  // so.
  const Result<void> badName = peer.Connect("127.0.0.1:4530", "");
  EXPECT_FALSE(badName);
  EXPECT_NE(badName.error().message().find("application name"), std::string::npos);
  EXPECT_TRUE(events.log.empty());
}

TEST(ClientPeerTest, OperationsAreSealedAndArriveWithTheFlagTheyWereSentWith) {
  LoopbackLink link;
  // Keeps the listener from starting the handshake on connect, so the test can try to send in each
  // state in between: not connected, connected, handshake begun, handshake answered.
  link.clientEvents.establishOnConnect = false;
  ASSERT_TRUE(link.Connect(link.PinnedSettings()));
  const ParameterTable login{{0, std::uint8_t{1}}, {1, std::string("password")}};
  EXPECT_FALSE(link.client->OpCustom(2, login, true)) << "before ENet connects";
  ASSERT_TRUE(link.Until([&] { return link.clientEvents.Count(StatusCode::kConnect) == 1; }));
  EXPECT_FALSE(link.client->OpCustom(3, login, true)) << "nothing goes out before the handshake";
  EXPECT_FALSE(link.client->OpCustom(2, login, true, 0, true));
  ASSERT_TRUE(link.client->EstablishEncryption());
  EXPECT_FALSE(link.client->OpCustom(2, login, true, 0, true)) << "not answered yet";
  ASSERT_TRUE(link.Until([&] { return link.client->IsEncryptionAvailable(); }));

  // The arguments after the parameters are reliable, channel and encrypted. Each of these calls
  // breaks one rule on a link that is otherwise ready.
  EXPECT_FALSE(link.client->OpCustom(2, login, false, 0, true)) << "sealed needs reliable";
  EXPECT_FALSE(link.client->OpCustom(2, login, false)) << "every frame is sealed";
  // Channels count from 0, so kChannels itself is the first number out of range.
  EXPECT_FALSE(link.client->OpCustom(2, login, true, SecureChannel::kChannels, false));
  std::vector<std::string> wire;
  ASSERT_TRUE(link.client->OpCustom(3, login, true));
  // The peer keeps just its last frame, so it has to be copied before the next send.
  wire.push_back(Text(link.client->DebugLastSentFrame()));
  ASSERT_TRUE(link.client->OpCustom(2, login, true, 0, true));
  wire.push_back(Text(link.client->DebugLastSentFrame()));
  ASSERT_TRUE(link.client->OpCustom(4, login, true, 1, true));
  // Three is the number of accepted sends. The codes checked below show that none of the refused
  // calls above got through to the server.
  ASSERT_TRUE(link.Until([&] { return link.serverEvents.operations.size() == 3; }));

  const auto& ops = link.serverEvents.operations;
  EXPECT_EQ(ops[0].code, 3);
  // The operation was sealed on the wire all the same. This flag tells what the sender asked for,
  // not how the frame travelled.
  EXPECT_FALSE(ops[0].encrypted);
  EXPECT_EQ(ops[0].params, login);
  EXPECT_EQ(ops[1].code, 2);
  EXPECT_TRUE(ops[1].encrypted);
  EXPECT_EQ(ops[1].params, login);
  EXPECT_EQ(ops[2].code, 4);
  EXPECT_TRUE(ops[2].encrypted);
  // The secret never travels in the clear, whichever way it was sent.
  for (const std::string& frame : wire) EXPECT_EQ(frame.find("password"), std::string::npos);
}

TEST(ClientPeerTest, ReplayedSealedOperationIsRefused) {
  LoopbackLink link;
  ASSERT_TRUE(link.ConnectSecured());
  ASSERT_TRUE(link.client->OpCustom(1, {{0, std::uint8_t{7}}}, true, 0, true));
  const std::vector<std::uint8_t> captured = link.client->DebugLastSentFrame();
  // The original must be opened first; after that its counter is used up and the copy counts as a
  // replay.
  ASSERT_TRUE(link.Until([&] { return link.serverEvents.operations.size() == 1; }));

  // Sends the captured bytes as they are, without sealing them again, so they carry the old
  // counter.
  ASSERT_TRUE(link.client->DebugSendRaw(captured));
  ASSERT_TRUE(link.Until([&] { return !link.serverEvents.refused.empty(); }));
  EXPECT_TRUE(Contains(link.serverEvents.refused, "replayed"));

  // The genuine next operation still opens.
  ASSERT_TRUE(link.client->OpCustom(1, {{0, std::uint8_t{8}}}, true, 0, true));
  ASSERT_TRUE(link.Until([&] { return link.serverEvents.operations.size() == 2; }));
  EXPECT_EQ(link.serverEvents.operations[1].params.GetByte(0), 8);
}

TEST(ClientPeerTest, EventsAndResponsesReachTheListenerInArrivalOrder) {
  LoopbackLink link;
  ASSERT_TRUE(link.ConnectSecured());
  // Clears what connecting may have logged, so the five entries below are the whole log.
  link.clientEvents.log.clear();
  const SessionId session = link.Session();
  ASSERT_TRUE(link.server->SendEvent(session, 4, {{0, std::uint8_t{1}}}));
  ASSERT_TRUE(link.server->SendResponse(session, 2, {{0, std::uint8_t{2}}}));
  ASSERT_TRUE(link.server->SendEvent(session, 5, {{0, std::int32_t{3}}}, true));
  ASSERT_TRUE(link.server->SendResponse(session, 1, {{0, std::string("x")}}, true));
  ASSERT_TRUE(link.server->SendEvent(session, 6, {}));
  ASSERT_TRUE(link.Until([&] { return link.clientEvents.log.size() == 5; }));
  EXPECT_EQ(link.clientEvents.log, (std::vector<std::string>{"event 4", "response 2", "event 5",
                                                             "response 1", "event 6"}));
  // Events are kept apart from responses, so index 1 is event 5, the second event, though it was
  // the third frame sent.
  EXPECT_EQ(link.clientEvents.events[1].params.GetInt(0), 3);
}

TEST(ClientPeerTest, ServerDropReportsOneDisconnectAndEndsTheLink) {
  LoopbackLink link;
  ASSERT_TRUE(link.ConnectSecured());
  ASSERT_TRUE(link.server->SendEvent(link.Session(), 4, {{0, std::uint8_t{9}}}));
  ASSERT_TRUE(link.server->Drop(link.Session()));
  ASSERT_TRUE(link.Until([&] { return link.clientEvents.Count(StatusCode::kDisconnect) > 0; }));
  link.Settle();
  EXPECT_EQ(link.clientEvents.statuses, (std::vector<int>{kConnect, kEstablished, kDisconnect}));
  // What the server queued before the drop still arrived.
  ASSERT_EQ(link.clientEvents.events.size(), 1u);
  // Holds the same session in both lists: the server reported the end of exactly the link it had
  // reported as connected.
  EXPECT_EQ(link.serverEvents.disconnected, link.serverEvents.connected);
  EXPECT_FALSE(link.client->OpCustom(1, {}, true));
  EXPECT_FALSE(link.client->IsEncryptionAvailable());
  // Disconnecting a link that has already ended must not add another status.
  link.client->Disconnect();
  link.Settle();
  EXPECT_EQ(link.clientEvents.Count(StatusCode::kDisconnect), 1);
}

TEST(ClientPeerTest, ServerShutdownReportsOneDisconnect) {
  LoopbackLink link;
  ASSERT_TRUE(link.ConnectSecured());
  link.server.reset();
  // With the server object destroyed, the client is pumped alone; its disconnect has to come from
  // what the server sent while going down or from its own timeout.
  ASSERT_TRUE(PumpUntil([&] { link.client->Service(); },
                        [&] { return link.clientEvents.Count(StatusCode::kDisconnect) > 0; }));
  for (int i = 0; i < 20; ++i) link.client->Service();
  EXPECT_EQ(link.clientEvents.statuses, (std::vector<int>{kConnect, kEstablished, kDisconnect}));
}

TEST(ClientPeerTest, DisconnectDeliversWhatWasQueuedThenReportsOnce) {
  LoopbackLink link;
  ASSERT_TRUE(link.ConnectSecured());
  ASSERT_TRUE(link.client->OpCustom(6, {{0, std::uint8_t{1}}}, true, 0, true));
  // Called while the operation is still queued. Disconnect lets it go out first but refuses new
  // ones from here on, and calling it again changes nothing.
  link.client->Disconnect();
  EXPECT_FALSE(link.client->OpCustom(6, {}, true)) << "closing";
  link.client->Disconnect();
  // The two ends learn of the close at different moments, so the wait covers both before anything
  // is compared.
  ASSERT_TRUE(link.Until([&] {
    return link.clientEvents.Count(StatusCode::kDisconnect) > 0 &&
           !link.serverEvents.disconnected.empty();
  }));
  link.Settle();
  EXPECT_EQ(link.clientEvents.Count(StatusCode::kDisconnect), 1);
  ASSERT_EQ(link.serverEvents.operations.size(), 1u);
  EXPECT_TRUE(link.serverEvents.operations[0].encrypted);
}

TEST(ClientPeerTest, ConnectAttemptsThatNeverCompleteReportOneDisconnect) {
  // The server swallows every datagram, so the ENet handshake never completes.
  LoopbackLink link;
  // A filter that returns true discards the datagram.
  link.server->SetPacketFilter([](auto) { return true; });
  struct Case {
    const char* name;
    bool disconnectEarly;
  };
  // One attempt runs into the 100 ms connect limit, the other is given up by the caller. Both must
  // look the same to the listener.
  for (const Case c : {Case{"timeout", false}, Case{"disconnect while connecting", true}}) {
    SCOPED_TRACE(c.name);
    RecordingPeerListener events;
    ClientPeerSettings settings = link.PinnedSettings();
    settings.connectTimeoutMs = 100;
    ClientPeer peer(events, ConnectionProtocol::kUdp, settings);
    ASSERT_TRUE(peer.Connect(test::AddressOf(*link.server), "ZUServer"));
    if (c.disconnectEarly) peer.Disconnect();
    ASSERT_TRUE(PumpUntil(
        [&] {
          link.server->Service(1);
          peer.Service();
        },
        [&] { return !events.statuses.empty(); }));
    for (int i = 0; i < 20; ++i) peer.Service();
    // No kConnect comes first, because the link was never up; the lone disconnect is how a failed
    // attempt is reported.
    EXPECT_EQ(events.statuses, (std::vector<int>{kDisconnect}));
    // The peer can be used for a new link afterwards.
    EXPECT_TRUE(peer.Connect(test::AddressOf(*link.server), "ZUServer"));
  }
}

TEST(ClientPeerTest, MalformedFramesFromTheServerAreDroppedWithADebugLine) {
  LoopbackLink link;
  ASSERT_TRUE(link.ConnectSecured());
  const SessionId session = link.Session();
  const std::vector<std::vector<std::uint8_t>> frames = {
      {},                                                           // empty
      {0x42, 1, 2},                                                 // unknown kind
      {static_cast<std::uint8_t>(FrameKind::kEvent), 4, 1, 0, 99},  // plain
      {static_cast<std::uint8_t>(FrameKind::kEvent), 4, 5, 0, 4, 0xff, 0xff, 0xff, 0x0f},
      {static_cast<std::uint8_t>(FrameKind::kEvent) | 0x80, 0, 0},  // sealed, too short
      {static_cast<std::uint8_t>(FrameKind::kEvent) | 0x80,
       9,
       0,
       0,
       0,
       0,
       0,
       0,
       0,  // counter 9
       0,
       0,
       0,
       0,
       0,
       0,
       0,
       0,
       0,
       0,
       0,
       0,
       0,
       0,
       0,
       0},
      {static_cast<std::uint8_t>(FrameKind::kHandshakeReply), 1, 2, 3},  // not expected now
      {static_cast<std::uint8_t>(FrameKind::kOperation), 1, 0},  // a kind servers never send
  };
  // Raw sending skips the sealing and the checks of the ordinary send calls, so the client gets
  // these bytes as they stand.
  for (const auto& frame : frames) ASSERT_TRUE(link.server->DebugSendRaw(session, frame));
  // A genuine sealed event follows the bad frames. That it opens shows the forged counter in the
  // list did not disturb the one the client expects.
  ASSERT_TRUE(link.server->SendEvent(session, 3, {{0, std::uint8_t{1}}}, true));
  ASSERT_TRUE(link.Until([&] { return !link.clientEvents.events.empty(); }));
  // One debug line for each frame, so none is dropped silently and none is reported twice.
  EXPECT_EQ(link.clientEvents.debug.size(), frames.size());
  ASSERT_EQ(link.clientEvents.events.size(), 1u);
  EXPECT_EQ(link.clientEvents.events[0].code, 3);
  EXPECT_TRUE(link.client->IsEncryptionAvailable());
}

TEST(ClientPeerTest, LossyLinkDeliversEveryOperationOnceAndInOrder) {
  LoopbackLink link;
  int serverSeen = 0;
  int clientSeen = 0;
  // Discards the 10th, 20th, 30th datagram and so on. Each side counts its own, so data and
  // acknowledgements are both lost along the way.
  link.server->SetPacketFilter([&](auto) { return ++serverSeen % 10 == 0; });
  link.MakeClient(link.PinnedSettings());
  // Set before Connect, so the connection attempt and the handshake have to survive the loss too.
  link.client->SetPacketFilter([&](auto) { return ++clientSeen % 10 == 0; });
  ASSERT_TRUE(link.client->Connect(test::AddressOf(*link.server), "ZUServer"));
  ASSERT_TRUE(link.Until([&] { return link.client->IsEncryptionAvailable(); }));

  constexpr int kCount = 200;
  for (int i = 0; i < kCount; ++i) {
    // Even numbers are sent with the encrypted flag and odd ones without, so a reordering or a
    // flag given to the wrong operation shows up below.
    ASSERT_TRUE(link.client->OpCustom(5, {{1, std::int32_t{i}}}, true, 0, i % 2 == 0));
    // Pumping after every 20th operation lets traffic and resends mix with sends still being
    // queued.
    if (i % 20 == 0) link.Pump();
  }
  // Waits with >= so that duplicates cannot make the condition miss its moment; the exact count is
  // checked after Settle.
  ASSERT_TRUE(link.Until([&] { return link.serverEvents.operations.size() >= kCount; }));
  link.Settle();
  ASSERT_EQ(link.serverEvents.operations.size(), static_cast<std::size_t>(kCount));
  for (int i = 0; i < kCount; ++i) {
    EXPECT_EQ(link.serverEvents.operations[i].params.GetInt(1), i);
    EXPECT_EQ(link.serverEvents.operations[i].encrypted, i % 2 == 0);
  }
  EXPECT_TRUE(link.serverEvents.refused.empty());
  // More than ten datagrams seen means the tenth was discarded, so the test did run with loss in
  // both filters.
  EXPECT_GT(serverSeen, 10);
  EXPECT_GT(clientSeen, 10);
}

TEST(ClientPeerTest, OversizedOperationIsRefusedBeforeSending) {
  LoopbackLink link;
  ClientPeerSettings settings = link.PinnedSettings();
  settings.maxPacketSize = 1024;
  link.MakeClient(settings);
  ASSERT_TRUE(link.client->Connect(test::AddressOf(*link.server), "ZUServer"));
  ASSERT_TRUE(link.Until([&] { return link.client->IsEncryptionAvailable(); }));
  // The 2000 characters alone exceed the 1024 byte limit, whatever the framing adds.
  const ParameterTable big{{1, std::string(2000, 'a')}};
  EXPECT_FALSE(link.client->OpCustom(1, big, true, 0, true));
  // The refusal used no counter: the next sealed operation still opens.
  ASSERT_TRUE(link.client->OpCustom(1, {{1, std::string(10, 'a')}}, true, 0, true));
  ASSERT_TRUE(link.Until([&] { return link.serverEvents.operations.size() == 1; }));
}

// A listener that lets go of its peer when the link drops, as an owner may.
class DroppingListener : public RecordingPeerListener {
 public:
  // Points at the test's own pointer to the peer. It must be set before the link can drop, as the
  // callback uses it without a check.
  std::unique_ptr<ClientPeer>* owner = nullptr;
  void OnStatusChanged(int status) override {
    // The base records the status first, while the peer still exists; the reset below destroys it.
    RecordingPeerListener::OnStatusChanged(status);
    // Runs inside the peer's own Service call, so after this callback returns the peer must not
    // touch its members again.
    if (status == kDisconnect) owner->reset();
  }
};

TEST(ClientPeerTest, ListenerMayDestroyThePeerInsideACallback) {
  test::RecordingServerListener serverEvents;
  auto server = test::MakeServer(serverEvents);
  DroppingListener events;
  ClientPeerSettings settings;
  settings.serverPublicKey = server->PublicKey();
  auto peer = std::make_unique<ClientPeer>(events, ConnectionProtocol::kUdp, settings);
  events.peer = peer.get();
  events.owner = &peer;
  ASSERT_TRUE(peer->Connect(test::AddressOf(*server), "ZUServer"));
  auto pump = [&] {
    server->Service(1);
    // The peer may have gone in an earlier round, while the server still needs servicing.
    if (peer) peer->Service();
  };
  ASSERT_TRUE(PumpUntil(pump, [&] { return serverEvents.connected.size() == 1; }));
  // Several frames are queued behind the drop; the peer is gone before they are delivered.
  server->SendEvent(serverEvents.connected[0], 1, {});
  server->Drop(serverEvents.connected[0]);
  // Reached when the listener has reset the pointer. The count below then shows that the destroyed
  // peer reported the drop once.
  ASSERT_TRUE(PumpUntil(pump, [&] { return peer == nullptr; }));
  EXPECT_EQ(events.Count(StatusCode::kDisconnect), 1);
}

}  // namespace
}  // namespace mj
