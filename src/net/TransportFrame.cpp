/*
 * Builds and parses the one-byte-header frames of the game link, and the hello carried inside the
 * handshake. An incoming packet goes through Parse first, which only splits and classifies it;
 * DecodeMessage then opens the body and decodes the plaintext. Outgoing messages take the reverse
 * path through Message. The SecureChannel passed in holds the state between calls, while the
 * functions here keep none.
 */
#include "net/TransportFrame.h"

#include <algorithm>

namespace mj {

namespace {

bool IsKnownKind(std::uint8_t kind) {
  // An enum with a fixed underlying type can hold any byte, so an unlisted value such as 3 matches
  // no case and reaches the final return.
  switch (static_cast<FrameKind>(kind)) {
    case FrameKind::kHandshakeInit:
    case FrameKind::kHandshakeReply:
    case FrameKind::kOperation:
    case FrameKind::kEvent:
    case FrameKind::kResponse:
      return true;
  }
  return false;
}

bool IsHandshake(FrameKind kind) {
  return kind == FrameKind::kHandshakeInit || kind == FrameKind::kHandshakeReply;
}

}  // namespace

// The body is a view into bytes, so the packet must outlive the frame. Header 0x84 gives kind 4
// with sealed true; 0x81, a flagged handshake, is refused.
std::optional<TransportFrame> TransportFrame::Parse(std::span<const std::uint8_t> bytes) {
  if (bytes.empty()) return std::nullopt;
  const std::uint8_t header = bytes[0];
  const std::uint8_t kind = header & static_cast<std::uint8_t>(~kSealedFlag);
  if (!IsKnownKind(kind)) return std::nullopt;
  TransportFrame frame;
  frame.header = header;
  frame.kind = static_cast<FrameKind>(kind);
  frame.sealed = (header & kSealedFlag) != 0;
  if (frame.sealed && IsHandshake(frame.kind)) return std::nullopt;
  frame.body = bytes.subspan(1);
  return frame;
}

std::span<const std::uint8_t> TransportFrame::Prologue() {
  return {reinterpret_cast<const std::uint8_t*>(kPrologue.data()), kPrologue.size()};
}

bool TransportFrame::IsValidApplicationName(std::string_view name) {
  if (name.empty() || name.size() > kMaxNameLength) return false;
  // Space and DEL fall outside the range, and so do bytes from 0x80 up, whether char is signed or
  // not.
  return std::all_of(name.begin(), name.end(), [](char c) { return c > 0x20 && c < 0x7f; });
}

// The name must already satisfy IsValidApplicationName, since its length has to fit one byte.
// "ZUServer" yields ten bytes: version 1, length 8, then the name.
std::vector<std::uint8_t> TransportFrame::Hello(std::string_view applicationName) {
  std::vector<std::uint8_t> out;
  out.reserve(2 + applicationName.size());
  out.push_back(kVersion);
  out.push_back(static_cast<std::uint8_t>(applicationName.size()));
  out.insert(out.end(), applicationName.begin(), applicationName.end());
  return out;
}

std::optional<std::string> TransportFrame::ParseHello(std::span<const std::uint8_t> payload) {
  if (payload.size() < 2 || payload[0] != kVersion) return std::nullopt;
  const std::size_t length = payload[1];
  // The length must match exactly, so trailing bytes are refused as well as a truncated name.
  if (payload.size() != 2 + length) return std::nullopt;
  std::string name(payload.begin() + 2, payload.end());
  if (!IsValidApplicationName(name)) return std::nullopt;
  return name;
}

std::vector<std::uint8_t> TransportFrame::Handshake(FrameKind kind,
                                                    std::span<const std::uint8_t> noiseMessage) {
  std::vector<std::uint8_t> out;
  out.reserve(1 + noiseMessage.size());
  out.push_back(static_cast<std::uint8_t>(kind));
  out.insert(out.end(), noiseMessage.begin(), noiseMessage.end());
  return out;
}

std::optional<std::vector<std::uint8_t>> TransportFrame::Message(
    FrameKind kind, std::span<const std::uint8_t> message, SecureChannel& seal,
    std::uint8_t channelId, bool flagged) {
  const std::uint8_t header =
      static_cast<std::uint8_t>(static_cast<std::uint8_t>(kind) | (flagged ? kSealedFlag : 0));
  std::vector<std::uint8_t> out;
  out.reserve(1 + SecureChannel::kOverhead + message.size());
  out.push_back(header);
  // The header travels in the clear but is bound as associated data, so changing the kind or flag
  // in transit makes opening fail.
  if (!seal.Seal(channelId, {&header, 1}, message, out)) return std::nullopt;
  return out;
}

Result<WireMessage> TransportFrame::DecodeMessage(const TransportFrame& frame, SecureChannel& open,
                                                  std::uint8_t channelId) {
  OpenError error = OpenError::kNone;
  // Uses the header byte as received, flag included, because it must equal the one that was
  // sealed.
  const auto plain = open.Open(channelId, {&frame.header, 1}, frame.body, &error);
  if (!plain) return Error("sealed message refused: " + std::string(ToString(error)));
  auto decoded = WireCodec::DecodeMessage(*plain);
  if (!decoded) {
    return Error("undecodable message: " + std::string(ToString(decoded.error())));
  }
  return std::move(decoded).value();
}

}  // namespace mj
