/*
 * Takes a player from the lobby to the bet table, through the matchmaking queue and into a seat
 * opposite another player or a bot. The handlers that need a wallet work in two steps: the closure
 * given to StoreWork reads the store, and the closure it returns receives the Player, changes the
 * session's state and sends the answer. The player's place records how far they have come, from
 * kBetTable through kQueued to kSeated, and has to change together with the matchmaker's queue.
 * SendAccess comes before a seat request, since it decides the bigSlam flag that the request is
 * judged and queued with.
 */
#include "BetTableFamily.h"

#include <utility>

#include "protocol/BareMessage.h"
#include "protocol/BetTableAccess.h"
#include "protocol/SeatGrant.h"
#include "protocol/SeatRequest.h"
#include "protocol/ServerCode.h"
#include "server/lobby/LobbyRules.h"

namespace mj::server {
namespace {

using SC = ServerCode;
using Place = SessionRegistry::Place;

// The access event (4/1): what the wallet may stake, its coins and the gift event's silver.
mj::BetTableAccess AccessOf(std::int32_t maxBet, bool bigSlam, const Wallet& wallet,
                            std::int64_t giftSilver) {
  return {.maxBet = maxBet,
          .bigSlam = bigSlam,
          .silverCoin = LobbyRules::Clamp32(wallet.silver),
          .goldCoin = LobbyRules::Clamp32(wallet.gold),
          .giftSilverCoin = LobbyRules::Clamp32(giftSilver)};
}

SeatGrant SeatOf(const Wallet& wallet, bool bigSlam) {
  return {.silverCoin = LobbyRules::Clamp32(wallet.silver), .bigSlam = bigSlam};
}

}  // namespace

BetTableFamily::BetTableFamily(ServerContext& ctx, const ConsoleState& console, SeatHolder& seats)
    : ctx_(ctx),
      console_(console),
      seats_(seats),
      stakes_(ctx.config().stakes),
      lobby_(ctx.config().lobby),
      matchmaker_(ctx.config().botWaitMs) {}

void BetTableFamily::Register(Operations& operations) {
  using O = Operations;
  const auto add = [&operations](std::uint8_t sub, O::Places places, const char* what,
                                 O::Table::Handler handler) {
    operations.Add({SC::Op::kBetTable, sub, places, false, false, StorePurpose::kWallet, what,
                    std::move(handler)});
  };
  // The timing is moved out of the call and nullopt left behind, so only the store work reports
  // it.
  add(SC::BetTableOp::kRequestAccess, O::kLobby, "bet-table access",
      [this](Call& c) { SendAccess(c.session, c.player, std::exchange(c.timing, std::nullopt)); });
  add(SC::BetTableOp::kRequestSeat, O::kBetTable, "seat request",
      [this](Call& c) { OnRequestSeat(c); });
  add(SC::BetTableOp::kLeave, O::kBetTable | O::kQueued, "leaving the bet table", [this](Call& c) {
    // The session may be waiting in the queue or still having its wallet read. Remove covers the
    // first case; the place set next covers the second, because OnRequestSeat's answer gives up
    // once the place is no longer kQueued.
    matchmaker_.Remove(c.session);
    c.player.place = Place::kLobby;
  });
  add(SC::BetTableOp::kVideoReward, O::kBetTable | O::kQueued, "bet-table video reward",
      [this](Call& c) { OnVideoReward(c); });
}

void BetTableFamily::SendAccess(SessionId session, Player& p,
                                std::optional<ServerMetrics::Timing> timing) {
  ctx_.StoreWork(session, StorePurpose::kWallet, timing, [this, session, id = p.account] {
    auto account = ctx_.store().FindAccountById(id);
    std::optional<Wallet> wallet;
    if (account && *account) wallet = (*account)->wallet;
    return [this, session, wallet](Player& player) {
      // The place changes only below this check, so a failed read leaves the player where they
      // were.
      if (!wallet) return ctx_.RefuseNoStoreAnswer(session, SC::Op::kBetTable, 1);
      player.wallet = *wallet;
      player.bigSlam = stakes_.BigSlam(*wallet);
      player.place = Place::kBetTable;
      // The gift silver is shown as 0 unless the console has the gift event switched on.
      ctx_.Send(session, AccessOf(stakes_.MaxBet(*wallet), player.bigSlam, *wallet,
                                  console_.giftEvent ? ctx_.config().giftSilver : 0));
    };
  });
}

void BetTableFamily::OnRequestSeat(Call& call) {
  const SessionId session = call.session;
  Player& p = call.player;
  // A seat belongs to the account and outlasts leaving the table, so a player can be back here
  // while their previous hand is still being played.
  if (seats_.Seated(p.account)) {
    return ctx_.Refuse(session, SC::Op::kBetTable, call.sub, ServerMetrics::Refusal::kHandRunning,
                       "seat request while the last hand runs");
  }
  const auto request = SeatRequest::ToData(call.params);
  if (!request) {
    return ctx_.Refuse(session, SC::Op::kBetTable, call.sub, ServerMetrics::Refusal::kBadRequest,
                       "key 1 is not a 32-bit stake");
  }
  // Maintenance is answered with its own message and not as a refusal; the place stays kBetTable.
  if (console_.maintenance) return ctx_.Send(session, BetTableMaintenance{});
  p.place = Place::kQueued;  // no second request while the wallet is read
  ctx_.StoreWork(call, [this, session, id = p.account, stake = request->stake] {
    auto account = ctx_.store().FindAccountById(id);
    std::optional<Wallet> wallet;
    if (account && *account) wallet = (*account)->wallet;
    return [this, session, wallet, stake](Player& player) {
      // The answer may come too late. If the player left during the read, their place is kLobby
      // and the request is dropped; the IsQueued test keeps one session from entering the queue
      // twice.
      if (player.place != Place::kQueued || matchmaker_.IsQueued(session)) return;
      // Undoes the kQueued mark set before the read, so that after either refusal below the player
      // can ask again. Queue sets it anew on success.
      player.place = Place::kBetTable;
      if (!wallet) return ctx_.RefuseNoStoreAnswer(session, SC::Op::kBetTable, 2);
      player.wallet = *wallet;
      // SeatRefusal returns the reason as text, or null when the stake is allowed. It sees the
      // wallet just read, but the bigSlam flag from the last access.
      if (const char* why = stakes_.SeatRefusal(*wallet, stake, player.bigSlam)) {
        return ctx_.Refuse(session, SC::Op::kBetTable, 2, ServerMetrics::Refusal::kStake, why);
      }
      Queue(session, player, stake);
    };
  });
}

// Enqueue either leaves the session waiting or fills pair with two sessions that now sit together.
// Place and stake are stored before pair is looked at, because Tick needs both for a session that
// goes on waiting; for a pair, the loop then moves each session found from kQueued to kSeated.
void BetTableFamily::Queue(SessionId session, Player& player, std::int32_t stake) {
  std::optional<Matchmaker::Pair> pair;
  matchmaker_.Enqueue(session, stake, player.bigSlam, ctx_.NowMs(), &pair);
  player.place = Place::kQueued;
  player.stake = stake;
  if (!pair) return;
  for (const SessionId seated : {pair->first, pair->second}) {
    Player* q = ctx_.sessions().Find(seated);
    if (q == nullptr) continue;
    q->place = Place::kSeated;
    // The grant is sent before the table is opened, so it goes ahead of any table message that
    // opening causes.
    ctx_.Send(seated, SeatOf(q->wallet, q->bigSlam));
  }
  const Player* first = ctx_.sessions().Find(pair->first);
  const Player* second = ctx_.sessions().Find(pair->second);
  if (first != nullptr && second != nullptr) {
    seats_.Open(first->account, second->account, TableConfig(*first, pair->stake, pair->bigSlam));
  }
  ctx_.Log("sessions " + std::to_string(pair->first) + " and " + std::to_string(pair->second) +
           " seated together at stake " + std::to_string(pair->stake) +
           (pair->bigSlam ? " (big slam)" : ""));
}

void BetTableFamily::OnVideoReward(Call& call) {
  ctx_.StoreWork(call, [this, session = call.session, id = call.player.account] {
    auto account = ctx_.store().FindAccountById(id);
    std::optional<Wallet> wallet;
    bool paid = false;
    // Read once, so that the reward and the answer sent to the client are worked out from the same
    // second.
    const std::int64_t now = ctx_.NowSeconds();
    if (account && *account) {
      wallet = (*account)->wallet;
      if (auto reward = lobby_.VideoReward(*wallet, now)) {
        if (auto after = ctx_.ChangeWalletOrReport(id, *reward)) {
          wallet = *after;
          paid = true;
        }
      }
    }
    return [this, session, wallet, paid, now](Player& player) {
      if (!wallet) return ctx_.RefuseNoStoreAnswer(session, SC::Op::kBetTable, 6);
      // The refusal does not end the answer: the client is still sent the wallet's state, paid or
      // not.
      if (!paid) {
        ctx_.Refuse(session, SC::Op::kBetTable, 6, ServerMetrics::Refusal::kCoolingDown,
                    "video reward while cooling down");
      }
      player.wallet = *wallet;
      ctx_.Send(session, LobbyRules::VideoPaid(*wallet, now));
    };
  });
}

TableEngine::Config BetTableFamily::TableConfig(const Player& p, std::int32_t stake,
                                                bool bigSlam) const {
  TableEngine::Config c;
  c.stake = stake;
  c.bigSlam = bigSlam;
  // Whether a stake counts as big depends on the wallet of the player passed in, through its
  // maximum bet.
  c.bigStake = StakeRules::BigBet(stake, stakes_.MaxBet(p.wallet));
  return c;
}

void BetTableFamily::Tick(std::int64_t now) {
  for (const SessionId waiting : matchmaker_.BotsDue(now)) {
    // No person within the wait: a bot takes the other seat.
    Player* p = ctx_.sessions().Find(waiting);
    // The session may have gone or changed place since it was queued, so only one that is still
    // kQueued gets a bot.
    if (p == nullptr || p->place != Place::kQueued) continue;
    // Taken out of the queue before the table opens, so that it can neither be paired with a
    // person nor come due again at the next tick.
    matchmaker_.Remove(waiting);
    p->place = Place::kSeated;
    ctx_.Send(waiting, SeatOf(p->wallet, p->bigSlam));
    // Account 0 stands for the bot's seat; the settlement of a hand passes over seats with that
    // account.
    seats_.Open(p->account, 0, TableConfig(*p, p->stake, p->bigSlam));
    ctx_.Log("session " + std::to_string(waiting) + " seated with a bot at stake " +
             std::to_string(p->stake));
  }
}

}  // namespace mj::server
