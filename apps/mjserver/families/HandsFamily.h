#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "BetTableAccess.h"
#include "OpenHandsFile.h"
#include "Operations.h"
#include "SeatHolder.h"
#include "ServerContext.h"
#include "SessionRows.h"
#include "server/table/SeatBot.h"
#include "server/table/TableHost.h"
#include "server/table/TableRefusal.h"
#include "server/tournament/Tournament.h"

namespace mj::server {

// The hands (5): the tables in play (TableHost, seats held by accounts), their messages, the
// settlement of each hand with its retries, the hand logs under <data_dir>/hands, the open-hands
// file and the void hands of the last run, and a seat's rejoin.
class HandsFamily : public SeatHolder {
 public:
  using Seeds = std::function<SeedRandom::Seed()>;

  HandsFamily(ServerContext& ctx, const Tournament& tournament, SeatBot::Factory bots, Seeds seeds);
  // Where a hand's end sends its players: at the table, back to the bet table; away, to the
  // store for their next login, their session rows then free.
  void Connect(SessionRows& rows, BetTableAccess& betTable) {
    rows_ = &rows;
    betTable_ = &betTable;
  }

  void Register(Operations& operations);
  // The accounts of the hands a previous run left running: those hands are void (no coins
  // moved, as nothing is settled before its end), and each account is told so at its next
  // login. On the game thread, before serving.
  void VoidLastRunsHands();
  void Tick(std::int64_t nowMs) { tables_.Tick(nowMs); }
  std::size_t Tables() const { return tables_.Tables(); }

  // SeatHolder
  void Open(AccountId first, AccountId second, const TableEngine::Config& config) override;
  bool Seated(AccountId account) const override { return tables_.Seated(account); }
  const TableEngine::Config* Rejoin(AccountId account) override { return tables_.Rejoin(account); }
  void Leave(AccountId account) override { tables_.Leave(account); }

 private:
  void OnTable(Call& call);
  void SendTo(TableHost::Session account, const ParameterTable& event);
  void Refused(TableHost::Session account, std::uint8_t code, TableRefusal why);
  // Settles by account, both seats in one transaction, on the pool; FinishHand once it commits
  // (or is given up).
  void Settle(const TableHost::Settlement& done);
  void FinishHand(const TableHost::Settlement& done, const HandResult& hand,
                  const Result<HandSettled>& settled);
  // The hand's log, for mjserver replay; written off the game thread.
  void WriteHandLog(const std::string& text);
  void WriteOpenHands();

  ServerContext& ctx_;
  const Tournament& tournament_;
  SessionRows* rows_ = nullptr;
  BetTableAccess* betTable_ = nullptr;
  OpenHandsFile openHands_;
  TableHost tables_;
  std::uint64_t handsEnded_ = 0;
};

}  // namespace mj::server
