#pragma once

#include <SDL.h>

#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "core/Result.h"
#include "engine/AudioClip.h"
#include "engine/Backend.h"
#include "engine/Color.h"
#include "engine/DrawList.h"

namespace mj {

class Renderer;
class SpriteSheet;
class TextCache;
class SdlAudio;

struct SdlBackendOptions {
  std::string title = "麻將";
  // The window's size at start; the design size. A screen too small for it gives its whole
  // usable area instead.
  int width = 960;
  int height = 640;
  // Generated assets (cards/sprites.txt, sounds); empty: AssetPaths::Default().
  std::filesystem::path assetsDir;
  // A Noto CJK font; empty: the first one found in the usual places.
  std::filesystem::path fontPath;
  bool audio = true;
  bool vsync = false;
  // Draw on the CPU whatever the machine has (as does SDL_RENDER_DRIVER=software): no GL stack
  // is loaded, which for this game's flat pictures starts faster and holds far less memory.
  bool software = false;
};

// What one drawn item covered on the screen (pixels, y down), for checks of what a player sees:
// the bounds of its picture, or for a text the box of its ink and its tallest glyph.
struct DrawnItem {
  const Renderer* renderer = nullptr;
  SDL_FRect rect{0, 0, 0, 0};
  float alpha = 1.0f;
  int glyphHeight = 0;
};

// The backend with a real window: draws the world's draw list through SDL_Renderer (an
// accelerated one when there is one, else the software renderer), reads mouse, touch and keys,
// reports minimising and focus loss as pause, plays sound through SDL_mixer and opens links
// with the system's handler. One per process, on the main thread.
class SdlBackend : public Backend {
 public:
  // Opens the window, or says why SDL, the window or the renderer cannot start (no display, for
  // one).
  static Result<std::unique_ptr<SdlBackend>> Create(const SdlBackendOptions& options);
  SdlBackend(const SdlBackend&) = delete;
  SdlBackend& operator=(const SdlBackend&) = delete;
  ~SdlBackend() override;

  // Backend.
  void PollInput(FrameInput& input) override;
  void Present(const DrawList& list) override;
  void Audio(const AudioCommand& command) override;
  bool OpenURL(std::string_view url) override;
  void Quit() override { quitRequested_ = true; }
  void SetSleepTimeout(int seconds) override;

  // The clips under the assets folder, for Resources::SetClipLoader.
  std::optional<AudioClip> LoadClip(std::string_view path);

  // The window was closed or the program asked to end.
  bool quitRequested() const { return quitRequested_; }
  // A finger (or the mouse button) is down or has just been lifted: the frames that report it
  // must come without waiting for another event.
  bool touching() const { return !fingers_.empty(); }
  SDL_Window* window() const { return window_; }
  SDL_Renderer* renderer() const { return renderer_; }
  const std::string& rendererName() const { return rendererName_; }
  bool softwareRenderer() const { return software_; }
  const std::filesystem::path& assetsDir() const { return assetsDir_; }
  SpriteSheet& sprites() { return *sprites_; }
  bool hasFont() const;
  bool audioOpen() const;
  // While set, each Present clears the list and records what it drew, in drawing order.
  void SetDrawTrace(std::vector<DrawnItem>* trace) { trace_ = trace; }
  // Screen pixels per design pixel in the last frame drawn.
  float pixelsPerDesignPixel() const;
  // Sprite ids drawn but unknown to the sprite sheet (each reported once in the log).
  const std::set<std::string, std::less<>>& missingSprites() const { return missing_; }

 private:
  SdlBackend() = default;

  // A picture's place on the screen: its centre and the screen vectors (pixels, y down) of the
  // picture's left-to-right and top-to-bottom edges.
  struct Quad {
    float cx, cy, ux, uy, dx, dy;
  };

  void HandleEvent(const SDL_Event& e, FrameInput& input);
  void ReportBackground(bool background, FrameInput& input);
  void DrawSprite(const DrawItem& item, const CameraView& view);
  void DrawText(const DrawItem& item, const CameraView& view);
  void DrawImage(const DrawItem& item, const CameraView& view);
  void Trace(const DrawItem& item, const Quad& q, float alpha);
  Quad Project(const DrawItem& item, const CameraView& view, float w, float h) const;
  void DrawQuad(const Quad& q, std::string_view spriteId, SDL_Texture* texture, const Color& top,
                const Color& bottom);
  // Fills the screen round the upright sprite at q with tiles of the picture tileId, unitX and
  // unitY pixels a world unit of the sprite, tinted to continue its top and bottom tones.
  void DrawSurround(const Quad& q, float unitX, float unitY, std::string_view tileId,
                    const Color& top, const Color& bottom);
  void ReportMissing(std::string_view spriteId);
  // Queues a quad of an atlas; one SDL_RenderGeometry call draws the run.
  void Batch(const Quad& q, SDL_Texture* texture, SDL_FPoint uv0, SDL_FPoint uv1, const Color& top,
             const Color& bottom);
  void Flush();
  bool OffScreen(const Quad& q) const;
  void PointerDown(SDL_FingerID finger, float x, float y);
  void PointerMove(SDL_FingerID finger, float x, float y);
  void PointerUp(SDL_FingerID finger);
  // Window points to screen pixels (origin bottom left).
  void WindowToScreen(float wx, float wy, float& x, float& y) const;

  SDL_Window* window_ = nullptr;
  SDL_Renderer* renderer_ = nullptr;
  std::string rendererName_;
  bool software_ = false;
  bool sdlStarted_ = false;
  bool ttfStarted_ = false;
  std::filesystem::path assetsDir_;
  std::unique_ptr<SpriteSheet> sprites_;
  std::unique_ptr<TextCache> texts_;
  std::unique_ptr<SdlAudio> audio_;
  std::set<std::string, std::less<>> missing_;
  std::vector<DrawnItem>* trace_ = nullptr;
  // With a GPU, sprites of the atlas are drawn in batches.
  bool batching_ = false;
  SDL_Texture* batchTexture_ = nullptr;
  std::vector<SDL_Vertex> batchVertices_;
  std::vector<int> batchIndices_;

  int outW_ = 960;
  int outH_ = 640;
  float pixelsPerUnit_ = 64.0f;
  bool quitRequested_ = false;
  bool background_ = false;  // reported as paused
  bool minimised_ = false;
  bool focused_ = true;
  bool redraw_ = false;  // the window lost its picture

  // The mouse is finger 0, touch fingers count from 1. Positions are screen pixels, y up.
  struct FingerState {
    int id = 0;
    float x = 0.0f;
    float y = 0.0f;
    bool began = true;
    bool moved = false;
    bool ended = false;
  };
  static constexpr SDL_FingerID kMouse = -1;
  std::map<SDL_FingerID, FingerState> fingers_;
  int nextFinger_ = 1;
};

}  // namespace mj
