#include "net/ServerHost.h"

#include <algorithm>
#include <unordered_map>
#include <utility>
#include <vector>

#include "net/EnetHost.h"
#include "net/NoiseHandshake.h"
#include "net/SecureChannel.h"
#include "net/TransportFrame.h"
#include "wire/WireCodec.h"

namespace mj {

namespace {

// Enough for any burst the game produces; a flood waits for the next call instead of
// keeping Service() busy forever.
constexpr int kMaxEventsPerService = 4096;
// ENet slots beyond maxPeers: a newcomer needs a free ENet slot before we can see it and make
// room for it, and a flood of half-open attempts fills slots that we only see by looking.
constexpr std::size_t kSpareSlots = 16;
// A half-open ENet peer this old is not a client on its way in, whose ENet handshake takes
// one round trip; when slots run short such peers go first.
constexpr std::uint32_t kHalfOpenGraceMs = 500;
// A half-open peer goes after this long (or the handshake limit, if shorter). Until then its
// verify-connect is not sent again, so a spoofed connect brings back one datagram no larger
// than itself; a client whose verify was lost sends its connect again after that, into a
// fresh slot.
constexpr std::uint32_t kHalfOpenMs = 2000;

enum class Phase : std::uint8_t { kAwaitHandshake, kSecured };

struct Session {
  SessionId id = 0;
  ENetPeer* peer = nullptr;
  std::uint32_t address = 0;  // IPv4, as ENet keeps it
  Phase phase = Phase::kAwaitHandshake;
  bool closing = false;
  std::uint32_t connectedAt = 0;
  std::unique_ptr<SecureChannel> channel;
};

// An ENet peer that has started connecting but is not ours yet.
struct HalfOpen {
  std::uint32_t connectId = 0;
  std::uint32_t firstSeen = 0;
};

}  // namespace

class ServerHost::Impl {
 public:
  Impl(ServerHostSettings s, ServerListener& l) : settings(std::move(s)), listener(l) {}

  ~Impl() {
    if (!host) return;
    for (auto& [id, session] : sessions) enet_peer_disconnect_now(session.peer, 0);
  }

  Session* Find(SessionId id) {
    auto it = sessions.find(id);
    return it == sessions.end() ? nullptr : &it->second;
  }
  const Session* Find(SessionId id) const {
    auto it = sessions.find(id);
    return it == sessions.end() ? nullptr : &it->second;
  }

  void Service(int timeoutMs) {
    DropLateHandshakes();
    ReclaimHalfOpenSlots();
    ENetEvent event{};
    int result = host->Service(event, timeoutMs > 0 ? static_cast<std::uint32_t>(timeoutMs) : 0);
    for (int handled = 0; result > 0;) {
      Handle(event);
      if (++handled >= kMaxEventsPerService) break;
      result = host->Service(event, 0);
    }
    if (result < 0) listener.OnRefused(0, "the ENet service call failed");
    host->Flush();
  }

  void Handle(ENetEvent& event) {
    switch (event.type) {
      case ENET_EVENT_TYPE_CONNECT:
        OnConnect(event.peer);
        break;
      case ENET_EVENT_TYPE_DISCONNECT:
        OnDisconnect(event.peer);
        break;
      case ENET_EVENT_TYPE_RECEIVE: {
        std::unique_ptr<ENetPacket, decltype(&enet_packet_destroy)> packet(event.packet,
                                                                           &enet_packet_destroy);
        OnReceive(event.peer, event.channelID, {packet->data, packet->dataLength});
        break;
      }
      case ENET_EVENT_TYPE_NONE:
        break;
    }
  }

  void OnConnect(ENetPeer* peer) {
    // A slot that ENet recycled without telling us (it should not happen) ends its old session.
    if (auto stale = byPeer.find(peer); stale != byPeer.end()) OnDisconnect(peer);
    halfOpen.erase(peer);
    const std::uint32_t address = peer->address.host;
    if (const DropReason refusal = MakeRoom(address); refusal != DropReason::kNone) {
      enet_peer_disconnect_now(peer, static_cast<std::uint32_t>(refusal));
      listener.OnRefused(0, std::string(ToString(refusal)));
      return;
    }
    // 1.3.17 gives an accepted peer whatever MTU the client asked for, up to 4096; hold it to
    // ours so what we send fits the path we were configured for.
    peer->mtu = std::min(peer->mtu, host->get()->mtu);
    const SessionId id = nextId++;
    Session session;
    session.id = id;
    session.peer = peer;
    session.address = address;
    session.connectedAt = enet_time_get();
    sessions.emplace(id, std::move(session));
    byPeer.emplace(peer, id);
  }

