/*
 * Turns SDL events into the engine's frame input, and a draw list into pixels. Create opens the
 * window and renderer and then the pictures, texts and sound; the destructor closes them in the
 * opposite order. PollInput gathers events and finger phases, while Present sets pixelsPerUnit_
 * from the camera and draws the items in list order. With a GPU, atlas pictures collect in one
 * batch, which must be flushed before anything else is drawn; other quads go straight through
 * DrawQuad. Input positions run upward from the bottom left, drawing positions downward from the
 * top left.
 */
#include "engine/sdl/SdlBackend.h"

#include <SDL_image.h>
#include <SDL_ttf.h>

#include <algorithm>
#include <cmath>
#include <string_view>

#include "engine/Application.h"
#include "engine/Debug.h"
#include "engine/Image.h"
#include "engine/SpriteRenderer.h"
#include "engine/TextLabel.h"
#include "engine/sdl/AssetPaths.h"
#include "engine/sdl/CjkFont.h"
#include "engine/sdl/LeakCheckPause.h"
#include "engine/sdl/SdlAudio.h"
#include "engine/sdl/SpriteSheet.h"
#include "engine/sdl/TextCache.h"

namespace mj {
namespace {

// Text sizes are points at the design size, where a world unit is 64 pixels.
constexpr float kDesignPixelsPerUnit = 64.0f;
// Edge parts below this many pixels count as zero, so the rounding a rotation leaves behind does
// not keep a straight quad from the plain copy in DrawQuad.
constexpr float kAxisEpsilon = 0.01f;
// At most this many tiles of a surround in a frame.
constexpr double kMaxSurroundTiles = 1024.0;
// A sprite further off (or larger) than this many pixels gets no surround.
constexpr double kFarPixels = 1.0e7;

// The clamp comes first because a value past 255 would wrap in a Uint8: 1.5 gives 255 here, where
// 383 would have become 127.
Uint8 Channel(float v) {
  return static_cast<Uint8>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f));
}

SDL_Color ToSdl(const Color& c) { return {Channel(c.r), Channel(c.g), Channel(c.b), Channel(c.a)}; }

Color Multiply(const Color& a, const Color& b) {
  return {a.r * b.r, a.g * b.g, a.b * b.b, a.a * b.a};
}

void Tint(SDL_Texture* t, const Color& c) {
  const SDL_Color s = ToSdl(c);
  SDL_SetTextureColorMod(t, s.r, s.g, s.b);
  SDL_SetTextureAlphaMod(t, s.a);
}

}  // namespace

float SdlBackend::pixelsPerDesignPixel() const { return pixelsPerUnit_ / kDesignPixelsPerUnit; }

