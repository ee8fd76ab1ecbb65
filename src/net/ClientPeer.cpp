/*
 * Runs one client link over ENet as a state machine, from connecting through the handshake to
 * sealed traffic and the disconnect. Service pumps ENet events into Handle, whose handlers change
 * the state and queue what the listener must hear; DeliverPending then makes the callbacks. Calls
 * made outside Service, such as EstablishEncryption or Disconnect, queue their reports in the same
 * way, so these wait for the next Service. The state, the ENet peer pointer, the handshake and the
 * channel have to change together. A shared alive flag lets Service notice that a callback
 * destroyed the object it is running in.
 */
#include "net/ClientPeer.h"

#include <algorithm>
#include <charconv>
#include <deque>
#include <utility>

#include "net/DropReason.h"
#include "net/EnetHost.h"
#include "net/NoiseHandshake.h"
#include "net/SecureChannel.h"
#include "net/SocketWatcher.h"
#include "net/StatusCode.h"
#include "net/TransportFrame.h"
#include "wire/WireCodec.h"

namespace mj {

namespace {

// Bounds one Service call, so that a steady flood of packets cannot keep it from the timeout
// checks and from returning to the caller.
constexpr int kMaxEventsPerService = 4096;

enum class LinkState : std::uint8_t {
  kIdle,           // no link yet, or the last one is over
  kConnecting,     // ENet handshake under way
  kConnected,      // ENet up, the handshake not started
  kHandshaking,    // message 1 sent, waiting for the server's answer
  kSecured,        // the answer decrypted: transport keys in place
  kDisconnecting,  // waiting for ENet to finish the disconnect
};

struct ParsedAddress {
  std::string host;
  std::uint16_t port = 0;
};

// "host:port", port 1..65535 in plain decimal.
std::optional<ParsedAddress> ParseAddress(const std::string& address) {
  // The last colon splits the text, so "::1:5055" gives host "::1" and port 5055. An empty host or
  // an empty port is refused.
  const auto colon = address.rfind(':');
  if (colon == std::string::npos || colon == 0 || colon + 1 >= address.size()) {
    return std::nullopt;
  }
  const std::string_view digits(address.data() + colon + 1, address.size() - colon - 1);
  // At most five digits keeps the value at or below 99999, which cannot overflow before the range
  // check. Signs and spaces fail the digit test.
  if (digits.size() > 5 ||
      !std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; })) {
    return std::nullopt;
  }
  unsigned port = 0;
  std::from_chars(digits.data(), digits.data() + digits.size(), port);
  if (port == 0 || port > 65535) return std::nullopt;
  ParsedAddress parsed;
  parsed.host = address.substr(0, colon);
  parsed.port = static_cast<std::uint16_t>(port);
  return parsed;
}

// What the peer owes the listener, in order; said only inside Service().
struct Pending {
  enum class Kind : std::uint8_t { kStatus, kDebug, kEvent, kResponse };
  // Which of the other members count depends on kind. kStatus is the default, and Report relies on
  // it by setting only the status.
  Kind kind = Kind::kStatus;
  StatusCode status = StatusCode::kDisconnect;
  DebugLevel level = DebugLevel::kInfo;
  std::string text;
  WireMessage message;
};

}  // namespace

class ClientPeer::Impl {
 public:
  Impl(PeerListener& l, ClientPeerSettings s) : listener(l), settings(s) {}

  ~Impl() {
    *alive = false;
    if (peer != nullptr) enet_peer_disconnect_now(peer, 0);
  }

  // True while frames may still be queued. kConnecting and kDisconnecting are left out, which also
  // makes a second Disconnect do nothing.
  bool LinkUp() const {
    return state == LinkState::kConnected || state == LinkState::kHandshaking ||
           state == LinkState::kSecured;
  }

  std::size_t MessageLimit() const {
    return std::min(settings.maxPacketSize, WireCodec::kMaxMessageSize);
  }

