#include "net/ServerHost.h"

#include <algorithm>
#include <unordered_map>
#include <utility>

#include "net/EnetHost.h"
#include "net/SecureChannel.h"
#include "net/SessionKeys.h"
#include "net/TransportFrame.h"

namespace mj {

namespace {

// Enough for any burst the game produces; a flood waits for the next call instead of
// keeping Service() busy forever.
constexpr int kMaxEventsPerService = 4096;

enum class Phase : std::uint8_t { kAwaitHello, kGreeted, kSecured };

struct Session {
  SessionId id = 0;
  ENetPeer* peer = nullptr;
  Phase phase = Phase::kAwaitHello;
  bool closing = false;
  std::uint32_t connectedAt = 0;
  std::unique_ptr<SecureChannel> channel;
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
    CheckHelloTimeouts();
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
    // 1.3.17 gives an accepted peer whatever MTU the client asked for, up to 4096; hold it to
    // ours so what we send fits the path we were configured for.
    peer->mtu = std::min(peer->mtu, host->get()->mtu);
    const SessionId id = nextId++;
    Session session;
    session.id = id;
    session.peer = peer;
    session.connectedAt = enet_time_get();
    sessions.emplace(id, std::move(session));
    byPeer.emplace(peer, id);
  }

  void OnDisconnect(ENetPeer* peer) {
    auto it = byPeer.find(peer);
    if (it == byPeer.end()) return;
    const SessionId id = it->second;
    byPeer.erase(it);
    auto node = sessions.extract(id);
    if (!node.empty() && node.mapped().phase != Phase::kAwaitHello) {
      listener.OnPeerDisconnected(id);
    }
  }

  void OnReceive(ENetPeer* peer, std::uint8_t channelId, std::span<const std::uint8_t> bytes) {
    auto it = byPeer.find(peer);
    if (it == byPeer.end()) return;
    Session* session = Find(it->second);
    if (session == nullptr || session->closing) return;

    const auto frame = TransportFrame::Parse(bytes);
    if (session->phase == Phase::kAwaitHello) {
      // Only a hello may open a link; anything else is not a game client.
      if (!frame || frame->kind != FrameKind::kHello || frame->sealed) {
        DropPeer(*session, DropReason::kProtocol, "frame before a valid hello");
        return;
      }
      const auto name = TransportFrame::ParseHello(frame->body);
      if (!name) {
        DropPeer(*session, DropReason::kProtocol, "malformed hello");
        return;
      }
      if (*name != settings.applicationName) {
        DropPeer(*session, DropReason::kWrongApplication, "hello for another application");
        return;
      }
      session->phase = Phase::kGreeted;
      listener.OnPeerConnected(session->id);
      return;
    }
    if (!frame) {
      listener.OnRefused(session->id, "malformed frame");
      return;
    }
    switch (frame->kind) {
      case FrameKind::kKeyRequest:
        OnKeyRequest(*session, *frame);
        return;
      case FrameKind::kOperation:
        OnOperation(*session, *frame, channelId);
        return;
      case FrameKind::kHello:
        listener.OnRefused(session->id, "second hello");
        return;
      case FrameKind::kKeyConfirm:
      case FrameKind::kEvent:
      case FrameKind::kResponse:
        listener.OnRefused(session->id, "frame kind a client never sends");
        return;
    }
  }

  void OnKeyRequest(Session& session, const TransportFrame& frame) {
    if (session.phase == Phase::kSecured) {
      // A second exchange would restart the counters and reopen old nonces.
      listener.OnRefused(session.id, "second key request");
      return;
    }
    const auto clientKey =
        frame.sealed ? std::nullopt : TransportFrame::ParseKeyRequest(frame.body);
    if (!clientKey) {
      DropPeer(session, DropReason::kProtocol, "malformed key request");
      return;
    }
    const auto keys = SessionKeys::ForServer(settings.keyPair, *clientKey);
    if (!keys) {
      DropPeer(session, DropReason::kProtocol, "unusable client public key");
      return;
    }
    auto channel = std::make_unique<SecureChannel>(*keys);
    auto confirm = TransportFrame::KeyConfirm(*channel, *clientKey, settings.keyPair.publicKey());
    if (!confirm || !EnetHost::Send(session.peer, 0, *confirm)) {
      DropPeer(session, DropReason::kProtocol, "could not send the key confirmation");
      return;
    }
    session.channel = std::move(channel);
    session.phase = Phase::kSecured;
    listener.OnPeerSecured(session.id);
  }

