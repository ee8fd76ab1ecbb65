/*
 * Turns a complete hand and its win context into the best HandScore. HandScorer::Score asks
 * HandAnalysis for the possible readings; BestPlacement tries each spot the winning card can take
 * in a reading, and a fresh ReadingScore tests the patterns and limits for that spot. Rank picks
 * the winner twice, first among placements and then among readings, and WithFallback runs last
 * because it needs the final choice. Some tests look at the sets of the reading, others at all_,
 * the hand's cards by kind, so the latter also work for shapes without sets.
 */
#include "server/rules/HandScorer.h"

#include <algorithm>
#include <array>
#include <tuple>

#include "protocol/Card.h"
#include "rules/Patterns.h"
#include "server/rules/HandAnalysis.h"
#include "server/rules/Reading.h"

namespace mj::server {

namespace {

using Counts = std::array<std::uint8_t, 34>;

using enum Patterns::Ordinary;
using enum Patterns::Limit;

// A suited code is suit * 10 + number, so these are 2, 3, 4, 6 and 8 of suit 2, plus the green
// dragon.
bool IsGreen(std::uint8_t code) {
  return code == 22 || code == 23 || code == 24 || code == 26 || code == 28 || code == Card::kGreen;
}

// All fourteen (or more, with kongs) cards by kind.
Counts AllCards(const Hand& hand) {
  Counts all = hand.Counts();
  for (const Meld& meld : hand.Melds()) {
    const int index = Card::Index(meld.card);
    if (meld.kind == MeldKind::Chow) {
      for (int i = 0; i < 3; ++i) ++all[index + i];
    } else {
      // A kong adds its fourth card here, so flush, treasure and number-sum tests see more than
      // fourteen cards.
      all[index] += meld.IsKong() ? 4 : 3;
    }
  }
  return all;
}

template <class Pred>
bool AllOf(const Counts& all, Pred pred) {
  for (int i = 0; i < Card::kKinds; ++i) {
    if (all[i] != 0 && !pred(Card::Code(i))) return false;
  }
  return true;
}

template <class Pred>
bool AnyOf(const Counts& all, Pred pred) {
  for (int i = 0; i < Card::kKinds; ++i) {
    if (all[i] != 0 && pred(Card::Code(i))) return true;
  }
  return false;
}

bool SetHasTerminalOrHonour(const Reading::Set& set) {
  if (set.kind != MeldKind::Chow) return Card::IsTerminalOrHonour(set.card);
  // A chow touches a terminal only as 123 or 789, so its low card must be 1 or 7.
  return Card::Number(set.card) == 1 || Card::Number(set.card) == 7;
}

// Where the winning card sits in a reading: the index of the concealed set it completed, or
// -1 for the pair (or no known card). It decides whether a pong counts as concealed on a
// discard win and whether the wait was two-sided.
struct Placement {
  int set = -1;
};

// Does not look at the shape. A default Set is a Pong of card 0, so callers pass real card codes
// and pair the result with a Sets() test where the shape matters.
int PongAt(const Reading& reading, std::uint8_t code) {
  int n = 0;
  for (const Reading::Set& set : reading.sets) {
    if (set.IsPongOrKong() && set.card == code) ++n;
  }
  return n;
}

bool HasChow(const Reading& reading, std::uint8_t low) {
  return std::any_of(reading.sets.begin(), reading.sets.end(), [low](const Reading::Set& s) {
    return s.kind == MeldKind::Chow && s.card == low;
  });
}

// The longest run of pongs of consecutive numbers in one suit.
int LongestPongRun(const Reading& reading) {
  int best = 0;
  for (int suit = 0; suit < 3; ++suit) {
    int run = 0;
    for (int n = 1; n <= 9; ++n) {
      // A missing number resets the run: pongs of 2, 3, 4 and 7 give 1, 2, 3, 0, 0, 1, so best
      // stays 3. Declaring run inside the suit loop stops it carrying over from 9 to the next
      // suit's 1.
      run = PongAt(reading, static_cast<std::uint8_t>(suit * 10 + n)) > 0 ? run + 1 : 0;
      best = std::max(best, run);
    }
  }
  return best;
}

// Pairs of identical chows.
int IdenticalChowPairs(const Reading& reading) {
  // Indexed by raw card code, not kind index. The highest chow starts at 27, so 30 slots are
  // enough.
  std::array<int, 30> chows{};
  for (const Reading::Set& set : reading.sets) {
    if (set.kind == MeldKind::Chow) ++chows[set.card];
  }
  int pairs = 0;
  // Three identical chows make one pair and four make two, since each chow is used once.
  for (int n : chows) pairs += n / 2;
  return pairs;
}

std::uint8_t HanOf(std::uint8_t id) { return Patterns::kOrdinaryRows[id].han; }

// Judges one reading with one placement. It keeps references to the hand, reading and context,
// which must outlive it, and Score() appends to the member lists, so an object is good for a
// single call.
class ReadingScore {
 public:
  ReadingScore(const Hand& hand, const Reading& reading, const WinContext& context,
               Placement placement)
      : hand_(hand),
        reading_(reading),
        context_(context),
        placement_(placement),
        all_(AllCards(hand)) {}

