/*
 * Plays a list of steps to one client, driven by the test's frame loop. Servicing the host calls
 * the Listener, which records operations in received_ and queues their indexes in pending_;
 * Advance then judges that queue against the current step and moves on as far as it can within the
 * same frame. Limits and waits are counted in Step() calls from stepStart_, not in clock time.
 * Once failures_ holds an entry, Advance just empties the queue, while the host is still serviced.
 */
#include "support/ScriptedServer.h"

#include <gtest/gtest.h>

#include <utility>

#include "support/TableText.h"

namespace mj::test {

class ScriptedServer::Listener : public ServerListener {
 public:
  explicit Listener(ScriptedServer& server) : server_(server) {}

  void OnPeerConnected(SessionId session) override {
    // session_ is never cleared, so a client that comes back after leaving counts as a second one
    // too.
    if (server_.session_) {
      server_.Fail("a second client connected; a script plays to one");
      return;
    }
    server_.session_ = session;
    server_.started_ = true;
    // The first step's frames count from the connection: with a client in at frame 40, an opening
    // wait of 20 ends at frame 60.
    server_.stepStart_ = server_.frame_;
  }
  void OnOperation(SessionId session, std::uint8_t code, const ParameterTable& params,
                   bool encrypted) override {
    // Passes over operations from a refused second client, which the script must not judge.
    if (session != server_.session_) return;
    server_.received_.push_back({code, params, encrypted, server_.frame_, std::nullopt});
    // An index stays valid when received_ grows and reallocates; a pointer would not.
    server_.pending_.push_back(server_.received_.size() - 1);
  }
  void OnPeerDisconnected(SessionId session) override {
    if (session == server_.session_) server_.clientGone_ = true;
  }