Result<std::unique_ptr<SdlBackend>> SdlBackend::Create(const SdlBackendOptions& options) {
  // Owned from the start, so an early return below runs the destructor, which takes down whatever
  // was started by then.
  std::unique_ptr<SdlBackend> b(new SdlBackend());
  // Touch is reported as touch and the mouse as the mouse, never one as the other.
  SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");
  SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
  // With this hint Android's back button arrives as the key SDLK_AC_BACK, which HandleEvent
  // reports as Key::Back.
  SDL_SetHint(SDL_HINT_ANDROID_TRAP_BACK_BUTTON, "1");
  SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "linear");
  // Held in an optional so that the pause can end in the middle of the function, once the renderer
  // exists; what the engine itself allocates after that is checked for leaks again.
  std::optional<LeakCheckPause> systemLibraries(std::in_place);
  if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
    return Error(std::string("SDL video: ") + SDL_GetError());
  }
  b->sdlStarted_ = true;
  if (TTF_Init() != 0) {
    return Error(std::string("SDL_ttf: ") + TTF_GetError());
  }
  b->ttfStarted_ = true;
  IMG_Init(IMG_INIT_PNG);

  // Asked for by name, the software renderer draws into the window's own surface: without this
  // SDL would back that surface with a GL texture and load the whole GL stack for nothing.
  const char* driver = SDL_GetHint(SDL_HINT_RENDER_DRIVER);
  const bool software =
      options.software || (driver != nullptr && std::string_view(driver) == "software");
  if (software) SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
  int width = std::max(1, options.width);
  int height = std::max(1, options.height);
  // A window larger than the screen (a phone held upright) would be cut: it takes the screen's
  // usable area instead, whose shape the camera fits.
  SDL_Rect usable{};
  // Both sides are replaced even when only one is too long: 720 by 1280 asked for on a 1920 by
  // 1040 desktop opens at 1920 by 1040.
  if (SDL_GetDisplayUsableBounds(0, &usable) == 0 && usable.w > 0 && usable.h > 0 &&
      (width > usable.w || height > usable.h)) {
    width = usable.w;
    height = usable.h;
  }
  b->window_ =
      SDL_CreateWindow(options.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width,
                       height, SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
  if (b->window_ == nullptr) {
    return Error(std::string("SDL window: ") + SDL_GetError());
  }
  const Uint32 vsync = options.vsync ? SDL_RENDERER_PRESENTVSYNC : 0;
  // The software renderer is taken as it is: an accelerated request would pass over it to a GL
  // driver (and its threads) that a virtual display emulates on the CPU.
  if (!software) {
    b->renderer_ = SDL_CreateRenderer(b->window_, -1, SDL_RENDERER_ACCELERATED | vsync);
  }
  // Still null either because software was asked for or because the accelerated request failed, so
  // one call serves both cases.
  if (b->renderer_ == nullptr) {
    // No GPU (a virtual display, a server): the software renderer draws into the window.
    b->renderer_ = SDL_CreateRenderer(b->window_, -1, SDL_RENDERER_SOFTWARE);
  }
  if (b->renderer_ == nullptr) {
    return Error(std::string("SDL renderer: ") + SDL_GetError());
  }
  systemLibraries.reset();
  SDL_RendererInfo info{};
  if (SDL_GetRendererInfo(b->renderer_, &info) == 0) {
    b->rendererName_ = info.name != nullptr ? info.name : "";
    b->software_ = (info.flags & SDL_RENDERER_SOFTWARE) != 0;
  }
  SDL_SetRenderDrawBlendMode(b->renderer_, SDL_BLENDMODE_BLEND);
  SDL_GetRendererOutputSize(b->renderer_, &b->outW_, &b->outH_);

  b->assetsDir_ = options.assetsDir.empty() ? AssetPaths::Default() : options.assetsDir;
  b->sprites_ = std::make_unique<SpriteSheet>(b->renderer_);
  const std::filesystem::path manifest = b->assetsDir_ / "cards" / "sprites.txt";
  // A manifest that cannot be loaded does not stop the program: sprites not found later are
  // skipped when drawn, and ReportMissing logs each name once.
  if (b->sprites_->LoadManifest(manifest) < 0) {
    Debug::Log("SdlBackend: no card pictures at " + manifest.string() +
               " (they are made by the build)");
  }
  // The software renderer draws fastest from copies at the drawn size; a GPU from one atlas.
  b->batching_ = !b->software_ && b->sprites_->BuildAtlas();
  const std::filesystem::path font =
      options.fontPath.empty() ? CjkFont::Find(CjkFont::DefaultPaths(false)) : options.fontPath;
  if (font.empty()) {
    Debug::Log("SdlBackend: no Noto CJK font found (Debian fonts-noto-cjk); texts are not drawn");
  }
  b->texts_ = std::make_unique<TextCache>(b->renderer_, font);
  b->audio_ = std::make_unique<SdlAudio>(b->assetsDir_, options.audio);
  return b;
}

// The order matters: textures belong to the renderer and the renderer to the window, so the caches
// go first, and SDL itself is shut down last. Create may have stopped halfway, hence the checks on
// each pointer and flag.
SdlBackend::~SdlBackend() {
  audio_.reset();
  texts_.reset();
  sprites_.reset();
  if (renderer_ != nullptr) {
    SDL_DestroyRenderer(renderer_);
  }
  if (window_ != nullptr) {
    SDL_DestroyWindow(window_);
  }
  if (ttfStarted_) {
    TTF_Quit();
  }
  IMG_Quit();
  if (sdlStarted_) {
    SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
    SDL_Quit();
  }
}

bool SdlBackend::hasFont() const { return texts_ != nullptr && texts_->hasFont(); }
bool SdlBackend::audioOpen() const { return audio_ != nullptr && audio_->open(); }

// ---- input ----

void SdlBackend::WindowToScreen(float wx, float wy, float& x, float& y) const {
  // Mouse events come in window units, which on a high-density display are larger than output
  // pixels, and with y running down. In a 640 by 360 window with 1280 by 720 pixels, (100, 50)
  // becomes (200, 620). An empty window falls back to a scale of 1.
  int ww = 0;
  int wh = 0;
  SDL_GetWindowSize(window_, &ww, &wh);
  const float sx = ww > 0 ? static_cast<float>(outW_) / static_cast<float>(ww) : 1.0f;
  const float sy = wh > 0 ? static_cast<float>(outH_) / static_cast<float>(wh) : 1.0f;
  x = wx * sx;
  y = static_cast<float>(outH_) - wy * sy;
}

void SdlBackend::PointerDown(SDL_FingerID finger, float x, float y) {
  // A finger stays in the map until PollInput has reported it as Ended, and until then another
  // press under the same key changes nothing.
  if (fingers_.contains(finger)) {
    return;
  }
  FingerState f;
  // The mouse has the id 0 for itself; touches count up from 1, because SDL's own finger ids can
  // be any number.
  f.id = finger == kMouse ? 0 : nextFinger_++;
  f.x = x;
  f.y = y;
  fingers_.emplace(finger, f);
}

void SdlBackend::PointerMove(SDL_FingerID finger, float x, float y) {
  auto it = fingers_.find(finger);
  if (it != fingers_.end() && !it->second.ended) {
    it->second.x = x;
    it->second.y = y;
    it->second.moved = true;
  }
}

