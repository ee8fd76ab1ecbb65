/*
 * Checks the handshake and the session keys it yields: against published vectors, for keys that
 * differ between sessions, and for refusal of messages with a wrong key, prologue, turn or byte.
 * In a normal run the initiator, which knows the server's public key, writes message 1; the
 * responder reads it and writes message 2; the initiator reads that. Split() then gives each side
 * its keys, one side's tx being the other's rx. The order is strict, because each object advances
 * with every message and a failure ends it. The vector test goes on to feed the keys to
 * SecureChannel.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "net/KeyPair.h"
#include "net/NoiseHandshake.h"
#include "net/SecureChannel.h"

namespace mj {
namespace {

using Bytes = std::vector<std::uint8_t>;

// Each pair of digits becomes one byte, so "4a6f" gives 0x4a and 0x6f. The bound i + 1 < size
// leaves out an odd last digit and does not underflow on an empty string.
Bytes Hex(const std::string& hex) {
  Bytes out;
  for (std::size_t i = 0; i + 1 < hex.size(); i += 2) {
    out.push_back(static_cast<std::uint8_t>(std::stoi(hex.substr(i, 2), nullptr, 16)));
  }
  return out;
}

// The text has to be a valid secret key, because the result is dereferenced right after the check.
KeyPair FromHex(const std::string& secret) {
  auto pair = KeyPair::FromSecretKeyHex(secret);
  EXPECT_TRUE(pair.has_value());
  return *pair;
}

KeyPair::PublicKey PublicFromHex(const std::string& hex) {
  auto key = KeyPair::ParsePublicKeyHex(hex);
  EXPECT_TRUE(key.has_value());
  return *key;
}

// The cacophony vectors published with the Noise framework for
// Noise_NK_25519_ChaChaPoly_BLAKE2b: two handshake messages, then four transport messages
// alternating initiator and responder.
TEST(NoiseHandshakeTest, MatchesThePublishedVectors) {
  const Bytes prologue = Hex("4a6f686e2047616c74");
  const KeyPair responderStatic =
      FromHex("4a3acbfdb163dec651dfa3194dece676d437029c62a408b4c5ea9114246e4893");
  ASSERT_EQ(responderStatic.publicKey(),
            PublicFromHex("31e0303fd6418d2f8c0e78b91f22e8caed0fbe48656dcf4767e4834f701b8f62"));
  // The third argument fixes the ephemeral key pair. Left out, as in the other tests, each
  // handshake draws a new one and its bytes could not match a published vector.
  auto initiator = NoiseHandshake::Initiator(
      responderStatic.publicKey(), prologue,
      FromHex("893e28b9dc6ca8d611ab664754b8ceb7bac5117349a4439a6b0569da977c464a"));
  auto responder = NoiseHandshake::Responder(
      responderStatic, prologue,
      FromHex("bbdb4cdbd309f1a1f2e1456967fe288cadd6f712d65dc7b7793d5e63da6b375b"));

  const Bytes payload0 = Hex("4c756477696720766f6e204d69736573");
  const auto message0 = initiator.WriteMessage(payload0);
  ASSERT_TRUE(message0) << message0.error();
  // The 16-byte payload gives 64 bytes: a 32-byte ephemeral key, the encrypted payload and a
  // 16-byte tag. The 15-byte reply gives 63 in the same way.
  EXPECT_EQ(*message0, Hex("ca35def5ae56cec33dc2036731ab14896bc4c75dbb07a61f879f8e3afa4c7944"
                           "f3041e39b0c8ba56008f2d1183fea6ac83564ead0267b0842ec4c521ed1e1407"));
  // Reading is more than a check: the responder needs what message 1 carries before it can write
  // message 2.
  EXPECT_EQ(*responder.ReadMessage(*message0), payload0);

  const Bytes payload1 = Hex("4d757272617920526f746862617264");
  const auto message1 = responder.WriteMessage(payload1);
  ASSERT_TRUE(message1) << message1.error();
  EXPECT_EQ(*message1, Hex("95ebc60d2b1fa672c1f46a8aa265ef51bfe38e7ccb39ec5be34069f144808843"
                           "2281dcc1835131f305dca14525e15e27d1f32294aa835e40fc18be480c1db9"));
  EXPECT_EQ(*initiator.ReadMessage(*message1), payload1);
  ASSERT_TRUE(initiator.IsComplete());
  ASSERT_TRUE(responder.IsComplete());

  // Channel 0 of the transport uses Noise's own nonce (the counter after four zero bytes);
  // the sealed form carries the counter in front of the Noise ciphertext.
  SecureChannel initiatorSide(*initiator.Split());
  SecureChannel responderSide(*responder.Split());
  struct Transport {
    bool fromInitiator;
    const char* payload;
    const char* ciphertext;
  };
  const Transport transport[] = {
      {true, "462e20412e20486179656b", "357e24e9f28ba22080666f7efacc01b2a0a4e358e742aeeff2aaf5"},
      {false, "4361726c204d656e676572", "8b23b34ff3169de06a39551e969ca7876cc5122a4acff74bf2ec29"},
      {true, "4a65616e2d426170746973746520536179",
       "5c104779b6f36e59fca73ed94b0ae092eae1d76dd109caf5060aaaedba385d7076"},
      {false, "457567656e2042f6686d20766f6e2042617765726b",
       "34ae0518d0cd3aa641ed372ea94935ceecd87f8c4b422ce21a33d3f6f5493891e3e915d83f"},
  };
  // The rows must stay in order. Each direction counts its own messages from zero, so the
  // initiator's two rows use counters 0 and 1, and so do the responder's two.
  for (const Transport& t : transport) {
    SCOPED_TRACE(t.payload);
    SecureChannel& sender = t.fromInitiator ? initiatorSide : responderSide;
    SecureChannel& receiver = t.fromInitiator ? responderSide : initiatorSide;
    Bytes sealed;
    ASSERT_TRUE(sender.Seal(0, {}, Hex(t.payload), sealed));
    // The vectors know nothing of the counter in front, so it is cut off before comparing.
    EXPECT_EQ(Bytes(sealed.begin() + SecureChannel::kCounterSize, sealed.end()), Hex(t.ciphertext));
    EXPECT_EQ(receiver.Open(0, {}, sealed), Hex(t.payload));
  }
}

// The server key has to be declared first: members are initialised in declaration order, and both
// handshakes read it.
struct Pair {
  KeyPair server = KeyPair::Generate();
  NoiseHandshake initiator = NoiseHandshake::Initiator(server.publicKey(), {});
  NoiseHandshake responder = NoiseHandshake::Responder(server, {});
};

TEST(NoiseHandshakeTest, EverySessionHasKeysOfItsOwn) {
  const KeyPair server = KeyPair::Generate();
  // The static key stays the same for the three rounds, so a difference between their keys can
  // only come from the fresh ephemeral ones.
  std::vector<SessionKeys> seen;
  for (int i = 0; i < 3; ++i) {
    auto initiator = NoiseHandshake::Initiator(server.publicKey(), {});
    auto responder = NoiseHandshake::Responder(server, {});
    ASSERT_TRUE(responder.ReadMessage(*initiator.WriteMessage({})));
    ASSERT_TRUE(initiator.ReadMessage(*responder.WriteMessage({})));
    const SessionKeys client = *initiator.Split();
    const SessionKeys serverSide = *responder.Split();
    // The keys mirror each other across the link, yet tx and rx differ on one side, so a frame
    // cannot be turned back on its sender.
    EXPECT_EQ(client.tx, serverSide.rx);
    EXPECT_EQ(client.rx, serverSide.tx);
    EXPECT_NE(client.tx, client.rx);
    for (const SessionKeys& earlier : seen) EXPECT_NE(earlier.tx, client.tx);
    seen.push_back(client);
  }
}

TEST(NoiseHandshakeTest, RecordedFirstMessageGivesTheReplayerNoKeys) {
  // A replayed message 1 opens, but the server answers with a fresh ephemeral key: the keys
  // differ from the victim's, so frames recorded under the victim's keys do not open.
  Pair victim;
  const Bytes recorded = *victim.initiator.WriteMessage({});
  ASSERT_TRUE(victim.responder.ReadMessage(recorded));
  ASSERT_TRUE(victim.initiator.ReadMessage(*victim.responder.WriteMessage({})));
  // A new responder with the same static key plays the server meeting the recording in a later
  // session.
  auto replayed = NoiseHandshake::Responder(victim.server, {});
  ASSERT_TRUE(replayed.ReadMessage(recorded));
  // This step draws the new ephemeral key that makes the two sessions' keys differ.
  ASSERT_TRUE(replayed.WriteMessage({}));
  EXPECT_NE(replayed.Split()->rx, victim.responder.Split()->rx);
  EXPECT_NE(replayed.Split()->tx, victim.responder.Split()->tx);
}

TEST(NoiseHandshakeTest, RefusesWhatOnlyTheRightPartiesCouldNotHaveSent) {
  // The lambdas capture nothing and so convert to plain function pointers. Each returns true when
  // the message was refused as expected.
  struct Case {
    const char* name;
    bool (*run)();
  };
  const Case cases[] = {
      {"message 1 sealed to another server's key",
       [] {
         const KeyPair impostor = KeyPair::Generate();
         Pair p;
         auto other = NoiseHandshake::Initiator(impostor.publicKey(), {});
         return !p.responder.ReadMessage(*other.WriteMessage({})).ok();
       }},
      {"message 2 made under another static key",
       [] {
         // An impostor runs a genuine handshake of its own and answers the victim with it.
         Pair victim;
         const KeyPair impostor = KeyPair::Generate();
         auto own = NoiseHandshake::Initiator(impostor.publicKey(), {});
         auto answering = NoiseHandshake::Responder(impostor, {});
         (void)victim.initiator.WriteMessage({});
         // If the impostor's own handshake failed, its reply would prove nothing, so the case
         // counts as failed.
         if (!answering.ReadMessage(*own.WriteMessage({}))) return false;
         const Bytes reply = *answering.WriteMessage({});
         // The reply is well formed but was made for another first message and another static key.
         // The victim must refuse it and also stay incomplete.
         return !victim.initiator.ReadMessage(reply).ok() && !victim.initiator.IsComplete();
       }},
      {"a different prologue",
       [] {
         const KeyPair server = KeyPair::Generate();
         const Bytes a{1}, b{2};
         // Each side is given its own prologue and mixes it in, so a difference first shows when
         // message 1 fails to open.
         auto initiator = NoiseHandshake::Initiator(server.publicKey(), a);
         auto responder = NoiseHandshake::Responder(server, b);
         return !responder.ReadMessage(*initiator.WriteMessage({})).ok();
       }},
      {"one byte of message 1 altered",
       [] {
         Pair p;
         Bytes first = *p.initiator.WriteMessage(Bytes{'h', 'i'});
         // With a two-byte payload the message has 50 bytes, so this is index 47, inside the
         // 16-byte tag that starts at 34.
         first[first.size() - 3] ^= 1;
         return !p.responder.ReadMessage(first).ok();
       }},
      {"a truncated message",
       [] {
         Pair p;
         Bytes first = *p.initiator.WriteMessage({});
         first.pop_back();
         return !p.responder.ReadMessage(first).ok();
       }},
      {"an all-zero pinned key",
       [] {
         auto initiator = NoiseHandshake::Initiator(KeyPair::PublicKey{}, {});
         return !initiator.WriteMessage({}).ok();
       }},
      {"an ephemeral key of small order",
       [] {
         Pair p;
         // This is exactly the length of a message with an empty payload, so the size gives no
         // reason to refuse it.
         Bytes first(NoiseHandshake::kOverhead, 0);
         first[0] = 1;  // the point of order 4: its shared secret is all zero
         return !p.responder.ReadMessage(first).ok();
       }},
      {"messages out of turn, and nothing after a failure",
       [] {
         Pair p;
         // A responder has to read first. The early write fails, and after that even a genuine
         // message 1 is refused and no keys come out.
         const bool outOfTurn = !p.responder.WriteMessage({}).ok();
         const bool afterFailure = !p.responder.ReadMessage(*p.initiator.WriteMessage({})).ok();
         return outOfTurn && afterFailure && !p.responder.Split().has_value();
       }},
  };
  for (const Case& c : cases) EXPECT_TRUE(c.run()) << c.name;
}

}  // namespace
}  // namespace mj