  // The patterns and limits of this placement, without the fallback 推倒胡: whether nothing
  // else scored is known only once every reading and placement has been ranked.
  HandScore Score() {
    Ordinary();
    Limits();
    HandScore score;
    std::sort(limits_.begin(), limits_.end());
    score.limits = limits_;
    // A limit discards the ordinary patterns and the treasure, though Ordinary() has already
    // collected them.
    if (limits_.empty()) {
      std::sort(patterns_.begin(), patterns_.end());
      for (std::uint8_t id : patterns_) score.patterns.push_back({id, HanOf(id)});
      int treasure = 0;
      for (std::uint8_t indicator : context_.indicators) {
        // Each indicator scores separately: two indicators pointing at a card held three times
        // give 6. The count comes from the whole hand, so it is equal for all readings and cannot
        // sway the choice between them.
        if (Card::IsValid(indicator)) treasure += all_[Card::Index(Card::Successor(indicator))];
      }
      if (treasure > 0) {
        // Added after the sort so that the treasure stays last whatever its number.
        score.patterns.push_back({kTreasure, static_cast<std::uint8_t>(treasure)});
      }
    }
    return score;
  }

 private:
  // Guards the use of reading_.sets and the pair. Sets left at their defaults are pongs of card 0,
  // so another shape would otherwise pass for four pongs.
  bool Sets() const { return reading_.shape == Reading::Shape::Sets; }
  void Add(std::uint8_t id) { patterns_.push_back(id); }
  void Limit(std::uint8_t id) { limits_.push_back(id); }

  int CountSets(bool (*pred)(const Reading::Set&)) const {
    if (!Sets()) return 0;
    return static_cast<int>(std::count_if(reading_.sets.begin(), reading_.sets.end(), pred));
  }
  // Three untouched concealed pongs plus one completed by a discard count 3, which is the ordinary
  // pattern; the same hand self-drawn counts 4, which is the limit.
  int ConcealedPongs() const {
    if (!Sets()) return 0;
    int n = 0;
    for (int i = 0; i < 4; ++i) {
      const Reading::Set& set = reading_.sets[i];
      if (set.kind == MeldKind::ConcealedKong) ++n;
      // A pong the discard completed is not concealed.
      if (set.kind == MeldKind::Pong && !set.fromMeld &&
          (context_.selfDrawn || placement_.set != i))
        ++n;
    }
    return n;
  }
  int DragonPongs() const {
    return CountSets(
        [](const Reading::Set& s) { return s.IsPongOrKong() && Card::IsDragon(s.card); });
  }
  int WindPongs() const {
    return CountSets(
        [](const Reading::Set& s) { return s.IsPongOrKong() && Card::IsWind(s.card); });
  }
  bool PairIs(bool (*pred)(std::uint8_t)) const { return Sets() && pred(reading_.pair); }
  // Suits 0..2 used, and whether honours are.
  int SuitsUsed() const {
    // One bit per suit: 1, 2 or 4 means a single suit, 5 means suits 0 and 2, and 0 means honours
    // alone.
    int mask = 0;
    for (int i = 0; i < 27; ++i) {
      if (all_[i] != 0) mask |= 1 << (i / 9);
    }
    return mask;
  }
  bool HasHonour() const { return AnyOf(all_, Card::IsHonour); }

