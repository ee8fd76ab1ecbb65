#include "net/TransportFrame.h"

#include <algorithm>
#include <array>

namespace mj {

namespace {

constexpr std::string_view kConfirmLabel = "mj13-kx-confirm1";

bool IsKnownKind(std::uint8_t kind) {
  return kind >= static_cast<std::uint8_t>(FrameKind::kHello) &&
         kind <= static_cast<std::uint8_t>(FrameKind::kResponse);
}

std::array<std::uint8_t, 1 + 2 * KeyPair::kKeySize> ConfirmAd(std::uint8_t header,
                                                              const KeyPair::PublicKey& clientKey,
                                                              const KeyPair::PublicKey& serverKey) {
  std::array<std::uint8_t, 1 + 2 * KeyPair::kKeySize> ad{};
  ad[0] = header;
  std::copy(clientKey.begin(), clientKey.end(), ad.begin() + 1);
  std::copy(serverKey.begin(), serverKey.end(), ad.begin() + 1 + KeyPair::kKeySize);
  return ad;
}

}  // namespace

std::optional<TransportFrame> TransportFrame::Parse(std::span<const std::uint8_t> bytes) {
  if (bytes.empty()) return std::nullopt;
  const std::uint8_t header = bytes[0];
  const std::uint8_t kind = header & static_cast<std::uint8_t>(~kSealedFlag);
  if (!IsKnownKind(kind)) return std::nullopt;
  TransportFrame frame;
  frame.header = header;
  frame.kind = static_cast<FrameKind>(kind);
  frame.sealed = (header & kSealedFlag) != 0;
  frame.body = bytes.subspan(1);
  return frame;
}

bool TransportFrame::IsValidApplicationName(std::string_view name) {
  if (name.empty() || name.size() > kMaxNameLength) return false;
  return std::all_of(name.begin(), name.end(), [](char c) { return c > 0x20 && c < 0x7f; });
}

std::vector<std::uint8_t> TransportFrame::Hello(std::string_view applicationName) {
  std::vector<std::uint8_t> out;
  out.reserve(3 + applicationName.size());
  out.push_back(static_cast<std::uint8_t>(FrameKind::kHello));
  out.push_back(kVersion);
  out.push_back(static_cast<std::uint8_t>(applicationName.size()));
  out.insert(out.end(), applicationName.begin(), applicationName.end());
  return out;
}

std::optional<std::string> TransportFrame::ParseHello(std::span<const std::uint8_t> body) {
  if (body.size() < 2 || body[0] != kVersion) return std::nullopt;
  const std::size_t length = body[1];
  if (body.size() != 2 + length) return std::nullopt;
  std::string name(body.begin() + 2, body.end());
  if (!IsValidApplicationName(name)) return std::nullopt;
  return name;
}

std::vector<std::uint8_t> TransportFrame::KeyRequest(const KeyPair::PublicKey& clientKey) {
  std::vector<std::uint8_t> out;
  out.reserve(1 + clientKey.size());
  out.push_back(static_cast<std::uint8_t>(FrameKind::kKeyRequest));
  out.insert(out.end(), clientKey.begin(), clientKey.end());
  return out;
}

std::optional<KeyPair::PublicKey> TransportFrame::ParseKeyRequest(
    std::span<const std::uint8_t> body) {
  if (body.size() != KeyPair::kKeySize) return std::nullopt;
  KeyPair::PublicKey key{};
  std::copy(body.begin(), body.end(), key.begin());
  return key;
}

std::optional<std::vector<std::uint8_t>> TransportFrame::KeyConfirm(
    SecureChannel& channel, const KeyPair::PublicKey& clientKey,
    const KeyPair::PublicKey& serverKey) {
  const std::uint8_t header = static_cast<std::uint8_t>(FrameKind::kKeyConfirm) | kSealedFlag;
  const auto ad = ConfirmAd(header, clientKey, serverKey);
  std::vector<std::uint8_t> out{header};
  const auto* label = reinterpret_cast<const std::uint8_t*>(kConfirmLabel.data());
  if (!channel.Seal(0, ad, {label, kConfirmLabel.size()}, out)) return std::nullopt;
  return out;
}

bool TransportFrame::OpenKeyConfirm(SecureChannel& channel, const TransportFrame& frame,
                                    const KeyPair::PublicKey& clientKey,
                                    const KeyPair::PublicKey& serverKey) {
  if (frame.kind != FrameKind::kKeyConfirm || !frame.sealed) return false;
  const auto ad = ConfirmAd(frame.header, clientKey, serverKey);
  const auto plain = channel.Open(0, ad, frame.body);
  return plain.has_value() &&
         std::equal(plain->begin(), plain->end(), kConfirmLabel.begin(), kConfirmLabel.end());
}

std::optional<std::vector<std::uint8_t>> TransportFrame::Message(
    FrameKind kind, std::span<const std::uint8_t> message, SecureChannel* seal,
    std::uint8_t channelId) {
  std::uint8_t header = static_cast<std::uint8_t>(kind);
  std::vector<std::uint8_t> out;
  if (seal == nullptr) {
    out.reserve(1 + message.size());
    out.push_back(header);
    out.insert(out.end(), message.begin(), message.end());
    return out;
  }
  header |= kSealedFlag;
  out.reserve(1 + SecureChannel::kOverhead + message.size());
  out.push_back(header);
  if (!seal->Seal(channelId, {&header, 1}, message, out)) return std::nullopt;
  return out;
}

std::optional<WireMessage> TransportFrame::DecodeMessage(const TransportFrame& frame,
                                                         SecureChannel* open,
                                                         std::uint8_t channelId, std::string& why) {
  if (!frame.sealed) {
    auto decoded = WireCodec::DecodeMessage(frame.body);
    if (!decoded) {
      why = "undecodable message: " + std::string(ToString(decoded.error()));
      return std::nullopt;
    }
    return std::move(decoded).value();
  }
  if (open == nullptr) {
    why = "sealed message before the key exchange";
    return std::nullopt;
  }
  OpenError error = OpenError::kNone;
  const auto plain = open->Open(channelId, {&frame.header, 1}, frame.body, &error);
  if (!plain) {
    why = "sealed message refused: " + std::string(ToString(error));
    return std::nullopt;
  }
  auto decoded = WireCodec::DecodeMessage(*plain);
  if (!decoded) {
    why = "undecodable sealed message: " + std::string(ToString(decoded.error()));
    return std::nullopt;
  }
  return std::move(decoded).value();
}

}  // namespace mj
