#pragma once

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "RecordingInterstitial.h"
#include "app/GameDataManager.h"
#include "engine/Button.h"
#include "engine/Camera.h"
#include "engine/Debug.h"
#include "engine/SceneObject.h"
#include "engine/World.h"
#include "engine/headless/HeadlessRunner.h"
#include "net/NetService.h"
#include "protocol/CheckMJ13Data.h"
#include "protocol/SelectMJ13Data.h"
#include "protocol/TipsMJ13Data.h"
#include "support/LogCapture.h"
#include "support/ScriptedServer.h"
#include "table/Game.h"
#include "table/GameContent.h"
#include "table/TableAudio.h"
#include "table/TableLayout.h"
#include "table/TableLayoutContent.h"
#include "table/overlays/CardObj.h"
#include "table/overlays/CardTemplateBuilder.h"

namespace mj {

// Records for the scripts of a hand.
inline CheckMJ13Data Drawn(std::uint8_t card) {
  CheckMJ13Data c;
  c.PickCard = card;
  return c;
}
inline CheckMJ13Data Offered(std::uint8_t card) {
  CheckMJ13Data c;
  c.OutCard = card;
  return c;
}
inline TipsMJ13Data OpponentDraws(std::uint8_t card) {
  TipsMJ13Data t;
  t.pid = 1;
  t.kind = TipsMJ13Data::DRAW;
  t.card = card;
  return t;
}
inline TipsMJ13Data OpponentDiscards(std::uint8_t card, std::uint8_t pos) {
  TipsMJ13Data t;
  t.pid = 1;
  t.kind = TipsMJ13Data::DISCARD;
  t.card = card;
  t.pos = pos;
  return t;
}
// What the client sends for one of its choices (it never fills the card data).
inline SelectMJ13Data Choice(std::uint8_t action, std::uint8_t p0 = 0, std::uint8_t p1 = 0) {
  SelectMJ13Data s;
  s.Action = action;
  s.SelectParameter = {p0, p1, 0};
  return s;
}

// The whole table scene, as its builder makes it, on a real link to a scripted server, driven
// frame by frame: each frame steps the server, then the scene. Touches go through the headless
// backend onto the touch areas and the dialogs' buttons.
class TableHandFixture : public ::testing::Test {
 public:
  static constexpr float kFrame = HeadlessRunner::kFrameTime;
  // The frames of one second.
  static constexpr int kSecond = 60;

 protected:
  TableHandFixture() {
    GameDataManager::ResetToStartValues();
    TableAudio::ForgetSharedClick();
    CardTemplateBuilder::RegisterAll(world.resources());
    SceneObject& eye = world.CreateObject("Main Camera");
    eye.SetTag("MainCamera");
    eye.SetLocalPosition({0.0f, 0.0f, -40.0f});
    eye.AddComponent<Camera>();
  }
  ~TableHandFixture() override {
    service.Disconnect();
    GameDataManager::ResetToStartValues();
  }

  // Starts the server on the script, connects as the sign-in scene would, and builds the scene.
  void Play(test::ServerScript script) {
    server = std::make_unique<test::ScriptedServer>(std::move(script));
    ASSERT_TRUE(server->ConnectClient(service));
    SceneObject& scene = world.CreateObject("GameScene");
    scene.SetActive(false);  // the controller takes its interstitial when it wakes
    game = &GameContent::Build(world, scene, service);
    game->AdsInterstital = &ad;
    scene.SetActive(true);
  }

  void Frame(float dt = kFrame) {
    server->Step();
    run.Step(dt);
  }
  void Frames(int n) {
    for (int i = 0; i < n; ++i) Frame();
  }
  // Frames until pred holds (checked before each frame); whether it did within maxFrames.
  bool Until(const std::function<bool()>& pred, int maxFrames = 30 * kSecond) {
    for (int i = 0; i < maxFrames; ++i) {
      if (pred()) return true;
      Frame();
    }
    return pred();
  }
  bool UntilState(std::int32_t state, int maxFrames = 30 * kSecond) {
    return Until([&] { return game->m_Turn.State == state; }, maxFrames);
  }
  // The script is played to its end without a failure.
  ::testing::AssertionResult ScriptDone(int maxFrames = 30 * kSecond) {
    if (server->RunUntilDone([&] { run.Step(); }, maxFrames)) {
      return ::testing::AssertionSuccess();
    }
    auto failure = ::testing::AssertionFailure() << "script at step " << server->CurrentStep();
    for (const std::string& f : server->Failures()) failure << "\n" << f;
    return failure;
  }
  // The script reached step n (everything before it sent or received).
  bool UntilStep(std::size_t n, int maxFrames = 30 * kSecond) {
    return Until([&] { return server->CurrentStep() >= n || server->Failed(); }, maxFrames) &&
           !server->Failed();
  }

  // A tap: it begins on the next frame and ends on the one after.
  void Touch(const SceneObject& object, Vector2 offset = {}) {
    const Vector2 at = object.position().xy();
    run.TapWorld({at.x + offset.x, at.y + offset.y});
    Frames(2);
  }
  // The touch area over hand slot p (13: the drawn card).
  void TouchArea(int p) {
    const SceneObject* area = game->m_Layout->object().FindChild(std::to_string(p));
    ASSERT_NE(area, nullptr) << "no touch area " << p;
    Touch(*area, TableLayoutContent::kTouchOffset);
  }
  void TouchButton(const Button* button) {
    ASSERT_NE(button, nullptr);
    ASSERT_TRUE(button->object().activeInHierarchy()) << button->object().name() << " is hidden";
    Touch(button->object());
  }
  void TouchDialogButton(std::string_view name) {
    const SceneObject* button = game->cmdDialog->object().FindDescendant(name);
    ASSERT_NE(button, nullptr) << "no " << name;
    TouchButton(button->GetComponent<Button>());
  }

  // The codes this player's hand slots show; 0 for a hidden slot.
  std::vector<std::uint8_t> MyHand() const {
    std::vector<std::uint8_t> out;
    for (const CardObj* c : game->m_Layout->CardList()) {
      out.push_back(c->object().activeSelf() ? c->GetCard() : 0);
    }
    return out;
  }
  static bool Shown(const CardObj* card) { return card->object().activeInHierarchy(); }
  static bool Raised(const CardObj* card) {
    return card->object().localPosition().y > TableLayout::kRaisedAbove;
  }
  // The picture a card shows, "" when hidden; and the picture of code in posture (0: a back).
  static std::string Face(const CardObj* card) {
    if (!Shown(card) || card->picture() == nullptr) return "";
    return card->picture()->name();
  }
  static std::string FaceOf(CARD_POSTURE posture, std::uint8_t code) {
    const std::string path = CardObj::PicturePath(posture, code).value_or("");
    return path.substr(path.find_last_of('/') + 1);
  }
  std::int32_t State() const { return game->m_Turn.State; }
  std::size_t Sent() const { return server->Received().size(); }
  std::vector<std::string> Log() const { return log_.Lines(); }
  // Log lines that contain part.
  std::size_t LogLines(std::string_view part) const { return log_.Count(part); }

  NetService service;
  std::unique_ptr<test::ScriptedServer> server;
  HeadlessRunner run;
  World& world = run.world();
  RecordingInterstitial ad;
  Game* game = nullptr;

 private:
  test::LogCapture log_;
};

}  // namespace mj