  void OnOperation(Session& session, const TransportFrame& frame, std::uint8_t channelId) {
    std::string why;
    const auto message =
        TransportFrame::DecodeMessage(frame, session.channel.get(), channelId, why);
    if (!message) {
      listener.OnRefused(session.id, why);
      return;
    }
    listener.OnOperation(session.id, message->code, message->params, frame.sealed);
  }

  void DropPeer(Session& session, DropReason reason, const std::string& why) {
    session.closing = true;
    enet_peer_disconnect(session.peer, static_cast<std::uint32_t>(reason));
    listener.OnRefused(session.id, why);
  }

  void CheckHelloTimeouts() {
    if (settings.helloTimeoutMs == 0) return;
    for (auto& [id, session] : sessions) {
      if (session.phase != Phase::kAwaitHello || session.closing) continue;
      if (EnetHost::ElapsedSince(session.connectedAt) >= settings.helloTimeoutMs) {
        session.closing = true;
        enet_peer_disconnect(session.peer, static_cast<std::uint32_t>(DropReason::kHelloTimeout));
      }
    }
  }

  bool Send(SessionId id, FrameKind kind, std::uint8_t code, const ParameterTable& params,
            bool encrypt) {
    Session* session = Find(id);
    if (session == nullptr || session->closing || session->phase == Phase::kAwaitHello) {
      return false;
    }
    if (encrypt && session->phase != Phase::kSecured) return false;
    const std::vector<std::uint8_t> message = WireCodec::EncodeMessage(code, params);
    if (message.size() > settings.maxPacketSize) return false;
    SecureChannel* seal = encrypt ? session->channel.get() : nullptr;
    auto frame = TransportFrame::Message(kind, message, seal, 0);
    if (!frame) return false;
    if (!EnetHost::Send(session->peer, 0, *frame)) {
      // A sealed frame that never leaves has used up its counter; the link cannot recover.
      if (seal != nullptr) DropPeer(*session, DropReason::kProtocol, "could not send");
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
};

ServerHostCreateResult ServerHost::Create(ServerHostSettings settings, ServerListener& listener) {
  ServerHostCreateResult result;
  if (!TransportFrame::IsValidApplicationName(settings.applicationName)) {
    result.error = "the application name must be 1 to 64 printable ASCII characters";
    return result;
  }
  if (settings.maxPeers == 0 || settings.maxPeers > ENET_PROTOCOL_MAXIMUM_PEER_ID) {
    result.error = "maxPeers out of range";
    return result;
  }
  if (settings.maxPacketSize == 0 || settings.maxPacketSize > WireCodec::kMaxMessageSize) {
    result.error = "maxPacketSize out of range";
    return result;
  }
  auto impl = std::make_unique<Impl>(std::move(settings), listener);
  const ServerHostSettings& s = impl->settings;
  ENetAddress bind{};
  bind.port = s.port;
  if (enet_address_set_host(&bind, s.bindAddress.c_str()) != 0) {
    result.error = "cannot resolve the bind address " + s.bindAddress;
    return result;
  }
  EnetHost::Options options;
  options.bind = &bind;
  options.peers = s.maxPeers;
  options.channels = SecureChannel::kChannels;
  options.mtu = s.mtu;
  options.maxPacketSize = s.maxPacketSize + TransportFrame::kMaxOverhead;
  impl->host = EnetHost::Create(options, result.error);
  if (!impl->host) return result;
  impl->port = impl->host->BoundPort();
  if (impl->port == 0) {
    result.error = "cannot read the bound port";
    return result;
  }
  result.host.reset(new ServerHost(std::move(impl)));
  return result;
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
  return s != nullptr && !s->closing && s->phase != Phase::kAwaitHello;
}

bool ServerHost::IsSecured(SessionId session) const {
  const Session* s = impl_->Find(session);
  return s != nullptr && !s->closing && s->phase == Phase::kSecured;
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