// Only marks the finger. Erasing it here would lose a tap that began and ended between two polls,
// before its Began was reported.
void SdlBackend::PointerUp(SDL_FingerID finger) {
  auto it = fingers_.find(finger);
  if (it != fingers_.end()) {
    it->second.ended = true;
  }
}

void SdlBackend::ReportBackground(bool background, FrameInput& input) {
  // Several SDL events can tell of the same change, so only a real change of state is passed on;
  // the app sees each pause and resume once.
  if (background == background_) {
    return;
  }
  background_ = background;
  // The same order as a phone: focus goes before the pause, and comes back after it.
  if (background) {
    input.appEvents.push_back({AppEventKind::Focus, false});
    input.appEvents.push_back({AppEventKind::Pause, true});
  } else {
    input.appEvents.push_back({AppEventKind::Pause, false});
    input.appEvents.push_back({AppEventKind::Focus, true});
  }
  audio_->PauseAll(background);
}

void SdlBackend::HandleEvent(const SDL_Event& e, FrameInput& input) {
  switch (e.type) {
    case SDL_QUIT:
      quitRequested_ = true;
      break;
    case SDL_RENDER_TARGETS_RESET:
    case SDL_RENDER_DEVICE_RESET:
      redraw_ = true;
      break;
    case SDL_APP_WILLENTERBACKGROUND:
      minimised_ = true;
      ReportBackground(true, input);
      break;
    case SDL_APP_DIDENTERFOREGROUND:
      minimised_ = false;
      // Back in the foreground but without the focus still counts as background; the resume is
      // then reported when the focus is gained.
      ReportBackground(!focused_, input);
      break;
    case SDL_WINDOWEVENT:
      switch (e.window.event) {
        case SDL_WINDOWEVENT_MINIMIZED:
          minimised_ = true;
          break;
        case SDL_WINDOWEVENT_RESTORED:
        case SDL_WINDOWEVENT_MAXIMIZED:
          minimised_ = false;
          break;
        case SDL_WINDOWEVENT_FOCUS_LOST:
          focused_ = false;
          break;
        case SDL_WINDOWEVENT_FOCUS_GAINED:
          focused_ = true;
          break;
        case SDL_WINDOWEVENT_CLOSE:
          quitRequested_ = true;
          break;
        case SDL_WINDOWEVENT_EXPOSED:
        case SDL_WINDOWEVENT_SIZE_CHANGED:
          redraw_ = true;
          break;
        default:
          break;
      }
      // Judged from both flags after every window event, so a window that is minimised and then
      // loses the focus reports one change, and one restored without the focus stays in the
      // background.
      ReportBackground(minimised_ || !focused_, input);
      break;
    case SDL_KEYDOWN:
      switch (e.key.keysym.sym) {
        case SDLK_ESCAPE:
        case SDLK_AC_BACK:
          // Holding the key down must not go back through several screens, so repeats are dropped;
          // Return and Backspace below do keep theirs.
          if (e.key.repeat == 0) {
            input.keysDown.push_back(Key::Back);
          }
          break;
        case SDLK_RETURN:
        case SDLK_KP_ENTER:
          input.keysDown.push_back(Key::Return);
          break;
        case SDLK_BACKSPACE:
          input.keysDown.push_back(Key::Backspace);
          break;
        default:
          break;
      }
      break;
    case SDL_TEXTINPUT:
      input.text += e.text.text;
      break;
    case SDL_MOUSEWHEEL:
      // A flipped wheel reports the opposite sign, which is turned back here. Amounts add up, as
      // several wheel events can arrive in one poll.
      input.wheel +=
          e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -e.wheel.preciseY : e.wheel.preciseY;
      break;
    case SDL_MOUSEBUTTONDOWN:
      // Mouse events that SDL makes up from touches carry this id and are skipped, or one tap
      // would count as two pointers.
      if (e.button.button == SDL_BUTTON_LEFT && e.button.which != SDL_TOUCH_MOUSEID) {
        float x = 0;
        float y = 0;
        WindowToScreen(static_cast<float>(e.button.x), static_cast<float>(e.button.y), x, y);
        PointerDown(kMouse, x, y);
      }
      break;
    case SDL_MOUSEMOTION:
      if (e.motion.which != SDL_TOUCH_MOUSEID) {
        float x = 0;
        float y = 0;
        WindowToScreen(static_cast<float>(e.motion.x), static_cast<float>(e.motion.y), x, y);
        PointerMove(kMouse, x, y);
      }
      break;
    case SDL_MOUSEBUTTONUP:
      if (e.button.button == SDL_BUTTON_LEFT && e.button.which != SDL_TOUCH_MOUSEID) {
        PointerUp(kMouse);
      }
      break;
    case SDL_FINGERDOWN:
      // SDL gives touch positions as fractions of the window with y down. On a 1280 by 720 output,
      // (0.25, 0.25) becomes (320, 540).
      PointerDown(e.tfinger.fingerId, e.tfinger.x * static_cast<float>(outW_),
                  (1.0f - e.tfinger.y) * static_cast<float>(outH_));
      break;
    case SDL_FINGERMOTION:
      PointerMove(e.tfinger.fingerId, e.tfinger.x * static_cast<float>(outW_),
                  (1.0f - e.tfinger.y) * static_cast<float>(outH_));
      break;
    case SDL_FINGERUP:
      PointerUp(e.tfinger.fingerId);
      break;
    default:
      break;
  }
}