  void Ordinary() {
    const WinContext& c = context_;
    if (c.doubleReady) {
      Add(kDoubleReady);
    } else if (c.ready) {
      Add(kReady);
    }
    if (c.robbedKong) Add(kRobbedKong);
    if (c.oneShot) Add(kOneShot);
    if (c.kongReplacement) Add(kKongBloom);
    if (c.lastDiscard) Add(kLastDiscard);
    if (c.lastDraw) Add(kLastDraw);
    if (c.selfDrawn) Add(kSelfDrawn);

    if (PongAt(reading_, Card::kRed) && Sets()) Add(kRedDragon);
    if (PongAt(reading_, Card::kGreen) && Sets()) Add(kGreenDragon);
    if (PongAt(reading_, Card::kWhite) && Sets()) Add(kWhiteDragon);
    // With four claimed sets only the pair was left to complete. A concealed kong is laid down too
    // but was not taken from the other player, so it does not count.
    if (Sets() && !c.selfDrawn && CountSets([](const Reading::Set& s) {
                                    return s.fromMeld && s.kind != MeldKind::ConcealedKong;
                                  }) == 4)
      Add(kAllClaimed);
    if (AllOf(all_, [](std::uint8_t code) { return !Card::IsTerminalOrHonour(code); }))
      Add(kAllSimples);

    const bool closed = hand_.IsClosed();
    const int chowPairs = Sets() ? IdenticalChowPairs(reading_) : 0;
    if (closed && chowPairs >= 2) {
      Add(kTwoDoubleChows);
    } else if (closed && chowPairs == 1) {
      Add(kOneDoubleChow);
    }
    const int chows = CountSets([](const Reading::Set& s) { return s.kind == MeldKind::Chow; });
    // The order matters: chows == 4 proves the Sets shape before the pair is read and before
    // TwoSidedWait() indexes the sets.
    if (closed && chows == 4 && !Card::IsHonour(reading_.pair) && TwoSidedWait()) Add(kPinfu);
    if (DragonPongs() == 2 && PairIs(Card::IsDragon)) Add(kLittleDragons);
    // Exactly 3, because a run of 4 is the limit kFourStepPongs.
    if (Sets() && LongestPongRun(reading_) == 3) Add(kThreeStepPongs);
    for (int n = 1; n <= 9 && Sets(); ++n) {
      if (PongAt(reading_, static_cast<std::uint8_t>(n)) &&
          PongAt(reading_, static_cast<std::uint8_t>(10 + n)) &&
          PongAt(reading_, static_cast<std::uint8_t>(20 + n))) {
        Add(kThreeColourPongs);
        break;
      }
    }
    if (ConcealedPongs() == 3) Add(kThreeConcealedPongs);
    // Four kongs also land here, as Limits() has no test for them.
    if (CountSets([](const Reading::Set& s) { return s.IsKong(); }) >= 3) Add(kThreeKongs);
    if (reading_.shape == Reading::Shape::SevenPairs) Add(kSevenPairs);
    for (int suit = 0; suit < 3 && Sets(); ++suit) {
      const auto low = static_cast<std::uint8_t>(suit * 10 + 1);
      if (HasChow(reading_, low) && HasChow(reading_, low + 3) && HasChow(reading_, low + 6)) {
        Add(kStraight);
        break;
      }
    }
    // No chow can start above 7, so n stops there.
    for (int n = 1; n <= 7 && Sets(); ++n) {
      if (HasChow(reading_, static_cast<std::uint8_t>(n)) &&
          HasChow(reading_, static_cast<std::uint8_t>(10 + n)) &&
          HasChow(reading_, static_cast<std::uint8_t>(20 + n))) {
        Add(kThreeColourChows);
        break;
      }
    }
    // At least one chow is required, which leaves hands of pongs alone to the terminal and honour
    // tests.
    if (Sets() && chows >= 1 && Card::IsTerminalOrHonour(reading_.pair) &&
        std::all_of(reading_.sets.begin(), reading_.sets.end(), SetHasTerminalOrHonour)) {
      Add(HasHonour() ? kMixedOutside : kPureOutside);
    }
    if (CountSets([](const Reading::Set& s) { return s.IsPongOrKong(); }) == 4) Add(kAllPongs);
    const int suits = SuitsUsed();
    // A mask of 0, all honours, is not a flush here; it is the limit kAllHonours.
    if (suits == 1 || suits == 2 || suits == 4) Add(HasHonour() ? kHalfFlush : kFullFlush);
    // Needs both honours and suited cards, since either kind alone is a limit of its own.
    if (AllOf(all_, Card::IsTerminalOrHonour) && HasHonour() && SuitsUsed() != 0)
      Add(kAllTerminalsHonours);
  }

  // The winning card closed a two-sided wait: the low end of a chow not starting at 7, or the
  // high end of one not starting at 1.
  bool TwoSidedWait() const {
    // Example: 456 won on 4 was held as 56 and also waited on 7, so it passes. 789 won on 7 was
    // held as 89, which only 7 completes, so it fails. A win on the middle card always fails.
    if (placement_.set < 0) return false;
    const Reading::Set& set = reading_.sets[placement_.set];
    if (set.kind != MeldKind::Chow) return false;
    const int low = Card::Number(set.card);
    if (context_.winningCard == set.card) return low != 7;
    if (context_.winningCard == set.card + 2) return low != 1;
    return false;
  }

