/*
 * Builds the whole lobby scene in code and wires it to its controller. Build creates the
 * controller inactive, then adds music, wallet bar, buttons and dialogs, storing a pointer to each
 * part in the controller's fields and giving the buttons listeners that call its methods.
 * Activating the controller comes last, because its Awake reads those fields. The small helpers
 * above Build make the repeated pieces, and dialogs start hidden. Builder wraps all this in a
 * function that the scene registry can keep and run.
 */
#include "scenes/LobbyContent.h"

#include <string>
#include <utility>

#include "engine/AudioSource.h"
#include "engine/BoxCollider2D.h"
#include "engine/Button.h"
#include "engine/Color.h"
#include "engine/Image.h"
#include "engine/SceneControls.h"
#include "engine/SceneObject.h"
#include "engine/Slider.h"
#include "engine/TextLabel.h"
#include "engine/World.h"
#include "scenes/Competition.h"
#include "scenes/CompetitionContent.h"
#include "scenes/Lobby.h"
#include "scenes/RankTable.h"
#include "scenes/SceneText.h"
#include "scenes/ScrollText.h"
#include "scenes/TextRollPanel.h"
#include "services/VideoAdsButton.h"
#include "services/VideoAdsInterstitial.h"
#include "table/TableLayoutContent.h"
#include "table/overlays/UiCanvas.h"
#include "table/overlays/UiLook.h"

