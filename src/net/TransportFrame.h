#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "net/KeyPair.h"
#include "wire/ParameterTable.h"
#include "net/SecureChannel.h"
#include "wire/WireCodec.h"

namespace mj {

enum class FrameKind : std::uint8_t {
  kHello = 1,       // client -> server, first frame of a link
  kKeyRequest = 2,  // client -> server
  kKeyConfirm = 3,  // server -> client, always sealed
  kOperation = 4,   // client -> server
  kEvent = 5,       // server -> client
  kResponse = 6,    // server -> client
};

// The payload of one ENet packet on the game link.
//
//   frame       := header:u8 body            header = kind | 0x80 when sealed
//   hello       := version:u8 nameLength:u8 name      (1..64 bytes, printable ASCII)
//   key request := clientPublicKey[32]
//   key confirm := sealed(kConfirmLabel)      ad = header clientPublicKey serverPublicKey
//   operation / event / response := WireCodec message, or sealed(message) with ad = header
//
// Sealed bodies are SecureChannel payloads. Every length is checked before use.
struct TransportFrame {
  static constexpr std::uint8_t kSealedFlag = 0x80;
  static constexpr std::uint8_t kVersion = 1;
  static constexpr std::size_t kMaxNameLength = 64;
  // The most a frame adds to a WireCodec message.
  static constexpr std::size_t kMaxOverhead = 1 + SecureChannel::kOverhead;

  std::uint8_t header = 0;
  FrameKind kind = FrameKind::kHello;
  bool sealed = false;
  std::span<const std::uint8_t> body;

  // Splits off the header; empty for an empty datagram or an unknown kind.
  static std::optional<TransportFrame> Parse(std::span<const std::uint8_t> bytes);

  static std::vector<std::uint8_t> Hello(std::string_view applicationName);
  static std::optional<std::string> ParseHello(std::span<const std::uint8_t> body);
  static bool IsValidApplicationName(std::string_view name);

  static std::vector<std::uint8_t> KeyRequest(const KeyPair::PublicKey& clientKey);
  static std::optional<KeyPair::PublicKey> ParseKeyRequest(std::span<const std::uint8_t> body);

  // Sealed on channel 0 with the server's first send counter.
  static std::optional<std::vector<std::uint8_t>> KeyConfirm(SecureChannel& channel,
                                                             const KeyPair::PublicKey& clientKey,
                                                             const KeyPair::PublicKey& serverKey);
  static bool OpenKeyConfirm(SecureChannel& channel, const TransportFrame& frame,
                             const KeyPair::PublicKey& clientKey,
                             const KeyPair::PublicKey& serverKey);

  // An operation, event or response around an encoded WireCodec message, sealed when seal is
  // given. Empty when sealing fails. Check the size first: sealing uses up a counter.
  static std::optional<std::vector<std::uint8_t>> Message(FrameKind kind,
                                                          std::span<const std::uint8_t> message,
                                                          SecureChannel* seal,
                                                          std::uint8_t channelId);
  // Opens (when sealed) and decodes the body of a message frame. A sealed frame needs open;
  // on refusal why says what was wrong.
  static std::optional<WireMessage> DecodeMessage(const TransportFrame& frame, SecureChannel* open,
                                                  std::uint8_t channelId, std::string& why);
};

}  // namespace mj