void SdlBackend::PollInput(FrameInput& input) {
  // Starting from the old size means a failed query changes nothing. An empty size is ignored as
  // well, so the scale never drops to zero. This runs before the events, because their positions
  // are converted with the new size.
  int w = outW_;
  int h = outH_;
  SDL_GetRendererOutputSize(renderer_, &w, &h);
  if (w > 0 && h > 0 && (w != outW_ || h != outH_)) {
    outW_ = w;
    outH_ = h;
    // Copies made at the old drawn sizes would no longer fit, so they are thrown away.
    sprites_->DropScaled();
  }
  SDL_Event e;
  while (SDL_PollEvent(&e) != 0) {
    HandleEvent(e, input);
  }
  input.screenWidth = outW_;
  input.screenHeight = outH_;
  // A finger reports Began once (even when it was lifted in the same frame), then Moved or
  // Stationary, then Ended on the frame after it was lifted.
  for (auto it = fingers_.begin(); it != fingers_.end();) {
    FingerState& f = it->second;
    // A tap pressed and lifted before one poll gives Began now, while its ended flag stays set,
    // and Ended at the next poll, after which the entry is erased. Began is tested first for that
    // reason.
    Touch t;
    t.fingerId = f.id;
    t.position = {f.x, f.y};
    if (f.began) {
      t.phase = TouchPhase::Began;
      f.began = false;
    } else if (f.ended) {
      t.phase = TouchPhase::Ended;
    } else {
      t.phase = f.moved ? TouchPhase::Moved : TouchPhase::Stationary;
    }
    f.moved = false;
    input.touches.push_back(t);
    it = t.phase == TouchPhase::Ended ? fingers_.erase(it) : std::next(it);
  }
  // Numbering starts again only when no pointer is left, so two fingers down together never share
  // an id.
  if (fingers_.empty()) {
    nextFinger_ = 1;
  }
  input.quit = input.quit || quitRequested_;
  // Passed on once and then cleared, so a single expose or resize asks for a single redraw.
  input.redraw = redraw_;
  redraw_ = false;
}

// ---- drawing ----

SdlBackend::Quad SdlBackend::Project(const DrawItem& item, const CameraView& view, float w,
                                     float h) const {
  // The result is a centre with two edge vectors in pixels: u runs along the picture's left to
  // right and d along its top to bottom. World y runs up and pixel y down, hence the changed
  // signs. At 64 pixels a unit on a 1280 by 720 output, an offset of (1, 2) from the camera puts
  // the centre at (704, 232). Depth is dropped, as the view is orthographic.
  Vector3 rel = item.position - view.position;
  Vector3 ax{item.scale.x * w, 0.0f, 0.0f};
  Vector3 ay{0.0f, item.scale.y * h, 0.0f};
  if (!item.rotation.IsIdentity()) {
    ax = item.rotation.Rotate(ax);
    ay = item.rotation.Rotate(ay);
  }
  if (!view.rotation.IsIdentity()) {
    const Quaternion inv = view.rotation.Inverse();
    rel = inv.Rotate(rel);
    ax = inv.Rotate(ax);
    ay = inv.Rotate(ay);
  }
  const float ppu = pixelsPerUnit_;
  return {static_cast<float>(outW_) * 0.5f + rel.x * ppu,
          static_cast<float>(outH_) * 0.5f - rel.y * ppu,
          ax.x * ppu,
          -ax.y * ppu,
          -ay.x * ppu,
          ay.y * ppu};
}

bool SdlBackend::OffScreen(const Quad& q) const {
  // Half the size of the upright box around the quad, whatever its turn. A quad that just touches
  // the border still counts as on screen.
  const float ex = (std::fabs(q.ux) + std::fabs(q.dx)) * 0.5f;
  const float ey = (std::fabs(q.uy) + std::fabs(q.dy)) * 0.5f;
  return q.cx + ex < 0 || q.cx - ex > static_cast<float>(outW_) || q.cy + ey < 0 ||
         q.cy - ey > static_cast<float>(outH_);
}

