#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "net/KeyPair.h"
#include "net/SecureChannel.h"
#include "net/SessionKeys.h"
#include "net/TransportFrame.h"

namespace mj {
namespace {

using Bytes = std::vector<std::uint8_t>;

Bytes B(const std::string& s) { return Bytes(s.begin(), s.end()); }

// Both ends of one link, keyed the way the transport keys them.
struct Link {
  KeyPair server = KeyPair::Generate();
  KeyPair client = KeyPair::Generate();
  SecureChannel clientSide{*SessionKeys::ForClient(client, server.publicKey())};
  SecureChannel serverSide{*SessionKeys::ForServer(server, client.publicKey())};
};

Bytes Seal(SecureChannel& ch, const std::string& text, std::uint8_t channel = 0,
           const Bytes& ad = {}) {
  Bytes out;
  EXPECT_TRUE(ch.Seal(channel, ad, B(text), out));
  return out;
}

OpenError OpenFails(SecureChannel& ch, const Bytes& sealed, std::uint8_t channel = 0,
                    const Bytes& ad = {}) {
  OpenError error = OpenError::kNone;
  EXPECT_FALSE(ch.Open(channel, ad, sealed, &error).has_value());
  return error;
}

TEST(SecureChannelTest, BothDirectionsOpenWhatTheOtherSideSealed) {
  Link link;
  const Bytes up = Seal(link.clientSide, "login", 0, {4});
  const Bytes down = Seal(link.serverSide, "welcome", 0, {5});
  EXPECT_EQ(link.serverSide.Open(0, Bytes{4}, up), B("login"));
  EXPECT_EQ(link.clientSide.Open(0, Bytes{5}, down), B("welcome"));
  // A side cannot open its own output: the directions have separate keys.
  Link other;
  const Bytes own = Seal(other.clientSide, "echo");
  EXPECT_EQ(OpenFails(other.clientSide, own), OpenError::kForged);
}

TEST(SecureChannelTest, OnlyTheExactNextCounterOpens) {
  Link link;
  const Bytes first = Seal(link.clientSide, "one");
  const Bytes second = Seal(link.clientSide, "two");

  EXPECT_EQ(OpenFails(link.serverSide, second), OpenError::kUnexpectedCounter);  // reordered
  EXPECT_EQ(link.serverSide.Open(0, {}, first), B("one"));
  EXPECT_EQ(OpenFails(link.serverSide, first), OpenError::kUnexpectedCounter);  // replayed
  EXPECT_EQ(link.serverSide.Open(0, {}, second), B("two"));
  EXPECT_EQ(OpenFails(link.serverSide, second), OpenError::kUnexpectedCounter);
  EXPECT_EQ(link.serverSide.NextReceiveCounter(0), 2u);
}

TEST(SecureChannelTest, RefusedPayloadsLeaveTheCounterForTheGenuineOne) {
  Link link;
  const Bytes ad{7};
  const Bytes genuine = Seal(link.clientSide, "bet 5", 0, ad);

  Bytes flipped = genuine;
  flipped.back() ^= 1;
  Bytes body = genuine;
  body[SecureChannel::kCounterSize] ^= 0x40;
  Bytes counterOnly(genuine.begin(), genuine.begin() + SecureChannel::kOverhead - 1);

  struct Case {
    const char* name;
    Bytes sealed;
    std::uint8_t channel;
    Bytes ad;
    OpenError expected;
  };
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
  const Bytes a0 = Seal(link.clientSide, "a", 0);
  const Bytes b1 = Seal(link.clientSide, "b", 1);
  const Bytes c0 = Seal(link.clientSide, "c", 0);
  EXPECT_EQ(link.serverSide.Open(1, {}, b1), B("b"));
  EXPECT_EQ(link.serverSide.Open(0, {}, a0), B("a"));
  EXPECT_EQ(link.serverSide.Open(0, {}, c0), B("c"));
  Bytes unused;
  EXPECT_FALSE(link.clientSide.Seal(SecureChannel::kChannels, {}, B("x"), unused));
  EXPECT_TRUE(unused.empty());
}

TEST(SecureChannelTest, EmptyPlaintextSealsAndOpens) {
  Link link;
  const Bytes sealed = Seal(link.serverSide, "");
  EXPECT_EQ(sealed.size(), SecureChannel::kOverhead);
  EXPECT_EQ(link.clientSide.Open(0, {}, sealed), Bytes{});
}

TEST(SecureChannelTest, UnusableServerKeysGiveNoSessionKeys) {
  const KeyPair client = KeyPair::Generate();
  KeyPair::PublicKey zero{};
  // A point of small order: every shared secret with it is predictable.
  KeyPair::PublicKey one{};
  one[0] = 1;
  EXPECT_FALSE(SessionKeys::ForClient(client, zero).has_value());
  EXPECT_FALSE(SessionKeys::ForClient(client, one).has_value());
  EXPECT_FALSE(SessionKeys::ForServer(client, zero).has_value());
}

TEST(SecureChannelTest, KeyConfirmOpensOnlyAgainstThePinnedKey) {
  const KeyPair server = KeyPair::Generate();
  const KeyPair impostor = KeyPair::Generate();
  const KeyPair client = KeyPair::Generate();

  // The impostor answers with its own key pair; the client derives against the pinned key.
  SecureChannel impostorSide(*SessionKeys::ForServer(impostor, client.publicKey()));
  SecureChannel pinnedSide(*SessionKeys::ForClient(client, server.publicKey()));
  const auto forged =
      TransportFrame::KeyConfirm(impostorSide, client.publicKey(), impostor.publicKey());
  ASSERT_TRUE(forged.has_value());
  EXPECT_FALSE(TransportFrame::OpenKeyConfirm(pinnedSide, *TransportFrame::Parse(*forged),
                                              client.publicKey(), server.publicKey()));

  SecureChannel serverSide(*SessionKeys::ForServer(server, client.publicKey()));
  SecureChannel clientSide(*SessionKeys::ForClient(client, server.publicKey()));
  const auto genuine =
      TransportFrame::KeyConfirm(serverSide, client.publicKey(), server.publicKey());
  ASSERT_TRUE(genuine.has_value());
  const auto frame = TransportFrame::Parse(*genuine);
  // Bound to the exchange: the same bytes do not confirm another client key.
  SecureChannel probe(*SessionKeys::ForClient(client, server.publicKey()));
  EXPECT_FALSE(
      TransportFrame::OpenKeyConfirm(probe, *frame, impostor.publicKey(), server.publicKey()));
  EXPECT_TRUE(
      TransportFrame::OpenKeyConfirm(clientSide, *frame, client.publicKey(), server.publicKey()));
}

TEST(SecureChannelTest, KeyPairsRoundTripThroughHex) {
  const KeyPair pair = KeyPair::Generate();
  const auto rebuilt = KeyPair::FromSecretKeyHex(pair.SecretKeyHex());
  ASSERT_TRUE(rebuilt.has_value());
  EXPECT_EQ(rebuilt->publicKey(), pair.publicKey());
  EXPECT_EQ(KeyPair::ParsePublicKeyHex(KeyPair::ToHex(pair.publicKey())), pair.publicKey());

  const std::string good = KeyPair::ToHex(pair.publicKey());
  for (const std::string& bad :
       {std::string(), good.substr(1), good + "0", std::string("zz").append(good, 2),
        std::string(" ").append(good, 1)}) {
    EXPECT_FALSE(KeyPair::ParsePublicKeyHex(bad).has_value()) << bad;
  }
  EXPECT_FALSE(KeyPair::FromSecretKeyHex(std::string(64, '0')).has_value());
}

TEST(TransportFrameTest, HelloParsesOnlyWellFormedNames) {
  const auto hello = TransportFrame::Hello("ZUServer");
  const auto frame = TransportFrame::Parse(hello);
  ASSERT_TRUE(frame.has_value());
  EXPECT_EQ(frame->kind, FrameKind::kHello);
  EXPECT_EQ(TransportFrame::ParseHello(frame->body), "ZUServer");

  struct Case {
    const char* name;
    Bytes body;
  };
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
  EXPECT_FALSE(TransportFrame::IsValidApplicationName(std::string(65, 'a')));
  EXPECT_TRUE(TransportFrame::IsValidApplicationName(std::string(64, 'a')));
}

TEST(TransportFrameTest, ParseRefusesEmptyAndUnknownKinds) {
  EXPECT_FALSE(TransportFrame::Parse(Bytes{}).has_value());
  for (std::uint8_t header : {0x00, 0x07, 0x80, 0x87, 0x7f, 0xff}) {
    EXPECT_FALSE(TransportFrame::Parse(Bytes{header, 1, 2}).has_value()) << int(header);
  }
  const auto sealed = TransportFrame::Parse(Bytes{0x85});
  ASSERT_TRUE(sealed.has_value());
  EXPECT_TRUE(sealed->sealed);
  EXPECT_EQ(sealed->kind, FrameKind::kEvent);
  EXPECT_TRUE(sealed->body.empty());
  EXPECT_FALSE(TransportFrame::ParseKeyRequest(Bytes(31, 1)).has_value());
  EXPECT_FALSE(TransportFrame::ParseKeyRequest(Bytes(33, 1)).has_value());
}

}  // namespace
}  // namespace mj
