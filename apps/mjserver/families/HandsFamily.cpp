#include "HandsFamily.h"

#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <thread>
#include <utility>

#include "protocol/ServerCode.h"
#include "server/lobby/LobbyRules.h"
#include "server/table/EndRecord.h"

namespace mj::server {
namespace {

using SC = ServerCode;

HandResult ResultOf(const TableHost::Settlement& done) {
  HandResult hand;
  for (std::size_t s = 0; s < 2; ++s) hand.seats[s] = static_cast<AccountId>(done.seats[s]);
  hand.winner = done.outcome.voided ? -1 : done.outcome.winner;
  hand.amount = hand.winner < 0 ? 0 : done.outcome.amount;
  hand.gold = done.config.bigSlam;
  hand.note = done.outcome.voided ? "void: " + done.outcome.voidReason
              : hand.winner < 0   ? std::string("drawn")
                                  : std::string("won");
  return hand;
}

// What a seat that was not at the table at the end is told: at its next login, or with its
// wallet in the lobby.
AwayHand AwayOf(const TableHost::Settlement& done, const HandResult& hand,
                const Result<HandSettled>& settled, std::size_t seat) {
  using R = SC::AwayResult;
  AwayHand away;
  away.gold = hand.gold;
  const std::int64_t paid = settled ? settled->paid : 0;
  if (!settled || done.outcome.voided) {
    away.result = R::kVoid;
  } else if (hand.winner < 0) {
    away.result = R::kDrawn;
  } else if (static_cast<int>(seat) == hand.winner) {
    away.result = R::kWon;
    away.coins = paid;
  } else {
    away.result = R::kLost;
    away.coins = -paid;
  }
  return away;
}

// The wallet update of a seat that left for the lobby, with how its hand ended.
WalletUpdate WalletWithAway(const Wallet& wallet, const AwayHand& away) {
  WalletUpdate update = LobbyRules::WalletRecord(wallet);
  update.away = LobbyRules::AwayRecord(away);
  return update;
}

}  // namespace

HandsFamily::HandsFamily(ServerContext& ctx, const Tournament& tournament, SeatBot::Factory bots,
                         Seeds seeds)
    : ctx_(ctx),
      tournament_(tournament),
      openHands_(ctx.config().dataDir),
      // The tables' seats are held by accounts.
      tables_(TableHost::Sinks{[this](TableHost::Session account, const ParameterTable& event) {
                                 SendTo(account, event);
                               },
                               [this](TableHost::Session account, std::uint8_t code,
                                      TableRefusal why) { Refused(account, code, why); },
                               [this](const TableHost::Settlement& done) { Settle(done); },
                               [this](TableHost::Session account, std::size_t inputs) {
                                 ctx_.Log("account " + std::to_string(account) +
                                          ": back at its hand, snapshot after " +
                                          std::to_string(inputs) + " logged inputs");
                               }},
              std::move(bots), std::move(seeds)) {}

// The sub-code is the table message's code, checked by the table.
void HandsFamily::Register(Operations& operations) {
  operations.Add({SC::Op::kTable, Operations::kAnySub, Operations::kSeated, false, false,
                  StorePurpose::kOther, "table message", [this](Call& c) { OnTable(c); }});
}

void HandsFamily::OnTable(Call& call) {
  const auto holder = static_cast<TableHost::Session>(call.player.account);
  if (!tables_.Present(holder)) {
    return ctx_.Refuse(call.session, SC::Op::kTable, call.sub, ServerMetrics::Refusal::kWrongPlace,
                       "table message while not seated");
  }
  tables_.Operation(holder, call.params, ctx_.NowMs());
}

void HandsFamily::SendTo(TableHost::Session account, const ParameterTable& event) {
  const SessionId session = ctx_.sessions().SessionOf(static_cast<AccountId>(account));
  if (session != 0) ctx_.Send(session, SC::Ev::kTable, event);
}

void HandsFamily::Refused(TableHost::Session account, std::uint8_t code, TableRefusal why) {
  const SessionId session = ctx_.sessions().SessionOf(static_cast<AccountId>(account));
  if (session == 0) return;
  ctx_.Refuse(session, SC::Op::kTable, code, ServerMetrics::TableRefusalOf(why),
              std::string(ToString(why)));
}

void HandsFamily::Open(AccountId first, AccountId second, const TableEngine::Config& config) {
  tables_.Open(first, second, config, ctx_.NowMs());
  WriteOpenHands();
}

void HandsFamily::VoidLastRunsHands() {
  const std::vector<AccountId> ids = openHands_.TakeLastRun();
  for (const AccountId id : ids) {
    if (auto put = ctx_.store().PutAwayHand(id, AwayHand{SC::AwayResult::kVoid, 0, false}); !put) {
      ctx_.StoreFailed(id, "void hand of the last run", put.error().message());
    }
  }
  if (!ids.empty()) {
    ctx_.Log(std::to_string(ids.size()) + " seats of hands the last run left unfinished are void");
  }
}

void HandsFamily::WriteOpenHands() {
  const std::string failed = openHands_.Write(tables_.Holders());
  if (!failed.empty()) ctx_.Log(failed);
}

// The loser pays the amount down to zero at most and the winner receives exactly what was
// paid. The end record and the bet-table events go out only once the transaction is committed,
// so a crash before the commit voids the hand (no coins move) and one after it moved both sides.
void HandsFamily::Settle(const TableHost::Settlement& done) {
  if (done.outcome.voided) {
    ctx_.Log("error: hand void, no coins moved: " + done.outcome.voidReason);
  }
  const HandResult hand = ResultOf(done);
  auto held = std::make_shared<const TableHost::Settlement>(done);
  ctx_.pool().Submit([this, hand, held]() -> WorkerPool::Completion {
    // A busy or briefly failing store gets a few tries before the hand is reported.
    auto settle = [&] {
      return ctx_.metrics().TimeStore(StorePurpose::kSettle,
                                      [&] { return ctx_.store().SettleHand(hand); });
    };
    Result<HandSettled> settled = settle();
    for (int attempt = 1; attempt < 3 && !settled; ++attempt) {
      std::this_thread::sleep_for(std::chrono::milliseconds(100 * attempt));
      settled = settle();
    }
    std::string tournamentError;
    // Silver won at an ordinary table counts towards a running tournament period.
    if (settled && hand.winner >= 0 && !hand.gold && settled->paid > 0) {
      const AccountId winner = hand.seats[static_cast<std::size_t>(hand.winner)];
      if (winner != 0) {
        auto recorded = ctx_.metrics().TimeStore(StorePurpose::kTournament, [&] {
          return tournament_.RecordWin(ctx_.store(), winner, settled->paid, ctx_.NowSeconds());
        });
        if (!recorded) tournamentError = recorded.error().message();
      }
    }
    return [this, hand, held, settled = std::move(settled), tournamentError] {
      if (!tournamentError.empty()) {
        ctx_.Log("tournament winnings not recorded: " + tournamentError);
      }
      FinishHand(*held, hand, settled);
    };
  });
  WriteHandLog(done.log);
  const int winner = hand.winner;
  ctx_.Log("hand ended: " +
           std::string(winner < 0 ? "drawn" : "seat " + std::to_string(winner) + " won ") +
           (winner < 0 ? "" : std::to_string(hand.amount)));
}

void HandsFamily::WriteHandLog(const std::string& text) {
  const std::string path = ctx_.config().dataDir + "/hands/hand-" + std::to_string(ctx_.NowMs()) +
                           "-" + std::to_string(++handsEnded_) + ".log";
  ctx_.pool().Submit([this, path, text]() -> WorkerPool::Completion {
    std::error_code ec;
    std::filesystem::create_directories(std::filesystem::path(path).parent_path(), ec);
    const std::string partial = path + ".part";
    {
      std::ofstream out(partial, std::ios::binary | std::ios::trunc);
      out << text;
      if (!out.flush()) return [this, path] { ctx_.Log("writing " + path + " failed"); };
    }
    std::filesystem::rename(partial, path, ec);
    return nullptr;
  });
}

void HandsFamily::FinishHand(const TableHost::Settlement& done, const HandResult& hand,
                             const Result<HandSettled>& settled) {
  WriteOpenHands();  // settled or void: no longer open
  using H = ServerMetrics::Hand;
  ctx_.metrics().HandFinished(!settled || done.outcome.voided ? H::kVoid
                              : hand.winner < 0               ? H::kDrawn
                                                              : H::kWon);
  if (!settled) {
    // Nothing moved: the transaction did not commit.
    for (std::size_t s = 0; s < 2; ++s) {
      if (hand.seats[s] == 0 || hand.winner < 0) continue;
      const std::int64_t amount = static_cast<int>(s) == hand.winner ? hand.amount : -hand.amount;
      ctx_.StoreFailed(hand.seats[s], "hand settlement of " + std::to_string(amount) + " (void)",
                       settled.error().message());
    }
  } else {
    ctx_.Log("hand " + std::to_string(settled->hand) +
             " settled: " + std::to_string(settled->paid) + " paid");
  }
  // A won hand settled: its end records say what was paid (a void or drawn hand moved nothing).
  const bool paid = settled && hand.winner >= 0;
  for (const TableHost::Message& m : done.held) {
    if (!paid) {
      SendTo(m.to, m.event);
      continue;
    }
    ParameterTable event = m.event;
    EndRecord::SetPaid(event, settled->paid);
    SendTo(m.to, event);
  }
  for (std::size_t s = 0; s < 2; ++s) {
    if (hand.seats[s] == 0) continue;
    const SessionId session = ctx_.sessions().SessionOf(hand.seats[s]);
    SessionRegistry::Player* p = session != 0 ? ctx_.sessions().Find(session) : nullptr;
    if (p != nullptr && settled && settled->wallets[s]) p->wallet = *settled->wallets[s];
    if (p != nullptr && p->place == SessionRegistry::Place::kSeated) {
      // Still at the table: back to the bet table with its wallet.
      betTable_->SendAccess(session, *p, std::nullopt);
      continue;
    }
    // Away at the end: told at the next login; gone to the lobby: told there, with its wallet.
    const AwayHand away = AwayOf(done, hand, settled, s);
    if (p == nullptr) {
      rows_->KeepAwayHand(hand.seats[s], away);
      rows_->Release(hand.seats[s]);  // held for the seat, which is free now
      continue;
    }
    ctx_.Send(session, WalletWithAway(p->wallet, away));
  }
}

}  // namespace mj::server
