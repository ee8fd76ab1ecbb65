#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "net/ClientPeer.h"
#include "net/HandlerList.h"
#include "wire/ParameterTable.h"
#include "net/PeerListener.h"

namespace mj {

// The one link to the game server. Scenes register handlers, pump it once per frame with
// Service(), and send operations; everything the server says arrives inside Service().
//
// Every call into the transport is serialised by one recursive lock, so the pause-time pump
// thread and the main thread never touch the link at once, and a handler running inside
// Service() may still send.
class NetService : public PeerListener {
 public:
  using ConnectEventHandler = std::function<void(bool connect)>;
  using ResponseEventHandler =
      std::function<void(std::uint8_t kind, const ParameterTable& dictionary)>;
  using EventHandler = std::function<void(std::uint8_t kind, const ParameterTable& dictionary)>;

  NetService() = default;
  explicit NetService(ClientPeerSettings settings) : m_settings(settings) {}
  ~NetService() override;
  NetService(const NetService&) = delete;
  NetService& operator=(const NetService&) = delete;

  // Used by the next Connect (the pinned server key comes from the app settings).
  void SetPeerSettings(const ClientPeerSettings& settings);

  // Opens a new link; the outcome reaches the connection handlers later. Returns the error
  // when the attempt failed with one (the handlers have then heard false already).
  std::optional<std::string> Connect(const std::string& ip, int port,
                                     const std::string& serverName);
  void Disconnect();
  void Service();
  void Send(std::uint8_t code, const ParameterTable& parameters);
  void SendE(std::uint8_t code, const ParameterTable& parameters);

  ClientPeer* Peer() const;
  bool ServerConnect() const { return m_ServerConnected.load(); }
  std::string DebugMessage() const;

  void AddConnectEvent(std::shared_ptr<ConnectEventHandler> h) { ConnectEvent.Add(std::move(h)); }
  void RemoveConnectEvent(const std::shared_ptr<ConnectEventHandler>& h) { ConnectEvent.Remove(h); }
  void AddResponse(std::shared_ptr<ResponseEventHandler> h) { Response.Add(std::move(h)); }
  void RemoveResponse(const std::shared_ptr<ResponseEventHandler>& h) { Response.Remove(h); }
  void AddEvent(std::shared_ptr<EventHandler> h) { Event.Add(std::move(h)); }
  void RemoveEvent(const std::shared_ptr<EventHandler>& h) { Event.Remove(h); }

  // PeerListener: called by the peer inside Service().
  void DebugReturn(DebugLevel level, const std::string& message) override;
  void OnOperationResponse(std::uint8_t code, const ParameterTable& params) override;
  void OnStatusChanged(int status) override;
  void OnEvent(std::uint8_t code, const ParameterTable& params) override;

 private:
  // The peer may be dropped from inside its own Service(); it is kept alive until that returns.
  void RetirePeer();
  bool FromCurrentPeer() const { return m_servicing != nullptr && m_servicing == m_peer.get(); }

  mutable std::recursive_mutex m_lock;
  ClientPeerSettings m_settings;
  std::unique_ptr<ClientPeer> m_peer;
  std::vector<std::unique_ptr<ClientPeer>> m_retired;
  const ClientPeer* m_servicing = nullptr;
  int m_serviceDepth = 0;
  std::atomic<bool> m_ServerConnected{false};
  std::string m_DebugMessage;

  HandlerList<ConnectEventHandler> ConnectEvent;
  HandlerList<ResponseEventHandler> Response;
  HandlerList<EventHandler> Event;
};

}  // namespace mj
