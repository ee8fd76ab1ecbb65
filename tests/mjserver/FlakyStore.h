/*
 * Wraps a real SQLite store so that a test can make chosen calls fail. Each store operation first
 * passes its own name to one shared gate, which counts the call and decides whether to answer an
 * error or forward the arguments unchanged to the wrapped store. Tests arm failures and read
 * counts by the same names, so those strings must match the method names exactly. A failure is
 * decided before the wrapped store is reached, so it leaves the database as it was.
 */
#pragma once

#include <map>
#include <memory>
#include <mutex>
#include <string>

#include "server/store/SqliteStore.h"

namespace mj::test {

// The SQLite store with failures on demand: a call told to fail n times answers an error that
// many times, then works again. Counts every call by name. Safe from several threads, as the
// store is.
class FlakyStore final : public server::Store {
 public:
  // Takes sole ownership of the store. The pointer must not be null, since forwarding dereferences
  // it without a check.
  explicit FlakyStore(std::unique_ptr<server::SqliteStore> inner) : inner_(std::move(inner)) {}

  // Sets the remaining failures rather than adding to them: Fail("Audit", 3) followed by
  // Fail("Audit", 1) leaves one failure, and 0 cancels what is left. A misspelled name is accepted
  // quietly and makes nothing fail.
  void Fail(const std::string& call, int times = 1) {
    std::lock_guard lock(mutex_);
    failing_[call] = times;
  }
  // Includes the calls that were made to fail. A name not called yet, or misspelled, gives 0.
  int Calls(const std::string& call) const {
    std::lock_guard lock(mutex_);
    const auto it = calls_.find(call);
    return it == calls_.end() ? 0 : it->second;
  }
  // Direct access for test setup: calls made through it are neither counted nor failed, so they
  // don't use up an armed failure. The reference is valid only while this object lives.
  server::SqliteStore& inner() { return *inner_; }

