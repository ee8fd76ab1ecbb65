#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "core/Result.h"
#include "net/ClientPeer.h"
#include "net/HandlerList.h"
#include "net/PeerListener.h"
#include "wire/ParameterTable.h"

namespace mj {

// The one link to the game server. Scenes register handlers, pump it once per frame with
// Service(), and send operations; everything the server says arrives inside Service().
//
// Every call into the transport is serialised by one recursive lock, so the pause-time pump
// thread and the main thread never touch the link at once, and a handler running inside
// Service() may still send. The handler lists take the same lock: removing a handler waits
// for a dispatch running on another thread, and no handler is called after its removal
// returned. So never add or remove a handler while holding a lock that a handler takes.
class NetService {
 public:
  using ConnectEventHandler = std::function<void(bool connect)>;
  using ResponseEventHandler =
      std::function<void(std::uint8_t kind, const ParameterTable& dictionary)>;
  using EventHandler = std::function<void(std::uint8_t kind, const ParameterTable& dictionary)>;

  // What can be known of the current peer, read under the lock; nothing to dangle.
  struct PeerStatus {
    bool present = false;  // a link is open or being opened
    bool secured = false;  // its handshake completed
    bool watched = false;  // a thread watches it for the wakeup
  };

  NetService();
  explicit NetService(ClientPeerSettings settings);
  ~NetService();
  NetService(const NetService&) = delete;
  NetService& operator=(const NetService&) = delete;

  // Used by the next Connect (the pinned server key comes from the app settings).
  void SetPeerSettings(const ClientPeerSettings& settings);

  // Opens a new link; the outcome reaches the connection handlers later. When the attempt
  // cannot start, the handlers hear false at once and the error says why.
  Result<void> Connect(const std::string& ip, int port, const std::string& serverName);
  void Disconnect();
  void Service();
  void Send(std::uint8_t code, const ParameterTable& parameters);
  void SendE(std::uint8_t code, const ParameterTable& parameters);

  // Called on a watcher thread, once, when data arrives on the open link that no Service() has
  // taken in yet, so that a loop waiting for input wakes and services the link; the next
  // Service() re-arms it. While set and a link is open one thread watches the link's socket,
  // none otherwise. Replacing or clearing it waits for a call under way: after it returns, the
  // old one is never called again. wake must be quick, must not take this service's lock, and
  // must not call SetWakeup.
  void SetWakeup(std::function<void()> wake);
  // Sees every datagram the links of this service receive (kept across Connect); true drops
  // it. For tests and load runs that simulate a lossy network.
  void SetPacketFilter(PacketFilter filter);

  PeerStatus Peer() const;
  bool ServerConnect() const { return m_ServerConnected.load(); }
  std::string DebugMessage() const;

  void AddConnectEvent(std::shared_ptr<ConnectEventHandler> h) { ConnectEvent.Add(std::move(h)); }
  void RemoveConnectEvent(const std::shared_ptr<ConnectEventHandler>& h) { ConnectEvent.Remove(h); }
  void AddResponse(std::shared_ptr<ResponseEventHandler> h) { Response.Add(std::move(h)); }
  void RemoveResponse(const std::shared_ptr<ResponseEventHandler>& h) { Response.Remove(h); }
  void AddEvent(std::shared_ptr<EventHandler> h) { Event.Add(std::move(h)); }
  void RemoveEvent(const std::shared_ptr<EventHandler>& h) { Event.Remove(h); }

 private:
  // What the peer calls back, inside Service(); private so that no scene can fake a callback.
  class Listener : public PeerListener {
   public:
    explicit Listener(NetService& service) : service_(service) {}
    void DebugReturn(DebugLevel level, const std::string& message) override;
    void OnOperationResponse(std::uint8_t code, const ParameterTable& params) override;
    void OnStatusChanged(int status) override;
    void OnEvent(std::uint8_t code, const ParameterTable& params) override;

   private:
    NetService& service_;
  };

  // The peer may be dropped from inside its own Service(); it is kept alive until that returns.
  void RetirePeer();
  bool FromCurrentPeer() const { return m_servicing != nullptr && m_servicing == m_peer.get(); }

  mutable std::recursive_mutex m_lock;
  Listener m_listener{*this};
  ClientPeerSettings m_settings;
  std::function<void()> m_wake;
  PacketFilter m_filter;
  std::unique_ptr<ClientPeer> m_peer;
  std::vector<std::unique_ptr<ClientPeer>> m_retired;
  const ClientPeer* m_servicing = nullptr;
  int m_serviceDepth = 0;
  std::atomic<bool> m_ServerConnected{false};
  std::string m_DebugMessage;

  HandlerList<ConnectEventHandler> ConnectEvent{m_lock};
  HandlerList<ResponseEventHandler> Response{m_lock};
  HandlerList<EventHandler> Event{m_lock};
};

}  // namespace mj
