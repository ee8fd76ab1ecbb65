/*
 * Builds the sign-in screen in code and wires it to a Login controller. Build creates the
 * controller inactive, then the advertisement parts, the home screen and the dialog, stores
 * pointers to them in the controller, and activates it at the end. Button presses call the
 * controller's methods, and the controller in turn changes the dialog's text and visibility
 * through those pointers. Builder packs all this into a function that the scene registry can call
 * later.
 */
#include "scenes/LoginContent.h"

#include <string>
#include <utility>

#include "engine/BoxCollider2D.h"
#include "engine/Button.h"
#include "engine/Color.h"
#include "engine/Image.h"
#include "engine/SceneControls.h"
#include "engine/SceneObject.h"
#include "engine/TextLabel.h"
#include "engine/World.h"
#include "scenes/Login.h"
#include "services/VideoAdsInitializer.h"
#include "services/VideoAdsInterstitial.h"
#include "table/TableLayoutContent.h"
#include "table/overlays/UiCanvas.h"
#include "table/overlays/UiLook.h"

namespace mj {
namespace {

// Home screen parts use orders from 10 and the dialog from 60, which leaves room for captions at
// order + 1 without the two groups mixing.
constexpr int kSceneOrder = 10;
constexpr int kDialogOrder = 60;

// The collider has the same size as the face, so the whole visible area takes the press. The
// caption goes one order above the face: the OK button at 61 has its text at 62. An empty caption
// creates no text at all.
Button& AddButton(SceneObject& parent, const char* name, std::string_view caption, Vector2 at,
                  Vector2 size, int order, const Color& color = UiLook::kSecondary) {
  SceneObject& button = parent.CreateChild(name);
  button.SetLocalPosition({at.x, at.y, -0.1f});
  UiLook::ButtonFace(button, size, order, color);
  button.AddComponent<BoxCollider2D>(size);
  if (!caption.empty()) UiCanvas::AddText(button, std::string(caption), 28, order + 1);
  return button.AddComponent<Button>();
}

}  // namespace

Login& LoginContent::Build(World& world, SceneObject& parent, NetService& ps,
                           const AppSettings& settings, IAdNetwork* ads) {
  // The controller wakes last, once every part it is given exists.
  SceneObject& controller = world.CreateObject("Login", &parent);
  controller.SetActive(false);
  // Awake copies AdsInterstital and Start hides the dialog through m_loginDialog, so both have to
  // be filled in below before the controller is activated.
  Login& login = controller.AddComponent<Login>(ps, Login::Config::From(settings));

  SceneObject& adsObject = world.CreateObject("Ads", &parent);
  auto& interstitial = adsObject.AddComponent<VideoAdsInterstitial>();
  interstitial.Configure(settings, ads);
  auto& initializer = adsObject.AddComponent<VideoAdsInitializer>();
  initializer._androidGameId = settings.adsGameIdAndroid;
  initializer._iOSGameId = settings.adsGameIdIos;
  initializer._testMode = settings.adsTestMode;
  // The initializer and the controller share this one interstitial, so what the first prepares is
  // what the second shows before the scene change.
  initializer.AdsInterstital = &interstitial;
  initializer.network = ads;
  login.AdsInterstital = &interstitial;

  UiLook::Backdrop(world, parent, TableLayoutContent::kBackSprite,
                   TableLayoutContent::kBackSurround);
  SceneObject& canvas = UiCanvas::Create(parent, "Canvas");
  SceneObject& title = canvas.CreateChild("Title");
  title.SetLocalPosition({0.0f, 190.0f, 0.0f});
  UiCanvas::AddText(title, "十三張麻將", 72, kSceneOrder).SetColor(UiLook::kGold);
  SceneObject& subtitle = canvas.CreateChild("Subtitle");
  subtitle.SetLocalPosition({0.0f, 110.0f, 0.0f});
  UiCanvas::AddText(subtitle, "雙人對戰", 30, kSceneOrder);

  // The listeners hold the controller by reference. That works because the buttons and the
  // controller are built under the same parent.
  AddButton(canvas, kGoogleBtn, "Google 登入", {-160.0f, -40.0f}, {260.0f, 80.0f}, kSceneOrder,
            UiLook::kPrimary)
      .onClick()
      .AddListener([&login] { login.google_Login_btn(); });
  AddButton(canvas, kDeviceBtn, "訪客登入", {160.0f, -40.0f}, {260.0f, 80.0f}, kSceneOrder,
            UiLook::kPrimary)
      .onClick()
      .AddListener([&login] { login.device_Login_btn(); });
  AddButton(canvas, kKolbBtn, "更多遊戲", {-380.0f, -270.0f}, {160.0f, 60.0f}, kSceneOrder)
      .onClick()
      .AddListener([&login] { login.kolbBtn(); });
  AddButton(canvas, kExitBtn, "離開", {380.0f, -270.0f}, {160.0f, 60.0f}, kSceneOrder)
      .onClick()
      .AddListener([&login] { login.Exit(); });
  // The operator's target: an invisible corner of the screen.
  Button& gm = AddButton(canvas, kGMBtn, "", {430.0f, 270.0f}, {100.0f, 100.0f}, kSceneOrder,
                         Color{1.0f, 1.0f, 1.0f, 0.0f});
  // Zero alpha hides the face, but the collider still takes presses; each one adds to the count
  // that Login compares when it picks the next scene.
  gm.onClick().AddListener([&login] { login.GMBtn(); });

  SceneObject& gAcc = canvas.CreateChild("gAccText");
  gAcc.SetLocalPosition({0.0f, -160.0f, 0.0f});
  UiCanvas::AddText(gAcc, "", 24, kSceneOrder);
  login.m_gAccText = &gAcc;

  SceneObject& dialog = canvas.CreateChild(kDialog);
  // Everything in the dialog is a child of this object, so activating or hiding it switches the
  // dimming, panel, message and button together. It is built active, and Login::Start hides it.
  dialog.SetLocalPosition({0.0f, 0.0f, -1.0f});
  UiLook::Dim(dialog, kDialogOrder);
  UiCanvas::AddPanel(dialog, {0.0f, 0.0f, 0.0f}, {560.0f, 260.0f}, kDialogOrder);
  SceneObject& message = dialog.CreateChild("loginMessage");
  message.SetLocalPosition({0.0f, 50.0f, -0.1f});
  login.m_message = &UiCanvas::AddText(message, "", 30, kDialogOrder + 1);
  login.m_loginMessage = &message;
  Button& ok = AddButton(dialog, kOkBtn, "確定", {0.0f, -60.0f}, {160.0f, 60.0f}, kDialogOrder + 1);
  ok.onClick().AddListener([&login] { login.okBtn(); });
  // The scene object is stored, not the Button component, because Login shows and hides the whole
  // button.
  login.m_okBtn = &ok.object();
  login.m_loginDialog = &dialog;

  auto& controls = parent.AddComponent<SceneControls>();
  controls.Expose("deviceLogin", canvas.FindChild(kDeviceBtn));
  controls.Expose("googleLogin", canvas.FindChild(kGoogleBtn));
  controls.Expose("dialog", &dialog);
  controls.Expose("ok", &ok.object());
  // Exposed as a function, so a reader gets the text at the moment of asking and not the empty one
  // from build time.
  controls.ExposeValue("message", [&login] {
    return login.m_message != nullptr ? login.m_message->text() : std::string();
  });

  controller.SetActive(true);
  return login;
}

// The settings are moved into the returned function, which keeps its own copy for every build. The
// service is held by reference and the ad network by pointer, so both have to outlive the function
// and the scenes it builds.
SceneRegistry::Builder LoginContent::Builder(AppSettings settings, NetService& ps,
                                             IAdNetwork* ads) {
  return [settings = std::move(settings), &ps, ads](World& w) {
    Build(w, w.CreateObject(std::string(kName)), ps, settings, ads);
  };
}

}  // namespace mj
