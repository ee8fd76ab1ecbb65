/*
 * Plays touches, taps, keys and typed text into a headless backend and checks how colliders and
 * touch controls respond. Input handed to the backend is only queued: a stepped frame turns it
 * into touch phases, the collider nearest the camera is picked, and its control calls its
 * listeners, which the tests count or record. TapObject steps its own frames, so results are
 * checked right after it, whereas TapWorld and raw touches are followed by explicit steps. The
 * fixture gives each test a fresh world with one camera.
 */
#include <gtest/gtest.h>

#include <string>

#include "engine/BoxCollider2D.h"
#include "engine/Button.h"
#include "engine/Camera.h"
#include "engine/Dropdown.h"
#include "engine/InputField.h"
#include "engine/Physics2D.h"
#include "engine/Slider.h"
#include "engine/TextLabel.h"
#include "engine/Toggle.h"
#include "engine/World.h"
#include "engine/headless/HeadlessRunner.h"

namespace mj {
namespace {

// A table seen through the design camera: 960 x 640 pixels, half-height 5.
class EngineTouch : public ::testing::Test {
 protected:
  // The camera stands at z -10 and looks toward greater z, so a smaller z is nearer to it: a box
  // at -1 covers one at 0.
  EngineTouch() {
    SceneObject& cam = world().CreateObject("Main Camera");
    cam.SetTag("MainCamera");
    cam.SetLocalPosition({0, 0, -10});
    cam.AddComponent<Camera>();
  }
  World& world() { return run.world(); }
  // Size is the full width and height around the centre, so the default box reaches half a unit
  // each way. The world owns the object; the reference holds until it is destroyed.
  SceneObject& Box(const std::string& name, Vector2 at, float z = 0.0f, Vector2 size = {1, 1}) {
    SceneObject& o = world().CreateObject(name);
    o.SetLocalPosition({at.x, at.y, z});
    o.AddComponent<BoxCollider2D>(size);
    return o;
  }
  HeadlessRunner run;
};

TEST_F(EngineTouch, RayHitsTopmostColliderAndNeverAnInactiveOne) {
  Box("1", {0, 0}, 0.0f);
  SceneObject& nearer = Box("2", {0.2f, 0}, -1.0f);
  Box("3", {3, 0}, 0.0f);
  auto hit = Physics2D::Raycast(world(), {0.1f, 0.1f});
  ASSERT_TRUE(hit);
  EXPECT_EQ(hit->object->name(), "2");

  nearer.SetActive(false);
  hit = Physics2D::Raycast(world(), {0.1f, 0.1f});
  ASSERT_TRUE(hit);
  EXPECT_EQ(hit->object->name(), "1");

  nearer.SetActive(true);
  nearer.GetComponent<BoxCollider2D>()->SetEnabled(false);
  EXPECT_EQ(Physics2D::Raycast(world(), {0.1f, 0.1f})->object->name(), "1");

  EXPECT_FALSE(Physics2D::Raycast(world(), {1.6f, 0}));  // between the boxes
  // No frame is stepped between destroying and casting, so a pending removal must already be
  // skipped. The point -0.4 was inside box 1 only.
  world().Destroy(*world().Find("1"));
  EXPECT_FALSE(Physics2D::Raycast(world(), {-0.4f, 0}));  // destroyed: gone at once
}

TEST_F(EngineTouch, SameDepthGoesToTheObjectMadeLastAndBoxesFollowScaleAndRotation) {
  Box("under", {0, 0});
  Box("over", {0, 0});
  EXPECT_EQ(Physics2D::Raycast(world(), {0, 0})->object->name(), "over");

  SceneObject& wide = Box("wide", {5, 0}, 0.0f, {2, 0.5f});
  // The scale stretches the collider from 2 to 4 wide, so it spans x 3 to 7 and takes 6.9. Its
  // half-height of 0.25 leaves y 0.4 outside.
  wide.SetLocalScale({2, 1, 1});
  EXPECT_TRUE(Physics2D::Raycast(world(), {6.9f, 0}));
  EXPECT_FALSE(Physics2D::Raycast(world(), {5, 0.4f}));
  wide.SetLocalEulerAngles({0, 0, 90});  // now 4 tall, 0.5 wide
  // After the quarter turn the box reaches from y -2 to 2 but only from x 4.75 to 5.25.
  EXPECT_TRUE(Physics2D::Raycast(world(), {5, 1.9f}));
  EXPECT_FALSE(Physics2D::Raycast(world(), {6.9f, 0}));
}

TEST_F(EngineTouch, TouchThroughTheCameraFindsTheCardByName) {
  Box("17", {2, -3}, -0.5f, {0.65f, 0.9f});
  // The design camera maps pixel (480 + 2 * 64, 320 - 3 * 64) to world (2, -3).
  const Vector2 screen = run.ScreenPoint({2, -3});
  EXPECT_NEAR(screen.x, 608.0f, 1e-3f);
  EXPECT_NEAR(screen.y, 128.0f, 1e-3f);
  // A tap spreads over frames: the first step shows the touch as begun, the second as ended. The
  // ended touch still counts as a touch in that frame.
  run.backend().Tap(screen);
  run.Step();
  const auto touch = world().input().SingleTouchBegan();
  ASSERT_TRUE(touch);
  const auto hit = Physics2D::RaycastFromScreen(world(), *world().mainCamera(), touch->position);
  ASSERT_TRUE(hit);
  EXPECT_EQ(std::stoi(hit->object->name()), 17);
  run.Step();
  EXPECT_FALSE(world().input().SingleTouchBegan());  // the tap has ended
  EXPECT_EQ(world().input().touchCount(), 1);
  EXPECT_EQ(world().input().GetTouch(0).phase, TouchPhase::Ended);
}

TEST_F(EngineTouch, TwoFingersNeverCountAsASingleTouch) {
  run.backend().TouchBegin(0, {10, 10});
  run.backend().TouchBegin(1, {20, 20});
  run.Step();
  EXPECT_EQ(world().input().touchCount(), 2);
  EXPECT_FALSE(world().input().SingleTouchBegan());
  run.backend().TouchEnd(1);
  // Finger 1 is still reported, as ended, in the first of these frames; the second drops it.
  // Finger 0 is then alone but did not begin in this frame, so it is no new single touch.
  run.Step();
  run.Step();
  ASSERT_EQ(world().input().touchCount(), 1);
  EXPECT_EQ(world().input().GetTouch(0).phase, TouchPhase::Stationary);
  EXPECT_FALSE(world().input().SingleTouchBegan());
}

TEST_F(EngineTouch, ButtonClicksWhenTouchEndsOnItUnlessNotInteractable) {
  SceneObject& o = Box("ok", {0, 0}, 0.0f, {2, 1});
  o.CreateChild("label").AddComponent<TextLabel>("確定");
  auto& button = o.AddComponent<Button>();
  int clicks = 0;
  button.onClick().AddListener([&] { ++clicks; });

  run.TapObject(o);
  EXPECT_EQ(clicks, 1);

  // Pressed on the button, lifted elsewhere: no click.
  run.backend().TouchBegin(0, run.ScreenPoint({0, 0}));
  run.Step();
  EXPECT_TRUE(button.isPressed());
  run.backend().TouchMove(0, run.ScreenPoint({4, 4}));
  run.backend().TouchEnd(0);
  run.Steps(2);
  EXPECT_EQ(clicks, 1);
  EXPECT_FALSE(button.isPressed());

  button.SetInteractable(false);
  run.TapObject(o);
  button.Click();
  EXPECT_EQ(clicks, 1);

  // Hidden, it gets nothing; shown again, it clicks.
  button.SetInteractable(true);
  o.SetActive(false);
  run.TapObject(o);
  EXPECT_EQ(clicks, 1);
  o.SetActive(true);
  run.TapObject(o);
  EXPECT_EQ(clicks, 2);

  // A collider on a child without a control of its own reaches the button above it.
  SceneObject& panel = world().CreateObject("panel");
  panel.SetLocalPosition({3, 3, 0});
  int panelClicks = 0;
  panel.AddComponent<Button>().onClick().AddListener([&] { ++panelClicks; });
  SceneObject& area = panel.CreateChild("area");
  // The panel has no collider itself, so the tap can only arrive through this child, which sits at
  // the panel's own position.
  area.AddComponent<BoxCollider2D>(Vector2{1, 1});
  run.TapObject(area);
  EXPECT_EQ(panelClicks, 1);
}

TEST_F(EngineTouch, ButtonOnTopSwallowsTheTouch) {
  SceneObject& below = Box("below", {0, 0}, 0.0f, {4, 4});
  SceneObject& dialog = Box("dialog", {0, 0}, -1.0f, {1, 1});
  int belowClicks = 0;
  int dialogClicks = 0;
  below.AddComponent<Button>().onClick().AddListener([&] { ++belowClicks; });
  dialog.AddComponent<Button>().onClick().AddListener([&] { ++dialogClicks; });
  run.TapObject(dialog);
  EXPECT_EQ(dialogClicks, 1);
  EXPECT_EQ(belowClicks, 0);
}

TEST_F(EngineTouch, ToggleSliderAndDropdownReactToTouches) {
  SceneObject& t = Box("music", {-3, 0});
  SceneObject& mark = t.CreateChild("off");
  auto& toggle = t.AddComponent<Toggle>();
  // A toggle starts off, and attaching the graphic applies that state at once: the mark is hidden
  // before a frame has run.
  toggle.SetGraphic(&mark);
  std::vector<bool> seen;
  toggle.onValueChanged().AddListener([&](bool on) { seen.push_back(on); });
  EXPECT_FALSE(mark.activeSelf());
  run.TapObject(t);
  run.TapObject(t);
  EXPECT_EQ(seen, (std::vector<bool>{true, false}));

  SceneObject& s = Box("volume", {2, 2}, 0.0f, {4, 0.5f});
  auto& slider = s.AddComponent<Slider>();
  float heard = -1;
  slider.onValueChanged().AddListener([&](float v) { heard = v; });
  // The slider spans x 0 to 4, so x 3 gives 3 / 4 = 0.75.
  run.TapWorld({3, 2});  // three quarters along
  run.Steps(2);
  EXPECT_NEAR(slider.value(), 0.75f, 1e-4f);
  EXPECT_NEAR(heard, 0.75f, 1e-4f);
  run.backend().TouchBegin(0, run.ScreenPoint({1, 2}));
  run.Step();
  // Once pressed, the slider follows the finger even outside its collider, and the value is held
  // at the lower end rather than going negative.
  run.backend().TouchMove(0, run.ScreenPoint({-5, 2}));  // past the left edge
  run.Step();
  EXPECT_EQ(slider.value(), 0.0f);
  run.backend().TouchEnd(0);
  run.Step();

  SceneObject& d = Box("Dropdown", {0, -2}, 0.0f, {2, 0.5f});
  auto& caption = d.AddComponent<TextLabel>();
  auto& drop = d.AddComponent<Dropdown>();
  drop.SetOptions({"NORMAL", "DOUBLE", "FULL"});
  drop.SetCaptionText(&caption);
  int picked = -1;
  drop.onValueChanged().AddListener([&](int v) { picked = v; });
  run.TapObject(d);
  EXPECT_TRUE(drop.isExpanded());
  // The open list is drawn as rows above everything: caption first, then the three options.
  EXPECT_EQ(run.backend().Texts(),
            (std::vector<std::string>{"NORMAL", "NORMAL", "DOUBLE", "FULL"}));
  // The box ends at y -2.25 and the rows hang below it, each 0.5 tall. The middle of the third is
  // 2.5 rows down, at y -3.5, and its option has index 2.
  run.TapWorld({0, -2.25f - 0.5f * 2.5f});  // the third row
  run.Steps(2);
  EXPECT_FALSE(drop.isExpanded());
  EXPECT_EQ(picked, 2);
  EXPECT_EQ(caption.text(), "FULL");
  EXPECT_EQ(run.backend().Texts(), (std::vector<std::string>{"FULL"}));
  run.TapObject(d);
  run.TapWorld({4, 4});  // outside the list: closes, keeps the choice
  run.Steps(2);
  EXPECT_FALSE(drop.isExpanded());
  EXPECT_EQ(drop.value(), 2);
  drop.SetValue(7);
  EXPECT_EQ(drop.value(), 2);
}

TEST_F(EngineTouch, OpenListTakesTheNextTouchAndAClosedOneIsAnOrdinaryControl) {
  SceneObject& d = Box("Dropdown", {0, 0}, 0.0f, {2, 0.5f});
  auto& drop = d.AddComponent<Dropdown>();
  drop.SetOptions({"NORMAL", "DOUBLE"});
  SceneObject& b = Box("ok", {4, 0});
  int clicks = 0;
  b.AddComponent<Button>().onClick().AddListener([&] { ++clicks; });

  run.TapObject(d);
  EXPECT_EQ(world().ui().openDropdown(), &drop);
  run.TapObject(b);  // lands on the button, but the open list takes it and closes
  EXPECT_FALSE(drop.isExpanded());
  EXPECT_EQ(world().ui().openDropdown(), nullptr);
  EXPECT_EQ(clicks, 0);

  // Pressed on it and lifted elsewhere, a closed list stays closed.
  run.backend().TouchBegin(0, run.ScreenPoint({0, 0}));
  run.Step();
  run.backend().TouchMove(0, run.ScreenPoint({0, 3}));
  run.backend().TouchEnd(0);
  run.Steps(2);
  EXPECT_FALSE(drop.isExpanded());
  run.TapObject(b);
  EXPECT_EQ(clicks, 1);
}

TEST_F(EngineTouch, FocusMovesBetweenEntriesAndEndsWhenTheFocusedOneGoes) {
  SceneObject& a = Box("name", {0, 1}, 0.0f, {3, 0.6f});
  SceneObject& b = Box("room", {0, -1}, 0.0f, {3, 0.6f});
  auto& first = a.AddComponent<InputField>();
  auto& second = b.AddComponent<InputField>();
  std::vector<std::string> ended;
  for (InputField* f : {&first, &second}) {
    f->onEndEdit().AddListener([&](const std::string& s) { ended.push_back(s); });
  }

  run.TapObject(a);
  // Typed text waits for the next step and goes to the field focused then, so the step must come
  // before focus moves.
  run.backend().TypeText("ab");
  run.Step();
  run.TapObject(b);  // ends the first edit
  EXPECT_FALSE(first.isFocused());
  EXPECT_EQ(world().ui().focused(), &second);
  run.backend().TypeText("c");
  run.Step();
  EXPECT_EQ(first.text(), "ab");
  EXPECT_EQ(second.text(), "c");

  first.ActivateInputField();  // from code: ends the second edit
  a.SetActive(false);          // hidden while focused: ends the first edit again
  EXPECT_EQ(world().ui().focused(), nullptr);
  second.ActivateInputField();
  world().Destroy(b);
  // Nothing has the focus, so this text is lost: the last entry below is c, not cx.
  run.backend().TypeText("x");
  run.Step();
  EXPECT_EQ(world().ui().focused(), nullptr);  // destroyed: its edit ended, the focus went too
  // In order: tapping b ends first, activating first ends second, hiding a ends first, destroying
  // b ends second. An ended edit reports its text even if nothing new was typed.
  EXPECT_EQ(ended, (std::vector<std::string>{"ab", "c", "ab", "c"}));
}

TEST_F(EngineTouch, InputFieldTakesTypedTextWhileFocused) {
  SceneObject& f = Box("minutes", {0, 0}, 0.0f, {3, 0.6f});
  auto& label = f.AddComponent<TextLabel>();
  auto& field = f.AddComponent<InputField>();
  field.SetTextComponent(&label);
  field.SetContentType(ContentType::IntegerNumber);
  field.SetCharacterLimit(4);
  std::string ended;
  field.onEndEdit().AddListener([&](const std::string& s) { ended = s; });

  // Without focus the digits are dropped, not kept for later: the text after the tap starts at 3.
  run.backend().TypeText("12");
  run.Step();
  EXPECT_EQ(field.text(), "");  // not focused yet
  run.TapObject(f);
  EXPECT_TRUE(field.isFocused());
  // The letter is refused by the integer content type, and the limit of four keeps 3456 and drops
  // 78.
  run.backend().TypeText("3a45678");
  run.Step();
  EXPECT_EQ(field.text(), "3456");
  run.backend().PressKey(Key::Backspace);
  run.Step();
  EXPECT_EQ(label.text(), "345");
  run.backend().PressKey(Key::Return);
  run.Step();
  EXPECT_FALSE(field.isFocused());
  EXPECT_EQ(ended, "345");

  field.SetContentType(ContentType::Password);
  field.SetText("密碼ab");
  EXPECT_EQ(field.text(), "密碼ab");
  // The label is masked per character, not per byte: two Chinese characters and two letters give
  // four stars, though they take eight bytes in UTF-8.
  EXPECT_EQ(label.text(), "****");
}

TEST_F(EngineTouch, BackKeyIsSeenForOneFrame) {
  run.backend().PressBack();
  EXPECT_FALSE(world().input().backKeyDown());
  run.Step();
  EXPECT_TRUE(world().input().backKeyDown());
  run.Step();
  EXPECT_FALSE(world().input().backKeyDown());
}

}  // namespace
}  // namespace mj
