#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "protocol/CheckMJ13Data.h"
#include "protocol/DondenMJ13Data.h"
#include "protocol/HandSeal.h"
#include "protocol/HandWall.h"
#include "protocol/SeedRandom.h"
#include "rules/Tiers.h"
#include "rules/TimeLimits.h"
#include "server/rules/Hand.h"
#include "server/rules/HandAnalysis.h"
#include "server/rules/HandScore.h"
#include "server/rules/HandScorer.h"
#include "server/rules/WinContext.h"
#include "server/table/TableInput.h"
#include "server/table/TableMoves.h"
#include "server/table/TableSeat.h"
#include "server/table/TableStep.h"
#include "server/table/TableView.h"

namespace mj::server {

// One hand between two seats as pure logic: the state and an input (a seat's table message
// or a timer tick) give the new state and the messages for each seat. No clock, no network:
// the same wall, seed, configuration and inputs give the same hand, message for message.
// Every operation is checked against TableMoves before it is applied.
//
// The deal record carries the commitment to the hand's seed and the end record the seed, under
// the keys and with the wall layout HandSeal documents.
class TableEngine {
 public:
  static constexpr std::uint8_t kSeedKeyStart = HandSeal::kCommitmentKey;
  static constexpr std::uint8_t kSeedKeyEnd = HandSeal::kSeedKey;
  static constexpr std::uint8_t kHiddenCard = TableView::kHiddenCard;

  struct Config {
    std::int32_t stake = 1;
    bool bigSlam = false;
    std::int32_t bigStake = 1;
    std::array<std::int32_t, Tiers::kCount> multipliers = Tiers::kMultipliers;
    int magicPercent = 10;
    bool operator==(const Config&) const = default;
  };

  using Phase = TablePhase;

  struct Outcome {
    int winner = -1;  // -1: a drawn or void hand
    // A win that could not be scored: the hand ends as drawn and no coins move.
    bool voided = false;
    std::string voidReason;
    bool selfDrawn = false;
    std::vector<std::uint8_t> patterns;       // ordinary pattern numbers
    std::vector<std::uint8_t> han;            // han of each
    std::vector<std::uint8_t> limitPatterns;  // limit pattern numbers
    int hanTotal = 0;
    int tier = 0;
    // The stake times the tier's multiplier (Payout::Amount); the settlement takes it from the
    // loser down to zero at most.
    std::int64_t amount = 0;
  };

  // Limits: the client's own limit of each choice plus a grace (TimeLimits), then the default
  // is played. The ready messages have no client limit.
  static constexpr std::int64_t kReadyWaitMs = 30000;
  static constexpr std::int64_t kExchangeMs = TimeLimits::kServerExchangeMs;
  static constexpr std::int64_t kTurnMs = TimeLimits::kServerTurnMs;
  static constexpr std::int64_t kClaimMs = TimeLimits::kServerClaimMs;
  static constexpr std::int64_t kMagicMs = TimeLimits::kServerMagicMs;
  static constexpr std::int64_t kOpportunityMs = TimeLimits::kServerOpportunityMs;
  // After a donden the new holder's turn starts afresh.
  static constexpr std::int64_t kDondenMs = TimeLimits::kServerTurnMs;

  static constexpr int kMaxDondens = 5;

  // The wall the seed makes (HandWall::Draw), then the hand's other draws from the same seed.
  TableEngine(const SeedRandom::Seed& seed, Config config, std::int64_t startMs);
  // A given wall; the hand's other draws (the exchange's reshuffle, the magic choice, the last
  // opportunity's cards) come from `seed`.
  TableEngine(const HandWall& wall, const SeedRandom::Seed& seed, Config config,
              std::int64_t startMs);

  TableStep Apply(const TableInput& input);

  using Scorer = Result<HandScore> (*)(const Hand& hand, const WinContext& context);
  // What a win is paid by: HandScorer::Score unless a test puts one that refuses.
  void SetScorer(Scorer scorer) { scorer_ = scorer; }

  Phase phase() const { return phase_; }
  bool Ended() const { return phase_ == Phase::kEnded; }
  const Outcome& outcome() const { return outcome_; }
  const TableSeat& seat(int s) const { return seats_[static_cast<std::size_t>(s)]; }
  int dealer() const { return dealer_; }
  // The seat whose answer the table waits for (-1 while both may answer).
  int Waiting() const;
  std::int64_t deadline() const { return deadlineMs_; }
  const SeedRandom::Seed& seedValue() const { return seed_; }
  const Config& config() const { return config_; }
  std::size_t LiveLeft() const { return live_.size(); }
  std::vector<std::uint8_t> ShownIndicators() const;
  // The offer the actor answers now (the last check sent).
  const CheckMJ13Data& offer() const { return offer_; }

  // What a seat coming back to the hand is sent, as event 5 tables in order: the snapshot
  // record, then the record of the offer open to it (check, magic or last opportunity). Before
  // the first draw, the deal record itself; nothing before the deal or after the end. The other
  // seat's cards come through the view, so a rejoin shows no more than staying would have.
  std::vector<ParameterTable> Snapshot(int seat, std::int64_t nowMs) const;

