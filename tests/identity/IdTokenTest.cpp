/*
 * Checks that identity tokens signed from a seed verify with the public key, and that altered,
 * expired, misdirected or badly formed ones are refused with the right reason. A local Base64
 * encoder and decoder open a good token into bytes, so that a test can change one byte and pack it
 * again. The current time is passed to Verify as an argument, which lets the expiry be tested to
 * the second. The last test covers the inputs that Make and SeedFromHex must turn down before any
 * token exists.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "identity/IdToken.h"

namespace mj {
namespace {

// A letter's position is its six-bit value, so the order matters: '-' is 62 and '_' is 63.
constexpr std::string_view kAlphabet =
    "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_";
constexpr std::int64_t kNow = 1'800'000'000;

// URL-safe Base64 without padding, written out here so the tests can build tokens byte by byte.
std::string Encode(const std::vector<std::uint8_t>& bytes) {
  // Bytes enter acc from the right and leave six bits at a time from the top of the unread part;
  // bits counts what is still unread. Older bits stay in acc, and the mask removes them. For {1,
  // 200} the groups are 000000, 011100 and the rest 1000, which gives "Acg".
  std::string out;
  std::uint32_t acc = 0;
  int bits = 0;
  for (std::uint8_t b : bytes) {
    acc = (acc << 8) | b;
    bits += 8;
    while (bits >= 6) {
      bits -= 6;
      out += kAlphabet[(acc >> bits) & 0x3F];
    }
  }
  // Two or four bits can be left over. They are moved to the top of a last group and filled with
  // zeros, as 1000 becomes 100000, 'g'.
  if (bits > 0) out += kAlphabet[(acc << (6 - bits)) & 0x3F];
  return out;
}

// The inverse of Encode, for text made of kAlphabet letters only, since the result of find is used
// unchecked. "Acg" holds 18 bits: two bytes come out and the two filler bits are dropped.
std::vector<std::uint8_t> Decode(std::string_view text) {
  std::vector<std::uint8_t> out;
  std::uint32_t acc = 0;
  int bits = 0;
  for (char c : text) {
    acc = (acc << 6) | static_cast<std::uint32_t>(kAlphabet.find(c));
    bits += 6;
    if (bits >= 8) {
      bits -= 8;
      out.push_back(static_cast<std::uint8_t>(acc >> bits));
    }
  }
  return out;
}

IdToken::Seed SeedOf(std::uint8_t fill) {
  IdToken::Seed s{};
  s.fill(fill);
  return s;
}

IdToken::Claims Sample() { return {"player-42", "小明", "mahjong13", kNow + 600}; }

// A refusal by Make is recorded as a test failure and gives an empty string, so the caller goes on
// without reading a missing value.
std::string MakeOk(const IdToken::Claims& claims, const IdToken::Seed& seed) {
  Result<std::string> t = IdToken::Make(claims, seed);
  EXPECT_TRUE(t) << t.error();
  return t ? *t : std::string();
}

TEST(IdTokenTest, AMadeTokenVerifiesWithThePublicKeyAlone) {
  const IdToken::Seed seed = SeedOf(7);
  const std::string token = MakeOk(Sample(), seed);
  EXPECT_EQ(token.find_first_not_of(kAlphabet), std::string::npos);

  const auto claims =
      IdToken::Verify(token, IdToken::PublicKeyOf(seed), "mahjong13", kNow, "player-42");
  ASSERT_TRUE(claims) << ToString(claims.error());
  EXPECT_EQ(claims->playerId, "player-42");
  EXPECT_EQ(claims->displayName, "小明");
  EXPECT_EQ(claims->audience, "mahjong13");
  EXPECT_EQ(claims->expiresAt, kNow + 600);

  // The last second before the expiry still counts; an empty display name is allowed.
  IdToken::Claims unnamed = Sample();
  unnamed.displayName.clear();
  EXPECT_TRUE(IdToken::Verify(MakeOk(unnamed, seed), IdToken::PublicKeyOf(seed), "mahjong13",
                              kNow + 599, "player-42"));
}

TEST(IdTokenTest, EveryFaultIsOneClearRefusal) {
  const IdToken::Seed seed = SeedOf(7);
  const IdToken::PublicKey key = IdToken::PublicKeyOf(seed);
  const std::string good = MakeOk(Sample(), seed);
  const std::vector<std::uint8_t> bytes = Decode(good);
  // Proves that the local codec reproduces the token exactly. Otherwise the cases below could be
  // refused for a packing error and not for the byte they change.
  ASSERT_EQ(Encode(bytes), good);

  // Works on a copy, so the cases don't affect each other. Index 12 is the first byte of the
  // display name: a version byte, a length byte, the nine bytes of "player-42" and the name's
  // length byte come before it.
  auto withByte = [&](std::size_t at, std::uint8_t value) {
    std::vector<std::uint8_t> b = bytes;
    b.at(at) = value;
    return Encode(b);
  };
  std::string plus = good;
  // '+' stands for 62 in standard Base64, where this alphabet has '-'.
  plus[4] = '+';
  std::vector<std::uint8_t> longer = bytes;
  longer.push_back(0);
  // A body whose identifier length runs past the end, with a signature's worth of bytes after.
  std::vector<std::uint8_t> overrun = {1, 200};
  // The identifier would have to end at byte 202, but there are only 80.
  overrun.resize(80, 'x');

  using R = IdToken::Refusal;
  struct Case {
    const char* name;
    std::string token;
    std::string audience;
    std::int64_t now;
    std::string playerId;
    R expected;
  };
  const std::string aud = "mahjong13";
  const std::string id = "player-42";
  // Apart from its one fault, a row uses the good token, audience, time and player, so the
  // expected refusal can be put down to that fault. The row at exactly kNow + 600 sets the limit:
  // a token is valid only while now is less than expiresAt.
  const std::vector<Case> cases = {
      {"signed by another key", MakeOk(Sample(), SeedOf(8)), aud, kNow, id, R::BadSignature},
      {"display name altered", withByte(12, bytes[12] ^ 0x01), aud, kNow, id, R::BadSignature},
      {"signature altered", withByte(bytes.size() - 1, bytes.back() ^ 0x80), aud, kNow, id,
       R::BadSignature},
      {"wrong audience", good, "other-game", kNow, id, R::WrongAudience},
      {"expired at the second", good, aud, kNow + 600, id, R::Expired},
      {"long expired", good, aud, kNow + 100000, id, R::Expired},
      {"other identifier", good, aud, kNow, "player-43", R::OtherPlayer},
      {"empty", "", aud, kNow, id, R::Malformed},
      {"truncated by one byte", Encode({bytes.begin(), bytes.end() - 1}), aud, kNow, id,
       R::Malformed},
      {"cut in the middle", good.substr(0, good.size() / 2), aud, kNow, id, R::Malformed},
      {"a byte after the signature", Encode(longer), aud, kNow, id, R::Malformed},
      {"oversized", std::string(IdToken::kMaxTextSize + 1, 'A'), aud, kNow, id, R::Malformed},
      {"garbled text", "not a token!", aud, kNow, id, R::Malformed},
      {"padded", good + "=", aud, kNow, id, R::Malformed},
      {"standard Base64 letters", plus, aud, kNow, id, R::Malformed},
      {"other version", withByte(0, 2), aud, kNow, id, R::Malformed},
      {"field length past the end", Encode(overrun), aud, kNow, id, R::Malformed},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto r = IdToken::Verify(c.token, key, c.audience, c.now, c.playerId);
    // Stops the test when a token is accepted, because there is then no error to read. A wrong
    // reason is only recorded, and the remaining cases still run.
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error(), c.expected) << ToString(r.error());
  }
}

TEST(IdTokenTest, MakeAndTheKeyRefuseWhatCouldNotBeVerified) {
  const IdToken::Seed seed = SeedOf(1);
  IdToken::Claims noId = Sample();
  noId.playerId.clear();
  IdToken::Claims longName = Sample();
  longName.displayName.assign(IdToken::kMaxDisplayName + 1, 'n');
  IdToken::Claims noAudience = Sample();
  noAudience.audience.clear();
  for (const IdToken::Claims& c : {noId, longName, noAudience}) {
    EXPECT_FALSE(IdToken::Make(c, seed));
  }

  // 64 digits make 32 bytes, each pair "aa" giving 0xAA.
  const std::string hex(64, 'a');
  ASSERT_TRUE(IdToken::SeedFromHex(hex));
  EXPECT_EQ((*IdToken::SeedFromHex(hex))[0], 0xAA);
  // The length is right and only the last character is no hex digit, so a check of the length
  // alone would let it pass.
  const std::string badDigit = std::string(63, 'a').append("g");
  for (const std::string& bad : {hex.substr(2), hex + "aa", badDigit}) {
    const Result<IdToken::Seed> r = IdToken::SeedFromHex(bad);
    ASSERT_FALSE(r);
    // Each bad input holds a long run of 'a', so a message quoting even part of it would be
    // caught. A seed is secret and must not reach a log through an error.
    EXPECT_EQ(r.error().message().find("aaaa"), std::string::npos);  // no digits echoed
  }
}

}  // namespace
}  // namespace mj
