/*
 * Registers each metric series once, in the constructor, and keeps a pointer to it in an array
 * indexed by an enum value, a family number or a login code. Recording is then an array lookup and
 * an add, with no search by label. The name tables supply the label text and must stay in step
 * with the enums that index them. Counters and histograms are fed as events happen, while the
 * gauges change only when Publish is called.
 */
#include "ServerMetrics.h"

#include <utility>

#include "server/accounts/LoginReason.h"

namespace mj::server {
namespace {

// Listed in the order of SessionRegistry::Place, because the constructor and Publish both use the
// position as the index. A reordered enum would still compile but would put counts under the wrong
// label.
constexpr const char* kPlaceNames[ServerMetrics::kPlaces] = {"signing_in", "lobby", "bet_table",
                                                             "waiting", "seated"};

// Position i names the Refusal whose value is i, so a new reason goes at the same position in both
// lists.
constexpr const char* kRefusalNames[] = {"bad_request",
                                         "unknown_operation",
                                         "wrong_place",
                                         "busy",
                                         "not_sealed",
                                         "rate_limited",
                                         "registration",
                                         "login",
                                         "store_failed",
                                         "cooling_down",
                                         "stake",
                                         "hand_running",
                                         "not_operator",
                                         "table_malformed",
                                         "table_unknown_move",
                                         "table_hand_over",
                                         "table_wrong_phase",
                                         "table_not_your_turn",
                                         "table_answered_already",
                                         "table_not_offered",
                                         "table_card_not_held",
                                         "table_ready_draws_only",
                                         "table_donden_limit",
                                         "table_other"};
// This compares only the counts, 24 names here; it does not notice two names in swapped positions.
static_assert(std::size(kRefusalNames) == static_cast<std::size_t>(ServerMetrics::Refusal::kCount));

// Indexed by StorePurpose's value; as with the refusals, the assertion below checks the length and
// not the order.
constexpr const char* kStoreNames[] = {"register", "login",  "wallet",  "tournament",
                                       "console",  "settle", "session", "other"};
static_assert(std::size(kStoreNames) == static_cast<std::size_t>(ServerMetrics::Purpose::kCount));

// Follows the order of Hand. The constructor's loop runs to hands_.size(), so a new outcome needs
// its name here too.
constexpr const char* kHandNames[] = {"won", "drawn", "void"};

// The login outcomes: LoginReason's codes, then what a login that is not refused ends in.
constexpr std::size_t kLoggedIn = 15, kReplaced = 16, kAlreadyLive = 17;
// Each code is also the slot of its counter in logins_, which is why the codes must stay clear of
// 15 to 17, the slots of logins that were not refused.
constexpr std::pair<std::uint8_t, const char*> kLoginReasons[] = {
    {LoginReason::kNoAccount, "no_account"},
    {LoginReason::kWrongPassword, "bad_password"},
    {LoginReason::kBadToken, "bad_token"},
    {LoginReason::kTooManyFailures, "rate_limited"},
    {LoginReason::kBadRequest, "bad_request"},
    {LoginReason::kServerFull, "full"},
    {LoginReason::kMaintenance, "maintenance"},
    {LoginReason::kStoreFailure, "store_failed"},
    {LoginReason::kGamesServiceOff, "games_service_off"},
    {LoginReason::kNotSealed, "not_sealed"},
    {LoginReason::kForgedToken, "forged_token"},
    {LoginReason::kWrongAudience, "wrong_audience"},
    {LoginReason::kExpiredToken, "expired_token"},
    {LoginReason::kOtherPlayer, "other_player"}};
static_assert(LoginReason::kOtherPlayer < kLoggedIn, "the login reasons index the outcomes");

}  // namespace

// The switch has no default, so a compiler that warns about unhandled enumerators can point out a
// new TableRefusal. Values without a label of their own leave the switch and count as kTableOther.
ServerMetrics::Refusal ServerMetrics::TableRefusalOf(TableRefusal why) {
  using T = TableRefusal;
  switch (why) {
    case T::kMalformed:
      return Refusal::kTableMalformed;
    case T::kUnknownMove:
      return Refusal::kTableUnknownMove;
    case T::kHandOver:
      return Refusal::kTableHandOver;
    case T::kWrongPhase:
      return Refusal::kTableWrongPhase;
    case T::kNotYourTurn:
      return Refusal::kTableNotYourTurn;
    case T::kAlreadyAnswered:
      return Refusal::kTableAnsweredAlready;
    case T::kNotOffered:
      return Refusal::kTableNotOffered;
    case T::kCardNotHeld:
      return Refusal::kTableCardNotHeld;
    case T::kReadyDrawnOnly:
      return Refusal::kTableReadyDrawsOnly;
    case T::kDondenLimit:
      return Refusal::kTableDondenLimit;
    case T::kNone:
    case T::kNoSuchSeat:
      break;
  }
  return Refusal::kTableOther;
}

// Only reasons that have a general Refusal counterpart are separated; the rest, such as a wrong
// password or a full server, share kLogin. LoginRefused keeps the exact reason in its own counter.
ServerMetrics::Refusal ServerMetrics::RefusalOfLogin(std::uint8_t reason) {
  switch (reason) {
    case LoginReason::kNotSealed:
      return Refusal::kNotSealed;
    case LoginReason::kBadRequest:
      return Refusal::kBadRequest;
    case LoginReason::kTooManyFailures:
      return Refusal::kRateLimited;
    case LoginReason::kStoreFailure:
      return Refusal::kStoreFailed;
    default:
      return Refusal::kLogin;
  }
}

// Fills every slot the recording methods can reach, since they dereference the pointers without a
// null check.
ServerMetrics::ServerMetrics() {
  for (std::size_t i = 0; i < kPlaces; ++i) {
    places_[i] = &registry_.AddGauge("mjserver_sessions", "Sessions connected, by place.",
                                     {{"place", kPlaceNames[i]}});
  }
  tables_ = &registry_.AddGauge("mjserver_tables", "Tables with a hand running.");
  for (std::size_t i = 0; i < hands_.size(); ++i) {
    hands_[i] = &registry_.AddCounter("mjserver_hands_finished_total",
                                      "Hands ended and settled (or void), by outcome.",
                                      {{"outcome", kHandNames[i]}});
  }
  for (std::size_t i = 0; i < operations_.size(); ++i) {
    // Slot 0 is labelled "other" and the rest by their number. Arrived maps codes the same way:
    // code 3 goes to slot 3, code 9 to slot 0.
    operations_[i] = &registry_.AddHistogram(
        "mjserver_operation_seconds",
        "Operations from their arrival on the game thread to their answer, by family (1-7).",
        {{"family", i == 0 ? std::string("other") : std::to_string(i)}});
  }
  for (std::size_t i = 0; i < store_.size(); ++i) {
    store_[i] = &registry_.AddHistogram("mjserver_store_seconds",
                                        "Store work on the worker pool, by what it was for.",
                                        {{"purpose", kStoreNames[i]}});
  }
  for (std::size_t i = 0; i < refusals_.size(); ++i) {
    refusals_[i] =
        &registry_.AddCounter("mjserver_refusals_total", "Operations refused, by reason.",
                              {{"reason", kRefusalNames[i]}});
  }
  // Registers one outcome of the shared login counter and stores it at the given slot.
  auto login = [this](std::size_t at, const char* outcome) {
    logins_[at] = &registry_.AddCounter("mjserver_logins_total", "Logins answered, by outcome.",
                                        {{"outcome", outcome}});
  };
  login(kLoggedIn, "ok");
  login(kReplaced, "replaced");
  login(kAlreadyLive, "already_logged_in");
  for (const auto& [reason, name] : kLoginReasons) login(reason, name);
  // Slot 0 takes the reasons missing from kLoginReasons, so LoginRefused has a counter for any
  // code.
  login(0, "other");
}

// The family indexes the array unchecked, so a Timing should come from Arrived, which keeps it
// within 0 to 7.
void ServerMetrics::Answered(const Timing& timing) {
  operations_[timing.family]->Observe(Clock::now() - timing.start);
}

// The reason is looked up in the list rather than used as an index directly. A code of 200, for
// example, matches no entry, leaves the slot at 0 and counts as "other" instead of reading past
// the 18 slots.
void ServerMetrics::LoginRefused(std::uint8_t reason) {
  std::size_t at = 0;
  for (const auto& [code, name] : kLoginReasons) {
    if (code == reason) at = code;
  }
  logins_[at]->Add();
}

void ServerMetrics::LoggedIn(bool replaced) { logins_[replaced ? kReplaced : kLoggedIn]->Add(); }
void ServerMetrics::AlreadyLoggedIn() { logins_[kAlreadyLive]->Add(); }

// Sets absolute levels, not differences, so each call replaces the last one and the gauges hold
// their values until the next. The session counts must come in the order of kPlaceNames.
void ServerMetrics::Publish(const std::array<std::int64_t, kPlaces>& sessionsByPlace,
                            std::size_t tables) {
  for (std::size_t i = 0; i < kPlaces; ++i) places_[i]->Set(sessionsByPlace[i]);
  tables_->Set(static_cast<std::int64_t>(tables));
}

}  // namespace mj::server
