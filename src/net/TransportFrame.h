#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/Result.h"
#include "net/NoiseHandshake.h"
#include "net/SecureChannel.h"
#include "wire/ParameterTable.h"
#include "wire/WireCodec.h"

namespace mj {

enum class FrameKind : std::uint8_t {
  kHandshakeInit = 1,   // client -> server, the first frame of a link
  kHandshakeReply = 2,  // server -> client
  kOperation = 4,       // client -> server
  kEvent = 5,           // server -> client
  kResponse = 6,        // server -> client
};

// The payload of one ENet packet on the game link.
//
//   frame           := header:u8 body      header = kind | 0x80 when the game sent it with SendE
//   handshake init  := Noise NK message 1 (e, es), payload = hello
//   hello           := version:u8 nameLength:u8 name        (1..64 bytes, printable ASCII)
//   handshake reply := Noise NK message 2 (e, ee), empty payload
//   operation / event / response := SecureChannel sealed WireCodec message, ad = header
//
// Every message frame is sealed, whatever the flag says; the flag only tells the receiver
// which operations the game itself asked to have sealed. The prologue binds the handshake to
// this framing. Every length is checked before use.
struct TransportFrame {
  static constexpr std::uint8_t kSealedFlag = 0x80;
  static constexpr std::uint8_t kVersion = 1;
  static constexpr std::size_t kMaxNameLength = 64;
  static constexpr std::string_view kPrologue = "mj13 link 1";
  // The most a frame adds to a WireCodec message.
  static constexpr std::size_t kMaxOverhead = 1 + SecureChannel::kOverhead;
  static constexpr std::size_t kMaxHandshakeInit =
      1 + NoiseHandshake::kOverhead + 2 + kMaxNameLength;

  std::uint8_t header = 0;
  FrameKind kind = FrameKind::kHandshakeInit;
  bool sealed = false;  // the game's SendE flag
  std::span<const std::uint8_t> body;

  // Splits off the header; empty for an empty datagram, an unknown kind, or a flagged
  // handshake frame.
  static std::optional<TransportFrame> Parse(std::span<const std::uint8_t> bytes);

  static std::span<const std::uint8_t> Prologue();
  static bool IsValidApplicationName(std::string_view name);
  static std::vector<std::uint8_t> Hello(std::string_view applicationName);
  static std::optional<std::string> ParseHello(std::span<const std::uint8_t> payload);

  // A handshake frame around a Noise message.
  static std::vector<std::uint8_t> Handshake(FrameKind kind,
                                             std::span<const std::uint8_t> noiseMessage);

  // An operation, event or response around an encoded WireCodec message. Empty when sealing
  // fails. Check the size first: sealing uses up a counter.
  static std::optional<std::vector<std::uint8_t>> Message(FrameKind kind,
                                                          std::span<const std::uint8_t> message,
                                                          SecureChannel& seal,
                                                          std::uint8_t channelId, bool flagged);
  // Opens and decodes the body of a message frame; the error says what was wrong.
  static Result<WireMessage> DecodeMessage(const TransportFrame& frame, SecureChannel& open,
                                           std::uint8_t channelId);
};

}  // namespace mj
