/*
 * Builds the bet table scene in code: background, value labels, payout grid, buttons, dialogs,
 * video offer and rolling message line. The Odds controller is created first but kept inactive,
 * its public pointers are filled in as each part is made, and it is activated at the end so that
 * its start-up finds everything in place. Button clicks call back into the controller or just hide
 * a dialog. Some parts are found by object name instead of by pointer, so those names must match
 * the ones the controller looks for.
 */
#include "scenes/OddsContent.h"

#include <string>
#include <utility>

#include "app/AppSettings.h"
#include "engine/BoxCollider2D.h"
#include "engine/Button.h"
#include "engine/Image.h"
#include "engine/SceneControls.h"
#include "engine/SceneObject.h"
#include "engine/SpriteRenderer.h"
#include "engine/TextLabel.h"
#include "engine/World.h"
#include "rules/MJ_D.h"
#include "scenes/Odds.h"
#include "scenes/TextRollPanel.h"
#include "services/VideoAdsButton.h"
#include "table/TableLayoutContent.h"
#include "table/overlays/UiCanvas.h"
#include "table/overlays/UiLook.h"

namespace mj {
namespace {

constexpr int kSceneOrder = 10;
constexpr int kDialogOrder = 60;
constexpr Color kCaptionColor{1.0f, 0.86f, 0.4f, 1.0f};

// The position is relative to the parent, so depths add up: a tier caption at -0.1 inside the
// payout grid, itself at -0.1, lies at -0.2 from the canvas.
SceneObject& Place(SceneObject& parent, const char* name, Vector2 at, float z = -0.1f) {
  SceneObject& object = parent.CreateChild(name);
  object.SetLocalPosition({at.x, at.y, z});
  return object;
}

Button& AddButton(SceneObject& parent, const char* name, std::string_view caption, Vector2 at,
                  Vector2 size, int order, const Color& color = UiLook::kSecondary) {
  SceneObject& button = Place(parent, name, at);
  UiLook::ButtonFace(button, size, order, color);
  // The collider has the size of the drawn face, so the area that takes clicks matches what the
  // player sees.
  button.AddComponent<BoxCollider2D>(size);
  UiCanvas::AddText(button, std::string(caption), 28, order + 1);
  return button.AddComponent<Button>();
}

// A caption with a value to its right; returns the value's label.
TextLabel& AddValue(SceneObject& object, std::string_view caption) {
  // One order below the text and slightly behind it, so the panel doesn't cover the caption or the
  // value. Centred at -10 and 270 wide, it spans -145 to 125 and holds both.
  UiCanvas::AddPanel(object, {-10.0f, 0.0f, 0.1f}, {270.0f, 54.0f}, kSceneOrder - 1);
  SceneObject& name = Place(object, "Caption", {-70.0f, 0.0f});
  UiCanvas::AddText(name, std::string(caption), 28, kSceneOrder).SetColor(kCaptionColor);
  SceneObject& value = Place(object, "Value", {50.0f, 0.0f});
  // Left empty: the controller writes the first value when it wakes.
  return UiCanvas::AddText(value, "", 30, kSceneOrder);
}

// A panel with a message, hidden until the controller shows it.
SceneObject& Dialog(SceneObject& canvas, const char* name, std::string_view text) {
  SceneObject& dialog = Place(canvas, name, {0.0f, 0.0f}, -2.0f);
  UiLook::Dim(dialog, kDialogOrder);
  UiCanvas::AddPanel(dialog, {0.0f, 0.0f, 0.0f}, {520.0f, 240.0f}, kDialogOrder);
  // The child's name is relied on by the video offer, which fetches its text label through
  // FindChild("Message").
  SceneObject& message = Place(dialog, "Message", {0.0f, 50.0f});
  UiCanvas::AddText(message, std::string(text), 30, kDialogOrder + 1);
  // Hidden from the start; buttons can still be added to the dialog afterwards, and they appear
  // along with it.
  dialog.SetActive(false);
  return dialog;
}

}  // namespace

OddsContent::Video OddsContent::Video::From(const AppSettings& settings, IAdNetwork* network) {
  return {.network = network,
          .androidPlacement = settings.adsRewardedAndroid,
          .iosPlacement = settings.adsRewardedIos};
}

// The ad may be null, in which case scene changes don't wait for one. The click listeners hold the
// controller by reference, so they are valid only as long as it exists.
Odds& OddsContent::Build(World& world, SceneObject& parent, NetService& ps, IInterstitial* ad,
                         const Video& video) {
  // The controller wakes last, once every part it is given exists.
  SceneObject& controller = world.CreateObject("Odds", &parent);
  // Inactive while the scene is put together: Awake would otherwise search for "back" and the
  // payout labels before they exist and leave its pointers null.
  controller.SetActive(false);
  Odds& odds = controller.AddComponent<Odds>(ps);
  odds.AdsInterstital = ad;

  // The background: the table cloth, tinted by the controller for the kind of table.
  SceneObject& back = world.CreateObject("back", &parent);
  back.SetLocalPosition(TableLayoutContent::kBackPlace);
  auto& cloth = back.AddComponent<SpriteRenderer>(TableLayoutContent::kBackSprite);
  cloth.SetSortingOrder(TableLayoutContent::kBackSortOrder);
  cloth.SetSurround(TableLayoutContent::kBackSurround);

  SceneObject& canvas = UiCanvas::Create(parent, "Canvas");
  // Both the holder and its label are handed over, because the controller writes through the label
  // but shows or hides a group through its object, as it does with betImg.
  odds.creditImg = &Place(canvas, "creditImg", {-300.0f, 260.0f});
  odds.m_creditImg = &AddValue(*odds.creditImg, "銀幣");
  odds.goldcoinImg = &Place(canvas, "goldcoinImg", {0.0f, 260.0f});
  odds.m_goldcoinImg = &AddValue(*odds.goldcoinImg, "金幣");
  odds.betImg = &Place(canvas, "betImg", {-300.0f, 170.0f});
  odds.m_betImg = &AddValue(*odds.betImg, "押注");
  odds.bigbetImg = &Place(canvas, "bigbetImg", {0.0f, 170.0f});
  odds.m_bigbetImg = &AddValue(*odds.bigbetImg, "大注");

  Button& bet = AddButton(canvas, kBetBtn, "換注", {-300.0f, 95.0f}, {160.0f, 60.0f}, kSceneOrder);
  bet.onClick().AddListener([&odds] { odds.pressBet(); });
  // Handed over so that Awake can hide the button on a big-slam table, where the stake isn't
  // changed by hand.
  odds.m_betBtn = &bet.object();

  odds.bigdismsg = &Place(canvas, "bigdismsg", {0.0f, 95.0f});
  UiCanvas::AddText(*odds.bigdismsg, std::string(kBigNotice), 26, kSceneOrder)
      .SetColor(kCaptionColor);
  // Like the notice above, this title is made visible here and then switched by Awake according to
  // g_BigMunkun.
  odds.BigMode = &Place(canvas, "BigMode", {300.0f, 260.0f});
  UiCanvas::AddText(*odds.BigMode, "大滿貫", 40, kSceneOrder).SetColor(Color::Red());

  // The payout of each reward tier at the current stake: "bet0".."bet7", found by the controller.
  SceneObject& payouts = Place(canvas, "betTable", {-130.0f, -20.0f});
  UiCanvas::AddPanel(payouts, {0.0f, -45.0f, 0.1f}, {580.0f, 240.0f}, kSceneOrder - 1);
  for (std::size_t i = 0; i < Odds::kTiers; ++i) {
    // Two columns of four, filled downwards: tier 3 sits at (-160, -120), and tier 5 at (120, -20)
    // with its payout label 115 to the right, at x = 235.
    const float x = i < 4 ? -160.0f : 120.0f;
    const float y = 30.0f - 50.0f * static_cast<float>(i % 4);
    SceneObject& tier = Place(payouts, "Tier", {x, y});
    UiCanvas::AddText(tier, std::string(MJ_D::RewardString[i]), 26, kSceneOrder)
        .SetColor(kCaptionColor);
    // Must give exactly the names Odds::Awake searches for; a mismatch leaves that tier's payout
    // blank. The caption objects can share the name "Tier", as nothing looks them up.
    std::string name = "bet";
    name += std::to_string(i);
    UiCanvas::AddText(Place(payouts, name.c_str(), {x + 115.0f, y}), "", 26, kSceneOrder);
  }

  AddButton(canvas, kStartBtn, "開始", {330.0f, -150.0f}, {180.0f, 70.0f}, kSceneOrder,
            UiLook::kPrimary)
      .onClick()
      .AddListener([&odds] { odds.pressStart(); });
  AddButton(canvas, kLobbyBtn, "大廳", {-340.0f, -240.0f}, {160.0f, 60.0f}, kSceneOrder)
      .onClick()
      .AddListener([&odds] { odds.toLobby(); });

  // The video control and the holder of the video offer.
  Button& adBtn = AddButton(canvas, kAdBtn, "", {330.0f, -250.0f}, {220.0f, 60.0f}, kSceneOrder);
  adBtn.onClick().AddListener([&odds] { odds.pressAd(); });
  odds.m_AdBtn = &adBtn.object();
  // The same object as the button: the controller searches it and its children for the label,
  // which starts empty and is filled with the countdown or the ready or waiting text.
  odds.m_AdText = &adBtn.object();
  // The offer's holder has no control of its own: the video control opens its confirmation.
  SceneObject& gift = Place(canvas, kGiftBtn, {320.0f, -235.0f});
  auto& offer = gift.AddComponent<VideoAdsButton>();
  offer.network = video.network;
  offer._androidAdUnitId = video.androidPlacement;
  offer._iOSAdUnitId = video.iosPlacement;
  // The message is empty because the offer gets the label itself, through m_adsText, and supplies
  // the wording.
  SceneObject& adsDialog = Dialog(canvas, kAdsDialog, "");
  offer.m_adsDialog = &adsDialog;
  offer.m_adsText = UiCanvas::TextOf(*adsDialog.FindChild("Message"));
  // No listener is attached here: the button is handed to the offer, while the cancel button
  // beside it only closes the dialog.
  offer.m_adsYesBtn = &AddButton(adsDialog, kAdsYesBtn, "確定", {-100.0f, -60.0f}, {160.0f, 60.0f},
                                 kDialogOrder + 1);
  AddButton(adsDialog, kAdsNoBtn, "取消", {100.0f, -60.0f}, {160.0f, 60.0f}, kDialogOrder + 1)
      .onClick()
      .AddListener([&adsDialog] { adsDialog.SetActive(false); });
  odds.m_giftBtn = &gift;

  SceneObject& roll = Place(canvas, kRollPanel, {0.0f, 310.0f}, -1.0f);
  // Orders 55 and 56 keep the line above the scene's own controls and below any open dialog.
  UiCanvas::AddPanel(roll, {0.0f, 0.0f, 0.0f}, {960.0f, 40.0f}, kDialogOrder - 5);
  // The panel moves its line in design pixels and writes the line's own label.
  SceneObject& line = Place(roll, "Message", {TextRollPanel::kStartX, 0.0f});
  // Scaling by units per pixel lets the panel move the label and size its font in pixels, while
  // the holder around it stays in canvas units.
  line.SetLocalScale({UiCanvas::kPixelsPerUnit, UiCanvas::kPixelsPerUnit, 1.0f});
  auto& text = line.AddComponent<TextLabel>("");
  text.SetFontSize(26);
  text.SetSortingOrder(kDialogOrder - 4);
  roll.AddComponent<TextRollPanel>(&line);
  roll.SetActive(false);
  // The controller reaches the panel through this pointer, so it can be found although it is
  // hidden.
  odds.m_TextRollPanel = &roll;

  // Has no button: it stays up from the seat request until a maintenance answer hides it or the
  // scene is left.
  odds.LoadingDialog = &Dialog(canvas, "LoadingDialog", kLoadingPrompt);
  SceneObject& maintain = Dialog(canvas, "maintainDialog", kMaintainPrompt);
  AddButton(maintain, kConfirmBtn, "確定", {0.0f, -60.0f}, {160.0f, 60.0f}, kDialogOrder + 1)
      .onClick()
      .AddListener([&maintain] { maintain.SetActive(false); });
  // Its confirm button only closes it, which leaves the player at the bet table, free to ask for a
  // seat again.
  odds.maintainDialog = &maintain;

  SceneObject& exit = Dialog(canvas, "exitDialog", kExitPrompt);
  // Confirming takes the same path as the lobby button, so the server is told of the leave here
  // too. The back key opens this dialog from Odds::Update.
  AddButton(exit, kConfirmBtn, "確定", {-100.0f, -60.0f}, {160.0f, 60.0f}, kDialogOrder + 1)
      .onClick()
      .AddListener([&odds] { odds.toLobby(); });
  AddButton(exit, kCancelBtn, "取消", {100.0f, -60.0f}, {160.0f, 60.0f}, kDialogOrder + 1)
      .onClick()
      .AddListener([&exit] { exit.SetActive(false); });
  odds.exitDialog = &exit;

  SceneObject& conErr = Dialog(canvas, "conErrDialog", kConErrPrompt);
  // The only choice offered, and it leads to the sign-in scene; the controller shows the dialog
  // again each frame while its error flag is set, so merely hiding it would have no effect.
  AddButton(conErr, kConfirmBtn, "確定", {0.0f, -60.0f}, {160.0f, 60.0f}, kDialogOrder + 1)
      .onClick()
      .AddListener([&odds] { odds.disOKBtn(); });
  odds.conErrDialog = &conErr;

  auto& controls = parent.AddComponent<SceneControls>();
  // Found by name among the canvas's children, so this has to follow the creation of the buttons.
  controls.Expose("start", canvas.FindChild(kStartBtn));
  controls.Expose("lobby", canvas.FindChild(kLobbyBtn));
  controls.Expose("leaveDialog", odds.exitDialog);
  controls.Expose("waitingDialog", odds.LoadingDialog);
  controls.Expose("maintenanceDialog", odds.maintainDialog);
  controls.Expose("connectionError", odds.conErrDialog);
  // Empty until the server's answer has filled the bet table.
  controls.ExposeValue("silver", [&odds] {
    // Reads the label and not g_score, so the exposed value is what the player sees, even if the
    // stored credit has already moved on.
    return odds.m_creditImg != nullptr ? odds.m_creditImg->text() : std::string();
  });

  // Every pointer and named object the controller's Awake uses exists by now; parts added after
  // this line would be missed by its one-time lookups.
  controller.SetActive(true);
  return odds;
}

// For callers without a rewarded video: the offer's holder is still built, but with a default
// Video.
Odds& OddsContent::Build(World& world, SceneObject& parent, NetService& ps, IInterstitial* ad) {
  return Build(world, parent, ps, ad, Video{});
}

SceneRegistry::Builder OddsContent::Builder(NetService& ps, IInterstitial* ad, Video video) {
  // The service is captured by reference and the ad by pointer, so both must outlive the builder.
  // The video settings are kept in the closure and only read by Build, so the builder can run
  // again for a later visit, each time under a new root object.
  return [&ps, ad, video = std::move(video)](World& w) {
    Build(w, w.CreateObject(std::string(kName)), ps, ad, video);
  };
}

}  // namespace mj
