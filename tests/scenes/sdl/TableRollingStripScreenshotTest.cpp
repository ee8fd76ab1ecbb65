// A broadcast rolling over the table in mid-hand, drawn by the SDL backend at the window shapes
// players use: its strip must leave the opponent's cards, its claimed ones above all, in view.
// With MJ_SHOT_DIR set, each picture is kept as table-rolling-strip-<size>.png.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "engine/SceneObject.h"
#include "engine/World.h"
#include "engine/sdl/SdlBackend.h"
#include "engine/sdl/testing/ScreenshotFile.h"
#include "engine/sdl/testing/SdlTestDisplay.h"
#include "net/NetService.h"
#include "protocol/ServerCode.h"
#include "rules/MJ13TwoClient.h"
#include "scenes/GameScenes.h"
#include "scenes/TextRollPanel.h"
#include "scenes/sdl/MidHandDeal.h"
#include "scenes/sdl/WindowedWorld.h"
#include "table/Game.h"
#include "table/TableLayout.h"
#include "table/overlays/CardObj.h"
#include "table/overlays/CardTemplateBuilder.h"

namespace mj {
namespace {

struct Shape {
  int width;
  int height;
};

// Walks up the parent chain beginning with the object itself, so an object counts as within itself
// and a null pointer is within nothing.
bool Within(const SceneObject* object, const SceneObject& root) {
  for (; object != nullptr; object = object->parent()) {
    if (object == &root) return true;
  }
  return false;
}

// Strict comparisons, so rectangles that only share an edge do not overlap: a strip ending at y
// 100 and a card starting at y 100 pass.
bool Overlap(const SDL_FRect& a, const SDL_FRect& b) {
  return a.x < b.x + b.w && b.x < a.x + a.w && a.y < b.y + b.h && b.y < a.y + a.h;
}

// The 2400 by 1280 display is just big enough for the widest shape (2400x1080) and the tallest
// (720x1280); a larger shape below needs a larger display here.
class TableRollingStripTest : public SdlTestDisplay<::testing::TestWithParam<Shape>, 2400, 1280> {
 protected:
  void SetUp() override {
    SdlTestDisplay::SetUp();
    // A fatal failure in the base SetUp only returns from that function, so without this check a
    // window would be opened on a display that failed to start.
    if (HasFatalFailure()) return;
    backend_ = test::OpenWindow(GetParam().width, GetParam().height);
    ASSERT_NE(backend_, nullptr);
    SDL_GetRendererOutputSize(backend_->renderer(), &w_, &h_);
    // The backend keeps a pointer to drawn_, which is declared after backend_ and so destroyed
    // before it; TearDown detaches the trace first for that reason.
    backend_->SetDrawTrace(&drawn_);
  }
  void TearDown() override {
    if (backend_) backend_->SetDrawTrace(nullptr);
    backend_.reset();
  }

  NetService ps_;
  std::unique_ptr<SdlBackend> backend_;
  std::vector<DrawnItem> drawn_;
  int w_ = 0;
  int h_ = 0;
};

TEST_P(TableRollingStripTest, TheStripLeavesTheOpponentsCardsInView) {
  const std::unique_ptr<World> world = test::WindowedWorld(*backend_);
  CardTemplateBuilder::RegisterAll(world->resources());
  SceneObject& root = world->CreateObject("Game");
  Game& game = GameScenes::BuildTable(*world, root, ps_);
  game.exitDialog->SetActive(false);
  game.conErrDialog->SetActive(false);
  MJ13TwoClient me;
  MJ13TwoClient opponent;
  const std::uint8_t seas[] = {1, 11, 21, 31, 32, 33, 34, 35, 36, 37};
  test::DealMidHand(*game.m_Layout, me, opponent, seas);
  game.doEvent(ServerCode::Ev::kBroadcast,
               ParameterTable{{ServerCode::kSubCodeKey, ServerCode::BroadcastEv::kRollingMessage},
                              {ServerCode::RollingMessageKey::kText,
                               std::string("伺服器將於 5 分鐘後維修，請盡快結束牌局")}});
  // Four seconds of play (240 steps of 1/60 s), after which the strip must still be showing, as
  // the assertion on it below demands.
  for (int i = 0; i < 240; ++i) world->Step(1.0f / 60.0f);
  const std::string size = std::to_string(w_) + "x" + std::to_string(h_);
  EXPECT_TRUE(
      ScreenshotFile::KeepIfAsked(backend_->renderer(), w_, h_, "table-rolling-strip-" + size));

  const SceneObject& strip = root.GetComponentInChildren<TextRollPanel>(true)->object();
  ASSERT_TRUE(strip.activeInHierarchy());
  const TableLayout& layout = *game.m_Layout;
  // The opponent's side only: claimed cards, the hand, and the single card held apart from it.
  std::vector<const SceneObject*> cards;
  for (const CardObj* c : layout.EatECard()) cards.push_back(&c->object());
  for (const CardObj* c : layout.CardEList()) cards.push_back(&c->object());
  cards.push_back(&layout.HandECard()->object());

  std::vector<SDL_FRect> stripRects;
  std::vector<std::pair<std::string, SDL_FRect>> cardRects;
  // Sorts the traced draws by owner. Empty rectangles are dropped because they put nothing on the
  // screen, and an item under the strip is never also tried as a card.
  for (const DrawnItem& d : drawn_) {
    if (d.rect.w <= 0 || d.rect.h <= 0) continue;
    const SceneObject* object = &d.renderer->object();
    if (Within(object, strip)) {
      stripRects.push_back(d.rect);
      continue;
    }
    for (const SceneObject* card : cards) {
      if (Within(object, *card)) cardRects.emplace_back(card->name(), d.rect);
    }
  }
  // Both lists must hold something, or the pairwise check below would pass without comparing
  // anything.
  ASSERT_FALSE(stripRects.empty());
  ASSERT_GT(cardRects.size(), 10u);
  for (const auto& [name, card] : cardRects) {
    for (const SDL_FRect& s : stripRects) {
      EXPECT_FALSE(Overlap(card, s))
          << size << ": " << name << " at y " << card.y << ".." << card.y + card.h
          << " under the strip at y " << s.y << ".." << s.y + s.h;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Windows, TableRollingStripTest,
                         ::testing::Values(Shape{960, 640}, Shape{720, 1280}, Shape{2400, 1080}),
                         [](const ::testing::TestParamInfo<Shape>& s) {
                           // The window size becomes the test's name, as in 960x640; gtest takes
                           // only letters, digits and underscores there, so an "x" joins the
                           // numbers.
                           return std::to_string(s.param.width) + "x" +
                                  std::to_string(s.param.height);
                         });

}  // namespace
}  // namespace mj
