#pragma once

// A scene's content drawn by the SDL backend on a private Xvfb display at the design size: the
// pixels it drew and whether its texts came out, read back from the renderer.
#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "app/GameDataManager.h"
#include "engine/Camera.h"
#include "engine/Image.h"
#include "engine/SceneObject.h"
#include "engine/TextLabel.h"
#include "engine/World.h"
#include "engine/sdl/SdlBackend.h"
#include "engine/sdl/testing/ScreenshotFile.h"
#include "engine/sdl/testing/SdlTestDisplay.h"

namespace mj::test {

struct Rgb {
  int r, g, b;
  bool operator==(const Rgb&) const = default;
  int Sum() const { return r + g + b; }
};

class SceneShot : public SdlTestDisplay<> {
 protected:
  static constexpr int kWidth = 960;
  static constexpr int kHeight = 640;
  // No scene paints this: a pixel of it is one the scene left bare.
  static constexpr Color kBare{1.0f, 0.0f, 1.0f, 1.0f};

  void SetUp() override {
    SdlTestDisplay<>::SetUp();
    if (HasFatalFailure()) return;
    auto backend = SdlBackend::Create({});
    ASSERT_TRUE(backend.ok()) << backend.error();
    backend_ = std::move(backend).value();
    ASSERT_TRUE(backend_->hasFont()) << "no Noto CJK font (Debian fonts-noto-cjk)";
    GameDataManager::ResetToStartValues();
    world_ = std::make_unique<World>(*backend_);
    SceneObject& cam = world_->CreateObject("Main Camera");
    cam.SetTag("MainCamera");
    cam.SetLocalPosition({0.0f, 0.0f, -100.0f});
    cam.AddComponent<Camera>().SetBackgroundColor(kBare);
  }
  void TearDown() override {
    world_.reset();
    backend_.reset();
    GameDataManager::ResetToStartValues();
  }

  void Frames(int n = 3) {
    for (int i = 0; i < n; ++i) world_->Step(1.0f / 60.0f);
    shot_.clear();
  }
  // With MJ_SHOT_DIR set, the screen as a PNG file there, to look at.
  void Keep(const std::string& name) {
    ASSERT_TRUE(ScreenshotFile::KeepIfAsked(backend_->renderer(), kWidth, kHeight, name));
  }

  // The screen as drawn, read back once; PixelAt reads from it until the next frame.
  const std::vector<Uint32>& Pixels() {
    if (shot_.empty()) {
      shot_.assign(static_cast<std::size_t>(kWidth) * kHeight, 0);
      EXPECT_EQ(SDL_RenderReadPixels(backend_->renderer(), nullptr, SDL_PIXELFORMAT_RGBA32,
                                     shot_.data(), kWidth * 4),
                0);
    }
    return shot_;
  }
  Rgb PixelAt(int x, int y) {
    const Uint32 v = Pixels()[static_cast<std::size_t>(std::clamp(y, 0, kHeight - 1)) * kWidth +
                              static_cast<std::size_t>(std::clamp(x, 0, kWidth - 1))];
    return {static_cast<int>(v & 0xff), static_cast<int>((v >> 8) & 0xff),
            static_cast<int>((v >> 16) & 0xff)};
  }
  static bool IsBare(Rgb c) { return c.r > 240 && c.g < 15 && c.b > 240; }
  // Top-left pixel coordinates of a world point.
  SDL_Point Screen(Vector3 world) const {
    const Vector2 p = world_->WorldToScreenPoint(world);
    return {static_cast<int>(p.x), kHeight - static_cast<int>(p.y)};
  }
  SDL_Point Screen(const SceneObject& object) const { return Screen(object.position()); }

  // The screen is painted edge to edge: no pixel of a coarse grid is left bare.
  void ExpectCovered() {
    int bare = 0;
    for (int x = 2; x < kWidth; x += 40) {
      for (int y = 2; y < kHeight; y += 40) bare += IsBare(PixelAt(x, y)) ? 1 : 0;
    }
    EXPECT_EQ(bare, 0) << "pixels where nothing was drawn";
  }

  // The pixels a label changes in its neighbourhood: drawn once as it is and once switched
  // off (a controller that rewrites the text every frame cannot put it back).
  int TextPixels(TextLabel& label) {
    const SDL_Point c = Screen(label.object());
    const auto read = [&] {
      std::vector<Rgb> box;
      for (int x = c.x - 160; x <= c.x + 160; ++x) {
        for (int y = c.y - 30; y <= c.y + 30; ++y) box.push_back(PixelAt(x, y));
      }
      return box;
    };
    Frames(1);
    const auto with = read();
    label.SetEnabled(false);
    Frames(1);
    const auto without = read();
    label.SetEnabled(true);
    Frames(1);
    int changed = 0;
    for (std::size_t i = 0; i < with.size(); ++i) changed += with[i] == without[i] ? 0 : 1;
    return changed;
  }
  // Every text shown below root came out, each on the screen; returns the texts shown.
  std::vector<std::string> ExpectTextsDrawn(const SceneObject& root) {
    std::vector<TextLabel*> labels;
    root.GetComponentsInChildren<TextLabel>(labels);
    std::vector<std::string> shown;
    for (TextLabel* label : labels) {
      if (label->text().empty() || !label->isActiveAndEnabled()) continue;
      shown.push_back(label->text());
      const SDL_Point c = Screen(label->object());
      EXPECT_TRUE(c.x >= 0 && c.x < kWidth && c.y >= 0 && c.y < kHeight)
          << "\"" << label->text() << "\" is off the screen";
      EXPECT_GT(TextPixels(*label), 40) << "\"" << label->text() << "\" drew nothing";
    }
    return shown;
  }
  // The text a player reads is Chinese: each shown text that has letters has a CJK character
  // too (numbers and names of places may stand alone).
  static void ExpectChinese(const std::vector<std::string>& texts) {
    for (const std::string& t : texts) {
      const bool letters = std::any_of(t.begin(), t.end(), [](char ch) {
        return (ch >= 'a' && ch <= 'z') || (ch >= 'A' && ch <= 'Z');
      });
      // A CJK ideograph's UTF-8 lead byte is 0xE3..0xE9.
      const bool cjk = std::any_of(t.begin(), t.end(), [](char ch) {
        const auto u = static_cast<unsigned char>(ch);
        return u >= 0xE3 && u <= 0xE9;
      });
      EXPECT_TRUE(!letters || cjk) << "\"" << t << "\" has no Chinese";
    }
  }
  // How far a button's face is from plain white or plain black, at its centre's edge: a face
  // with a colour of its own.
  Rgb FaceAt(const SceneObject& button, int dx = 0, int dy = 0) {
    const SDL_Point c = Screen(button);
    return PixelAt(c.x + dx, c.y + dy);
  }
  static bool Coloured(Rgb c) {
    const int hi = std::max({c.r, c.g, c.b});
    const int lo = std::min({c.r, c.g, c.b});
    return hi - lo > 40;
  }

  std::unique_ptr<SdlBackend> backend_;
  std::unique_ptr<World> world_;

 private:
  std::vector<Uint32> shot_;
};

}  // namespace mj::test
