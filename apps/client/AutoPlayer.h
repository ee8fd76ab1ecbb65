#pragma once

#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>

#include "engine/Vector2.h"

namespace mj {

class SceneControls;
class SceneObject;
class World;

// Plays the headless client as a person would, through the scenes' own controls: signs in with
// the device account, closes the announcement, goes to the bet table, starts, plays one hand
// (discards the drawn card, takes a win or ready when offered, passes other claims, and lets the
// table's time limits choose the rest), sees the tally, and quits once back at the bet table.
// Each step it passes is one line on out.
class AutoPlayer {
 public:
  // Exit statuses of an automatic run.
  static constexpr int kPlayed = 0;
  static constexpr int kConnectionError = 3;

  // tap touches a screen point (pixels, origin at the bottom left) as a finger would: down on
  // the next frame, up on the one after.
  using Tapper = std::function<void(Vector2 screen)>;
  // reconnects: connection errors answered by signing in again before the run ends on one.
  AutoPlayer(World& world, Tapper tap, std::FILE* out, int reconnects = 0);

  // Looks at the world once, between frames; may start a tap.
  void Step();
  bool done() const { return phase_ == Phase::Done; }
  int status() const { return status_; }

 private:
  enum class Phase { SignIn, Lobby, Odds, Table, Tally, Done };

  void SignIn();
  void Lobby();
  void Odds();
  void Table();
  void Tally();
  // The surface of a loaded scene by its name; null when it is not loaded.
  const SceneControls* Scene(const char* name) const;
  // Taps the scene's control when it is shown; false when it is not.
  bool Tap(const SceneControls* scene, const char* control);
  // Taps the active descendant of under named name; false when there is none.
  bool Tap(const SceneObject* under, const char* name);
  void TapAt(Vector2 worldPoint);
  // Ends the run on a connection-error dialog when one shows, or with reconnects left confirms
  // it and goes back to signing in; whether one showed.
  bool ConnectionLost(const SceneControls& scene);
  void Say(const std::string& line);
  void Finish(int status);

  World& world_;
  Tapper tap_;
  std::FILE* out_;
  Phase phase_ = Phase::SignIn;
  std::int64_t silverBefore_ = 0;
  int status_ = kPlayed;
  int reconnects_ = 0;
  int wait_ = 0;  // frames before the next action
  bool tapped_ = false;
  int tour_ = 0;  // lobby dialogs opened and closed so far
  bool tallySeen_ = false;
  bool discarding_ = false;  // the table waited for a discard on the last look
  bool discardedOnce_ = false;
};

}  // namespace mj
