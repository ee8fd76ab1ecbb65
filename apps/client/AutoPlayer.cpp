#include "client/AutoPlayer.h"

#include <iterator>
#include <string>
#include <utility>

#include "app/GameDataManager.h"
#include "engine/Button.h"
#include "engine/SceneObject.h"
#include "engine/TextLabel.h"
#include "engine/World.h"
#include "scenes/Lobby.h"
#include "scenes/LobbyContent.h"
#include "scenes/Login.h"
#include "scenes/LoginContent.h"
#include "scenes/Odds.h"
#include "scenes/OddsContent.h"
#include "scenes/SceneText.h"
#include "table/Game.h"
#include "table/TableLayout.h"
#include "table/TableLayoutContent.h"
#include "table/overlays/AccEndDialog.h"
#include "table/overlays/ComDialog.h"
#include "table/overlays/EndText.h"
#include "table/overlays/UiCanvas.h"

namespace mj {
namespace {

using GDM = GameDataManager;

// Frames between two actions: a person's pace, and time for the scene to answer a tap.
constexpr int kPause = 12;

std::string Wallet() {
  return "silver " + std::to_string(GDM::g_score) + ", gold " + std::to_string(GDM::g_goldcoin) +
         ", red gems " + std::to_string(GDM::g_rgem);
}

bool Shown(const SceneObject* object) { return object != nullptr && object->activeInHierarchy(); }

}  // namespace

AutoPlayer::AutoPlayer(World& world, Tapper tap, std::FILE* out)
    : world_(world), tap_(std::move(tap)), out_(out) {}

void AutoPlayer::Step() {
  if (phase_ == Phase::Done) return;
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
      if (Game* game = world_.FindObjectOfType<Game>()) Table(*game);
      break;
    case Phase::Tally:
      Tally();
      break;
    case Phase::Done:
      break;
  }
}

void AutoPlayer::SignIn() {
  World& world = world_;
  if (world.FindObjectOfType<mj::Lobby>() != nullptr) {
    Say("signed in as " + GDM::g_NickName + "; wallet: " + Wallet());
    phase_ = Phase::Lobby;
    tapped_ = false;
    return;
  }
  const Login* login = world.FindObjectOfType<Login>();
  if (login == nullptr) return;
  // Progress shows in the same dialog; a refusal or a failure brings its OK button.
  if (tapped_ && Shown(login->m_loginDialog) && Shown(login->m_okBtn)) {
    const std::string why = login->m_message != nullptr ? login->m_message->text() : "";
    Say("sign-in failed: " + why);
    Finish(kConnectionError);
    return;
  }
  if (!tapped_ && Tap(world.Find(LoginContent::kName), LoginContent::kDeviceBtn)) {
    Say("signing in with the device account");
    tapped_ = true;
  }
}

void AutoPlayer::Lobby() {
  World& world = world_;
  if (world.FindObjectOfType<mj::Odds>() != nullptr) {
    phase_ = Phase::Odds;
    tapped_ = false;
    return;
  }
  const mj::Lobby* lobby = world.FindObjectOfType<mj::Lobby>();
  if (lobby == nullptr || ConnectionLost(lobby->m_conErrDialog)) return;
  if (Shown(lobby->m_AnnouncBox)) {
    Say("announcement: " + SceneText::Get(lobby->m_Board));
    Tap(lobby->m_AnnouncBox, LobbyContent::kCloseBtn);
    return;
  }
  // Each of the lobby's dialogs once, opened and closed, before the bet table: a session that
  // has shown them all (what the memory figures measure).
  SceneObject* scene = world.Find(LobbyContent::kName);
  const struct {
    const char* button;
    SceneObject* dialog;
  } tour[] = {
      {LobbyContent::kRuleBtn, scene ? scene->FindDescendant(LobbyContent::kRuleDialog) : nullptr},
      {LobbyContent::kSettingsBtn, lobby->m_setDialog},
      {LobbyContent::kCompetitionBtn, lobby->m_CompetitionDialog},
  };
  if (tour_ < 2 * static_cast<int>(std::size(tour))) {
    const auto& stop = tour[tour_ / 2];
    if (tour_ % 2 == 0 && Tap(scene, stop.button)) {
      ++tour_;
      wait_ = kPause * 5;  // long enough for the rules to arrive
    } else if (tour_ % 2 == 1 && Tap(stop.dialog, LobbyContent::kCloseBtn)) {
      Say(std::string("opened and closed ") + stop.dialog->name());
      ++tour_;
    } else if (stop.dialog == nullptr) {
      ++tour_;
    }
    return;
  }
  if (!tapped_ && Tap(scene, LobbyContent::kOddsBtn)) tapped_ = true;
}

