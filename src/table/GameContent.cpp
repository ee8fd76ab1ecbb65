/*
 * Builds the table scene's objects in code and hands them to one controller. Build creates the
 * controller's object inactive, makes each part under the Table or Overlays object and stores its
 * pointer in a field of the controller, wires the dialog buttons, publishes named controls on the
 * parent and then activates the controller. Sizes and offsets inside most overlays are in canvas
 * pixels, scaled down to world units at the overlay's root. The button lookups at the end find a
 * dialog's buttons by the names Build gave them.
 */
#include "table/GameContent.h"

#include <string>

#include "app/GameDataManager.h"
#include "components/PopIn.h"
#include "engine/BoxCollider2D.h"
#include "engine/Button.h"
#include "engine/Image.h"
#include "engine/SceneControls.h"
#include "engine/SceneObject.h"
#include "engine/TextLabel.h"
#include "engine/World.h"
#include "rules/MJ_D.h"
#include "table/Game.h"
#include "table/TableHud.h"
#include "table/TableLayout.h"
#include "table/TableLayoutContent.h"
#include "table/overlays/AccEndDialog.h"
#include "table/overlays/AccEndDialogContent.h"
#include "table/overlays/CardTemplateBuilder.h"
#include "table/overlays/ComDialog.h"
#include "table/overlays/ComDialogContent.h"
#include "table/overlays/DondenAniContent.h"
#include "table/overlays/DondenBtnContent.h"
#include "table/overlays/EndText.h"
#include "table/overlays/EndTextContent.h"
#include "table/overlays/LastOpportunityContent.h"
#include "table/overlays/MagicBoxContent.h"
#include "table/overlays/Reciprocal.h"
#include "table/overlays/TingBoxContent.h"
#include "table/overlays/UiCanvas.h"
#include "table/overlays/UiLook.h"