void SdlBackend::Batch(const Quad& q, SDL_Texture* texture, SDL_FPoint uv0, SDL_FPoint uv1,
                       const Color& top, const Color& bottom) {
  // Leaving before the texture test matters: a quad that cannot be seen does not break up the
  // running batch.
  if ((top.a <= 0.0f && bottom.a <= 0.0f) || OffScreen(q)) {
    return;
  }
  if (texture != batchTexture_) {
    Flush();
    batchTexture_ = texture;
  }
  const SDL_Color ct = ToSdl(top);
  const SDL_Color cb = ToSdl(bottom);
  const float hx = q.ux * 0.5f;
  const float hy = q.uy * 0.5f;
  const float vx = q.dx * 0.5f;
  const float vy = q.dy * 0.5f;
  // The four corners go in as top left, top right, bottom left, bottom right, and the indices make
  // two triangles that share the diagonal from top right to bottom left. Indices count from the
  // first vertex of this quad, since earlier quads are already in the buffer.
  const int first = static_cast<int>(batchVertices_.size());
  batchVertices_.push_back({{q.cx - hx - vx, q.cy - hy - vy}, ct, {uv0.x, uv0.y}});
  batchVertices_.push_back({{q.cx + hx - vx, q.cy + hy - vy}, ct, {uv1.x, uv0.y}});
  batchVertices_.push_back({{q.cx - hx + vx, q.cy - hy + vy}, cb, {uv0.x, uv1.y}});
  batchVertices_.push_back({{q.cx + hx + vx, q.cy + hy + vy}, cb, {uv1.x, uv1.y}});
  for (int i : {0, 1, 2, 1, 3, 2}) {
    batchIndices_.push_back(first + i);
  }
}

void SdlBackend::Flush() {
  if (!batchIndices_.empty()) {
    // The tint is in the vertex colours, so the texture's own colour and alpha factors are set
    // back to full.
    if (batchTexture_ != nullptr) {
      SDL_SetTextureColorMod(batchTexture_, 255, 255, 255);
      SDL_SetTextureAlphaMod(batchTexture_, 255);
    }
    SDL_RenderGeometry(renderer_, batchTexture_, batchVertices_.data(),
                       static_cast<int>(batchVertices_.size()), batchIndices_.data(),
                       static_cast<int>(batchIndices_.size()));
  }
  batchVertices_.clear();
  batchIndices_.clear();
  // Forgetting the texture lets the next Batch call start afresh with whichever atlas it brings.
  batchTexture_ = nullptr;
}

void SdlBackend::DrawQuad(const Quad& q, std::string_view spriteId, SDL_Texture* texture,
                          const Color& top, const Color& bottom) {
  if ((top.a <= 0.0f && bottom.a <= 0.0f) || OffScreen(q)) {
    return;
  }
  // Quads gathered so far lie under this one and must reach the renderer first.
  Flush();
  const bool flat = top == bottom;
  // Upright means the edges follow the screen's axes, and quarter that they have swapped axes.
  // Either may also point backwards, which the flips below take care of. Any other angle is left
  // to the triangles.
  const bool upright = std::fabs(q.uy) < kAxisEpsilon && std::fabs(q.dx) < kAxisEpsilon;
  const bool quarter = std::fabs(q.ux) < kAxisEpsilon && std::fabs(q.dy) < kAxisEpsilon;
  // Without a GPU an upright picture in two tones is a scaled copy too: the software renderer
  // mis-draws triangles of large textures.
  const bool shadedCopy = !flat && software_ && upright && texture != nullptr && !spriteId.empty();
  if ((flat || shadedCopy) && (upright || quarter)) {
    // A quarter turn is drawn from the picture turned beforehand: its left-to-right runs along
    // the quad's top-to-bottom.
    const float w = upright ? q.ux : q.dx;
    // For a quarter turn the height is the left-to-right edge read backwards. A quad with uy = -80
    // gives h = 80 and no flip, while uy = 80 gives -80 and a vertical flip.
    const float h = upright ? q.dy : -q.uy;
    int flip = SDL_FLIP_NONE;
    flip |= w < 0 ? SDL_FLIP_HORIZONTAL : 0;
    flip |= h < 0 ? SDL_FLIP_VERTICAL : 0;
    const SDL_FRect dst{q.cx - std::fabs(w) * 0.5f, q.cy - std::fabs(h) * 0.5f, std::fabs(w),
                        std::fabs(h)};
    if (texture == nullptr) {
      const SDL_Color c = ToSdl(top);
      SDL_SetRenderDrawColor(renderer_, c.r, c.g, c.b, c.a);
      SDL_RenderFillRectF(renderer_, &dst);
      return;
    }
    SDL_Texture* t = texture;
    if (software_ && !spriteId.empty()) {
      // No GPU: a copy at the drawn size makes this a plain blit instead of a scaled one.
      const SDL_Rect px{static_cast<int>(std::lround(dst.x)), static_cast<int>(std::lround(dst.y)),
                        static_cast<int>(std::lround(dst.w)), static_cast<int>(std::lround(dst.h))};
      // The tints follow the picture: its top row gets top, flipped or not.
      if (SDL_Texture* s = sprites_->Scaled(spriteId, quarter && !upright, px.w, px.h, ToSdl(top),
                                            ToSdl(bottom))) {
        if (flip == SDL_FLIP_NONE) {
          SDL_RenderCopy(renderer_, s, nullptr, &px);
        } else {
          SDL_RenderCopyEx(renderer_, s, nullptr, &px, 0.0, nullptr,
                           static_cast<SDL_RendererFlip>(flip));
        }
        return;
      }
    }
    // A quad smaller than kAxisEpsilon passes both tests; upright wins, here as in the choice of w
    // and h.
    if (quarter && !upright) {
      t = sprites_->QuarterTurned(spriteId);
      if (t == nullptr) {
        return;
      }
    }
    Tint(t, top);
    if (flip == SDL_FLIP_NONE) {
      SDL_RenderCopyF(renderer_, t, nullptr, &dst);
    } else {
      SDL_RenderCopyExF(renderer_, t, nullptr, &dst, 0.0, nullptr,
                        static_cast<SDL_RendererFlip>(flip));
    }
    return;
  }
  // Turned by another angle, or shaded in two tones: two triangles.
  const SDL_Color ct = ToSdl(top);
  const SDL_Color cb = ToSdl(bottom);
  const float hx = q.ux * 0.5f;
  const float hy = q.uy * 0.5f;
  const float vx = q.dx * 0.5f;
  const float vy = q.dy * 0.5f;
  const SDL_Vertex v[4] = {
      {{q.cx - hx - vx, q.cy - hy - vy}, ct, {0, 0}},
      {{q.cx + hx - vx, q.cy + hy - vy}, ct, {1, 0}},
      {{q.cx - hx + vx, q.cy - hy + vy}, cb, {0, 1}},
      {{q.cx + hx + vx, q.cy + hy + vy}, cb, {1, 1}},
  };
  static constexpr int kIndices[6] = {0, 1, 2, 1, 3, 2};
  if (texture != nullptr) {
    // The vertices carry the colour already, and an earlier plain copy may have left its tint on
    // this texture.
    Tint(texture, Color::White());
  }
  SDL_RenderGeometry(renderer_, texture, v, 4, kIndices, 6);
}