  Result<void> Connect(const std::string& address, const std::string& name) {
    // Being idle also means that peer is null, so the old host can be replaced below without
    // leaving a pointer into it.
    if (state != LinkState::kIdle) return Error("a link is already open");
    if (!TransportFrame::IsValidApplicationName(name)) {
      return Error("the application name must be 1 to 64 printable ASCII characters");
    }
    if (settings.maxPacketSize == 0) return Error("maxPacketSize must not be 0");
    const auto parsed = ParseAddress(address);
    if (!parsed) return Error("not a host:port address");
    ENetAddress target{};
    target.port = parsed->port;
    if (enet_address_set_host(&target, parsed->host.c_str()) != 0) {
      return Error("cannot resolve the server's host name");
    }

    // The watcher uses the old host's socket, so it has to end before that host is destroyed.
    watcher.reset();
    host.reset();
    EnetHost::Options options;
    ENetAddress local{};
    if (!settings.bindAddress.empty()) {
      if (enet_address_set_host_ip(&local, settings.bindAddress.c_str()) != 0) {
        return Error("the local address is no IP address");
      }
      local.port = ENET_PORT_ANY;
      // options.bind only points at local, which therefore has to live until Create has returned.
      options.bind = &local;
    }
    options.peers = 1;
    options.channels = SecureChannel::kChannels;
    options.mtu = settings.mtu;
    // The limit applies to the whole frame, so the transport's overhead is added; otherwise a
    // message of the largest allowed size would not fit.
    options.maxPacketSize = MessageLimit() + TransportFrame::kMaxOverhead;
    auto created = EnetHost::Create(options);
    if (!created) return created.error();
    host = std::move(created).value();
    host->SetPacketFilter(filter);
    peer = enet_host_connect(host->get(), &target, SecureChannel::kChannels, 0);
    if (peer == nullptr) {
      host.reset();
      return Error("ENet has no peer slot for the connection");
    }
    startedAt = enet_time_get();
    applicationName = name;
    // The new link owes its own kDisconnect. The pending queue is left alone, so reports still
    // waiting from an earlier link are delivered first.
    disconnectReported = false;
    channel.reset();
    handshake.reset();
    state = LinkState::kConnecting;
    Watch();
    return {};
  }

  // A thread watches the socket while a link is open and someone is to be woken for it.
  void Watch() {
    // Stopped first in every case, so that clearing wake or calling this again never leaves two
    // watchers. If a new one cannot start, the link goes on without it and only a warning is
    // queued.
    watcher.reset();
    if (!wake || !host || state == LinkState::kIdle) return;
    auto started = SocketWatcher::Start(host->get()->socket, wake);
    if (!started) {
      Say(DebugLevel::kWarning, "cannot watch the link: " + started.error().message());
      return;
    }
    watcher = std::move(started).value();
  }

  void Service() {
    // A copy on the stack keeps the flag readable after a callback has destroyed this object and
    // its own alive member.
    const std::shared_ptr<bool> guard = alive;
    ServiceOnce(guard);
    // What was there has been taken in: the next datagram wakes a waiting loop again.
    if (*guard && watcher) watcher->Rearm();
  }

  void ServiceOnce(const std::shared_ptr<bool>& guard) {
    // Delivers what was queued since the last call, even when no host is open.
    if (!DeliverPending(guard)) return;
    if (!host) return;
    ENetEvent event{};
    for (int handled = 0; handled < kMaxEventsPerService; ++handled) {
      // A callback may have started a new link, or failed to.
      if (!host) return;
      // A timeout of 0 only polls: with nothing waiting, the loop ends at once.
      const int result = host->Service(event, 0);
      if (result == 0) break;
      if (result < 0) {
        listener.DebugReturn(DebugLevel::kError, "the ENet service call failed");
        // This callback goes straight to the listener, not through the queue, so it needs its own
        // check that the peer still exists.
        if (!*guard) return;
        break;
      }
      Handle(event);
      if (!*guard || !DeliverPending(guard)) return;
    }
    // Checked after the events, so that an answer already waiting in the socket normally counts
    // before the time limit does.
    CheckTimeouts();
    if (!DeliverPending(guard)) return;
    // Sends what the callbacks have just queued now, not at the next Service.
    if (host) host->Flush();
  }

  // False when a callback destroyed the peer.
  bool DeliverPending(const std::shared_ptr<bool>& guard) {
    while (!pending.empty()) {
      // Moved out and popped before the callback runs: the callback may queue more entries or
      // destroy the queue itself, and next stays valid through both.
      Pending next = std::move(pending.front());
      pending.pop_front();
      switch (next.kind) {
        case Pending::Kind::kStatus:
          listener.OnStatusChanged(static_cast<int>(next.status));
          break;
        case Pending::Kind::kDebug:
          listener.DebugReturn(next.level, next.text);
          break;
        case Pending::Kind::kEvent:
          listener.OnEvent(next.message.code, next.message.params);
          break;
        case Pending::Kind::kResponse:
          listener.OnOperationResponse(next.message.code, next.message.params);
          break;
      }
      if (!*guard) return false;
    }
    return true;
  }