  // One address may hold its share of ENet slots and one more, so that a newcomer can reach
  // OnConnect and evict the oldest unproven peer of its address; the rest wait outside.
  bool AdmitAttempt(const ENetAddress& from) const {
    const ENetHost* enet = host->get();
    std::size_t held = 0;
    for (std::size_t i = 0; i < enet->peerCount; ++i) {
      const ENetPeer& peer = enet->peers[i];
      if (peer.state == ENET_PEER_STATE_DISCONNECTED || peer.address.host != from.host) continue;
      if (peer.address.port == from.port) return true;  // its own attempt, sent again
      ++held;
    }
    return held <= settings.maxPeersPerAddress;
  }

  // kNone when the newcomer from address may have a session, after evicting whom it must.
  DropReason MakeRoom(std::uint32_t address) {
    const auto fromAddress = std::count_if(sessions.begin(), sessions.end(), [&](const auto& s) {
      return s.second.address == address;
    });
    if (static_cast<std::size_t>(fromAddress) >= settings.maxPeersPerAddress) {
      Session* victim = OldestUnproven(&address);
      if (victim == nullptr) return DropReason::kAddressFull;
      Evict(*victim);
    }
    if (sessions.size() >= settings.maxPeers) {
      Session* victim = OldestUnproven(nullptr);
      if (victim == nullptr) return DropReason::kServerFull;
      Evict(*victim);
    }
    return DropReason::kNone;
  }

  // Session ids grow with time, so the smallest is the oldest; one already closing goes first.
  Session* OldestUnproven(const std::uint32_t* address) {
    Session* oldest = nullptr;
    for (auto& [id, session] : sessions) {
      if (session.phase != Phase::kAwaitHandshake) continue;
      if (address != nullptr && session.address != *address) continue;
      if (oldest == nullptr || (session.closing && !oldest->closing) ||
          (session.closing == oldest->closing && session.id < oldest->id)) {
        oldest = &session;
      }
    }
    return oldest;
  }

  // Only for sessions that never finished the handshake: nobody was told of them.
  void Forget(Session& session, DropReason reason) {
    enet_peer_disconnect_now(session.peer, static_cast<std::uint32_t>(reason));
    byPeer.erase(session.peer);
    sessions.erase(session.id);
  }

  void Evict(Session& session) {
    const SessionId id = session.id;
    Forget(session, DropReason::kEvicted);
    listener.OnRefused(id, std::string(ToString(DropReason::kEvicted)));
  }

  void DropLateHandshakes() {
    std::vector<SessionId> late;
    for (const auto& [id, session] : sessions) {
      if (session.phase == Phase::kAwaitHandshake &&
          EnetHost::ElapsedSince(session.connectedAt) >= settings.handshakeTimeoutMs) {
        late.push_back(id);
      }
    }
    for (const SessionId id : late) {
      Forget(*Find(id), DropReason::kHandshakeTimeout);
      listener.OnRefused(id, std::string(ToString(DropReason::kHandshakeTimeout)));
    }
  }

  // ENet holds a slot from a peer's first connect command on; a peer that never completes
  // ENet's own handshake would hold it until ENet gives up. Such slots go after the
  // handshake limit, and the oldest go early when few slots are left.
  void ReclaimHalfOpenSlots() {
    ENetHost* enet = host->get();
    std::size_t free = 0;
    for (std::size_t i = 0; i < enet->peerCount; ++i) {
      ENetPeer* peer = &enet->peers[i];
      if (peer->state == ENET_PEER_STATE_DISCONNECTED) {
        ++free;
        halfOpen.erase(peer);
        continue;
      }
      if (byPeer.contains(peer)) continue;
      HalfOpen& seen = halfOpen[peer];
      if (seen.firstSeen == 0 || seen.connectId != peer->connectID) {
        seen = {peer->connectID, enet_time_get() | 1};
        HoldRetransmits(peer);
      }
      if (EnetHost::ElapsedSince(seen.firstSeen) >=
          std::min(settings.handshakeTimeoutMs, kHalfOpenMs)) {
        enet_peer_reset(peer);
        halfOpen.erase(peer);
        ++free;
      }
    }
    while (free < kSpareSlots / 2 && !halfOpen.empty()) {
      auto oldest = std::min_element(halfOpen.begin(), halfOpen.end(), [](auto& a, auto& b) {
        return EnetHost::ElapsedSince(a.second.firstSeen) >
               EnetHost::ElapsedSince(b.second.firstSeen);
      });
      if (EnetHost::ElapsedSince(oldest->second.firstSeen) < kHalfOpenGraceMs) break;
      enet_peer_reset(oldest->first);
      halfOpen.erase(oldest);
      ++free;
    }
  }

