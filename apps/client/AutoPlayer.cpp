/*
 * Drives the game as a state machine polled between frames: a Step either counts down wait_ or
 * lets the current phase's handler look at the loaded scenes and tap at most one control. Sign-in,
 * lobby and bet table move on when the next scene is seen loaded, not when its button is pressed,
 * so a slow answer only costs more looks. Meanwhile tapped_ keeps them from pressing that button
 * twice. silverBefore_ carries the wallet from the seat to the closing report, and Finish records
 * the status and asks the application to quit.
 */
#include "client/AutoPlayer.h"

#include <iterator>
#include <string>
#include <utility>

#include "app/GameDataManager.h"
#include "engine/Button.h"
#include "engine/SceneControls.h"
#include "engine/SceneObject.h"
#include "engine/World.h"

namespace mj {
namespace {

using GDM = GameDataManager;

// Frames between two actions: a person's pace, and time for the scene to answer a tap.
constexpr int kPause = 12;

std::string Wallet() {
  return "silver " + std::to_string(GDM::g_score) + ", gold " + std::to_string(GDM::g_goldcoin) +
         ", red gems " + std::to_string(GDM::g_rgem);
}

// Takes null as not shown, so a failed lookup can be passed straight in.
bool Shown(const SceneObject* object) { return object != nullptr && object->activeInHierarchy(); }

}  // namespace

AutoPlayer::AutoPlayer(World& world, Tapper tap, std::FILE* out, int reconnects)
    : world_(world), tap_(std::move(tap)), out_(out), reconnects_(reconnects) {}

void AutoPlayer::Step() {
  if (phase_ == Phase::Done) return;
  // A wait of 12 makes the next 12 calls return here; the 13th acts again.
  if (wait_ > 0) {
    --wait_;
    return;
  }
  switch (phase_) {
    case Phase::SignIn:
      SignIn();
      break;
    case Phase::Lobby:
      Lobby();
      break;
    case Phase::Odds:
      Odds();
      break;
    case Phase::Table:
      Table();
      break;
    case Phase::Tally:
      Tally();
      break;
    case Phase::Done:
      break;
  }
}

void AutoPlayer::SignIn() {
  if (Scene("Lobby") != nullptr) {
    Say("signed in as " + GDM::g_NickName + "; wallet: " + Wallet());
    phase_ = Phase::Lobby;
    tapped_ = false;
    return;
  }
  if (const SceneControls* table = Scene("Game")) {
    // Signed in to a hand that held the seat: the table builds itself from its snapshot.
    const std::string cards = table->Value("myCards");
    // Stays in this phase until the table has cards to report, so the line and the silver baseline
    // are not taken from a half-built table.
    if (cards.empty()) return;
    Say("signed in as " + GDM::g_NickName + "; back at the hand; cards: " + cards +
        "; wallet: " + Wallet());
    silverBefore_ = GDM::g_score;
    phase_ = Phase::Table;
    return;
  }
  const SceneControls* login = Scene("Login");
  if (login == nullptr) return;
  // Progress shows in the same dialog; a refusal or a failure brings its OK button.
  if (tapped_ && login->Shown("dialog") && login->Shown("ok")) {
    Say("sign-in failed: " + login->Value("message"));
    Finish(kConnectionError);
    return;
  }
  if (!tapped_ && Tap(login, "deviceLogin")) {
    Say("signing in with the device account");
    tapped_ = true;
  }
}

void AutoPlayer::Lobby() {
  if (Scene("Odds") != nullptr) {
    phase_ = Phase::Odds;
    tapped_ = false;
    return;
  }
  const SceneControls* lobby = Scene("Lobby");
  if (lobby == nullptr || ConnectionLost(*lobby)) return;
  if (lobby->Shown("announcement")) {
    Say("announcement: " + lobby->Value("board"));
    Tap(lobby->Control("announcement"), "CloseBtn");
    return;
  }
  // Each of the lobby's dialogs once, opened and closed, before the bet table: a session that
  // has shown them all (what the memory figures measure).
  const struct {
    const char* button;
    const char* dialog;
  } tour[] = {
      {"rules", "ruleDialog"}, {"settings", "settingsDialog"}, {"tournament", "tournamentDialog"}};
  // An even tour_ opens a dialog and an odd one closes it, with tour_ / 2 picking the row: 3
  // closes settings, and 6 ends the tour of three dialogs.
  if (tour_ < 2 * static_cast<int>(std::size(tour))) {
    const auto& stop = tour[tour_ / 2];
    if (tour_ % 2 == 0 && Tap(lobby, stop.button)) {
      ++tour_;
      // Set after the tap because TapAt has just put wait_ at 12; this raises it to 60.
      wait_ = kPause * 5;  // long enough for the rules to arrive
    } else if (tour_ % 2 == 1 && Tap(lobby->Control(stop.dialog), "CloseBtn")) {
      Say(std::string("opened and closed ") + stop.dialog);
      ++tour_;
    } else if (lobby->Control(stop.dialog) == nullptr) {
      // A dialog the lobby does not have is passed over in two looks, one for opening and one for
      // closing, which keeps the even and odd steps aligned.
      ++tour_;
    }
    return;
  }
  if (!tapped_ && Tap(lobby, "odds")) tapped_ = true;
}

void AutoPlayer::Odds() {
  if (Scene("Game") != nullptr) {
    Say("seated at the table; wallet: " + Wallet());
    // The baseline has to be taken before the hand is played, since Tally subtracts it from the
    // wallet found afterwards.
    silverBefore_ = GDM::g_score;
    phase_ = Phase::Table;
    return;
  }
  const SceneControls* odds = Scene("Odds");
  if (odds == nullptr || ConnectionLost(*odds)) return;
  if (!tapped_ && Tap(odds, "start")) {
    Say("bet table: stake " + std::to_string(GDM::g_bet) + ", start pressed");
    tapped_ = true;
  }
}

void AutoPlayer::Table() {
  const SceneControls* table = Scene("Game");
  if (table == nullptr || ConnectionLost(*table)) return;
  const bool discarding = table->Value("waitingForDiscard") == "1";
  // Compared before discarding_ is overwritten, so entered is true only on the look at which the
  // flag changed.
  const bool entered = discarding != discarding_;
  discarding_ = discarding;
  // Checked ahead of the claim menu and the discard, so a finished hand gets no further taps from
  // this phase.
  if (table->Value("handOver") == "1") {
    const std::string winner = table->Value("winner");
    const char* whose = winner == "drawn"    ? " (a drawn hand)"
                        : winner == "player" ? " (the player won)"
                                             : " (the opponent won)";
    Say("hand result: " + table->Value("result") + whose + "; coins won " +
        table->Value("coinsWon"));
    phase_ = Phase::Tally;
    return;
  }
  if (table->Shown("claimMenu")) {
    // A win, else a ready declaration, when offered; any other claim is passed.
    for (const char* offer : {"win", "ready"}) {
      const SceneObject* o = table->Control(offer);
      const Button* b = o != nullptr ? o->GetComponent<Button>() : nullptr;
      // An offer counts only when its button both shows and accepts presses; otherwise the loop
      // goes on to the next offer and finally to pass.
      if (b != nullptr && b->interactable() && o->activeInHierarchy()) {
        Say(std::string(offer) == "win" ? "declaring a win" : "declaring ready");
        TapAt(SceneControls::TapPoint(*o));
        return;
      }
    }
    if (Tap(table, "pass")) return;
  }
  if (discarding && !discardedOnce_) {
    discardedOnce_ = true;
    Say("first turn to discard");
  }
  if (discarding) {
    // The drawn card: the first touch picks it, the second discards it.
    if (const SceneObject* card = table->Control("drawnCard")) {
      TapAt(SceneControls::TapPoint(*card));
      // On the look that starts the turn the tap picks the card and the wait stays 12; on later
      // looks the tap is the discard, and 24 frames give the table time to act on it.
      if (!entered) wait_ = kPause * 2;
    }
  }
}

void AutoPlayer::Tally() {
  if (const SceneControls* table = Scene("Game")) {
    // A won hand's tally stays until its exit is pressed.
    if (table->Shown("tally") && Tap(table, "tallyExit") && !tallySeen_) {
      tallySeen_ = true;
      Say("tally seen, leaving the table");
    }
    return;
  }
  const SceneControls* odds = Scene("Odds");
  // The bet table fills its texts once it has the server's answer.
  if (odds == nullptr || odds->Value("silver").empty()) return;
  // Widened before subtracting so that a loss comes out negative: 1000 to 1250 prints +250, 1000
  // to 900 prints -100 with the minus from to_string, and no change prints a bare 0.
  const std::int64_t moved = static_cast<std::int64_t>(GDM::g_score) - silverBefore_;
  Say("back at the bet table; wallet after: " + Wallet() + " (silver " + (moved > 0 ? "+" : "") +
      std::to_string(moved) + ")");
  Finish(kPlayed);
}

const SceneControls* AutoPlayer::Scene(const char* name) const {
  return SceneControls::Of(world_, name);
}

// Accepts a null scene, and tests Shown before dereferencing the control, so callers can poll
// without checking first.
bool AutoPlayer::Tap(const SceneControls* scene, const char* control) {
  if (scene == nullptr || !scene->Shown(control)) return false;
  TapAt(SceneControls::TapPoint(*scene->Control(control)));
  return true;
}

bool AutoPlayer::Tap(const SceneObject* under, const char* name) {
  if (under == nullptr) return false;
  const SceneObject* target = under->FindDescendant(name);
  if (!Shown(target)) return false;
  TapAt(SceneControls::TapPoint(*target));
  return true;
}

void AutoPlayer::TapAt(Vector2 worldPoint) {
  // Controls give their tap point in world units while the tapper wants screen pixels. Both Tap
  // overloads end here, so each tap starts the pause, and a caller wanting a longer one sets wait_
  // afterwards.
  tap_(world_.WorldToScreenPoint(Vector3(worldPoint)));
  wait_ = kPause;
}

// Callers return at once on true, since the phase may have changed under them. With 3 reconnects
// the first three dialogs are confirmed and the fourth ends the run; it also ends when the confirm
// button cannot be tapped.
bool AutoPlayer::ConnectionLost(const SceneControls& scene) {
  if (!scene.Shown("connectionError")) return false;
  if (reconnects_ > 0 && Tap(scene.Control("connectionError"), "ConfirmBtn")) {
    --reconnects_;
    Say("connection error: signing in again");
    phase_ = Phase::SignIn;
    tapped_ = false;
    return true;
  }
  Say("connection error: the server is gone");
  Finish(kConnectionError);
  return true;
}

void AutoPlayer::Say(const std::string& line) {
  std::fprintf(out_, "autoplay: %s\n", line.c_str());
  // Flushed line by line so that a program reading a pipe sees each step as it happens.
  std::fflush(out_);
}

void AutoPlayer::Finish(int status) {
  status_ = status;
  // Quit is only a request and the loop may call Step again, so Done turns those calls into no-ops
  // while status() stays readable.
  phase_ = Phase::Done;
  world_.application().Quit();
}

}  // namespace mj