  void Say(DebugLevel level, std::string text) {
    Pending next;
    next.kind = Pending::Kind::kDebug;
    next.level = level;
    next.text = std::move(text);
    pending.push_back(std::move(next));
  }
  void Report(StatusCode status) {
    Pending next;
    next.status = status;
    pending.push_back(std::move(next));
  }

  // The link is gone from our side, so ENet will not report it; say it ourselves.
  void EndLinkNow(const char* why) {
    // A reset drops the peer without telling the server and without an event. Callers that have
    // already sent a disconnect set peer to null first, which skips this.
    if (peer != nullptr) enet_peer_reset(peer);
    peer = nullptr;
    state = LinkState::kIdle;
    watcher.reset();
    EndHandshake();
    // Keeps it to one kDisconnect for each link, whichever path ends it. A null why means that
    // there is no reason to log or that it was logged already.
    if (!disconnectReported) {
      disconnectReported = true;
      if (why != nullptr) Say(DebugLevel::kInfo, why);
      Report(StatusCode::kDisconnect);
    }
  }

  void EndHandshake() {
    handshake.reset();
    channel.reset();
  }

  void CheckTimeouts() {
    // startedAt serves both limits: Connect sets it and EstablishEncryption sets it again. With a
    // limit of 5000 ms, an attempt begun at 1000 ends at the first Service from 6000 on. A limit
    // of 0 turns the check off, and kConnected has none, as the next step there is the caller's.
    if (state == LinkState::kConnecting && settings.connectTimeoutMs != 0 &&
        EnetHost::ElapsedSince(startedAt) >= settings.connectTimeoutMs) {
      EndLinkNow("the connection attempt timed out");
    } else if (state == LinkState::kHandshaking && settings.handshakeTimeoutMs != 0 &&
               EnetHost::ElapsedSince(startedAt) >= settings.handshakeTimeoutMs) {
      FailExchange("the server did not answer the handshake in time");
    }
  }

  void Handle(ENetEvent& event) {
    switch (event.type) {
      case ENET_EVENT_TYPE_CONNECT:
        OnConnected(event.peer);
        break;
      case ENET_EVENT_TYPE_DISCONNECT:
        OnDisconnected(event.peer, event.data);
        break;
      case ENET_EVENT_TYPE_RECEIVE: {
        // A received packet belongs to the receiver. This frees it on every path, so the span
        // given to OnReceive must not be kept beyond the call.
        std::unique_ptr<ENetPacket, decltype(&enet_packet_destroy)> packet(event.packet,
                                                                           &enet_packet_destroy);
        // After a failed handshake peer is null, so anything still arriving from the old link is
        // freed unheard.
        if (event.peer == peer) {
          OnReceive(event.channelID, {packet->data, packet->dataLength});
        }
        break;
      }
      case ENET_EVENT_TYPE_NONE:
        break;
    }
  }

  void OnConnected(ENetPeer* connected) {
    // A late connect event must not revive a link that was given up in the meantime.
    if (connected != peer || state != LinkState::kConnecting) return;
    state = LinkState::kConnected;
    Report(StatusCode::kConnect);
  }

  void OnDisconnected(ENetPeer* gone, std::uint32_t reason) {
    if (gone != peer) return;
    // ENet has already released the peer when it raises this event, so the pointer is only
    // dropped, not reset.
    peer = nullptr;
    state = LinkState::kIdle;
    watcher.reset();
    EndHandshake();
    if (disconnectReported) return;
    disconnectReported = true;
    // The server's DropReason travels as the disconnect data: 5 logs "the server is full", and a
    // number outside the enum logs "unknown reason". Zero carries no reason and logs nothing.
    if (reason != 0) {
      Say(DebugLevel::kInfo,
          "the server closed the link: " + std::string(ToString(static_cast<DropReason>(reason))));
    }
    Report(StatusCode::kDisconnect);
  }