 private:
  enum class ClaimKind : std::uint8_t { kDiscard, kRobKong };
  using Out = std::vector<TableMessage>;
  // A decoded operation and the rule it claims to follow.
  struct Move {
    const TableMoveRule* rule = nullptr;
    int seat = 0;
    std::array<std::uint8_t, 3> p{};       // the select record's parameters
    std::array<std::uint8_t, 13> marks{};  // an exchange
    std::uint8_t card = 0;                 // a magic choice
  };

  void Setup(const HandWall& wall);
  TableStep Operation(const TableInput& in);
  TableStep Tick(std::int64_t nowMs);
  Result<Move, TableRefusal> Decode(const TableInput& in) const;
  TableRefusal Check(const Move& m) const;
  void Play(const Move& m, Out& out);
  void ReadyMessage(int s, Out& out);
  void Exchange(int s, const std::array<std::uint8_t, 13>& marks, Out& out);
  void Discard(int s, std::uint8_t card, Out& out);
  void DeclareReady(int s, std::uint8_t card, Out& out);
  void Claim(int s, TableMove move, std::array<std::uint8_t, 3> p, Out& out);
  void Pass(int s, Out& out);
  void Donden(int s, Out& out);
  void Magic(int s, std::uint8_t card, Out& out);
  void Opportunity(int s, Out& out);

  void Deal(Out& out);
  void FinishExchange(Out& out);
  void DoExchange(int s, const std::array<std::uint8_t, 13>& marks, Out& out);
  void Draw(int s, bool replacement, Out& out);
  void GiveCard(int s, std::uint8_t card, bool replacement, Out& out);
  void OfferTurn(int s, Out& out);
  void AfterDiscard(int s, std::uint8_t card, int slot, Out& out);
  void OfferClaim(int claimer, std::uint8_t card, ClaimKind kind, Out& out);
  void DoKong(int s, std::uint8_t option, Out& out);
  void FinishAddedKong(int s, Out& out);
  void RevealIndicator(Out& out);
  void StartOpportunity(int due, Out& out);
  void Win(int s, bool selfDrawn, std::uint8_t winCard, Out& out);
  void EndHand(Out& out);
  void Score(int s, bool selfDrawn, std::uint8_t winCard);

  CheckMJ13Data TurnCheck(int s) const;
  CheckMJ13Data ClaimCheck(int claimer, std::uint8_t card, ClaimKind kind) const;
  bool CanWinWith(int s, std::uint8_t card) const;
  bool CanWinDrawn(int s) const;
  std::vector<std::uint8_t> WaitsOf(int s) const;
  // What seat s sees of the cards out of play: both pools and the other seat's melds.
  HandAnalysis::Seen SeenBy(int s) const;

  void Send(Out& out, int to, std::uint8_t code, ParameterTable record) const;
  ParameterTable DealRecord(int s) const;
  ParameterTable SnapshotRecord(int s, std::int64_t nowMs) const;
  ParameterTable OpenOffer() const;
  DondenMJ13Data::Player Side(const TableView& view, int viewer, int who) const;
  void SendTips(Out& out, int actor, std::uint8_t kind, std::uint8_t card, std::uint8_t pos) const;
  void SendMeld(Out& out, int actor, std::uint8_t action, std::uint8_t took) const;
  bool Revealed() const { return seats_[0].ready || seats_[1].ready; }
  TableView View() const { return TableView(seats_, Revealed()); }
  static int Other(int s) { return 1 - s; }

  SeedRandom::Seed seed_;
  Config config_;
  SeedRandom random_;
  Phase phase_ = Phase::kWaitReady;
  std::int64_t nowMs_ = 0;
  std::int64_t deadlineMs_ = 0;
  std::array<TableSeat, 2> seats_{};
  int dealer_ = 0;
  std::array<std::uint8_t, 2> dice_{1, 1};
  std::array<std::uint8_t, 14> dead_{};
  std::vector<std::uint8_t> live_;  // drawn from the back
  int shownUpper_ = 0;
  int kongs_ = 0;
  std::array<bool, 2> answered_{};  // ready message and exchange, per seat
  std::array<std::array<std::uint8_t, 13>, 2> marks_{};

  // The offer waiting for an answer.
  int actor_ = 0;
  CheckMJ13Data offer_;
  ClaimKind claimKind_ = ClaimKind::kDiscard;
  std::uint8_t claimCard_ = 0;
  std::array<bool, 34> magicList_{};
  std::array<std::uint8_t, 10> opportunityList_{};
  std::uint8_t opportunityHit_ = 3;
  std::array<bool, 2> opportunityDone_{};

  // Hand history for the patterns.
  bool anyClaim_ = false;
  std::array<int, 2> draws_{};
  std::array<int, 2> discards_{};
  std::array<bool, 2> oneShot_{};
  bool replacementDraw_ = false;
  bool lastDiscard_ = false;

  Outcome outcome_;
  HandScore score_;
  Scorer scorer_ = &HandScorer::Score;
};

}  // namespace mj::server
