#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <random>
#include <string>

#include "AccountFile.h"
#include "LoadOptions.h"
#include "LoadPlayer.h"
#include "LoadStats.h"
#include "net/NetService.h"
#include "protocol/LoginReply.h"
#include "wire/ParameterTable.h"

namespace mj::load {

using LoadClock = std::chrono::steady_clock;

// What every client of a run shares.
struct ClientEnv {
  const LoadOptions* options = nullptr;
  LoadStats* stats = nullptr;
  LoadClock::time_point start{};
  // The server for a client's n-th sign-in (through the web host when there is one).
  std::function<Result<ServerTarget>(int client, int attempt)> pickServer;
  // A line a person would read (what the client shows), rate-limited by the caller.
  std::function<void(const std::string&)> say;
  // Test seam: sees every event before the client handles it, may change it, and says how
  // many times it is delivered (0 drops it, 2 delivers it twice).
  std::function<int(int client, std::uint8_t code, ParameterTable& params)> tap;
};

// One headless player on the client's own link (NetService, the Noise handshake): it registers
// a device account or signs in with a stored one, asks for the bet table, takes a seat at the
// stake and plays hands with LoadPlayer, one table operation per interval, until stopped. It
// checks every answer against what it asked and its wallet after each hand against the end
// record. Not thread-safe: one thread steps it.
class LoadClient {
 public:
  LoadClient(int index, LoadAccount& account, const ClientEnv& env);
  ~LoadClient();
  LoadClient(const LoadClient&) = delete;
  LoadClient& operator=(const LoadClient&) = delete;

  // Services the link and does what is due.
  void Step(LoadClock::time_point now);
  // Leaves: disconnects the link. Done() once it is closed.
  void Stop();
  bool Done() const { return phase_ == Phase::kDone; }

 private:
  enum class Phase : std::uint8_t { kIdle, kConnecting, kSigningIn, kLobby, kSeated, kDone };
  enum class Await : std::uint8_t { kRegister, kLogin, kAccess, kSeat, kTable };
  struct Awaiting {
    Await what;
    LoadClock::time_point sent;
    bool timed;
  };
  struct Queued {
    std::uint8_t code;
    ParameterTable params;
    Await what;
    bool timed;
    LoadClock::time_point at;
  };

  void Connect(LoadClock::time_point now);
  void OnLink(bool up);
  void OnEvent(std::uint8_t code, const ParameterTable& params);
  void Handle(std::uint8_t code, const ParameterTable& params);
  void OnRegister(const ParameterTable& params);
  void OnLogin(const ParameterTable& params);
  void SignedIn(const LoginReply& reply);
  void OnBetTable(const ParameterTable& params);
  void OnTable(const ParameterTable& params);
  // Whether the event answers what is awaited; a second answer is counted as duplicated.
  bool Answers(Await what);
  void SendNow(std::uint8_t code, const ParameterTable& params, bool sealed, Await what,
               bool timed);
  // A table operation or seat request, sent one interval after the last one.
  void Pace(std::uint8_t code, ParameterTable params, Await what, bool timed);
  void Retry(const char* kind);
  void Count(const std::string& kind, const std::string& detail = {});
  void LeftSeat();

  const int index_;
  LoadAccount& account_;
  const ClientEnv& env_;
  NetService net_;
  std::shared_ptr<NetService::ConnectEventHandler> onLink_;
  std::shared_ptr<NetService::EventHandler> onEvent_;
  std::minstd_rand random_;
  LoadPlayer player_;

  Phase phase_ = Phase::kIdle;
  bool stopping_ = false;
  bool linkUp_ = false;
  bool signedIn_ = false;
  bool everSignedIn_ = false;
  bool retrying_ = false;  // the link is closed on purpose, to sign in again later
  int attempts_ = 0;
  int failures_ = 0;  // in a row, for the back-off
  LoadClock::time_point now_{};
  LoadClock::time_point connectAt_{};
  LoadClock::time_point lastPaced_{};
  std::optional<Awaiting> awaiting_;
  std::optional<Queued> queued_;

  // The accounting: the wallet last seen, the wallet when the hand began, what its end said.
  std::optional<std::int64_t> wallet_;
  std::int64_t handBefore_ = 0;
  std::int64_t handNet_ = 0;
  std::int32_t stake_ = 1;
  bool goldTable_ = false;
  bool seated_ = false;
  bool handRunning_ = false;
  bool endSeen_ = false;      // the release (4/1 with the wallet) is due
  bool outcomeLost_ = false;  // the link dropped mid-hand: its end was not seen
};

}  // namespace mj::load