  // ENet resends an unacknowledged verify-connect after its default round trip (500 ms) and
  // then at doubling intervals; for a peer that never answers, those resends are what a
  // spoofed connect amplifies into. They wait past the slot's reclaim instead.
  static void HoldRetransmits(ENetPeer* peer) {
    for (ENetList* list : {&peer->sentReliableCommands, &peer->outgoingCommands}) {
      for (ENetListIterator it = enet_list_begin(list); it != enet_list_end(list);
           it = enet_list_next(it)) {
        auto* command = reinterpret_cast<ENetOutgoingCommand*>(it);
        command->roundTripTimeout = 4 * kHalfOpenMs;
        command->roundTripTimeoutLimit = 8 * kHalfOpenMs;
      }
    }
  }

  void OnDisconnect(ENetPeer* peer) {
    auto it = byPeer.find(peer);
    if (it == byPeer.end()) return;
    const SessionId id = it->second;
    byPeer.erase(it);
    auto node = sessions.extract(id);
    if (!node.empty() && node.mapped().phase == Phase::kSecured) {
      listener.OnPeerDisconnected(id);
    }
  }

  void OnReceive(ENetPeer* peer, std::uint8_t channelId, std::span<const std::uint8_t> bytes) {
    auto it = byPeer.find(peer);
    if (it == byPeer.end()) return;
    Session* session = Find(it->second);
    if (session == nullptr || session->closing) return;

    const auto frame = TransportFrame::Parse(bytes);
    if (session->phase == Phase::kAwaitHandshake) {
      OnHandshake(*session, frame ? &*frame : nullptr, channelId);
      return;
    }
    if (!frame) {
      listener.OnRefused(session->id, "malformed frame");
      return;
    }
    switch (frame->kind) {
      case FrameKind::kOperation: {
        auto message = TransportFrame::DecodeMessage(*frame, *session->channel, channelId);
        if (!message) {
          listener.OnRefused(session->id, message.error().message());
          return;
        }
        listener.OnOperation(session->id, message->code, message->params, frame->sealed);
        return;
      }
      case FrameKind::kHandshakeInit:
        // A second handshake would restart the counters under keys the peer chose again.
        listener.OnRefused(session->id, "second handshake");
        return;
      case FrameKind::kHandshakeReply:
      case FrameKind::kEvent:
      case FrameKind::kResponse:
        listener.OnRefused(session->id, "frame kind a client never sends");
        return;
    }
  }

  void OnHandshake(Session& session, const TransportFrame* frame, std::uint8_t channelId) {
    // Only a handshake may open a link; anything else is not a game client.
    if (frame == nullptr || frame->kind != FrameKind::kHandshakeInit || channelId != 0 ||
        frame->body.size() > TransportFrame::kMaxHandshakeInit) {
      DropPeer(session, DropReason::kProtocol, "frame before a valid handshake");
      return;
    }
    auto handshake = NoiseHandshake::Responder(settings.keyPair, TransportFrame::Prologue());
    const auto payload = handshake.ReadMessage(frame->body);
    if (!payload) {
      DropPeer(session, DropReason::kProtocol, payload.error().message());
      return;
    }
    const auto name = TransportFrame::ParseHello(*payload);
    if (!name) {
      DropPeer(session, DropReason::kProtocol, "malformed hello");
      return;
    }
    if (*name != settings.applicationName) {
      DropPeer(session, DropReason::kWrongApplication, "hello for another application");
      return;
    }
    const auto reply = handshake.WriteMessage({});
    const auto keys = reply ? handshake.Split() : std::nullopt;
    if (!keys || !EnetHost::Send(session.peer, 0,
                                 TransportFrame::Handshake(FrameKind::kHandshakeReply, *reply))) {
      DropPeer(session, DropReason::kProtocol, "could not answer the handshake");
      return;
    }
    session.channel = std::make_unique<SecureChannel>(*keys);
    session.phase = Phase::kSecured;
    listener.OnPeerConnected(session.id);
  }

  // Graceful, so that the reason reaches the peer; the handshake limit still bounds how long
  // an unproven peer that does not acknowledge keeps its slot.
  void DropPeer(Session& session, DropReason reason, const std::string& why) {
    session.closing = true;
    enet_peer_disconnect(session.peer, static_cast<std::uint32_t>(reason));
    listener.OnRefused(session.id, why);
  }

  bool Send(SessionId id, FrameKind kind, std::uint8_t code, const ParameterTable& params,
            bool encrypt) {
    Session* session = Find(id);
    if (session == nullptr || session->closing || session->phase != Phase::kSecured) {
      return false;
    }
    const std::vector<std::uint8_t> message = WireCodec::EncodeMessage(code, params);
    if (message.size() > settings.maxPacketSize) return false;
    auto frame = TransportFrame::Message(kind, message, *session->channel, 0, encrypt);
    if (!frame) return false;
    if (!EnetHost::Send(session->peer, 0, *frame)) {
      // A sealed frame that never leaves has used up its counter; the link cannot recover.
      DropPeer(*session, DropReason::kProtocol, "could not send");
      return false;
    }
    return true;
  }