 private:
  ScriptedServer& server_;
};

// onFailure_ is set before the body runs, because a host that cannot start already reports through
// Fail; that report comes too early for SetFailureHandler to redirect it.
ScriptedServer::ScriptedServer(ServerScript script, ServerHostSettings settings)
    : steps_(script.Steps()),
      listener_(std::make_unique<Listener>(*this)),
      onFailure_([](const std::string& message) { ADD_FAILURE() << message; }) {
  auto created = ServerHost::Create(std::move(settings), *listener_);
  if (created) {
    host_ = std::move(created).value();
  } else {
    Fail("the server host could not start: " + std::string(ToString(created.error())));
  }
}

// Defined here because unique_ptr needs the complete Listener to destroy it, and the header merely
// declares that class.
ScriptedServer::~ScriptedServer() = default;

ClientPeerSettings ScriptedServer::ClientSettings() const {
  ClientPeerSettings settings;
  if (host_) settings.serverPublicKey = host_->PublicKey();
  return settings;
}

std::uint16_t ScriptedServer::Port() const { return host_ ? host_->Port() : 0; }

// Step() also plays the script, so its first events may be on their way before this returns.
bool ScriptedServer::ConnectClient(NetService& client, int maxFrames) {
  client.SetPeerSettings(ClientSettings());
  if (!client.Connect("127.0.0.1", Port(), "ZUServer")) return false;
  for (int i = 0; i < maxFrames && !client.ServerConnect(); ++i) {
    Step();
    client.Service();
  }
  return client.ServerConnect();
}

void ScriptedServer::Allow(ExpectedOperation extra) { allowed_.push_back(std::move(extra)); }

void ScriptedServer::SetFailureHandler(FailureHandler handler) { onFailure_ = std::move(handler); }

// The frame number rises first, so operations carry the frame that took them in, and Advance runs
// last, so they are judged in that same frame. Advance uses host_ unchecked: a missing host has
// already recorded a failure.
void ScriptedServer::Step() {
  ++frame_;
  if (host_) host_->Service(0);
  Advance();
}

bool ScriptedServer::RunUntilDone(const std::function<void()>& clientFrame, int maxFrames) {
  for (int i = 0; i < maxFrames && !Done() && !Failed(); ++i) {
    Step();
    if (clientFrame) clientFrame();
  }
  if (!Done() && !Failed()) {
    FailStep("the script is still running after " + std::to_string(maxFrames) + " frames");
  }
  return Done();
}

void ScriptedServer::Advance() {
  if (Failed()) {
    pending_.clear();
    return;
  }
  if (!started_) {
    // Tested after the host was serviced, so a handshake that completes on the last permitted
    // frame still counts.
    if (frame_ >= static_cast<std::uint64_t>(connectLimitFrames_)) {
      Fail("no client finished its handshake within " + std::to_string(connectLimitFrames_) +
           " frames");
    }
    return;
  }
  // Loops because several steps can pass in one frame: two sends followed by an expectation all
  // get their turn in a single Step().
  while (!Failed()) {
    if (next_ == steps_.size()) {
      SilentOrAllowed("after the script's end");
      return;
    }
    const ScriptStep& step = steps_[next_];
    switch (step.kind) {
      case ScriptStep::Kind::kSend:
        if (!host_->SendEvent(*session_, step.code, step.params)) {
          FailStep(clientGone_ ? "the client has left" : "the event could not be sent");
          return;
        }
        NextStep();
        break;
      case ScriptStep::Kind::kDrop:
        host_->Drop(*session_);
        dropped_ = true;
        NextStep();
        break;
      case ScriptStep::Kind::kWait:
        // Judged before the time, so an unexpected operation on the wait's last frame still fails
        // it.
        if (!SilentOrAllowed("during the wait")) return;
        if (frame_ - stepStart_ < static_cast<std::uint64_t>(step.frames)) return;
        NextStep();
        break;
      case ScriptStep::Kind::kExpect: {
        bool met = false;
        // Stops at the first match and leaves the rest queued, so two answers arriving in one
        // frame can meet two successive expectations.
        while (!pending_.empty() && !met) {
          Operation& op = received_[pending_.front()];
          pending_.pop_front();
          const auto mismatch = step.expected->Mismatch(op.code, op.params);
          if (!mismatch) {
            op.step = next_;
            met = true;
          } else if (!IsAllowed(op)) {
            FailStep("received " + Print(op) + ": " + *mismatch);
            return;
          }
        }
        if (met) {
          NextStep();
          break;
        }
        // Looked at after the queue is drained, so an operation sent just before the client left
        // can still meet the step.
        if (clientGone_) {
          FailStep(dropped_ ? "the client was dropped before it" : "the client left");
          return;
        }
        if (frame_ - stepStart_ >= static_cast<std::uint64_t>(step.frames)) {
          FailStep("nothing arrived within " + std::to_string(step.frames) + " frames");
        }
        return;
      }
    }
  }
}

void ScriptedServer::NextStep() {
  ++next_;
  stepStart_ = frame_;
}

// Entries are not used up: one Allow covers any number of matching operations.
bool ScriptedServer::IsAllowed(const Operation& op) const {
  for (const auto& extra : allowed_) {
    if (!extra.Mismatch(op.code, op.params)) return true;
  }
  return false;
}

bool ScriptedServer::SilentOrAllowed(const char* while_) {
  while (!pending_.empty()) {
    const Operation& op = received_[pending_.front()];
    pending_.pop_front();
    if (IsAllowed(op)) continue;
    if (next_ == steps_.size()) {
      Fail(std::string(while_) + ", received " + Print(op));
    } else {
      FailStep(std::string(while_) + ", received " + Print(op));
    }
    return false;
  }
  return true;
}

// Recorded before the handler is called, so a handler that asks Failed() gets true.
void ScriptedServer::Fail(const std::string& what) {
  const std::string message = "scripted server, frame " + std::to_string(frame_) + ": " + what;
  failures_.push_back(message);
  if (onFailure_) onFailure_(message);
}

// Steps are numbered from 1 in messages: next_ 1 with three steps reads "step 2 of 3". Past the
// end there is no step to describe, so the plain message is used.
void ScriptedServer::FailStep(const std::string& what) {
  if (next_ >= steps_.size()) {
    Fail(what);
    return;
  }
  Fail("step " + std::to_string(next_ + 1) + " of " + std::to_string(steps_.size()) + " (" +
       steps_[next_].Describe() + "): " + what);
}

std::string ScriptedServer::Print(const Operation& op) const {
  return "operation " + std::to_string(op.code) + " " + TableText::Print(op.params) +
         (op.encrypted ? " (sent with SendE)" : "");
}

}  // namespace mj::test
