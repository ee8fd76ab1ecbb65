/*
 * Builds the operator console's scene: backdrop, panel, entries, buttons, roll panel and
 * connection-error dialog. Small helpers make each kind of control, and Build places them in rows
 * and connects every button to a GM method. GM sits on a controller object that stays inactive
 * until its fields are filled, because its Awake and Start read them. The drop-down is the
 * exception: it is found by name, so it only has to exist before the controller starts. Draw
 * orders stack the panel at 0, controls from 10, the roll panel from 30 and the dialog from 60.
 */
#include "scenes/GMContent.h"

#include <string>
#include <utility>

#include "engine/BoxCollider2D.h"
#include "engine/Button.h"
#include "engine/Dropdown.h"
#include "engine/Image.h"
#include "engine/InputField.h"
#include "engine/SceneObject.h"
#include "engine/TextLabel.h"
#include "engine/Toggle.h"
#include "engine/World.h"
#include "scenes/GM.h"
#include "scenes/TextRollPanel.h"
#include "scenes/TextRollPanelContent.h"
#include "table/TableLayoutContent.h"
#include "table/overlays/UiCanvas.h"
#include "table/overlays/UiLook.h"

namespace mj {
namespace {

constexpr float kPixel = 1.0f / UiCanvas::kPixelsPerUnit;
constexpr int kOrder = 10;
constexpr int kDialogOrder = 60;
constexpr Color kControlColor{0.22f, 0.30f, 0.26f, 1.0f};
constexpr Color kEntryColor{0.95f, 0.95f, 0.92f, 1.0f};

// The collider has the same size as the coloured image, so the area that can be pressed is the
// area that is seen. Entries and the toggle are both built on this.
SceneObject& Control(SceneObject& parent, const char* name, Vector3 place, Vector2 size,
                     const Color& color, int order) {
  SceneObject& control = parent.CreateChild(name);
  control.SetLocalPosition(place);
  auto& back = control.AddComponent<Image>("", size);
  back.SetColor(color);
  back.SetSortingOrder(order);
  control.AddComponent<BoxCollider2D>(size);
  return control;
}

// The caption is drawn one order above the face. The Button component is returned so that the
// caller can attach its click listener in the same statement.
Button& AddButton(SceneObject& parent, const char* name, const char* caption, Vector3 place,
                  int order = kOrder) {
  constexpr Vector2 kSize{150.0f, 52.0f};
  SceneObject& button = parent.CreateChild(name);
  button.SetLocalPosition(place);
  UiLook::ButtonFace(button, kSize, order);
  button.AddComponent<BoxCollider2D>(kSize);
  UiCanvas::AddText(button, caption, 24, order + 1);
  return button.AddComponent<Button>();
}

// The text is drawn at order + 1, so a label given a panel's own order still shows in front of
// that panel.
SceneObject& Label(SceneObject& parent, const char* name, std::string text, Vector3 place,
                   int fontSize = 24, int order = kOrder) {
  SceneObject& label = parent.CreateChild(name);
  label.SetLocalPosition(place);
  UiCanvas::AddText(label, std::move(text), fontSize, order + 1);
  return label;
}

// The text sits on the entry object itself and is handed to the InputField, which needs it to show
// what is typed. Its dark colour is set for the light box behind it.
SceneObject& Entry(SceneObject& parent, const char* name, Vector3 place, float width) {
  SceneObject& entry = Control(parent, name, place, {width, 52.0f}, kEntryColor, kOrder);
  TextLabel& text = UiCanvas::AddText(entry, std::string(), 24, kOrder + 1);
  text.SetColor({0.1f, 0.1f, 0.1f, 1.0f});
  entry.AddComponent<InputField>().SetTextComponent(&text);
  return entry;
}

// The checkmark is a smaller child image, 32 pixels in a 52 pixel box and one order higher.
// SetGraphic ties it to the toggle so that it can show the state.
Toggle& AddToggle(SceneObject& parent, const char* name, Vector3 place) {
  SceneObject& toggle = Control(parent, name, place, {52.0f, 52.0f}, kEntryColor, kOrder);
  SceneObject& mark = toggle.CreateChild("Checkmark");
  mark.SetLocalPosition({0.0f, 0.0f, -0.1f});
  auto& check = mark.AddComponent<Image>("", Vector2{32.0f, 32.0f});
  check.SetColor(kControlColor);
  check.SetSortingOrder(kOrder + 1);
  auto& t = toggle.AddComponent<Toggle>();
  t.SetGraphic(&mark);
  return t;
}

// In world units rather than design pixels: the drop-down draws its list rows with plain
// labels in its own units.
SceneObject& AdsSelect(SceneObject& parent, Vector3 place) {
  // The size is already in world units, and the scale below cancels the canvas's kPixel. The box
  // is therefore 200 * kPixel world units wide on screen, the same as a 200 pixel control beside
  // it.
  const Vector2 size{200.0f * kPixel, 52.0f * kPixel};
  // GM::Start looks this object up by this name; under another name the drop-down would appear but
  // never reach the console.
  SceneObject& select = parent.CreateChild(GM::kDropdownName);
  select.SetLocalPosition(place);
  select.SetLocalScale({UiCanvas::kPixelsPerUnit, UiCanvas::kPixelsPerUnit, 1.0f});
  auto& back = select.AddComponent<Image>("", size);
  back.SetColor(kEntryColor);
  back.SetSortingOrder(kOrder);
  select.AddComponent<BoxCollider2D>(size);
  SceneObject& text = select.CreateChild("Caption");
  text.SetLocalPosition({0.0f, 0.0f, -0.01f});
  auto& caption = text.AddComponent<TextLabel>();
  caption.SetColor({0.1f, 0.1f, 0.1f, 1.0f});
  caption.SetSortingOrder(kOrder + 1);
  auto& drop = select.AddComponent<Dropdown>();
  drop.SetCaptionText(&caption);
  drop.SetItemHeight(size.y);
  // The order is a contract with GM::AdsDropdownMode: 0 is NORMAL, 1 is DOUBLE and 2 is FULL.
  // Reordering the captions alone would make the operator set the wrong mode.
  drop.SetOptions({"一般", "加倍", "全部"});
  return select;
}

// Starts hidden; GM::Update activates it after a connection error. Its place at z = -3 and its
// orders from 60 put it in front of the console, and its one button leaves through ExitOKBtn.
SceneObject& ConErrDialog(World& world, SceneObject& parent, GM& gm) {
  SceneObject& dialog = world.CreateObject("conErrDialog", &parent);
  dialog.SetLocalPosition({0.0f, 0.0f, -3.0f});
  dialog.SetLocalScale({kPixel, kPixel, 1.0f});
  UiLook::Dim(dialog, kDialogOrder);
  UiCanvas::AddPanel(dialog, {0.0f, 0.0f, 0.0f}, {520.0f, 240.0f}, kDialogOrder);
  Label(dialog, "Message", std::string(GMContent::kConErrPrompt), {0.0f, 50.0f, -0.1f}, 30,
        kDialogOrder);
  // One order above the dialog's panel, so the face is drawn at 61 and its caption at 62.
  AddButton(dialog, GMContent::kConfirmBtn, "確定", {0.0f, -60.0f, -0.1f}, kDialogOrder + 1)
      .onClick()
      .AddListener([&gm] { gm.ExitOKBtn(); });
  dialog.SetActive(false);
  return dialog;
}

}  // namespace

GM& GMContent::Build(World& world, SceneObject& parent, NetService& ps) {
  // The controller wakes last, once every part it is given exists.
  SceneObject& controller = world.CreateObject("GM", &parent);
  // Being inactive holds back GM::Awake. If it ran at once it would find m_TextRollPanel null,
  // rollPanel_ would stay null and rolling messages would be dropped.
  controller.SetActive(false);
  GM& gm = controller.AddComponent<GM>(ps);

  // The console's panel fills the design screen; the cloth round it fills other window shapes.
  UiLook::Backdrop(world, parent, TableLayoutContent::kBackSprite,
                   TableLayoutContent::kBackSurround);
  SceneObject& canvas = world.CreateObject("Console", &parent);
  canvas.SetLocalScale({kPixel, kPixel, 1.0f});
  // Order 0 and z = 1 keep the panel behind the controls, which sit at z = -0.1.
  UiCanvas::AddPanel(canvas, {0.0f, 0.0f, 1.0f}, {960.0f, 640.0f}, 0);

  UiCanvas::TextOf(Label(canvas, "Title", "管理", {-420.0f, 240.0f, -0.1f}, 32))
      ->SetColor(UiLook::kGold);
  gm.m_inputMessage = &Entry(canvas, "InputMessage", {-90.0f, 240.0f, -0.1f}, 500.0f);
  // The listeners hold gm by reference. The controller and the canvas both hang under parent, so
  // they should be torn down together.
  AddButton(canvas, kSendMessageBtn, "廣播", {300.0f, 240.0f, -0.1f}).onClick().AddListener([&gm] {
    gm.SendGMMessage();
  });

  Label(canvas, "MaintainLabel", "維護分鐘", {-380.0f, 160.0f, -0.1f});
  gm.m_MaintainMin = &Entry(canvas, "MaintainMin", {-200.0f, 160.0f, -0.1f}, 160.0f);
  AddButton(canvas, kMaintainBtn, "公告維護", {0.0f, 160.0f, -0.1f}).onClick().AddListener([&gm] {
    gm.MaintainBtn();
  });
  AddButton(canvas, kKickAllBtn, "全部斷線", {300.0f, 160.0f, -0.1f}).onClick().AddListener([&gm] {
    gm.KickAllBtn();
  });

  Label(canvas, "GiftEventLabel", "贈送活動", {-380.0f, 80.0f, -0.1f});
  // Pressing the toggle changes only its own state; the button beside it sends that state.
  gm.m_giftEvent0Toggle = &AddToggle(canvas, "GiftEvent0Toggle", {-250.0f, 80.0f, -0.1f});
  AddButton(canvas, kGiftEvent0Btn, "設定活動", {-100.0f, 80.0f, -0.1f})
      .onClick()
      .AddListener([&gm] { gm.GiftEvent0(); });
  gm.m_InputGiftMinute = &Entry(canvas, "InputGiftMinute", {100.0f, 80.0f, -0.1f}, 160.0f);
  AddButton(canvas, kGiftMinuteBtn, "設定間隔", {300.0f, 80.0f, -0.1f})
      .onClick()
      .AddListener([&gm] { gm.GiftMinute(); });

  Label(canvas, "AdsLabel", "插頁廣告", {-380.0f, 0.0f, -0.1f});
  // The returned object is not stored in gm, since Start finds it by name. A choice is kept
  // locally until the next button sends it.
  AdsSelect(canvas, {-200.0f, 0.0f, -0.1f});
  AddButton(canvas, kAdsInterModeBtn, "設定模式", {0.0f, 0.0f, -0.1f}).onClick().AddListener([&gm] {
    gm.AdsInterMode();
  });
  // Start already asks for one report; this button asks again for fresh figures.
  AddButton(canvas, kGetDataBtn, "取得資料", {300.0f, 0.0f, -0.1f}).onClick().AddListener([&gm] {
    gm.GetDataBtn();
  });

  // Both labels start empty: the first is filled by a status report, the second by a number entry
  // that was refused.
  gm.m_DataText = &Label(canvas, "DataText", "", {-200.0f, -120.0f, -0.1f});
  gm.m_EntryNotice = &Label(canvas, "EntryNotice", "", {0.0f, -220.0f, -0.1f});
  AddButton(canvas, kExitBtn, "離開", {380.0f, -260.0f, -0.1f}).onClick().AddListener([&gm] {
    gm.ExitOKBtn();
  });

  // Order 30 puts the rolling message above the controls at 10 and 11 but below the dialog at 60.
  gm.m_TextRollPanel = &TextRollPanelContent::Build(world, parent, kOrder + 20).object();
  gm.m_conErrDialog = &ConErrDialog(world, parent, gm);

  // Everything GM reads on waking is assigned by now, so new parts must be added above this line.
  controller.SetActive(true);
  return gm;
}

}  // namespace mj