  // 123, 123, 789, 789 of one suit and a pair of its 5.
  bool TwinDragons() const {
    if (!Sets() || Card::IsHonour(reading_.pair) || Card::Number(reading_.pair) != 5) return false;
    // A pair of 15 gives low 11, so the chows must start at 11 and 17, twice each.
    const auto low = static_cast<std::uint8_t>(reading_.pair - 4);
    int lows = 0, highs = 0;
    for (const Reading::Set& set : reading_.sets) {
      if (set.kind != MeldKind::Chow) return false;
      lows += set.card == low ? 1 : 0;
      highs += set.card == low + 6 ? 1 : 0;
    }
    return lows == 2 && highs == 2;
  }

  // Three chows forming 1 to 9 in one suit and one pong fill all four sets; the pong and the pair
  // must be East and North, either way round.
  bool EastNorthExpress() const {
    if (!Sets() || !hand_.IsClosed() || SuitsUsed() == 0) return false;
    int suit = -1;
    for (int s = 0; s < 3; ++s) {
      const auto low = static_cast<std::uint8_t>(s * 10 + 1);
      if (HasChow(reading_, low) && HasChow(reading_, low + 3) && HasChow(reading_, low + 6))
        suit = s;
    }
    if (suit < 0) return false;
    return (PongAt(reading_, Card::kEast) && reading_.pair == Card::kNorth) ||
           (PongAt(reading_, Card::kNorth) && reading_.pair == Card::kEast);
  }

  // The tests are independent, so several limits can be listed together. The total remains 13, but
  // Rank prefers the score with more of them.
  void Limits() {
    const WinContext& c = context_;
    if (DragonPongs() == 3) Limit(kBigDragons);
    if (WindPongs() == 4) Limit(kBigWinds);
    if (WindPongs() == 3 && PairIs(Card::IsWind)) Limit(kLittleWinds);
    if (ConcealedPongs() == 4) Limit(kFourConcealedPongs);
    if (AllOf(all_, Card::IsHonour)) Limit(kAllHonours);
    if (Sets() && LongestPongRun(reading_) >= 4) Limit(kFourStepPongs);
    if (AllOf(all_, [](std::uint8_t code) {
          return code == 21 || code == 25 || code == 27 || code == 29 || code == Card::kRed;
        }))
      Limit(kRedPeacock);
    if (EastNorthExpress()) Limit(kEastNorthExpress);
    if (TwinDragons()) Limit(kTwinDragons);
    if (Sets() && PongAt(reading_, Card::kEast) && PongAt(reading_, Card::kSouth) &&
        AllOf(all_,
              [](std::uint8_t code) {
                return code == Card::kEast || code == Card::kSouth || Card::Suit(code) == 2;
              }) &&
        (PongAt(reading_, 21) || reading_.pair == 21))
      Limit(kPeacockSouthEast);
    if (Sets() && reading_.pair == Card::kRed &&
        std::all_of(reading_.sets.begin(), reading_.sets.end(), [](const Reading::Set& s) {
          if (s.kind != MeldKind::Chow) return IsGreen(s.card);
          // Only 22, 23, 24 passes as a chow, because the other green numbers are not consecutive.
          return IsGreen(s.card) && IsGreen(s.card + 1) && IsGreen(s.card + 2);
        }))
      Limit(kGreenWithRed);
    if (AllOf(all_, IsGreen)) Limit(kAllGreen);
    if (AllOf(all_, [](std::uint8_t code) { return Card::Suit(code) == 0; })) {
      int sum = 0;
      // Adds up the card numbers. 666, 777, 888, 999 and a pair of 5 give 18 + 21 + 24 + 27 + 10 =
      // 100, just enough.
      for (int i = 0; i < 9; ++i) sum += all_[i] * (i + 1);
      if (sum >= 100) Limit(kMillionStones);
    }
    if (hand_.Melds().empty()) {
      bool wheel = true;
      for (int i = 0; i < Card::kKinds; ++i) {
        const bool inRange = i >= Card::Index(12) && i <= Card::Index(18);
        // Exactly two each of 12 to 18 and nothing else. Comparing counts finds the hand whether
        // it is read as seven pairs or as sets.
        if (all_[i] != (inRange ? 2 : 0)) wheel = false;
      }
      if (wheel) Limit(kBigWheel);
    }
    if (AllOf(all_, [](std::uint8_t code) {
          return !Card::IsHonour(code) && Card::IsTerminalOrHonour(code);
        }))
      Limit(kAllTerminals);
    if (hand_.Melds().empty() && (SuitsUsed() == 1 || SuitsUsed() == 2 || SuitsUsed() == 4) &&
        !HasHonour()) {
      static constexpr std::array<int, 9> kGates = {3, 1, 1, 1, 1, 1, 1, 1, 3};
      const int first = SuitsUsed() == 1 ? 0 : (SuitsUsed() == 2 ? 9 : 18);
      bool gates = true;
      // The gates take 13 cards and the fourteenth may be any card of the suit, hence >= and not
      // ==.
      for (int n = 0; n < 9; ++n) gates = gates && all_[first + n] >= kGates[n];
      if (gates) Limit(kNineGates);
    }
    if (reading_.shape == Reading::Shape::ThirteenOrphans) Limit(kThirteenOrphans);
    if (reading_.shape == Reading::Shape::ThirteenUnrelated) Limit(kThirteenUnrelated);
    if (c.firstDraw && c.selfDrawn) Limit(c.dealer ? kHeavenly : kEarthly);
  }