void SdlBackend::DrawSurround(const Quad& q, float unitX, float unitY, std::string_view tileId,
                              const Color& top, const Color& bottom) {
  // Only an upright picture leaves margins that rows and columns of tiles fill.
  if (std::fabs(q.uy) >= kAxisEpsilon || std::fabs(q.dx) >= kAxisEpsilon) {
    return;
  }
  const SpriteSheet::Sprite* tile = sprites_->Find(tileId);
  if (tile == nullptr) {
    ReportMissing(tileId);
    return;
  }
  const double w = std::fabs(q.ux);
  const double h = std::fabs(q.dy);
  const double left = q.cx - w * 0.5;
  const double upper = q.cy - h * 0.5;
  double tw = static_cast<double>(tile->width) * unitX;
  double th = static_cast<double>(tile->height) * unitY;
  // The limit keeps tile numbers small enough for a double to count in steps of one. The test
  // below is written so that a NaN fails it too, and h must be above zero because tone divides by
  // it.
  const auto near = [](double v) { return std::fabs(v) < kFarPixels; };
  if (!(tw > 0.0 && th > 0.0 && h > 0.0) || !near(left) || !near(upper) || !near(w) || !near(h)) {
    return;
  }
  // Turned upside down, the picture has its top tone at the bottom of the screen.
  const Color& above = q.dy < 0 ? bottom : top;
  const Color& below = q.dy < 0 ? top : bottom;
  // Rows and columns of tiles from the sprite's top left corner over the whole screen. The rows
  // meet the sprite's top and bottom edges when its height is a whole number of tiles, so that
  // the tones of the rows beside it match its own.
  double c0 = 0, c1 = 0, r0 = 0, r1 = 0;
  // Doubling ends after few rounds, as tiles larger than the screen need at most two rows and two
  // columns. On 1280 by 720 with the sprite's corner at (0, 0), tiles of 16 pixels make 80 by 45 =
  // 3600, too many; at 32 pixels they make 40 by 23 = 920, and the loop stops.
  for (;;) {
    c0 = std::floor(-left / tw);
    c1 = std::ceil((outW_ - left) / tw);
    r0 = std::floor(-upper / th);
    r1 = std::ceil((outH_ - upper) / th);
    // A sliver of a window would take countless tiny tiles: larger ones then.
    if ((c1 - c0) * (r1 - r0) <= kMaxSurroundTiles) break;
    tw *= 2.0;
    th *= 2.0;
  }
  const auto pixel = [](double v) { return static_cast<float>(std::lround(v)); };
  // Mixes the two tones by height within the sprite: with its top at 100 and a height of 200, y =
  // 150 is a quarter of the way down. Rows above or below the sprite keep the nearer edge's tone.
  const auto tone = [&](float y) {
    const float t = std::clamp(static_cast<float>((y - upper) / h), 0.0f, 1.0f);
    return Color{above.r + (below.r - above.r) * t, above.g + (below.g - above.g) * t,
                 above.b + (below.b - above.b) * t, above.a + (below.a - above.a) * t};
  };
  const float innerL = pixel(left);
  const float innerR = pixel(left + w);
  const float innerT = pixel(upper);
  const float innerB = pixel(upper + h);
  for (double r = r0; r < r1; ++r) {
    const float y0 = pixel(upper + th * r);
    const float y1 = pixel(upper + th * (r + 1));
    const Color ct = tone(y0);
    const Color cb = tone(y1);
    for (double c = c0; c < c1; ++c) {
      // The right edge of one tile and the left edge of the next round the same number, so they
      // meet on the same pixel.
      const float x0 = pixel(left + tw * c);
      const float x1 = pixel(left + tw * (c + 1));
      if (x0 >= innerL && x1 <= innerR && y0 >= innerT && y1 <= innerB) {
        continue;  // hidden under the sprite
      }
      // Whole pixels and one more on each side: neighbours overlap rather than leave a seam.
      const Quad t{(x0 + x1) * 0.5f, (y0 + y1) * 0.5f, x1 - x0 + 2.0f, 0.0f, 0.0f, y1 - y0 + 2.0f};
      if (batching_ && tile->atlas != nullptr) {
        Batch(t, tile->atlas, tile->uv0, tile->uv1, ct, cb);
      } else {
        DrawQuad(t, tileId, tile->texture, ct, cb);
      }
    }
  }
}