namespace mj {
namespace {

// Build creates the buttons under these names and ConfirmButton and CancelButton search for them,
// so both sides must use the same constants.
constexpr const char* kConfirmName = "ConfirmBtn";
constexpr const char* kCancelName = "CancelBtn";
// World units per canvas pixel. An object scaled by this lets its children give sizes and
// positions in pixels.
constexpr float kPixel = 1.0f / UiCanvas::kPixelsPerUnit;
// The panel draws at 60, its message and button faces at 61 and the captions at 62, so each layer
// stays above the one it sits on.
constexpr int kDialogOrder = 60;
constexpr int kHudOrder = 5;

// The dialog is already scaled to pixels, so x and the sizes here are pixels. The collider has the
// same 160 by 60 size as the face, which makes the whole face respond. The Button is returned so
// that the caller can attach its own action.
Button& AddButton(SceneObject& dialog, const char* name, std::string_view caption, float x) {
  SceneObject& button = dialog.CreateChild(name);
  button.SetLocalPosition({x, -60.0f, -0.1f});
  UiLook::ButtonFace(button, {160.0f, 60.0f}, kDialogOrder + 1);
  button.AddComponent<BoxCollider2D>(Vector2{160.0f, 60.0f});
  UiCanvas::AddText(button, std::string(caption), 28, kDialogOrder + 2);
  return button.AddComponent<Button>();
}

// A panel with a message and its buttons, hidden until the controller shows it.
SceneObject& Dialog(World& world, SceneObject& parent, const char* name, std::string_view text) {
  SceneObject& dialog = world.CreateObject(name, &parent);
  dialog.SetLocalPosition(GameContent::kDialogPlace);
  dialog.SetLocalScale({kPixel, kPixel, 1.0f});
  constexpr Vector2 kSize{520.0f, 240.0f};
  auto& back = dialog.AddComponent<Image>("", kSize);
  back.SetColor(UiCanvas::kPanelColor);
  back.SetSortingOrder(kDialogOrder);
  UiLook::Dim(dialog, kDialogOrder);
  UiLook::Frame(dialog, kSize, kDialogOrder);
  SceneObject& message = dialog.CreateChild("Message");
  message.SetLocalPosition({0.0f, 50.0f, -0.1f});
  UiCanvas::AddText(message, std::string(text), 30, kDialogOrder + 1);
  return dialog;
}

// Used for both sides' ready marks, which differ just in name and place. The text's order 30 lies
// below kDialogOrder, so an open dialog covers the mark.
SceneObject& Mark(World& world, SceneObject& parent, const char* name, Vector3 place) {
  SceneObject& mark = world.CreateObject(name, &parent);
  mark.SetLocalPosition(place);
  mark.SetLocalScale({kPixel, kPixel, 1.0f});
  UiCanvas::AddText(mark, "聽", 40, 30);
  mark.AddComponent<PopIn>();
  return mark;
}

Reciprocal& TimeBox(World& world, SceneObject& parent) {
  SceneObject& box = world.CreateObject("TimeBox", &parent);
  box.SetLocalPosition(GameContent::kTimeBoxPlace);
  box.SetLocalScale({kPixel, kPixel, 1.0f});
  SceneObject& back = box.CreateChild("TimeBack");
  back.AddComponent<Image>("", Vector2{90.0f, 90.0f}).SetColor(UiCanvas::kPanelColor);
  SceneObject& text = box.CreateChild("TimeText");
  text.SetLocalPosition({0.0f, 0.0f, -0.1f});
  // The label draws its size at world scale 1: undo the box's pixel scale.
  text.SetLocalScale({UiCanvas::kPixelsPerUnit, UiCanvas::kPixelsPerUnit, 1.0f});
  // The label starts empty; the Reciprocal added below receives this object and the backing.
  auto& number = text.AddComponent<TextLabel>("");
  number.SetFontSize(56);
  number.SetColor(UiLook::kGold);
  return box.AddComponent<Reciprocal>(&text, &back);
}

// The players, the turn, the wall and the stake in the room left of the discards, and the mark
// under the last discard.
TableHud& Hud(World& world, SceneObject& parent) {
  SceneObject& canvas = UiCanvas::Create(parent, "HudCanvas");
  // Makes one text line of the HUD. The lines share x = -460 and left alignment, so they start at
  // the same edge whatever their length. They are empty here, and TableHud gets them through
  // parts.
  const auto line = [&](const char* name, float y, int size, const Color& color) -> SceneObject& {
    SceneObject& o = canvas.CreateChild(name);
    o.SetLocalPosition({-460.0f, y, -0.1f});
    TextLabel& text = UiCanvas::AddText(o, "", size, kHudOrder);
    text.SetAlignment(TextAlign::Left);
    text.SetColor(color);
    return o;
  };
  TableHud::Parts parts;
  parts.names = &line("Names", 150.0f, 22, Color::White());
  parts.turn = &line("Turn", 88.0f, 28, UiLook::kGold);
  parts.wall = &line("Wall", 48.0f, 22, Color::White());
  parts.stake = &line("Stake", 14.0f, 22, Color::White());
  SceneObject& mark = world.CreateObject("LastDiscardMark", &parent);
  // This bar hangs under parent and not under the canvas, so 0.5 by 0.1 is measured in parent's
  // units, not in the canvas's.
  auto& bar = mark.AddComponent<Image>("", Vector2{0.5f, 0.1f});
  bar.SetColor(UiLook::kGold);
  bar.SetSortingOrder(kHudOrder);
  // Hidden at first, since there is no discard to mark before play starts.
  mark.SetActive(false);
  parts.lastDiscard = &mark;
  return canvas.AddComponent<TableHud>(parts);
}

// The table's controls and its hand's progress, by name, for an automatic player and tests.
void Expose(SceneObject& root, Game& game) {
  auto& controls = root.AddComponent<SceneControls>();
  if (game.cmdDialog != nullptr) {
    controls.Expose("claimMenu", &game.cmdDialog->object());
    const auto buttons = game.cmdDialog->actionButtons();
    // Names are matched to buttons by index, so this order must follow that of actionButtons(),
    // and that list must not grow beyond these five entries.
    const char* names[] = {"chow", "pong", "kong", "ready", "win"};
    for (std::size_t i = 0; i < buttons.size(); ++i) {
      // A missing button is skipped without shifting the names of those after it.
      if (buttons[i] != nullptr) controls.Expose(names[i], &buttons[i]->object());
    }
    controls.Expose("pass", game.cmdDialog->object().FindChild("CloseBtn"));
  }
  if (game.m_Layout != nullptr) {
    // Touch areas are named by their number, so the drawn card's area is found by its number
    // written as text.
    controls.Expose("drawnCard", game.m_Layout->object().FindChild(
                                     std::to_string(TableLayout::kDrawnCardTouch)));
  }
  if (game.m_AccEndDialog != nullptr) {
    controls.Expose("tally", &game.m_AccEndDialog->object());
    controls.Expose("tallyExit", game.m_AccEndDialog->object().FindDescendant("ExitBtn"));
  }
  controls.Expose("leaveDialog", game.exitDialog);
  controls.Expose("connectionError", game.conErrDialog);
  // The value functions run long after Expose has returned. They copy this pointer and read the
  // game's current state at each call, so the game must still exist whenever a value is asked for.
  const Game* g = &game;
  // Reports "1" for the ordinary discard after a draw. The discards that follow a chow or a pong
  // have states of their own and give "0".
  controls.ExposeValue("waitingForDiscard",
                       [g] { return g->m_Turn.State == TableTurn::GAME_PICKSELECT ? "1" : "0"; });
  // The own concealed cards then the drawn one, as numbers; empty before the first deal or
  // snapshot.
  controls.ExposeValue("myCards", [g] {
    const MJ13TwoClient& me = g->m_Turn.m_Player[0];
    std::string out;
    for (const std::uint8_t c : me.HandCards) {
      // A 0 is an empty slot. Hand values 17, 0, 18 with a drawn 25 give "17 18 +25".
      if (c == 0) continue;
      if (!out.empty()) out += ' ';
      out += std::to_string(c);
    }
    // The drawn card is added only behind at least one concealed card, so an empty hand always
    // gives an empty string.
    if (!out.empty() && me.PickCard != 0) out += " +" + std::to_string(me.PickCard);
    return out;
  });
  controls.ExposeValue("handOver", [g] {
    const std::int32_t s = g->m_Turn.State;
    return s == TableTurn::GAME_END || s == TableTurn::GAME_EXIT ? "1" : "0";
  });
  controls.ExposeValue("result", [g] {
    // Without an end text object, or without a label on it, the result is an empty string.
    const TextLabel* word = g->m_EndText ? UiCanvas::TextOf(g->m_EndText->object()) : nullptr;
    return word != nullptr ? word->text() : std::string();
  });
  // What the end record says the winner received (what the tally counts up to); 0 when drawn.
  controls.ExposeValue("coinsWon", [g] {
    // The tally dialog's mode picks which stake enters the calculation; a missing dialog counts as
    // the ordinary table.
    const bool big = g->m_AccEndDialog != nullptr && g->m_AccEndDialog->bigMode();
    const std::int32_t stake = big ? GameDataManager::g_bigBet : GameDataManager::g_bet;
    return std::to_string(MJ_D::WinAmount(g->m_Turn.m_EndData, stake, GameDataManager::g_betVal));
  });
  controls.ExposeValue("winner", [g] {
    const EndMJ13Data& e = g->m_Turn.m_EndData;
    // The draw must be ruled out first, because a HuPlayerID of 0 would otherwise name the player
    // as the winner.
    if (e.HuCount == 0 && e.Hu2Count == 0) return "drawn";
    return e.HuPlayerID == 0 ? "player" : "opponent";
  });
}

}  // namespace

Game& GameContent::Build(World& world, SceneObject& parent, NetService& ps) {
  const std::string_view card = CardTemplateBuilder::kCardObjPath;
  // The hand's kind tints every card the table makes, whether it came by the bet table or by a
  // sign-in straight back to a running hand.
  GameDataManager::m_CardColor = TableLayout::CardTint(GameDataManager::g_BigMunkun);
  // The controller wakes last, once every part it is given exists.
  SceneObject& controller = world.CreateObject("Game", &parent);
  controller.SetActive(false);
  Game& game = controller.AddComponent<Game>(ps);

  SceneObject& table = world.CreateObject("Table", &parent);
  game.m_Layout = &TableLayoutContent::Build(world, table, card);
  game.gCardCollect = &game.m_Layout->object();

  SceneObject& overlays = world.CreateObject("Overlays", &parent);
  game.m_Hud = &Hud(world, overlays);
  // This builder receives the controller while most of its fields are still unset, as do those of
  // the donden button and the tally dialog below. They can hold on to the reference, but must not
  // expect the later parts to be there yet.
  game.cmdDialog = &ComDialogContent::Build(world, overlays, game, card);
  game.TimeBox = &TimeBox(world, overlays);
  game.m_Tingmark = &Mark(world, overlays, "Tingmark", kTingmarkPlace);
  game.m_ETingmark = &Mark(world, overlays, "ETingmark", kETingmarkPlace);
  game.m_TingBox = &TingBoxContent::Build(world, overlays, card);
  game.m_MagicBox = &MagicBoxContent::Build(world, overlays, card);
  game.m_LastOpportunity = &LastOpportunityContent::Build(world, overlays, card);
  game.m_DondenBtn = &DondenBtnContent::Build(world, overlays, game);
  // The builder may return nothing; the field then keeps its default value.
  if (const auto ani = DondenAniContent::Build(world, overlays, card)) game.m_DondenAni = *ani;
  game.m_EndText = &EndTextContent::Build(world, overlays);
  game.m_AccEndDialog = &AccEndDialogContent::Build(world, overlays, game);

  SceneObject& exitDialog = Dialog(world, overlays, "exitDialog", kExitPrompt);
  // The 160 wide buttons centred at -100 and 100 span -180 to -20 and 20 to 180, leaving a gap of
  // 40. The listener refers to the controller itself, not to a local of Build, so it stays valid
  // after Build returns.
  AddButton(exitDialog, kConfirmName, kConfirmCaption, -100.0f).onClick().AddListener([&game] {
    game.exitBtn();
  });
  // Cancelling just hides the dialog; the controller is not told.
  AddButton(exitDialog, kCancelName, kCancelCaption, 100.0f).onClick().AddListener([&exitDialog] {
    exitDialog.SetActive(false);
  });
  game.exitDialog = &exitDialog;
  SceneObject& conErrDialog = Dialog(world, overlays, "conErrDialog", kConErrPrompt);
  AddButton(conErrDialog, kConfirmName, kConfirmCaption, 0.0f).onClick().AddListener([&game] {
    game.disOKBtn();
  });
  conErrDialog.SetActive(false);
  game.conErrDialog = &conErrDialog;

  // Expose reads the controller's pointers once and skips parts that are null, so it must run
  // after the fields are filled. Moved earlier, it would leave out controls without any error.
  Expose(parent, game);
  controller.SetActive(true);
  return game;
}

// Gives null when the dialog has no child of that name or the child carries no Button.
Button* GameContent::ConfirmButton(const SceneObject& dialog) {
  const SceneObject* button = dialog.FindChild(kConfirmName);
  return button != nullptr ? button->GetComponent<Button>() : nullptr;
}

// The connection dialog is built with a confirm button alone, so asking for its cancel button
// gives null.
Button* GameContent::CancelButton(const SceneObject& dialog) {
  const SceneObject* button = dialog.FindChild(kCancelName);
  return button != nullptr ? button->GetComponent<Button>() : nullptr;
}

}  // namespace mj
