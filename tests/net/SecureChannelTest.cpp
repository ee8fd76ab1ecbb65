/*
 * Checks how sealed payloads and transport frames are built, opened and refused. A Link runs a
 * full handshake and holds the channel of each end; tests seal on one side and open on the other,
 * in order, because each channel number keeps its own counter in each direction. Refused input
 * must leave that counter alone, which tests show by opening the genuine payload afterwards. The
 * frame tests add the header byte and the hello body on top.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "net/KeyPair.h"
#include "net/NoiseHandshake.h"
#include "net/SecureChannel.h"
#include "net/SessionKeys.h"
#include "net/TransportFrame.h"

namespace mj {
namespace {

using Bytes = std::vector<std::uint8_t>;

Bytes B(const std::string& s) { return Bytes(s.begin(), s.end()); }

// The client's and the server's keys after one handshake.
std::pair<SessionKeys, SessionKeys> Handshake() {
  const KeyPair server = KeyPair::Generate();
  auto initiator = NoiseHandshake::Initiator(server.publicKey(), {});
  auto responder = NoiseHandshake::Responder(server, {});
  EXPECT_TRUE(responder.ReadMessage(*initiator.WriteMessage({})));
  EXPECT_TRUE(initiator.ReadMessage(*responder.WriteMessage({})));
  // The client's keys come first; Link relies on this order.
  return {*initiator.Split(), *responder.Split()};
}

// Both ends of one link, keyed as the transport keys them.
struct Link {
  // The default form runs a new handshake, so two links do not share keys.
  Link() : Link(Handshake()) {}
  explicit Link(const std::pair<SessionKeys, SessionKeys>& keys)
      : clientSide(keys.first), serverSide(keys.second) {}
  SecureChannel clientSide;
  SecureChannel serverSide;
};

// Each successful call moves the sender's counter on, so results have to be opened in the order
// they were sealed on their channel.
Bytes Seal(SecureChannel& ch, const std::string& text, std::uint8_t channel = 0,
           const Bytes& ad = {}) {
  Bytes out;
  EXPECT_TRUE(ch.Seal(channel, ad, B(text), out));
  return out;
}

// The error starts as kNone, so a refusal that gave no reason would fail the caller's comparison.
OpenError OpenFails(SecureChannel& ch, const Bytes& sealed, std::uint8_t channel = 0,
                    const Bytes& ad = {}) {
  OpenError error = OpenError::kNone;
  EXPECT_FALSE(ch.Open(channel, ad, sealed, &error).has_value());
  return error;
}

TEST(SecureChannelTest, BothDirectionsOpenWhatTheOtherSideSealed) {
  Link link;
  // The {4} here and the {5} below are additional data: they are not part of the sealed output,
  // but the opener has to pass the same bytes.
  const Bytes up = Seal(link.clientSide, "login", 0, {4});
  const Bytes down = Seal(link.serverSide, "welcome", 0, {5});
  EXPECT_EQ(link.serverSide.Open(0, Bytes{4}, up), B("login"));
  EXPECT_EQ(link.clientSide.Open(0, Bytes{5}, down), B("welcome"));
  // A side cannot open its own output: the directions have separate keys.
  Link other;
  // On a fresh link this payload has counter 0, and the client also awaits 0 from the server, so
  // the refusal comes from the key and not from the counter.
  const Bytes own = Seal(other.clientSide, "echo");
  EXPECT_EQ(OpenFails(other.clientSide, own), OpenError::kForged);
}

TEST(SecureChannelTest, OnlyTheExactNextCounterOpens) {
  Link link;
  const Bytes first = Seal(link.clientSide, "one");
  const Bytes second = Seal(link.clientSide, "two");

  // The payload carries counter 1 while 0 is awaited. The refusal keeps 0 as the next counter, so
  // the first payload still opens below.
  EXPECT_EQ(OpenFails(link.serverSide, second), OpenError::kUnexpectedCounter);  // reordered
  EXPECT_EQ(link.serverSide.Open(0, {}, first), B("one"));
  EXPECT_EQ(OpenFails(link.serverSide, first), OpenError::kUnexpectedCounter);  // replayed
  EXPECT_EQ(link.serverSide.Open(0, {}, second), B("two"));
  EXPECT_EQ(OpenFails(link.serverSide, second), OpenError::kUnexpectedCounter);
  // Two payloads were opened, so 2 is next; the three refusals left no trace.
  EXPECT_EQ(link.serverSide.NextReceiveCounter(0), 2u);
}

TEST(SecureChannelTest, RefusedPayloadsLeaveTheCounterForTheGenuineOne) {
  Link link;
  const Bytes ad{7};
  const Bytes genuine = Seal(link.clientSide, "bet 5", 0, ad);

  Bytes flipped = genuine;
  // The tag comes last, so this changes one bit of it. The next copy is changed in the first byte
  // after the counter, which is ciphertext.
  flipped.back() ^= 1;
  Bytes body = genuine;
  body[SecureChannel::kCounterSize] ^= 0x40;
  // One byte less than the counter and tag together need, so there is nothing to check a tag
  // against.
  Bytes counterOnly(genuine.begin(), genuine.begin() + SecureChannel::kOverhead - 1);

  struct Case {
    const char* name;
    Bytes sealed;
    std::uint8_t channel;
    Bytes ad;
    OpenError expected;
  };
  // Channel 1 also awaits counter 0, so the genuine payload passes the counter check there and
  // fails on its tag. That is why the case expects kForged and not kUnexpectedCounter.
  const Case cases[] = {
      {"altered tag", flipped, 0, ad, OpenError::kForged},
      {"altered ciphertext", body, 0, ad, OpenError::kForged},
      {"other header", genuine, 0, Bytes{8}, OpenError::kForged},
      {"other channel", genuine, 1, ad, OpenError::kForged},
      {"unknown channel", genuine, SecureChannel::kChannels, ad, OpenError::kBadChannel},
      {"shorter than counter and tag", counterOnly, 0, ad, OpenError::kTooShort},
      {"empty", {}, 0, ad, OpenError::kTooShort},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(OpenFails(link.serverSide, c.sealed, c.channel, c.ad), c.expected) << c.name;
  }
  EXPECT_EQ(link.serverSide.Open(0, ad, genuine), B("bet 5"));
}

TEST(SecureChannelTest, ChannelsCountIndependently) {
  Link link;
  // Channel 0 gives counter 0 to the first payload and 1 to the third, while the second gets 0 on
  // channel 1. It can therefore be opened ahead of the others.
  const Bytes a0 = Seal(link.clientSide, "a", 0);
  const Bytes b1 = Seal(link.clientSide, "b", 1);
  const Bytes c0 = Seal(link.clientSide, "c", 0);
  EXPECT_EQ(link.serverSide.Open(1, {}, b1), B("b"));
  EXPECT_EQ(link.serverSide.Open(0, {}, a0), B("a"));
  EXPECT_EQ(link.serverSide.Open(0, {}, c0), B("c"));
  Bytes unused;
  // Channel numbers run from 0, so kChannels is the first one out of range. The output has to stay
  // untouched.
  EXPECT_FALSE(link.clientSide.Seal(SecureChannel::kChannels, {}, B("x"), unused));
  EXPECT_TRUE(unused.empty());
}

TEST(SecureChannelTest, EmptyPlaintextSealsAndOpens) {
  Link link;
  const Bytes sealed = Seal(link.serverSide, "");
  // With no text, only the counter and the tag remain.
  EXPECT_EQ(sealed.size(), SecureChannel::kOverhead);
  EXPECT_EQ(link.clientSide.Open(0, {}, sealed), Bytes{});
}

TEST(SecureChannelTest, KeyPairsRoundTripThroughHex) {
  const KeyPair pair = KeyPair::Generate();
  // The secret alone is enough, because the public key is computed from it.
  const auto rebuilt = KeyPair::FromSecretKeyHex(pair.SecretKeyHex());
  ASSERT_TRUE(rebuilt.has_value());
  EXPECT_EQ(rebuilt->publicKey(), pair.publicKey());
  EXPECT_EQ(KeyPair::ParsePublicKeyHex(KeyPair::ToHex(pair.publicKey())), pair.publicKey());

  const std::string good = KeyPair::ToHex(pair.publicKey());
  // In turn: nothing, one digit short, one digit long, and two of the right length that start with
  // letters outside hex or with a space. The space matters because common number parsers skip it.
  for (const std::string& bad :
       {std::string(), good.substr(1), good + "0", std::string("zz").append(good, 2),
        std::string(" ").append(good, 1)}) {
    EXPECT_FALSE(KeyPair::ParsePublicKeyHex(bad).has_value()) << bad;
  }
  EXPECT_FALSE(KeyPair::FromSecretKeyHex(std::string(64, '0')).has_value());
}

TEST(TransportFrameTest, HelloParsesOnlyWellFormedNames) {
  EXPECT_EQ(TransportFrame::ParseHello(TransportFrame::Hello("ZUServer")), "ZUServer");

  struct Case {
    const char* name;
    Bytes body;
  };
  // A hello body is a version byte of 1, a length byte and the name. The case {1, 5, 'Z', 'U'}
  // claims five characters but has two, and {1, 1, 'Z', 'U'} leaves one over.
  const Case cases[] = {
      {"empty", {}},
      {"other version", {9, 1, 'Z'}},
      {"length beyond the body", {1, 5, 'Z', 'U'}},
      {"bytes after the name", {1, 1, 'Z', 'U'}},
      {"empty name", {1, 0}},
      {"control character", {1, 2, 'Z', '\n'}},
      {"space", {1, 2, 'Z', ' '}},
  };
  for (const Case& c : cases) {
    EXPECT_FALSE(TransportFrame::ParseHello(c.body).has_value()) << c.name;
  }
  // Names of 64 characters are the longest allowed.
  EXPECT_FALSE(TransportFrame::IsValidApplicationName(std::string(65, 'a')));
  EXPECT_TRUE(TransportFrame::IsValidApplicationName(std::string(64, 'a')));
}

TEST(TransportFrameTest, ParseRefusesEmptyUnknownAndFlaggedHandshakeFrames) {
  EXPECT_FALSE(TransportFrame::Parse(Bytes{}).has_value());
  // The values 0x01 and 0x02 are absent in bare form: they are refused here only with the top bit
  // set, as 0x81 and 0x82.
  for (std::uint8_t header : {0x00, 0x03, 0x07, 0x80, 0x81, 0x82, 0x83, 0x87, 0x7f, 0xff}) {
    EXPECT_FALSE(TransportFrame::Parse(Bytes{header, 1, 2}).has_value()) << int(header);
  }
  // 0x85 is the flag together with the event kind. A header without a body still parses; the
  // missing counter and tag are noticed only on opening.
  const auto flagged = TransportFrame::Parse(Bytes{0x85});
  ASSERT_TRUE(flagged.has_value());
  EXPECT_TRUE(flagged->sealed);
  EXPECT_EQ(flagged->kind, FrameKind::kEvent);
  EXPECT_TRUE(flagged->body.empty());
}

TEST(TransportFrameTest, EveryMessageIsSealedAndItsFlagAuthenticated) {
  Link link;
  const Bytes message = WireCodec::EncodeMessage(3, {{0, std::uint8_t{1}}});
  // Both rounds share one link, so the second frame has counter 1 and opens only if the first
  // round moved the receiver on by exactly one.
  for (const bool flagged : {false, true}) {
    SCOPED_TRACE(flagged);
    auto frame =
        TransportFrame::Message(FrameKind::kOperation, message, link.clientSide, 0, flagged);
    ASSERT_TRUE(frame.has_value());
    // The size is the same with and without the flag, because the message is sealed either way.
    EXPECT_EQ(frame->size(), message.size() + TransportFrame::kMaxOverhead);
    EXPECT_EQ(std::search(frame->begin(), frame->end(), message.begin(), message.end()),
              frame->end())
        << "the plain message shows";
    // Turning the flag over breaks the tag, and a refused frame leaves the counter in place.
    Bytes turned = *frame;
    // The header byte is covered by the tag, so the flag cannot be changed on the way without the
    // frame being refused.
    turned[0] ^= TransportFrame::kSealedFlag;
    EXPECT_FALSE(TransportFrame::DecodeMessage(*TransportFrame::Parse(turned), link.serverSide, 0));
    const auto decoded =
        TransportFrame::DecodeMessage(*TransportFrame::Parse(*frame), link.serverSide, 0);
    ASSERT_TRUE(decoded) << decoded.error();
    EXPECT_EQ(decoded->code, 3);
    EXPECT_EQ(TransportFrame::Parse(*frame)->sealed, flagged);
  }
}

}  // namespace
}  // namespace mj
