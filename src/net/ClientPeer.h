#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "net/PacketFilter.h"
#include "wire/ParameterTable.h"
#include "net/PeerListener.h"

namespace mj {

enum class ConnectionProtocol : std::uint8_t { kUdp };

struct ClientPeerSettings {
  // The server's long-term key exchange public key. The key exchange only succeeds against the
  // holder of the matching secret key; an all-zero key never succeeds.
  std::array<std::uint8_t, 32> serverPublicKey{};
  std::size_t maxPacketSize = 256 * 1024;
  std::uint32_t mtu = 1400;
  std::uint32_t connectTimeoutMs = 5000;
};

struct ConnectResult {
  bool started = false;
  std::string error;  // set when the attempt failed with an error (host creation, for one)
};

// The client side of the reliable-UDP link (ENet underneath). Not thread-safe: the owner
// serialises every call. All listener callbacks happen inside Service(), in arrival order; a
// callback may call any member, and may even destroy the peer.
//
// A link: Connect, ENet connects (kConnect, the hello goes out), EstablishEncryption, the
// server's sealed confirmation opens against the pinned key (kEncryptionEstablished), and at
// the end exactly one kDisconnect.
class ClientPeer {
 public:
  ClientPeer(PeerListener& listener, ConnectionProtocol protocol, ClientPeerSettings settings);
  ~ClientPeer();  // closes the host at once and reports nothing
  ClientPeer(const ClientPeer&) = delete;
  ClientPeer& operator=(const ClientPeer&) = delete;

  // address is "host:port". Afterwards the listener hears kConnect or kDisconnect.
  ConnectResult Connect(const std::string& address, const std::string& applicationName);
  // Sends what is queued, takes in everything that has arrived and calls the listener back.
  void Service();
  bool OpCustom(std::uint8_t code, const ParameterTable& params, bool sendReliable);
  bool OpCustom(std::uint8_t code, const ParameterTable& params, bool sendReliable,
                std::uint8_t channelId, bool encrypt);
  // Starts the key exchange of an open link; later kEncryptionEstablished or a failure.
  bool EstablishEncryption();
  // Closes the link after what is queued; later kDisconnect.
  void Disconnect();

  bool IsEncryptionAvailable() const;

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
