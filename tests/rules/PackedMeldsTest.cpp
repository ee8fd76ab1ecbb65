/*
 * Checks how a packed list of melds, sixteen card slots beside four kinds, is walked. The list
 * stores no offsets: a meld starts where the sizes of those before it add up to, so one wrong size
 * shifts whatever follows. Walk copies the iteration into plain values that the tests compare,
 * beside what Find and Whole answer.
 */
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <vector>

#include "rules/PackedMelds.h"

namespace mj {
namespace {

using PM = PackedMelds;

struct Walked {
  std::uint8_t kind;
  std::size_t at;
  std::uint8_t first;
  bool operator==(const Walked&) const = default;
};

std::vector<Walked> Walk(const std::array<std::uint8_t, 16>& cards,
                         const std::array<std::uint8_t, 4>& kinds) {
  std::vector<Walked> out;
  // The card is read back through the walk's own offset, so a wrong offset shows as a wrong card
  // too.
  for (const PM::Meld& m : PM(cards, kinds)) out.push_back({m.kind, m.at, cards[m.at]});
  return out;
}

TEST(PackedMelds, EachMeldStartsWhereTheLastEnded) {
  // A chow (claimed 3, then 2 and 4), a concealed kong, a pong, an exposed kong: 3+4+3+4 cards.
  const std::array<std::uint8_t, 16> cards = {3, 2, 4, 7, 7, 7, 7, 15, 15, 15, 31, 31, 31, 31};
  const std::array<std::uint8_t, 4> kinds = {PM::CHOW, PM::CONCEALED_KONG, PM::PONG,
                                             PM::EXPOSED_KONG};
  // The offsets are running sums: 0, 0 + 3 = 3, 3 + 4 = 7, 7 + 3 = 10.
  EXPECT_EQ(Walk(cards, kinds), (std::vector<Walked>{{PM::CHOW, 0, 3},
                                                     {PM::CONCEALED_KONG, 3, 7},
                                                     {PM::PONG, 7, 15},
                                                     {PM::EXPOSED_KONG, 10, 31}}));
  EXPECT_TRUE(PM(cards, kinds).Whole());
  ASSERT_TRUE(PM(cards, kinds).Find(PM::PONG, 15));
  EXPECT_EQ(PM(cards, kinds).Find(PM::PONG, 15)->index, 2u);
  EXPECT_EQ(PM(cards, kinds).Find(PM::EXPOSED_KONG, 31)->at, 10u);
  EXPECT_FALSE(PM(cards, kinds).Find(PM::PONG, 7));  // a kong of 7, not a pong
}

TEST(PackedMelds, TheWalkStopsAtTheEndOfTheListOrAtWhatIsNoMeld) {
  const std::array<std::uint8_t, 16> cards = {5, 5, 5, 6, 6, 6, 0};
  // A zero kind ends the list, so the pong behind it is not visited; kind 5 also stops the walk
  // but leaves the list not whole. Four kongs have no zero to stop at: 4 x 4 = 16 cards use up
  // both arrays.
  const struct {
    const char* name;
    std::array<std::uint8_t, 4> kinds;
    std::size_t melds;
    bool whole;
  } cases[] = {
      {"no melds", {0, 0, 0, 0}, 0, true},
      {"two, then the end", {PM::PONG, PM::PONG, 0, PM::PONG}, 2, true},
      {"an unknown kind", {PM::PONG, 5, PM::PONG, 0}, 1, false},
      {"four kongs fill the cards", {3, 3, 3, 3}, 4, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(Walk(cards, c.kinds).size(), c.melds);
    EXPECT_EQ(PM(cards, c.kinds).Whole(), c.whole);
  }
}

}  // namespace
}  // namespace mj