  void OnReceive(std::uint8_t channelId, std::span<const std::uint8_t> bytes) {
    // Before the handshake's answer nothing is heard, and after it only what is sealed; a
    // link that failed its handshake has no channel and is not heard either.
    const bool answering = state == LinkState::kHandshaking;
    // A closing link still takes in sealed frames. If it was closed before the handshake finished,
    // channel is null and the next test drops them.
    const bool secured = state == LinkState::kSecured || state == LinkState::kDisconnecting;
    if (!answering && !(secured && channel)) return;
    const auto frame = TransportFrame::Parse(bytes);
    if (!frame) {
      Say(DebugLevel::kWarning, "dropped a malformed frame");
      return;
    }
    if (answering) {
      // A wrong frame is dropped without ending the attempt; the real answer may still come until
      // the handshake timeout.
      if (frame->kind != FrameKind::kHandshakeReply) {
        Say(DebugLevel::kWarning, "dropped a frame that came before the handshake's answer");
        return;
      }
      OnHandshakeReply(frame->body);
      return;
    }
    switch (frame->kind) {
      case FrameKind::kEvent:
      case FrameKind::kResponse: {
        auto message = TransportFrame::DecodeMessage(*frame, *channel, channelId);
        if (!message) {
          Say(DebugLevel::kWarning, "dropped a frame: " + message.error().message());
          return;
        }
        // Queued, not called back from here, so that the packet and the channel are no longer in
        // use when the listener runs.
        Pending next;
        next.kind =
            frame->kind == FrameKind::kEvent ? Pending::Kind::kEvent : Pending::Kind::kResponse;
        next.message = std::move(message).value();
        pending.push_back(std::move(next));
        return;
      }
      case FrameKind::kHandshakeInit:
      case FrameKind::kHandshakeReply:
      case FrameKind::kOperation:
        Say(DebugLevel::kWarning, "dropped a frame kind the server never sends now");
        return;
    }
  }

  void OnHandshakeReply(std::span<const std::uint8_t> body) {
    const auto payload = handshake->ReadMessage(body);
    // The keys are split off only after the answer was read successfully, so both failures end in
    // the same branch.
    auto keys = payload ? handshake->Split() : std::nullopt;
    if (!keys) {
      FailExchange("the server could not prove the pinned key");
      return;
    }
    // The handshake has given up its keys and is finished. The channel is in place before the
    // state says kSecured, since OpCustom needs both.
    handshake.reset();
    channel = std::make_unique<SecureChannel>(*keys);
    state = LinkState::kSecured;
    Report(StatusCode::kEncryptionEstablished);
  }

  // The link cannot be trusted: report it and end it at once, so that nothing more from this
  // server is taken in and the caller's one false follows without waiting for ENet.
  void FailExchange(const char* why) {
    // The listener hears the error, then kEncryptionFailedToEstablish, then the kDisconnect that
    // EndLinkNow adds.
    Say(DebugLevel::kError, why);
    Report(StatusCode::kEncryptionFailedToEstablish);
    // Tells the server at once and raises no local event, which is why EndLinkNow has to report
    // the end. Clearing peer keeps it from resetting the same peer again.
    if (peer != nullptr) enet_peer_disconnect_now(peer, 0);
    peer = nullptr;
    EndLinkNow(nullptr);
  }

  bool EstablishEncryption() {
    // Allows one handshake for each link: the state moves on when it is sent, and a failure ends
    // the link. False from this line queues nothing, while the later ones also queue the failure
    // reports.
    if (state != LinkState::kConnected) return false;
    handshake = std::make_unique<NoiseHandshake>(
        NoiseHandshake::Initiator(settings.serverPublicKey, TransportFrame::Prologue()));
    auto message = handshake->WriteMessage(TransportFrame::Hello(applicationName));
    if (!message) {
      FailExchange("the pinned server key is unusable");
      return false;
    }
    const auto frame = TransportFrame::Handshake(FrameKind::kHandshakeInit, *message);
    if (!EnetHost::Send(peer, 0, frame)) {
      FailExchange("could not send the handshake");
      return false;
    }
    lastSentFrame = frame;
    // The handshake gets its full time from here, however long the connection took.
    startedAt = enet_time_get();
    state = LinkState::kHandshaking;
    return true;
  }

  bool OpCustom(std::uint8_t code, const ParameterTable& params, bool reliable,
                std::uint8_t channelId, bool encrypt) {
    // Unreliable sends are refused because a lost frame would leave a gap in the channel's
    // counters.
    if (state != LinkState::kSecured || !channel || !reliable ||
        channelId >= SecureChannel::kChannels) {
      return false;
    }
    const std::vector<std::uint8_t> message = WireCodec::EncodeMessage(code, params);
    // Tested before sealing, since a sealed frame that is then not sent would cost the link. An
    // oversized message only returns false and the link stays usable.
    if (message.size() > MessageLimit()) return false;
    auto frame =
        TransportFrame::Message(FrameKind::kOperation, message, *channel, channelId, encrypt);
    if (!frame) return false;
    if (!EnetHost::Send(peer, channelId, *frame, reliable)) {
      // A sealed frame that never left has used its counter; nothing sealed can follow.
      FailLink();
      return false;
    }
    lastSentFrame = std::move(*frame);
    return true;
  }