void SdlBackend::ReportMissing(std::string_view spriteId) {
  // The names already logged are kept, or a missing picture would fill the log at every frame.
  if (!missing_.contains(spriteId)) {
    missing_.emplace(spriteId);
    Debug::Log("SdlBackend: no picture for sprite '" + std::string(spriteId) + "'");
  }
}

void SdlBackend::DrawSprite(const DrawItem& item, const CameraView& view) {
  const auto& r = static_cast<const SpriteRenderer&>(*item.renderer);
  const SpriteSheet::Sprite* s = sprites_->Find(r.sprite());
  if (s == nullptr) {
    ReportMissing(r.sprite());
    return;
  }
  // Traced before the flip, which turns the left-to-right edge round but leaves the box on screen
  // as it is.
  Quad q = Project(item, view, s->width, s->height);
  Trace(item, q, r.color().a);
  if (r.flipX()) {
    q.ux = -q.ux;
    q.uy = -q.uy;
  }
  Color top = r.color();
  Color bottom = top;
  // Two-tone materials: "_Color" shades the top and "_Color2" the bottom.
  for (const auto& [name, c] : r.materialColors()) {
    if (name == "_Color") {
      top = Multiply(r.color(), c);
      // The colours may come in either order. The top tone is copied to the bottom only when there
      // is no "_Color2", so a bottom tone set earlier in the loop is not overwritten.
      if (!r.GetMaterialColor("_Color2")) {
        bottom = top;
      }
    } else if (name == "_Color2") {
      bottom = Multiply(r.color(), c);
    }
  }
  if (!r.surround().empty() && s->width > 0.0f && s->height > 0.0f) {
    // The two factors are screen pixels for each unit of picture size, so that tiles are scaled
    // like the sprite: a picture 2 units wide drawn 300 pixels wide gives 150, and a tile 0.25
    // wide then takes 37.5 pixels.
    DrawSurround(q, std::fabs(q.ux) / s->width, std::fabs(q.dy) / s->height, r.surround(), top,
                 bottom);
  }
  if (batching_ && s->atlas != nullptr) {
    Batch(q, s->atlas, s->uv0, s->uv1, top, bottom);
  } else {
    DrawQuad(q, r.sprite(), s->texture, top, bottom);
  }
}

void SdlBackend::DrawImage(const DrawItem& item, const CameraView& view) {
  const auto& img = static_cast<const Image&>(*item.renderer);
  const Quad q = Project(item, view, img.size().x, img.size().y);
  Trace(item, q, img.color().a);
  if (img.sprite().empty()) {
    // An image without a sprite is a plain rectangle in its colour. It has no texture to batch, so
    // it is drawn directly.
    DrawQuad(q, {}, nullptr, img.color(), img.color());
    return;
  }
  const SpriteSheet::Sprite* s = sprites_->Find(img.sprite());
  if (s == nullptr) {
    ReportMissing(img.sprite());
    return;
  }
  if (batching_ && s->atlas != nullptr) {
    Batch(q, s->atlas, s->uv0, s->uv1, img.color(), img.color());
  } else {
    DrawQuad(q, img.sprite(), s->texture, img.color(), img.color());
  }
}