  const Hand& hand_;
  const Reading& reading_;
  const WinContext& context_;
  Placement placement_;
  Counts all_;
  std::vector<std::uint8_t> patterns_;
  std::vector<std::uint8_t> limits_;
};

// Orders scores: a limit first, then the capped total, the uncapped han, the limits.
auto Rank(const HandScore& score) {
  // The uncapped sum separates hands that both reach the cap: 15 han beats 13 although both total
  // 13. With a limit it is 0, and the number of limits breaks the tie.
  int raw = 0;
  for (const HandScore::Pattern& p : score.patterns) raw += p.han;
  return std::make_tuple(!score.limits.empty(), score.Total(), raw, score.limits.size());
}

// The best placement of the winning card in one reading, without the fallback.
HandScore BestPlacement(const Hand& hand, const Reading& reading, const WinContext& context) {
  // A winning 5 may belong to 345 or to a pair of 5s. The first is a two-sided wait and the second
  // is not, so both are tried.
  std::vector<Placement> placements;
  if (reading.shape == Reading::Shape::Sets) {
    const std::uint8_t w = context.winningCard;
    for (int i = 0; i < 4; ++i) {
      const Reading::Set& set = reading.sets[i];
      // Melds were complete before the win, so the winning card cannot have finished one.
      if (set.fromMeld) continue;
      const bool holds = set.kind == MeldKind::Chow ? Card::Suit(w) == Card::Suit(set.card) &&
                                                          w >= set.card && w <= set.card + 2
                                                    : w == set.card;
      if (holds) placements.push_back({i});
    }
    if (w == reading.pair) placements.push_back({-1});
  }
  // Shapes without sets, and wins with no known card, still need one pass; the default placement
  // is -1.
  if (placements.empty()) placements.push_back({});
  HandScore best;
  bool first = true;
  for (const Placement& placement : placements) {
    HandScore score = ReadingScore(hand, reading, context, placement).Score();
    if (first || Rank(score) > Rank(best)) best = std::move(score);
    first = false;
  }
  return best;
}

// 推倒胡 when the chosen score holds no limit and no ordinary pattern (the treasure aside).
// Ranked without it, a score with any ordinary pattern beats one with none, so it is never
// listed beside a reading that scores one.
HandScore WithFallback(HandScore score) {
  if (!score.limits.empty()) return score;
  // Also true for an empty list, so a hand that scored nothing gets the fallback too.
  const bool none = std::all_of(score.patterns.begin(), score.patterns.end(),
                                [](const HandScore::Pattern& p) { return p.id == kTreasure; });
  // Goes in front to keep the treasure last. Its han counts in the total from here on.
  if (none) score.patterns.insert(score.patterns.begin(), {kPingHu, HanOf(kPingHu)});
  return score;
}

}  // namespace

Result<HandScore> HandScorer::Score(const Hand& hand, const WinContext& context) {
  // A winning card of 0 means none is known, and the check is skipped.
  if (context.winningCard != 0 && hand.Count(context.winningCard) == 0)
    return Error("the winning card is not in the hand");
  const std::vector<Reading> readings = HandAnalysis::Readings(hand, context.firstDraw);
  if (readings.empty()) return Error("the hand is not complete");
  HandScore best;
  bool first = true;
  for (const Reading& reading : readings) {
    HandScore score = BestPlacement(hand, reading, context);
    // Strictly greater, so on equal rank the earlier reading stays and the order of the readings
    // decides which patterns are listed.
    if (first || Rank(score) > Rank(best)) best = std::move(score);
    first = false;
  }
  return WithFallback(std::move(best));
}

}  // namespace mj::server