  using Id = server::AccountId;
  Result<std::optional<server::Account>> FindAccount(const std::string& name) override {
    // The name is repeated by hand in each override; a copied one left unchanged would count and
    // fail under the wrong operation.
    if (Failing("FindAccount")) return Down();
    return inner_->FindAccount(name);
  }
  Result<std::optional<server::Account>> FindAccountById(Id id) override {
    if (Failing("FindAccountById")) return Down();
    return inner_->FindAccountById(id);
  }
  Result<server::Account> CreateAccount(const server::Account& a) override {
    if (Failing("CreateAccount")) return Down();
    return inner_->CreateAccount(a);
  }
  Result<void> SetOperator(const std::string& name, bool on) override {
    if (Failing("SetOperator")) return Down();
    return inner_->SetOperator(name, on);
  }
  Result<void> SetPasswordHash(Id id, const std::string& hash) override {
    if (Failing("SetPasswordHash")) return Down();
    return inner_->SetPasswordHash(id, hash);
  }
  Result<server::Wallet> ChangeWallet(Id id, const server::WalletChange& change) override {
    if (Failing("ChangeWallet")) return Down();
    return inner_->ChangeWallet(id, change);
  }
  Result<server::HandSettled> SettleHand(const server::HandResult& hand) override {
    // The injected error means the hand was not settled at all; it does not imitate a settlement
    // that was stored but whose answer got lost.
    if (Failing("SettleHand")) return Down();
    return inner_->SettleHand(hand);
  }
  Result<bool> ClaimSession(Id id, const std::string& server, std::int64_t now,
                            std::int64_t staleBefore) override {
    // An injected failure is an error result, distinct from a successful answer of false.
    if (Failing("ClaimSession")) return Down();
    return inner_->ClaimSession(id, server, now, staleBefore);
  }
  Result<void> ReleaseSession(Id id, const std::string& server) override {
    if (Failing("ReleaseSession")) return Down();
    return inner_->ReleaseSession(id, server);
  }
  Result<void> Heartbeat(const std::string& server, std::int64_t now) override {
    if (Failing("Heartbeat")) return Down();
    return inner_->Heartbeat(server, now);
  }
  Result<void> ReleaseServerSessions(const std::string& server) override {
    if (Failing("ReleaseServerSessions")) return Down();
    return inner_->ReleaseServerSessions(server);
  }
  Result<void> AnnounceServer(const server::ServerRow& row) override {
    if (Failing("AnnounceServer")) return Down();
    return inner_->AnnounceServer(row);
  }
  Result<std::vector<server::ServerRow>> LiveServers(std::int64_t staleBefore) override {
    if (Failing("LiveServers")) return Down();
    return inner_->LiveServers(staleBefore);
  }
  Result<void> PutAwayHand(Id id, const server::AwayHand& hand) override {
    if (Failing("PutAwayHand")) return Down();
    return inner_->PutAwayHand(id, hand);
  }
  Result<std::optional<server::AwayHand>> TakeAwayHand(Id id) override {
    if (Failing("TakeAwayHand")) return Down();
    return inner_->TakeAwayHand(id);
  }
  Result<bool> JoinPeriod(std::int64_t period, Id id, const std::string& nickname) override {
    if (Failing("JoinPeriod")) return Down();
    return inner_->JoinPeriod(period, id, nickname);
  }
  Result<void> AddPeriodWinnings(std::int64_t period, Id id, std::int64_t coins) override {
    if (Failing("AddPeriodWinnings")) return Down();
    return inner_->AddPeriodWinnings(period, id, coins);
  }
  Result<std::vector<server::RankingRow>> Ranking(std::int64_t period) override {
    if (Failing("Ranking")) return Down();
    return inner_->Ranking(period);
  }
  Result<bool> ClaimPeriodAward(std::int64_t period, Id id, std::int64_t gems) override {
    if (Failing("ClaimPeriodAward")) return Down();
    return inner_->ClaimPeriodAward(period, id, gems);
  }
  Result<bool> QueueSeat(const server::SeatWait& wait, std::int64_t now,
                         std::int64_t staleBefore) override {
    if (Failing("QueueSeat")) return Down();
    return inner_->QueueSeat(wait, now, staleBefore);
  }
  Result<void> LeaveSeatQueue(Id id, const std::string& server) override {
    if (Failing("LeaveSeatQueue")) return Down();
    return inner_->LeaveSeatQueue(id, server);
  }
  Result<std::optional<std::array<server::SeatWait, 2>>> TakeSeatPair(const std::string& server,
                                                                      std::int32_t stake,
                                                                      bool bigSlam) override {
    // Failing here takes nobody out of the queue, so a later call can still find the same pair.
    if (Failing("TakeSeatPair")) return Down();
    return inner_->TakeSeatPair(server, stake, bigSlam);
  }
  Result<void> Audit(Id id, const std::string& what) override {
    if (Failing("Audit")) return Down();
    return inner_->Audit(id, what);
  }
  Result<std::vector<std::string>> AuditOf(Id id) override {
    if (Failing("AuditOf")) return Down();
    return inner_->AuditOf(id);
  }
  Result<server::LedgerRows> ReadLedger() override {
    if (Failing("ReadLedger")) return Down();
    return inner_->ReadLedger();
  }
  Result<std::int64_t> SettledHands() override {
    if (Failing("SettledHands")) return Down();
    return inner_->SettledHands();
  }

 private:
  static Error Down() { return Error("the store is down"); }
  // Counting and using up a failure happen under one lock, so two threads can't both spend the
  // last one. The lock is released on return, before the wrapped store is called, so store work is
  // not serialized here. After Fail("SettleHand", 2), the first call lowers 2 to 1 and fails, the
  // second lowers 1 to 0 and fails, and the third passes; Calls then gives 3.
  bool Failing(const char* call) {
    std::lock_guard lock(mutex_);
    ++calls_[call];
    auto it = failing_.find(call);
    // An entry used up stays in the map at zero, so zero must count as not failing, just like no
    // entry.
    if (it == failing_.end() || it->second == 0) return false;
    --it->second;
    return true;
  }

  std::unique_ptr<server::SqliteStore> inner_;
  // Guards both maps; mutable so that the const Calls can lock it.
  mutable std::mutex mutex_;
  // Failures still to come, by call name.
  std::map<std::string, int> failing_;
  std::map<std::string, int> calls_;
};

}  // namespace mj::test