namespace mj {
namespace {

// Drawing layers, with gaps for the parts inside each one. The message strip takes 15, a box's
// texts 41, a dialog's captions 61 and 62, a switch's off mark 63; the two confirm dialogs start
// at 70 and the loading dialog at 80.
constexpr int kSceneOrder = 10;
constexpr int kBoxOrder = 40;
constexpr int kDialogOrder = 60;
constexpr Color kMarkColor{0.8f, 0.1f, 0.1f, 0.8f};
constexpr Color kTrackColor{0.22f, 0.30f, 0.28f, 1.0f};
constexpr int kRuleFont = 22;
// The rule window's size has to fit its panel. Nine rows of 32 are 288 of the panel's 460 in
// height; 27 full-width characters of 22 are 594, which from the left edge at -308 reach 286,
// short of the arrows that begin at 300.
constexpr int kRuleColumns = 27;
constexpr int kRuleRows = 9;
constexpr float kRuleLineHeight = 32.0f;

// Makes a button from a drawn face, a collider of the same size that takes the presses, and a
// caption one layer above the face. An empty caption adds no text object. The listener is left to
// the caller.
Button& AddButton(SceneObject& parent, const char* name, std::string_view caption, Vector2 at,
                  Vector2 size, int order, const Color& color = UiLook::kSecondary,
                  int fontSize = 28) {
  SceneObject& button = parent.CreateChild(name);
  // The camera sits at negative z, so this small step puts the button just in front of its parent.
  // Nested parts add up their steps.
  button.SetLocalPosition({at.x, at.y, -0.1f});
  UiLook::ButtonFace(button, size, order, color);
  button.AddComponent<BoxCollider2D>(size);
  if (!caption.empty()) UiCanvas::AddText(button, std::string(caption), fontSize, order + 1);
  return button.AddComponent<Button>();
}

// Returns the object and not its label, because the controller's fields hold scene objects and
// find the label on them.
SceneObject& AddText(SceneObject& parent, const char* name, std::string text, Vector2 at,
                     int fontSize, int order) {
  SceneObject& object = parent.CreateChild(name);
  object.SetLocalPosition({at.x, at.y, -0.1f});
  UiCanvas::AddText(object, std::move(text), fontSize, order);
  return object;
}

SceneObject& Title(SceneObject& dialog, const char* text, float y, int order) {
  SceneObject& title = AddText(dialog, "Title", text, {0.0f, y}, 34, order);
  UiCanvas::TextOf(title)->SetColor(UiLook::kGold);
  return title;
}

// A wallet entry of the bar: its icon, its name and (returned) its value.
SceneObject& WalletEntry(SceneObject& bar, const char* label, const char* name, const char* value,
                         const char* icon, const Color& tint, float x) {
  // The parts are placed around x: for the gold entry at 60 the icon is at 12, the name at 60 and
  // the value at 140. The value starts empty and is written by Lobby::WriteWallet.
  UiLook::Icon(bar, icon, {x - 48.0f, 280.0f}, 30.0f, tint, kSceneOrder);
  UiCanvas::TextOf(AddText(bar, label, name, {x, 280.0f}, 24, kSceneOrder))->SetColor(tint);
  return AddText(bar, value, "", {x + 80.0f, 280.0f}, 24, kSceneOrder);
}

// A panel drawn over the home screen, hidden until the controller or a button shows it.
SceneObject& Dialog(SceneObject& canvas, const char* name, Vector2 size, int order) {
  SceneObject& dialog = canvas.CreateChild(name);
  // A full unit nearer to the camera than the home screen, whose buttons are only 0.1 in front of
  // the canvas.
  dialog.SetLocalPosition({0.0f, 0.0f, -1.0f});
  UiLook::Dim(dialog, order);
  UiCanvas::AddPanel(dialog, {0.0f, 0.0f, 0.0f}, size, order);
  dialog.SetActive(false);
  return dialog;
}

void CloseButton(SceneObject& dialog, Vector2 at, int order) {
  // The listener can hold the dialog by reference because the button is the dialog's own child and
  // goes away with it.
  AddButton(dialog, LobbyContent::kCloseBtn, "關閉", at, {140.0f, 56.0f}, order + 1)
      .onClick()
      .AddListener([&dialog] { dialog.SetActive(false); });
}

// A toggle: a button with the "off" mark over it.
SceneObject& Switch(SceneObject& parent, const char* name, std::string_view caption, Vector2 at,
                    SceneObject*& mark) {
  Button& button = AddButton(parent, name, caption, at, {160.0f, 60.0f}, kDialogOrder + 1);
  SceneObject& off = button.object().CreateChild("off");
  off.SetLocalPosition({0.0f, 0.0f, -0.1f});
  off.AddComponent<Image>("", Vector2{160.0f, 8.0f}).SetColor(kMarkColor);
  // The face is at kDialogOrder + 1 and the caption at + 2, so + 3 draws the bar across both.
  off.GetComponent<Image>()->SetSortingOrder(kDialogOrder + 3);
  // Writes the mark into the controller's field through the reference. The mark is left active
  // here; Lobby::SetMSBtn shows or hides it from the stored setting when the controller wakes.
  mark = &off;
  return button.object();
}

Slider& AddSlider(SceneObject& parent, const char* name, Vector2 at) {
  SceneObject& object = parent.CreateChild(name);
  object.SetLocalPosition({at.x, at.y, -0.1f});
  auto& track = object.AddComponent<Image>("", Vector2{300.0f, 16.0f});
  track.SetColor(kTrackColor);
  track.SetSortingOrder(kDialogOrder + 1);
  // Taller than the 16-pixel track, to match the 40-pixel handle, so the slider can be caught over
  // the handle's full height.
  object.AddComponent<BoxCollider2D>(Vector2{300.0f, 40.0f});
  SceneObject& handle = object.CreateChild("Handle");
  UiLook::ButtonFace(handle, {28.0f, 40.0f}, kDialogOrder + 2, UiLook::kGold);
  Slider& slider = object.AddComponent<Slider>();
  slider.SetHandle(&handle);
  return slider;
}

void SettingsDialog(SceneObject& canvas, Lobby& lobby) {
  SceneObject& dialog = Dialog(canvas, "setDialog", {600.0f, 380.0f}, kDialogOrder);
  Title(dialog, "設定", 140.0f, kDialogOrder + 1);
  lobby.m_musicBtn =
      &Switch(dialog, LobbyContent::kMusicBtn, "音樂", {-180.0f, 60.0f}, lobby.m_dismusicImg);
  lobby.m_sountBtn =
      &Switch(dialog, LobbyContent::kSoundBtn, "音效", {-180.0f, -30.0f}, lobby.m_dissoundImg);
  // The component is there without a check, since Switch returns the very object it put the button
  // on.
  lobby.m_musicBtn->GetComponent<Button>()->onClick().AddListener([&lobby] { lobby.MusicOnOff(); });
  lobby.m_sountBtn->GetComponent<Button>()->onClick().AddListener([&lobby] { lobby.SoundOnOff(); });
  lobby.m_MusicSlider = &AddSlider(dialog, "MusicSlider", {80.0f, 60.0f});
  lobby.m_SoundSlider = &AddSlider(dialog, "SoundSlider", {80.0f, -30.0f});
  // The new value is ignored here because the controller reads it from the slider itself.
  lobby.m_MusicSlider->onValueChanged().AddListener([&lobby](float) { lobby.SetMusicSlider(); });
  lobby.m_SoundSlider->onValueChanged().AddListener([&lobby](float) { lobby.SetSoundSlider(); });
  CloseButton(dialog, {0.0f, -140.0f}, kDialogOrder);
  lobby.m_setDialog = &dialog;
}

// Serves two dialogs. With cancel it is the leave question: confirm sits at -100 beside a cancel
// button and calls ExitOKBtn. Without it, it is the connection-error notice: confirm is centred,
// calls ConErrOKBtn and is the only button.
void ConfirmDialog(SceneObject& canvas, const char* name, std::string_view prompt, Lobby& lobby,
                   bool cancel) {
  SceneObject& dialog = Dialog(canvas, name, {520.0f, 240.0f}, kDialogOrder + 10);
  AddText(dialog, "Message", std::string(prompt), {0.0f, 50.0f}, 30, kDialogOrder + 11);
  AddButton(dialog, LobbyContent::kConfirmBtn, "確定", {cancel ? -100.0f : 0.0f, -60.0f},
            {160.0f, 60.0f}, kDialogOrder + 11)
      .onClick()
      .AddListener([&lobby, cancel] { cancel ? lobby.ExitOKBtn() : lobby.ConErrOKBtn(); });
  if (cancel) {
    AddButton(dialog, LobbyContent::kCancelBtn, "取消", {100.0f, -60.0f}, {160.0f, 60.0f},
              kDialogOrder + 11)
        .onClick()
        .AddListener([&dialog] { dialog.SetActive(false); });
  }
}

// The rewarded video: its button, hidden until a video is loaded, and the question it asks.
void VideoButton(SceneObject& canvas, Lobby& lobby, const AppSettings& settings, IAdNetwork* ads) {
  Button& button = AddButton(canvas, LobbyContent::kVideoBtn, "看影片", {-300.0f, 0.0f},
                             {220.0f, 70.0f}, kSceneOrder);
  SceneObject& dialog = Dialog(canvas, LobbyContent::kAdsDialog, {520.0f, 260.0f}, kDialogOrder);
  SceneObject& text = AddText(dialog, "adsText", "", {0.0f, 50.0f}, 28, kDialogOrder + 1);
  // Gets no listener here; the button is handed to the VideoAdsButton below through m_adsYesBtn.
  Button& yes = AddButton(dialog, LobbyContent::kConfirmBtn, "確定", {-100.0f, -70.0f},
                          {160.0f, 60.0f}, kDialogOrder + 1);
  AddButton(dialog, LobbyContent::kCancelBtn, "取消", {100.0f, -70.0f}, {160.0f, 60.0f},
            kDialogOrder + 1)
      .onClick()
      .AddListener([&dialog] { dialog.SetActive(false); });
  auto& video = button.object().AddComponent<VideoAdsButton>();
  video._androidAdUnitId = settings.adsRewardedAndroid;
  video._iOSAdUnitId = settings.adsRewardedIos;
  video.m_adsDialog = &dialog;
  video.m_adsYesBtn = &yes;
  video.m_adsText = UiCanvas::TextOf(text);
  video.network = ads;
  // Lobby::Update activates the object again when it finds adIsReady set, and hides it after the
  // reward request.
  button.object().SetActive(false);
  lobby.m_VideoBtn = &button.object();
}

}  // namespace

Lobby& LobbyContent::Build(World& world, SceneObject& parent, NetService& ps,
                           const AppSettings& settings, IAdNetwork* ads) {
  // The controller wakes last, once every part it is given exists.
  SceneObject& controller = world.CreateObject("Lobby", &parent);
  // Keeps Awake from running when the component is added. Awake looks up the tournament parts, the
  // sliders and the music, none of which exist yet.
  controller.SetActive(false);
  Lobby& lobby = controller.AddComponent<Lobby>(ps, Lobby::Config::From(settings));
  auto& interstitial = controller.AddComponent<VideoAdsInterstitial>();
  interstitial.Configure(settings, ads);
  // Has to be set before the controller wakes, because Awake copies the pointer and asks it to
  // load an ad.
  lobby.AdsInterstital = &interstitial;

  SceneObject& music = world.CreateObject("Music", &parent);
  // Lobby::Awake finds the music by this tag, not by a pointer. The source is not started here;
  // the controller plays it only when the stored music setting is on.
  music.SetTag(std::string(Lobby::kMusicTag));
  auto& source = music.AddComponent<AudioSource>();
  source.SetClip(world.resources().LoadClip(kMusicPath));
  source.SetLoop(true);

  UiLook::Backdrop(world, parent, TableLayoutContent::kBackSprite,
                   TableLayoutContent::kBackSurround);
  SceneObject& canvas = UiCanvas::Create(parent, "Canvas");
  // The wallet bar.
  UiCanvas::AddPanel(canvas, {0.0f, 280.0f, 0.1f}, {880.0f, 56.0f}, kSceneOrder - 1);
  lobby.m_KindName = &AddText(canvas, "KindName", "", {-360.0f, 280.0f}, 28, kSceneOrder);
  lobby.m_SliverCoin = &WalletEntry(canvas, "SliverLabel", "銀幣", "SliverCoin",
                                    UiLook::kCoinSprite, UiLook::kSilver, -160.0f);
  lobby.m_GoldCoin = &WalletEntry(canvas, "GoldLabel", "金幣", "GoldCoin", UiLook::kCoinSprite,
                                  UiLook::kGold, 60.0f);
  lobby.m_RgemText = &WalletEntry(canvas, "RgemLabel", "紅鑽", "RgemText", UiLook::kGemSprite,
                                  UiLook::kRuby, 280.0f);

  // The rolling message strip under the bar.
  SceneObject& strip = canvas.CreateChild("TextRollPanel");
  strip.SetLocalPosition({0.0f, 230.0f, -0.2f});
  SceneObject& line = strip.CreateChild("Message");
  UiCanvas::AddText(line, "", 24, kSceneOrder + 5);
  lobby.m_TextRollPanel = &strip.AddComponent<TextRollPanel>(&line);
  strip.SetActive(false);

  // The home screen's buttons.
  const Vector2 wide{220.0f, 70.0f};
  AddButton(canvas, kOddsBtn, "開始遊戲", {0.0f, -40.0f}, {300.0f, 100.0f}, kSceneOrder,
            UiLook::kPrimary, 40)
      .onClick()
      .AddListener([&lobby] { lobby.toOdds(); });
  AddButton(canvas, kCompetitionBtn, "錦標賽", {-300.0f, 100.0f}, wide, kSceneOrder)
      .onClick()
      .AddListener([&lobby] { lobby.CompetitionBtn(); });
  AddButton(canvas, kSettingsBtn, "設定", {-300.0f, -240.0f}, {160.0f, 60.0f}, kSceneOrder)
      .onClick()
      .AddListener([&lobby] {
        // The settings dialog is built further down, so the field is read at the press and not
        // when the listener is made. The leave button below does the same.
        if (lobby.m_setDialog != nullptr) lobby.m_setDialog->SetActive(true);
      });
  AddButton(canvas, kExitBtn, "離開", {340.0f, -240.0f}, {160.0f, 60.0f}, kSceneOrder)
      .onClick()
      .AddListener([&lobby] {
        if (lobby.exitDialog != nullptr) lobby.exitDialog->SetActive(true);
      });
  Button& gift = AddButton(canvas, kGiftBtn, "領獎", {300.0f, 100.0f}, wide, kSceneOrder);
  gift.onClick().AddListener([&lobby] { lobby.SendEmail(); });
  // Lobby::ShowPrizeClaim shows it once the server has sent a complete claim.
  gift.object().SetActive(false);
  lobby.m_GiftBtn = &gift.object();
  Button& out = AddButton(canvas, kOutGoogleBtn, "登出 Google", {380.0f, -190.0f}, {200.0f, 60.0f},
                          kSceneOrder);
  out.onClick().AddListener([&lobby] { lobby.outGoogleBtn(); });
  // Lobby::Start shows this button and the tip below it together, when the player is signed in
  // through Google.
  out.object().SetActive(false);
  lobby.m_outGoogleBtn = &out.object();
  SceneObject& tip =
      AddText(canvas, "googleExitTip", "登出後回到登入畫面", {380.0f, -140.0f}, 20, kSceneOrder);
  tip.SetActive(false);
  lobby.m_googleExitTipText = &tip;

  // The announcement box, open at start when the board is new, and its button.
  SceneObject& box = Dialog(canvas, "AnnouncBox", {640.0f, 420.0f}, kBoxOrder);
  Title(box, "公告", 170.0f, kBoxOrder + 1);
  // Left empty here; Awake writes the stored announcement into it and decides whether the box
  // starts open.
  lobby.m_Board = &AddText(box, "Board", "", {0.0f, 20.0f}, 24, kBoxOrder + 1);
  CloseButton(box, {0.0f, -170.0f}, kBoxOrder);
  lobby.m_AnnouncBox = &box;
  AddButton(canvas, kBoardBtn, "公告", {-100.0f, -240.0f}, {160.0f, 60.0f}, kSceneOrder)
      .onClick()
      .AddListener([&box] { box.SetActive(true); });

  // The rules: opening them fetches the current text.
  SceneObject& rules = Dialog(canvas, kRuleDialog, {700.0f, 460.0f}, kBoxOrder);
  Title(rules, "規則", 190.0f, kBoxOrder + 1);
  // A window of lines inside the panel, moved by the wheel, a drag or the two arrows.
  lobby.m_ruleText = &AddText(rules, "ruleText", "", {-308.0f, 8.0f}, kRuleFont, kBoxOrder + 1);
  TextLabel* ruleLabel = UiCanvas::TextOf(*lobby.m_ruleText);
  ruleLabel->SetAlignment(TextAlign::Left);
  // Added to the same object as the label, because Lobby::ShowRules looks for it on m_ruleText and
  // otherwise sets the plain text.
  auto& scroll = lobby.m_ruleText->AddComponent<ScrollText>(ruleLabel, kRuleColumns, kRuleRows,
                                                            kRuleLineHeight);
  AddButton(rules, "ruleUpBtn", "▲", {322.0f, 120.0f}, {44.0f, 64.0f}, kBoxOrder + 1)
      .onClick()
      .AddListener([&scroll] { scroll.ScrollBy(-kRuleRows + 1); });
  AddButton(rules, "ruleDownBtn", "▼", {322.0f, -110.0f}, {44.0f, 64.0f}, kBoxOrder + 1)
      .onClick()
      .AddListener([&scroll] { scroll.ScrollBy(kRuleRows - 1); });
  CloseButton(rules, {0.0f, -190.0f}, kBoxOrder);
  AddButton(canvas, kRuleBtn, "規則", {100.0f, -240.0f}, {160.0f, 60.0f}, kSceneOrder)
      .onClick()
      .AddListener([&lobby, &rules] {
        // Shown before the fetch has an answer, so the text of an earlier opening stays visible
        // until the new one arrives.
        rules.SetActive(true);
        lobby.getRuleTab();
      });

  SettingsDialog(canvas, lobby);
  VideoButton(canvas, lobby, settings, ads);

  // Clear of the wallet bar along the top.
  SceneObject& competition = Dialog(canvas, "CompetitionDialog", {760.0f, 490.0f}, kBoxOrder);
  CloseButton(competition, {0.0f, -200.0f}, kBoxOrder);
  // The panel and the table are laid out in world units: undo the canvas's scale for them.
  SceneObject& panels = competition.CreateChild("Panels");
  panels.SetLocalPosition({0.0f, 0.0f, -0.1f});
  panels.SetLocalScale({UiCanvas::kPixelsPerUnit, UiCanvas::kPixelsPerUnit, 1.0f});
  const CompetitionContent::Parts parts = CompetitionContent::Build(world, panels, ps);
  // The controller is given the objects and takes the Competition and RankTable components from
  // them when it wakes.
  lobby.m_Competition = &parts.competition->object();
  lobby.m_RankTable = &parts.rankTable->object();
  lobby.m_CompetitionDialog = &competition;

  SceneObject& loading = Dialog(canvas, "LoadingDialog", {420.0f, 160.0f}, kDialogOrder + 20);
  AddText(loading, "Message", std::string(kLoadingPrompt), {0.0f, 0.0f}, 30, kDialogOrder + 21);
  lobby.m_LoadingDialog = &loading;

  SceneObject& lottery = Dialog(canvas, "LotAwardDlg", {560.0f, 240.0f}, kDialogOrder);
  lobby.m_LotAwardText = &AddText(lottery, "LotAwardText", "", {0.0f, 40.0f}, 28, kDialogOrder + 1);
  CloseButton(lottery, {0.0f, -70.0f}, kDialogOrder);
  lobby.m_LotAwardDlg = &lottery;

  ConfirmDialog(canvas, "exitDialog", kExitPrompt, lobby, true);
  // ConfirmDialog returns nothing, so the dialog is found by name; the string has to match the one
  // passed just above.
  lobby.exitDialog = canvas.FindChild("exitDialog");
  ConfirmDialog(canvas, "conErrDialog", kConErrPrompt, lobby, false);
  lobby.m_conErrDialog = canvas.FindChild("conErrDialog");

  auto& controls = parent.AddComponent<SceneControls>();
  // Publishes the main buttons under short names. They are found by the same constants they were
  // created with, so this loop has to come after all of them.
  for (const auto& [name, child] :
       {std::pair{"odds", kOddsBtn}, std::pair{"rules", kRuleBtn},
        std::pair{"settings", kSettingsBtn}, std::pair{"tournament", kCompetitionBtn},
        std::pair{"board", kBoardBtn}, std::pair{"leave", kExitBtn}}) {
    controls.Expose(name, canvas.FindChild(child));
  }
  controls.Expose("announcement", lobby.m_AnnouncBox);
  controls.Expose("ruleDialog", canvas.FindChild(kRuleDialog));
  controls.Expose("settingsDialog", lobby.m_setDialog);
  controls.Expose("tournamentDialog", lobby.m_CompetitionDialog);
  controls.Expose("leaveDialog", lobby.exitDialog);
  controls.Expose("waitingDialog", lobby.m_LoadingDialog);
  controls.Expose("lotteryDialog", lobby.m_LotAwardDlg);
  controls.Expose("connectionError", lobby.m_conErrDialog);
  // Passed as a function, so each query reads the announcement as it stands at that moment, not as
  // it was during the build.
  controls.ExposeValue("board", [&lobby] { return SceneText::Get(lobby.m_Board); });

  // From here on the controller runs. A part assigned after this line would be missed by the setup
  // in Awake.
  controller.SetActive(true);
  return lobby;
}

SceneRegistry::Builder LobbyContent::Builder(AppSettings settings, NetService& ps,
                                             IAdNetwork* ads) {
  // The settings are moved into the function, while the service is held by reference and the ad
  // network by pointer, so both have to live as long as the registry may run it. Each run builds a
  // new lobby under a new root.
  return [settings = std::move(settings), &ps, ads](World& w) {
    Build(w, w.CreateObject(std::string(kName)), ps, settings, ads);
  };
}

}  // namespace mj