  void FailLink() {
    Say(DebugLevel::kError, "could not queue a sealed operation; closing the link");
    // Leaves kSecured, so further operations are refused. ENet sends what is already queued, and
    // its disconnect event later leads to the kDisconnect report.
    state = LinkState::kDisconnecting;
    enet_peer_disconnect_later(peer, 0);
  }

  void Disconnect() {
    if (state == LinkState::kConnecting) {
      // ENet drops a handshake in progress without a disconnect event.
      enet_peer_disconnect_now(peer, 0);
      peer = nullptr;
      EndLinkNow(nullptr);
      return;
    }
    if (!LinkUp()) return;
    // The peer stays set, because OnDisconnected compares it with the event's peer to finish the
    // link.
    state = LinkState::kDisconnecting;
    enet_peer_disconnect_later(peer, 0);
  }

  PeerListener& listener;
  ClientPeerSettings settings;
  std::shared_ptr<bool> alive = std::make_shared<bool>(true);
  std::unique_ptr<EnetHost> host;
  // Owned by host and valid only as long as it. Between calls it is null exactly when state is
  // kIdle.
  ENetPeer* peer = nullptr;
  LinkState state = LinkState::kIdle;
  bool disconnectReported = false;
  std::uint32_t startedAt = 0;  // of the connection attempt, then of the handshake
  std::string applicationName;
  std::unique_ptr<NoiseHandshake> handshake;
  std::unique_ptr<SecureChannel> channel;
  std::deque<Pending> pending;
  // Kept here as well as in the host, because each Connect creates a new host and installs it
  // again.
  PacketFilter filter;
  std::vector<std::uint8_t> lastSentFrame;
  std::function<void()> wake;
  // After the host: it stops before the socket closes.
  std::unique_ptr<SocketWatcher> watcher;
};

ClientPeer::ClientPeer(PeerListener& listener, ConnectionProtocol /*protocol*/,
                       ClientPeerSettings settings)
    : impl_(std::make_unique<Impl>(listener, settings)) {}

// Defined here, where Impl is complete, as the unique_ptr needs that to delete it.
ClientPeer::~ClientPeer() = default;

Result<void> ClientPeer::Connect(const std::string& address, const std::string& applicationName) {
  return impl_->Connect(address, applicationName);
}

void ClientPeer::Service() { impl_->Service(); }

bool ClientPeer::OpCustom(std::uint8_t code, const ParameterTable& params, bool sendReliable) {
  // Uses channel 0 with the encrypt flag off; the operation still goes through the secure channel.
  return impl_->OpCustom(code, params, sendReliable, 0, false);
}

bool ClientPeer::OpCustom(std::uint8_t code, const ParameterTable& params, bool sendReliable,
                          std::uint8_t channelId, bool encrypt) {
  return impl_->OpCustom(code, params, sendReliable, channelId, encrypt);
}

bool ClientPeer::EstablishEncryption() { return impl_->EstablishEncryption(); }

void ClientPeer::Disconnect() { impl_->Disconnect(); }

bool ClientPeer::IsEncryptionAvailable() const {
  // Turns true as the answer is handled, just before the listener hears of it, and false as soon
  // as Disconnect is called.
  return impl_->state == LinkState::kSecured && impl_->channel != nullptr;
}

void ClientPeer::SetPacketFilter(PacketFilter filter) {
  // Copied first, so that the move into the open host leaves the kept filter intact.
  impl_->filter = filter;
  if (impl_->host) impl_->host->SetPacketFilter(std::move(filter));
}

void ClientPeer::SetWakeup(std::function<void()> wake) {
  impl_->wake = std::move(wake);
  // Takes effect on a link that is already open; with none open, the next Connect starts the
  // watcher.
  impl_->Watch();
}

bool ClientPeer::IsWatched() const { return impl_->watcher != nullptr; }

std::vector<std::uint8_t> ClientPeer::DebugLastSentFrame() const { return impl_->lastSentFrame; }

bool ClientPeer::DebugSendRaw(std::span<const std::uint8_t> frame, std::uint8_t channelId) {
  // LinkUp also guarantees a peer to send to. The bytes go out unsealed, even before the
  // handshake, and DebugLastSentFrame does not show them.
  if (!impl_->LinkUp()) return false;
  return EnetHost::Send(impl_->peer, channelId, frame);
}

}  // namespace mj