void AutoPlayer::Odds() {
  World& world = world_;
  if (world.FindObjectOfType<Game>() != nullptr) {
    Say("seated at the table; wallet: " + Wallet());
    silverBefore_ = GDM::g_score;
    phase_ = Phase::Table;
    return;
  }
  const mj::Odds* odds = world.FindObjectOfType<mj::Odds>();
  if (odds == nullptr || ConnectionLost(odds->conErrDialog)) return;
  if (!tapped_ && Tap(world.Find(OddsContent::kName), OddsContent::kStartBtn)) {
    Say("bet table: stake " + std::to_string(GDM::g_bet) + ", start pressed");
    tapped_ = true;
  }
}

void AutoPlayer::Table(Game& game) {
  if (ConnectionLost(game.conErrDialog)) return;
  const std::int32_t state = game.m_Turn.State;
  const bool entered = state != handState_;
  handState_ = state;
  if (state == Game::GAME_EXIT || state == Game::GAME_END) {
    const TextLabel* end = game.m_EndText ? UiCanvas::TextOf(game.m_EndText->object()) : nullptr;
    const EndMJ13Data& record = game.m_Turn.m_EndData;
    const bool drawn = record.HuCount == 0 && record.Hu2Count == 0;
    const char* whose = drawn                    ? " (a drawn hand)"
                        : record.HuPlayerID == 0 ? " (the player won)"
                                                 : " (the opponent won)";
    Say("hand result: " + (end != nullptr ? end->text() : std::string("(none)")) + whose);
    phase_ = Phase::Tally;
    return;
  }
  const SceneObject* dialog = game.cmdDialog ? &game.cmdDialog->object() : nullptr;
  if (Shown(dialog)) {
    // A win, else a ready declaration, when offered; any other claim is passed.
    const auto buttons = game.cmdDialog->actionButtons();
    for (Button* offer : {buttons[4], buttons[3]}) {
      if (offer != nullptr && offer->interactable() && Shown(&offer->object())) {
        Say(offer == buttons[4] ? "declaring a win" : "declaring ready");
        TapAt(offer->object().position().xy());
        return;
      }
    }
    if (Tap(dialog, "CloseBtn")) return;
  }
  if (state == Game::GAME_PICKSELECT) {
    // The drawn card: the first touch picks it, the second discards it.
    const SceneObject* area =
        game.m_Layout
            ? game.m_Layout->object().FindChild(std::to_string(TableLayout::kDrawnCardTouch))
            : nullptr;
    if (area != nullptr) {
      const Vector2 at = area->position().xy();
      TapAt({at.x + TableLayoutContent::kTouchOffset.x, at.y + TableLayoutContent::kTouchOffset.y});
      if (!entered) wait_ = kPause * 2;
    }
  }
}

void AutoPlayer::Tally() {
  World& world = world_;
  if (const Game* game = world.FindObjectOfType<Game>()) {
    // A won hand's tally stays until its exit is pressed.
    const SceneObject* tally = game->m_AccEndDialog ? &game->m_AccEndDialog->object() : nullptr;
    if (Shown(tally) && Tap(tally, "ExitBtn") && !tallySeen_) {
      tallySeen_ = true;
      Say("tally seen, leaving the table");
    }
    return;
  }
  const mj::Odds* odds = world.FindObjectOfType<mj::Odds>();
  if (odds == nullptr) return;
  // The bet table fills its texts once it has the server's answer.
  const std::string credit = odds->m_creditImg != nullptr ? odds->m_creditImg->text() : "";
  if (credit.empty()) return;
  const std::int64_t moved = static_cast<std::int64_t>(GDM::g_score) - silverBefore_;
  Say("back at the bet table; wallet after: " + Wallet() + " (silver " + (moved > 0 ? "+" : "") +
      std::to_string(moved) + ")");
  Finish(kPlayed);
}

bool AutoPlayer::Tap(const SceneObject* under, const char* name) {
  if (under == nullptr) return false;
  const SceneObject* target = under->FindDescendant(name);
  if (!Shown(target)) return false;
  TapAt(target->position().xy());
  return true;
}

void AutoPlayer::TapAt(Vector2 worldPoint) {
  tap_(world_.WorldToScreenPoint(Vector3(worldPoint)));
  wait_ = kPause;
}

bool AutoPlayer::ConnectionLost(const SceneObject* dialog) {
  if (!Shown(dialog)) return false;
  Say("connection error: the server is gone");
  Finish(kConnectionError);
  return true;
}

void AutoPlayer::Say(const std::string& line) {
  std::fprintf(out_, "autoplay: %s\n", line.c_str());
  std::fflush(out_);
}

void AutoPlayer::Finish(int status) {
  status_ = status;
  phase_ = Phase::Done;
  world_.application().Quit();
}

}  // namespace mj
