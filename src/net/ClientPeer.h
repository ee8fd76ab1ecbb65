#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "core/Result.h"
#include "net/PacketFilter.h"
#include "net/PeerListener.h"
#include "wire/ParameterTable.h"

namespace mj {

enum class ConnectionProtocol : std::uint8_t { kUdp };

struct ClientPeerSettings {
  // The server's long-term static public key (X25519). The handshake only completes against
  // the holder of the matching secret key; an all-zero key never succeeds.
  std::array<std::uint8_t, 32> serverPublicKey{};
  std::size_t maxPacketSize = 256 * 1024;
  std::uint32_t mtu = 1400;
  std::uint32_t connectTimeoutMs = 5000;
  // A handshake that the server has not answered this long after it started fails (1049,
  // then the disconnect); 0 waits for ENet to notice a dead link.
  std::uint32_t handshakeTimeoutMs = 5000;
  // The local address the client host binds (an ephemeral port on it); empty binds none and
  // leaves the choice to the system. A load generator spreads its clients over 127.0.0.x so
  // that a server's per-address limits see many players.
  std::string bindAddress;
};

// The client side of the reliable-UDP link (ENet underneath). Not thread-safe: the owner
// serialises every call. All listener callbacks happen inside Service(), in arrival order; a
// callback may call any member, and may even destroy the peer.
//
// A link: Connect, ENet connects (kConnect), EstablishEncryption sends the first Noise NK
// handshake message with the application name, the server's answer decrypts against the
// pinned key (kEncryptionEstablished), and at the end exactly one kDisconnect. Nothing the
// server sends reaches the listener before kEncryptionEstablished, and every operation,
// event and response after it is sealed.
class ClientPeer {
 public:
  ClientPeer(PeerListener& listener, ConnectionProtocol protocol, ClientPeerSettings settings);
  ~ClientPeer();  // closes the host at once and reports nothing
  ClientPeer(const ClientPeer&) = delete;
  ClientPeer& operator=(const ClientPeer&) = delete;

  // address is "host:port". Once started, the listener hears kConnect or kDisconnect; a
  // failure to start says why and reports nothing.
  Result<void> Connect(const std::string& address, const std::string& applicationName);
  // Sends what is queued, takes in everything that has arrived and calls the listener back.
  void Service();
  // Queues an operation on a secured link. Every frame is sealed and the receiver takes only
  // the next counter of a channel, so only reliable sends are accepted; encrypt is the flag
  // the server sees (the game's SendE).
  bool OpCustom(std::uint8_t code, const ParameterTable& params, bool sendReliable);
  bool OpCustom(std::uint8_t code, const ParameterTable& params, bool sendReliable,
                std::uint8_t channelId, bool encrypt);
  // Starts the handshake of an open link; later kEncryptionEstablished, or
  // kEncryptionFailedToEstablish and the disconnect.
  bool EstablishEncryption();
  // Closes the link after what is queued; later kDisconnect.
  void Disconnect();

  bool IsEncryptionAvailable() const;

  // Lets a loop that waits for input wake for the network: while a link is open, wake is
  // called on a thread of the peer's once when data arrives that Service() has not taken in,
  // and each Service() re-arms it. Empty (the default): no thread. A wake under way ends
  // before this returns; never call it from wake.
  void SetWakeup(std::function<void()> wake);
  // Whether a thread watches the open link for the wakeup.
  bool IsWatched() const;

  // Test hooks: drop received datagrams (kept across Connect), read back the last frame that
  // OpCustom queued, and send bytes that no well-behaved client sends.
  void SetPacketFilter(PacketFilter filter);
  std::vector<std::uint8_t> DebugLastSentFrame() const;
  bool DebugSendRaw(std::span<const std::uint8_t> frame, std::uint8_t channelId = 0);

 private:
  class Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace mj
