#include "net/NetService.h"

#include "net/StatusCode.h"

namespace mj {

NetService::~NetService() {
  std::lock_guard lock(m_lock);
  m_peer.reset();
  m_retired.clear();
}

void NetService::SetPeerSettings(const ClientPeerSettings& settings) {
  std::lock_guard lock(m_lock);
  m_settings = settings;
}

std::optional<std::string> NetService::Connect(const std::string& ip, int port,
                                               const std::string& serverName) {
  std::lock_guard lock(m_lock);
  // An existing link is not closed here: the caller disconnects first.
  m_ServerConnected = false;
  RetirePeer();
  m_DebugMessage.clear();

  const std::string address = ip + ":" + std::to_string(port);
  m_peer = std::make_unique<ClientPeer>(*this, ConnectionProtocol::kUdp, m_settings);
  const ConnectResult result = m_peer->Connect(address, serverName);
  if (result.started) return std::nullopt;

  // A link that never started is no link: sends stay dropped until the next Connect.
  RetirePeer();
  ConnectEvent.Call(false);
  if (result.error.empty()) return std::nullopt;
  return result.error;
}

void NetService::Disconnect() {
  std::lock_guard lock(m_lock);
  if (m_peer) m_peer->Disconnect();
}

void NetService::Service() {
  std::lock_guard lock(m_lock);
  if (!m_peer) return;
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

ClientPeer* NetService::Peer() const {
  std::lock_guard lock(m_lock);
  return m_peer.get();
}

std::string NetService::DebugMessage() const {
  std::lock_guard lock(m_lock);
  return m_DebugMessage;
}

void NetService::DebugReturn(DebugLevel, const std::string& message) {
  std::lock_guard lock(m_lock);
  m_DebugMessage = message;
}

void NetService::OnOperationResponse(std::uint8_t code, const ParameterTable& params) {
  if (!FromCurrentPeer()) return;
  Response.Call(code, params);
}

void NetService::OnStatusChanged(int status) {
  // A peer replaced by a Connect made inside a handler speaks no more for the service.
  if (!FromCurrentPeer()) return;
  switch (static_cast<StatusCode>(status)) {
    case StatusCode::kConnect:
      m_peer->EstablishEncryption();
      break;
    case StatusCode::kEncryptionEstablished:
      m_ServerConnected = true;
      ConnectEvent.Call(true);
      break;
    case StatusCode::kDisconnect:
      m_ServerConnected = false;
      RetirePeer();
      ConnectEvent.Call(false);
      break;
    default:
      break;
  }
}

void NetService::OnEvent(std::uint8_t code, const ParameterTable& params) {
  if (!FromCurrentPeer()) return;
  Event.Call(code, params);
}

void NetService::RetirePeer() {
  if (!m_peer) return;
  if (m_serviceDepth > 0) {
    m_retired.push_back(std::move(m_peer));
  } else {
    m_peer.reset();
  }
}

}  // namespace mj
