// Arbitrary bytes as a frame arriving on either side of a secured link, plus a seal/open round
// trip of the same bytes. Nothing may crash; a refused sealed frame must leave the receive
// counter alone, and whatever is sealed must open to the same bytes exactly once.
#include <algorithm>
#include <cstdlib>
#include <span>
#include <string>
#include <vector>

#include "net/KeyPair.h"
#include "net/SecureChannel.h"
#include "net/SessionKeys.h"
#include "net/TransportFrame.h"

namespace {

struct Link {
  mj::KeyPair server = mj::KeyPair::Generate();
  mj::KeyPair client = mj::KeyPair::Generate();
  mj::SessionKeys clientKeys = *mj::SessionKeys::ForClient(client, server.publicKey());
  mj::SessionKeys serverKeys = *mj::SessionKeys::ForServer(server, client.publicKey());
};

const Link& Keys() {
  static const Link link;
  return link;
}

void AsReceived(std::span<const std::uint8_t> input) {
  const auto frame = mj::TransportFrame::Parse(input);
  if (!frame) return;
  mj::SecureChannel channel(Keys().clientKeys);
  std::string why;
  switch (frame->kind) {
    case mj::FrameKind::kHello:
      (void)mj::TransportFrame::ParseHello(frame->body);
      break;
    case mj::FrameKind::kKeyRequest:
      (void)mj::TransportFrame::ParseKeyRequest(frame->body);
      break;
    case mj::FrameKind::kKeyConfirm:
      (void)mj::TransportFrame::OpenKeyConfirm(channel, *frame, Keys().client.publicKey(),
                                               Keys().server.publicKey());
      break;
    default: {
      const std::uint8_t channelId = input.size() % 3;  // includes a channel that does not exist
      const auto message = mj::TransportFrame::DecodeMessage(*frame, &channel, channelId, why);
      // Random bytes never pass the tag, so the counter must not have moved.
      if (frame->sealed && (message || channel.NextReceiveCounter(channelId) != 0)) std::abort();
      if (!message && why.empty()) std::abort();
    }
  }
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