  ServerHostSettings settings;
  ServerListener& listener;
  std::unique_ptr<EnetHost> host;
  std::uint16_t port = 0;
  SessionId nextId = 1;
  std::unordered_map<SessionId, Session> sessions;
  std::unordered_map<ENetPeer*, SessionId> byPeer;
  std::unordered_map<ENetPeer*, HalfOpen> halfOpen;
};

Result<std::unique_ptr<ServerHost>> ServerHost::Create(ServerHostSettings settings,
                                                       ServerListener& listener) {
  if (!TransportFrame::IsValidApplicationName(settings.applicationName)) {
    return Error("the application name must be 1 to 64 printable ASCII characters");
  }
  if (settings.maxPeers == 0 || settings.maxPeers + kSpareSlots > ENET_PROTOCOL_MAXIMUM_PEER_ID) {
    return Error("maxPeers out of range");
  }
  if (settings.maxPeersPerAddress == 0) return Error("maxPeersPerAddress must not be 0");
  if (settings.maxPacketSize == 0 || settings.maxPacketSize > WireCodec::kMaxMessageSize) {
    return Error("maxPacketSize out of range");
  }
  if (settings.handshakeTimeoutMs == 0) return Error("handshakeTimeoutMs must not be 0");
  auto impl = std::make_unique<Impl>(std::move(settings), listener);
  const ServerHostSettings& s = impl->settings;
  ENetAddress bind{};
  bind.port = s.port;
  if (enet_address_set_host(&bind, s.bindAddress.c_str()) != 0) {
    return Error("cannot resolve the bind address " + s.bindAddress);
  }
  EnetHost::Options options;
  options.bind = &bind;
  options.peers = s.maxPeers + kSpareSlots;
  options.channels = SecureChannel::kChannels;
  options.mtu = s.mtu;
  options.maxPacketSize = s.maxPacketSize + TransportFrame::kMaxOverhead;
  // Thousands of players connecting at once (a restart, a network back) must not overflow it:
  // a connect lost there reaches the game only on the client's retry seconds later.
  options.receiveBuffer = 4 * 1024 * 1024;
  auto created = EnetHost::Create(options);
  if (!created) return created.error();
  impl->host = std::move(created).value();
  impl->host->SetConnectGate(
      [raw = impl.get()](const ENetAddress& from) { return raw->AdmitAttempt(from); });
  impl->port = impl->host->BoundPort();
  if (impl->port == 0) return Error("cannot read the bound port");
  return std::unique_ptr<ServerHost>(new ServerHost(std::move(impl)));
}

ServerHost::ServerHost(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
ServerHost::~ServerHost() = default;

std::uint16_t ServerHost::Port() const { return impl_->port; }
const KeyPair::PublicKey& ServerHost::PublicKey() const {
  return impl_->settings.keyPair.publicKey();
}

void ServerHost::Service(int timeoutMs) { impl_->Service(timeoutMs); }

bool ServerHost::SendEvent(SessionId session, std::uint8_t code, const ParameterTable& params,
                           bool encrypt) {
  return impl_->Send(session, FrameKind::kEvent, code, params, encrypt);
}

bool ServerHost::SendResponse(SessionId session, std::uint8_t code, const ParameterTable& params,
                              bool encrypt) {
  return impl_->Send(session, FrameKind::kResponse, code, params, encrypt);
}

bool ServerHost::Drop(SessionId session) {
  Session* s = impl_->Find(session);
  if (s == nullptr || s->closing) return false;
  s->closing = true;
  enet_peer_disconnect_later(s->peer, static_cast<std::uint32_t>(DropReason::kDropped));
  return true;
}

bool ServerHost::IsConnected(SessionId session) const {
  const Session* s = impl_->Find(session);
  return s != nullptr && !s->closing && s->phase == Phase::kSecured;
}

std::string ServerHost::PeerAddress(SessionId session) const {
  const Session* s = impl_->Find(session);
  if (s == nullptr) return {};
  // ENet keeps the address in network byte order.
  const auto* b = reinterpret_cast<const std::uint8_t*>(&s->address);
  std::string text;
  for (int i = 0; i < 4; ++i) {
    if (i > 0) text += '.';
    text += std::to_string(b[i]);
  }
  return text;
}

std::size_t ServerHost::SessionCount() const { return impl_->sessions.size(); }

void ServerHost::SetPacketFilter(PacketFilter filter) {
  impl_->host->SetPacketFilter(std::move(filter));
}

bool ServerHost::DebugSendRaw(SessionId session, std::span<const std::uint8_t> frame,
                              std::uint8_t channelId) {
  Session* s = impl_->Find(session);
  if (s == nullptr || s->closing) return false;
  return EnetHost::Send(s->peer, channelId, frame);
}

}  // namespace mj
