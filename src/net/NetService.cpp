/*
 * Runs one client link behind a recursive lock and passes what it receives to the handler lists.
 * Connect builds a peer and Service pumps it; the peer calls back into Listener, which forwards
 * responses, events and status changes only while the pumped peer is still the current one.
 * Handlers hear true once encryption is established, not at the bare connect.
 */
#include "net/NetService.h"

#include "net/StatusCode.h"

namespace mj {

NetService::NetService() = default;

NetService::NetService(ClientPeerSettings settings) : m_settings(settings) {}

NetService::~NetService() {
  std::lock_guard lock(m_lock);
  // Freed here while the handler lists still exist; as later members, they would otherwise be
  // destroyed before the peers.
  m_peer.reset();
  m_retired.clear();
}

void NetService::SetPeerSettings(const ClientPeerSettings& settings) {
  std::lock_guard lock(m_lock);
  m_settings = settings;
}

Result<void> NetService::Connect(const std::string& ip, int port, const std::string& serverName) {
  std::lock_guard lock(m_lock);
  // An existing link is not closed here: the caller disconnects first.
  m_ServerConnected = false;
  RetirePeer();
  m_DebugMessage.clear();

  const std::string address = ip + ":" + std::to_string(port);
  m_peer = std::make_unique<ClientPeer>(m_listener, ConnectionProtocol::kUdp, m_settings);
  m_peer->SetWakeup(m_wake);
  if (m_filter) m_peer->SetPacketFilter(m_filter);
  Result<void> started = m_peer->Connect(address, serverName);
  if (started) return started;

  // A link that never started is no link: sends stay dropped until the next Connect.
  RetirePeer();
  // Runs after the peer is gone, so a handler may call Connect again; this call still returns its
  // own error.
  ConnectEvent.Call(false);
  return started;
}

void NetService::Disconnect() {
  std::lock_guard lock(m_lock);
  // The peer stays current until its kDisconnect status arrives, which clears the flag, retires it
  // and tells the handlers.
  if (m_peer) m_peer->Disconnect();
}

void NetService::Service() {
  std::lock_guard lock(m_lock);
  if (!m_peer) return;
  // Saved for nested calls: if a handler of peer A connects B and calls Service, the depth goes 1
  // to 2 and B is pumped. Then A is restored here but is no longer current, so its remaining
  // callbacks are ignored, and it is freed at depth 0.
  const ClientPeer* outer = m_servicing;
  ++m_serviceDepth;
  m_servicing = m_peer.get();
  m_peer->Service();
  m_servicing = outer;
  if (--m_serviceDepth == 0) m_retired.clear();
}

void NetService::Send(std::uint8_t code, const ParameterTable& parameters) {
  std::lock_guard lock(m_lock);
  if (m_peer) m_peer->OpCustom(code, parameters, true);
}

void NetService::SendE(std::uint8_t code, const ParameterTable& parameters) {
  std::lock_guard lock(m_lock);
  if (m_peer) m_peer->OpCustom(code, parameters, true, 0, true);
}

void NetService::SetWakeup(std::function<void()> wake) {
  std::lock_guard lock(m_lock);
  m_wake = std::move(wake);
  if (m_peer) m_peer->SetWakeup(m_wake);
  // A retired peer's link is over; it only waits to be freed.
  for (const auto& retired : m_retired) retired->SetWakeup({});
}

void NetService::SetPacketFilter(PacketFilter filter) {
  std::lock_guard lock(m_lock);
  m_filter = std::move(filter);
  if (m_peer) m_peer->SetPacketFilter(m_filter);
}

NetService::PeerStatus NetService::Peer() const {
  std::lock_guard lock(m_lock);
  PeerStatus status;
  status.present = m_peer != nullptr;
  status.secured = status.present && m_peer->IsEncryptionAvailable();
  status.watched = status.present && m_peer->IsWatched();
  return status;
}

std::string NetService::DebugMessage() const {
  std::lock_guard lock(m_lock);
  return m_DebugMessage;
}

void NetService::Listener::DebugReturn(DebugLevel, const std::string& message) {
  std::lock_guard lock(service_.m_lock);
  service_.m_DebugMessage = message;
}

void NetService::Listener::OnOperationResponse(std::uint8_t code, const ParameterTable& params) {
  if (!service_.FromCurrentPeer()) return;
  service_.Response.Call(code, params);
}

void NetService::Listener::OnStatusChanged(int status) {
  NetService& s = service_;
  // A peer replaced by a Connect made inside a handler speaks no more for the service.
  if (!s.FromCurrentPeer()) return;
  switch (static_cast<StatusCode>(status)) {
    case StatusCode::kConnect:
      s.m_peer->EstablishEncryption();
      break;
    case StatusCode::kEncryptionEstablished:
      s.m_ServerConnected = true;
      s.ConnectEvent.Call(true);
      break;
    case StatusCode::kDisconnect:
      s.m_ServerConnected = false;
      // Retiring must come before the handlers run: one that reconnects installs a new peer, which
      // a later retire would discard.
      s.RetirePeer();
      s.ConnectEvent.Call(false);
      break;
    default:
      break;
  }
}

void NetService::Listener::OnEvent(std::uint8_t code, const ParameterTable& params) {
  if (!service_.FromCurrentPeer()) return;
  service_.Event.Call(code, params);
}

void NetService::RetirePeer() {
  if (!m_peer) return;
  if (m_serviceDepth > 0) {
    // The move leaves m_peer null, so FromCurrentPeer() turns false at once.
    m_retired.push_back(std::move(m_peer));
  } else {
    m_peer.reset();
  }
}

}  // namespace mj
