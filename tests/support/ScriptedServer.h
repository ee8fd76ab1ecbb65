#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "net/ClientPeer.h"
#include "net/NetService.h"
#include "net/ServerHost.h"
#include "support/ExpectedOperation.h"
#include "support/ServerScript.h"
#include "wire/ParameterTable.h"

namespace mj::test {

// A game server on 127.0.0.1 (an ephemeral port, the real ServerHost and handshake) that plays
// a ServerScript to one client. The test calls Step() once per frame of its own loop, next to
// the client's pump; there is no thread, so a run is the same every time.
//
// The script starts on the frame the client's handshake completes. Events go out as soon as the
// step before them is through. An expectation compares each operation as it arrives; it fails
// on one that is neither it nor allowed (Allow), and when its limit of frames passes with
// nothing. An operation during a Wait, or after the script's end, fails unless allowed. The
// first failure stops the script: what follows it would only repeat the fault. Failures go to
// the handler, by default ADD_FAILURE.
class ScriptedServer {
 public:
  struct Operation {
    std::uint8_t code = 0;
    ParameterTable params;
    bool encrypted = false;           // sent with SendE
    std::uint64_t frame = 0;          // the Step() that took it in
    std::optional<std::size_t> step;  // the expectation it met; none when allowed as extra
  };
  using FailureHandler = std::function<void(const std::string& message)>;

  // Frames the client has to finish its handshake, counted from the first Step().
  static constexpr int kDefaultConnectLimitFrames = 1000;

  explicit ScriptedServer(ServerScript script, ServerHostSettings settings = {});
  ~ScriptedServer();
  ScriptedServer(const ScriptedServer&) = delete;
  ScriptedServer& operator=(const ScriptedServer&) = delete;

  // What the client's NetService::SetPeerSettings needs: the server's key, pinned.
  ClientPeerSettings ClientSettings() const;
  std::uint16_t Port() const;

  // An operation the client may send at any point without failing the script (the ready
  // message, say); it is recorded and otherwise passed over.
  void Allow(ExpectedOperation extra);
  void SetFailureHandler(FailureHandler handler);
  void SetConnectLimit(int frames) { connectLimitFrames_ = frames; }

  // Connects a client's connection service to this server as the sign-in scene leaves it,
  // stepping both until the handshake is through; false when it is not within maxFrames.
  bool ConnectClient(NetService& client, int maxFrames = kDefaultConnectLimitFrames);

  // One frame: takes in what the client sent, then plays the script as far as it can go.
  void Step();
  // Steps the server and then `clientFrame` until the script is done or has failed; a script
  // still running after maxFrames fails. True when done.
  bool RunUntilDone(const std::function<void()>& clientFrame, int maxFrames = 10000);

  // Every step played, no failure.
  bool Done() const { return failures_.empty() && next_ == steps_.size() && started_; }
  bool Failed() const { return !failures_.empty(); }
  const std::vector<std::string>& Failures() const { return failures_; }
  // Everything the client sent, in order of arrival.
  const std::vector<Operation>& Received() const { return received_; }
  // The index of the step being played (Steps().size() at the end).
  std::size_t CurrentStep() const { return next_; }
  std::uint64_t Frame() const { return frame_; }
  bool ClientConnected() const { return session_.has_value() && !clientGone_; }

 private:
  class Listener;

  void Advance();
  void NextStep();
  bool IsAllowed(const Operation& op) const;
  // Judges the operations taken in during the current step; false when the script stopped.
  bool SilentOrAllowed(const char* while_);
  void Fail(const std::string& what);
  void FailStep(const std::string& what);
  std::string Print(const Operation& op) const;

  std::vector<ScriptStep> steps_;
  std::unique_ptr<Listener> listener_;
  std::unique_ptr<ServerHost> host_;
  std::vector<ExpectedOperation> allowed_;
  FailureHandler onFailure_;
  int connectLimitFrames_ = kDefaultConnectLimitFrames;

  std::optional<SessionId> session_;
  bool clientGone_ = false;
  bool dropped_ = false;
  bool started_ = false;
  std::size_t next_ = 0;
  std::uint64_t frame_ = 0;
  std::uint64_t stepStart_ = 0;
  std::vector<Operation> received_;
  std::deque<std::size_t> pending_;  // indexes into received_, not yet judged
  std::vector<std::string> failures_;
};

}  // namespace mj::test
