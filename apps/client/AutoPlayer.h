#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

namespace mj {

class Game;
class HeadlessRunner;
class SceneObject;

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

  AutoPlayer(HeadlessRunner& runner, std::FILE* out);

  // Looks at the world once, before a frame; may tap, which runs the tap's frames.
  void Step();
  bool done() const { return phase_ == Phase::Done; }
  int status() const { return status_; }

 private:
  enum class Phase { SignIn, Lobby, Odds, Table, Tally, Done };

  void SignIn();
  void Lobby();
  void Odds();
  void Table(Game& game);
  void Tally();
  // Taps the active descendant of under named name; false when there is none.
  bool Tap(const SceneObject* under, const char* name);
  // Ends the run on a connection-error dialog when one shows; whether it did.
  bool ConnectionLost(const SceneObject* dialog);
  void Say(const std::string& line);
  void Finish(int status);

  HeadlessRunner& runner_;
  std::FILE* out_;
  Phase phase_ = Phase::SignIn;
  int status_ = kPlayed;
  int wait_ = 0;  // frames before the next action
  bool tapped_ = false;
  bool tallySeen_ = false;
  std::int32_t handState_ = -1;
};

}  // namespace mj