void SdlBackend::DrawText(const DrawItem& item, const CameraView& view) {
  const auto& label = static_cast<const TextLabel&>(*item.renderer);
  if (label.text().empty() || label.color().a <= 0.0f) {
    return;
  }
  const float px = static_cast<float>(label.fontSize()) * pixelsPerUnit_ / kDesignPixelsPerUnit *
                   std::fabs(item.scale.y);
  // The text is rendered at the size it will have on screen instead of being stretched: font size
  // 24 at 96 pixels a unit and scale 1 gives 36. A size that rounds to 0 draws nothing.
  const int size = static_cast<int>(std::lround(px));
  if (size < 1) {
    return;
  }
  const TextCache::Rendered r = texts_->Get(label.text(), size, label.alignment());
  if (r.texture == nullptr) {
    return;
  }
  // Only the centre is needed, as the size comes from the rendered text. Left-aligned text starts
  // at that point and right-aligned text ends there.
  const Quad q = Project(item, view, 0.0f, 0.0f);
  float x = q.cx - static_cast<float>(r.w) * 0.5f;
  if (label.alignment() == TextAlign::Left) {
    x = q.cx;
  } else if (label.alignment() == TextAlign::Right) {
    x = q.cx - static_cast<float>(r.w);
  }
  const SDL_Rect dst{static_cast<int>(std::lround(x)),
                     static_cast<int>(std::lround(q.cy - static_cast<float>(r.h) * 0.5f)), r.w,
                     r.h};
  // Text does not go through the batch, so pictures waiting there are drawn first to stay under
  // it.
  Flush();
  Tint(r.texture, label.color());
  SDL_RenderCopy(renderer_, r.texture, nullptr, &dst);
  if (trace_ != nullptr && r.ink.w > 0) {
    trace_->push_back(
        {item.renderer,
         SDL_FRect{static_cast<float>(dst.x + r.ink.x), static_cast<float>(dst.y + r.ink.y),
                   static_cast<float>(r.ink.w), static_cast<float>(r.ink.h)},
         label.color().a, r.glyphHeight});
  }
}

void SdlBackend::Trace(const DrawItem& item, const Quad& q, float alpha) {
  if (trace_ == nullptr || alpha <= 0.0f) {
    return;
  }
  // A turned quad is recorded by the upright box around it; the glyph height of 0 marks it as
  // something other than a text.
  const float hw = (std::fabs(q.ux) + std::fabs(q.dx)) * 0.5f;
  const float hh = (std::fabs(q.uy) + std::fabs(q.dy)) * 0.5f;
  trace_->push_back(
      {item.renderer, SDL_FRect{q.cx - hw, q.cy - hh, hw * 2.0f, hh * 2.0f}, alpha, 0});
}

void SdlBackend::Present(const DrawList& list) {
  const CameraView& view = list.camera;
  const SDL_Color bg = view.present ? ToSdl(view.background) : SDL_Color{0, 0, 0, 255};
  SDL_SetRenderDrawColor(renderer_, bg.r, bg.g, bg.b, 255);
  SDL_RenderClear(renderer_);
  if (trace_ != nullptr) {
    // Cleared even when there is no camera, so the trace never shows an older frame.
    trace_->clear();
  }
  if (view.present && view.orthographicSize > 0.0f) {
    // Has to be set before the items, since Project and DrawText read it. The orthographic size is
    // half the height seen: 5 on a 720 pixel output gives 72 pixels a unit. The test above keeps
    // it from dividing by zero.
    pixelsPerUnit_ = static_cast<float>(outH_) / (2.0f * view.orthographicSize);
    for (const DrawItem& item : list.items) {
      switch (item.renderer->drawKind()) {
        case DrawKind::Sprite:
          DrawSprite(item, view);
          break;
        case DrawKind::Text:
          DrawText(item, view);
          break;
        case DrawKind::Image:
          DrawImage(item, view);
          break;
      }
    }
  }
  // The last batch has no later quad to push it out, so it is drawn here, before the frame is
  // shown.
  Flush();
  {
    // Drawing runs here (the renderer batches); the blit tables it makes belong to the window.
    const LeakCheckPause windowTables;
    SDL_RenderPresent(renderer_);
  }
  texts_->EndFrame();
}

// ---- sound and system ----

void SdlBackend::Audio(const AudioCommand& command) { audio_->Run(command); }

std::optional<AudioClip> SdlBackend::LoadClip(std::string_view path) {
  return audio_->LoadClip(path);
}

// True means only that SDL passed the link on, not that a page opened. The view is copied into a
// string because SDL needs a terminating null.
bool SdlBackend::OpenURL(std::string_view url) {
  // Checked here too: nothing but the app's own kinds of link reaches the system's handler.
  if (!Application::IsAllowedUrl(url)) {
    return false;
  }
  // SDL starts the handler (xdg-open, or the phone's intent) directly, with no shell between.
  return SDL_OpenURL(std::string(url).c_str()) == 0;
}

void SdlBackend::SetSleepTimeout(int seconds) {
  const LeakCheckPause systemLibraries;  // the screen saver is asked over D-Bus
  // Only the sign counts: a negative value keeps the screen awake, and zero or more gives it back
  // to the system's own timing.
  if (seconds < 0) {
    SDL_DisableScreenSaver();
  } else {
    SDL_EnableScreenSaver();
  }
}

}  // namespace mj
