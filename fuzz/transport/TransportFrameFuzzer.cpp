// Arbitrary bytes as a handshake message or a frame arriving on either side, plus a seal/open
// round trip of the same bytes. Nothing may crash; a refused sealed frame must leave the receive
// counter alone, and whatever is sealed must open to the same bytes exactly once.
#include <algorithm>
#include <cstdlib>
#include <span>
#include <string>
#include <vector>

#include "net/KeyPair.h"
#include "net/NoiseHandshake.h"
#include "net/SecureChannel.h"
#include "net/SessionKeys.h"
#include "net/TransportFrame.h"

namespace {

struct Link {
  mj::KeyPair server = mj::KeyPair::Generate();
  mj::SessionKeys clientKeys;
  mj::SessionKeys serverKeys;
  Link() {
    auto client = mj::NoiseHandshake::Initiator(server.publicKey(), {});
    auto responder = mj::NoiseHandshake::Responder(server, {});
    if (!responder.ReadMessage(*client.WriteMessage({})) ||
        !client.ReadMessage(*responder.WriteMessage({}))) {
      std::abort();
    }
    clientKeys = *client.Split();
    serverKeys = *responder.Split();
  }
};

const Link& Keys() {
  static const Link link;
  return link;
}

// The bytes as the body of a handshake message on either side, and as a frame on a secured
// link.
void AsReceived(std::span<const std::uint8_t> input) {
  auto responder = mj::NoiseHandshake::Responder(Keys().server, mj::TransportFrame::Prologue());
  const auto payload = responder.ReadMessage(input);
  if (payload) (void)mj::TransportFrame::ParseHello(*payload);  // forged only by the key holder
  auto initiator =
      mj::NoiseHandshake::Initiator(Keys().server.publicKey(), mj::TransportFrame::Prologue());
  (void)initiator.WriteMessage({});
  if (initiator.ReadMessage(input)) std::abort();  // message 2 needs the server's secrets

  const auto frame = mj::TransportFrame::Parse(input);
  if (!frame) return;
  if (frame->kind == mj::FrameKind::kHandshakeInit ||
      frame->kind == mj::FrameKind::kHandshakeReply) {
    return;
  }
  mj::SecureChannel channel(Keys().clientKeys);
  const std::uint8_t channelId = input.size() % 3;  // includes a channel that does not exist
  const auto message = mj::TransportFrame::DecodeMessage(*frame, channel, channelId);
  // Random bytes never pass the tag, so the counter must not have moved.
  if (message || channel.NextReceiveCounter(channelId) != 0) std::abort();
  if (message.error().message().empty()) std::abort();
}

void SealedRoundTrip(std::span<const std::uint8_t> input) {
  mj::SecureChannel sender(Keys().clientKeys);
  mj::SecureChannel receiver(Keys().serverKeys);
  const std::uint8_t ad = input.empty() ? 0 : input[0];
  std::vector<std::uint8_t> sealed;
  if (!sender.Seal(1, {&ad, 1}, input, sealed)) std::abort();
  if (sealed.size() != input.size() + mj::SecureChannel::kOverhead) std::abort();
  const auto opened = receiver.Open(1, {&ad, 1}, sealed);
  if (!opened || !std::equal(opened->begin(), opened->end(), input.begin(), input.end())) {
    std::abort();
  }
  if (receiver.Open(1, {&ad, 1}, sealed)) std::abort();  // a replay never opens
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::span<const std::uint8_t> input(data, size);
  AsReceived(input);
  SealedRoundTrip(input);
  return 0;
}
