// The SDL backend in this process, on a private Xvfb display: input, drawing, sound, links and
// the frame loop.
#include <SDL.h>
#include <SDL_mixer.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/Application.h"
#include "engine/AudioSource.h"
#include "engine/Camera.h"
#include "engine/Component.h"
#include "engine/Image.h"
#include "engine/SceneObject.h"
#include "engine/SpriteRenderer.h"
#include "engine/TextLabel.h"
#include "engine/World.h"
#include "engine/sdl/CjkFont.h"
#include "engine/sdl/FrameLoop.h"
#include "engine/sdl/SdlBackend.h"
#include "engine/sdl/SpriteSheet.h"
#include "engine/sdl/TextCache.h"
#include "engine/sdl/testing/SdlTestDisplay.h"
#include "support/LogCapture.h"

namespace mj {
namespace {

// Runs the SDL backend against a private X display and checks what comes out of it: touches, keys,
// app events, pixels and mixer channels. The fixture gives each test a new backend and its own
// assets folder; its helpers put synthetic events on SDL's queue, and the next Poll turns them
// into one FrameInput. Drawing tests put a World on the backend, step it and read pixels back from
// the renderer. The frame loop tests at the end do without the fixture, because they open and
// close SDL themselves.
class SdlBackendTest : public SdlTestDisplay<> {
 protected:
  void SetUp() override {
    SdlTestDisplay<>::SetUp();
    // A fatal failure in the base SetUp returns from that function alone, so it has to be checked
    // here before a backend is opened on a display that may not exist.
    if (HasFatalFailure()) {
      return;
    }
    // The process id and the test name keep the folders of tests running side by side apart.
    assets_ = std::filesystem::temp_directory_path() /
              ("mj-sdl-test-" + std::to_string(::getpid()) + "-" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::create_directories(assets_ / "Sounds");
    SdlBackendOptions o;
    o.assetsDir = assets_;
    auto backend = SdlBackend::Create(o);
    ASSERT_TRUE(backend.ok()) << backend.error();
    backend_ = std::move(backend).value();
    Drain();
  }
  void TearDown() override {
    // The backend goes first, so nothing of it still uses the folder when that is removed. The
    // error_code overload keeps a failed removal from throwing out of the teardown.
    backend_.reset();
    std::error_code ec;
    std::filesystem::remove_all(assets_, ec);
  }

  // Lets the window's own start-up events pass.
  void Drain() {
    for (int i = 0; i < 3; ++i) {
      FrameInput in;
      backend_->PollInput(in);
    }
  }
  FrameInput Poll() {
    FrameInput in;
    backend_->PollInput(in);
    return in;
  }
  // SDL_PushEvent gives 1 for a queued event, 0 for a filtered one and a negative number on error.
  // The assertion leaves only this helper; the calling test is marked failed but runs on.
  void Push(SDL_Event e) { ASSERT_EQ(SDL_PushEvent(&e), 1) << SDL_GetError(); }
  // Coordinates are window pixels from the top left, as SDL delivers them. Motion and button
  // events use different members of the event union, hence the two branches.
  void Mouse(Uint32 type, int x, int y) {
    SDL_Event e{};
    e.type = type;
    if (type == SDL_MOUSEMOTION) {
      e.motion.x = x;
      e.motion.y = y;
    } else {
      e.button.button = SDL_BUTTON_LEFT;
      e.button.x = x;
      e.button.y = y;
    }
    Push(e);
  }
  void Window(Uint8 event) {
    SDL_Event e{};
    e.type = SDL_WINDOWEVENT;
    e.window.event = event;
    // The event carries the id of the backend's own window, as a real window event would.
    e.window.windowID = SDL_GetWindowID(backend_->window());
    Push(e);
  }
  void KeyDown(SDL_Keycode key, Uint8 repeat = 0) {
    SDL_Event e{};
    e.type = SDL_KEYDOWN;
    e.key.keysym.sym = key;
    e.key.repeat = repeat;
    Push(e);
  }
  // The renderer's pixel at (x, y), top-left origin.
  SDL_Color PixelAt(int x, int y) {
    Uint32 v = 0;
    const SDL_Rect r{x, y, 1, 1};
    // RGBA32 names a byte order, not a bit order, so the four bytes lie in memory as r, g, b, a on
    // any machine and can be copied straight into an SDL_Color.
    EXPECT_EQ(SDL_RenderReadPixels(backend_->renderer(), &r, SDL_PIXELFORMAT_RGBA32, &v, 4), 0);
    SDL_Color c;
    std::memcpy(&c, &v, 4);
    return c;
  }

  std::filesystem::path assets_;
  std::unique_ptr<SdlBackend> backend_;
};

// Writes each touch as id, colon, phase and a trailing space, such as "0:began "; no touches give
// an empty string. The phase's number indexes kNames, so the names must stay in the order of
// TouchPhase.
std::string Phases(const FrameInput& in) {
  std::string s;
  for (const Touch& t : in.touches) {
    static const char* kNames[] = {"began", "moved", "stationary", "ended", "canceled"};
    s += std::to_string(t.fingerId) + ":" + kNames[static_cast<int>(t.phase)] + " ";
  }
  return s;
}

TEST_F(SdlBackendTest, MouseAndTouchBecomeTouchesWithTheOriginAtTheBottomLeft) {
  Mouse(SDL_MOUSEBUTTONDOWN, 100, 200);
  FrameInput in = Poll();
  ASSERT_EQ(in.touches.size(), 1u);
  EXPECT_EQ(in.touches[0].fingerId, 0);
  EXPECT_EQ(in.touches[0].phase, TouchPhase::Began);
  EXPECT_FLOAT_EQ(in.touches[0].position.x, 100.0f);
  // The window is 640 pixels high, so 200 from the top becomes 440 from the bottom.
  EXPECT_FLOAT_EQ(in.touches[0].position.y, 640.0f - 200.0f);
  // No event arrived since the last poll, yet a held button is still reported, as stationary.
  // After the frame that says ended, the touch is gone.
  EXPECT_EQ(Phases(Poll()), "0:stationary ");
  Mouse(SDL_MOUSEMOTION, 120, 200);
  EXPECT_EQ(Phases(Poll()), "0:moved ");
  Mouse(SDL_MOUSEBUTTONUP, 120, 200);
  EXPECT_EQ(Phases(Poll()), "0:ended ");
  EXPECT_EQ(Phases(Poll()), "");

  // A click inside one frame still begins, and ends on the next.
  Mouse(SDL_MOUSEBUTTONDOWN, 10, 10);
  // Both events are queued before one poll. The release is held over to the next one, so that a
  // reader looking at one phase per frame misses neither.
  Mouse(SDL_MOUSEBUTTONUP, 10, 10);
  EXPECT_EQ(Phases(Poll()), "0:began ");
  EXPECT_EQ(Phases(Poll()), "0:ended ");

  SDL_Event f{};
  f.type = SDL_FINGERDOWN;
  f.tfinger.fingerId = 77;
  // SDL gives finger positions as fractions of the window: 0.5 of 960 is 480, and 0.25 down from
  // the top of 640 is 480 up from the bottom. SDL's finger id 77 comes out as 1, since 0 is the
  // mouse.
  f.tfinger.x = 0.5f;
  f.tfinger.y = 0.25f;
  Push(f);
  in = Poll();
  ASSERT_EQ(in.touches.size(), 1u);
  EXPECT_EQ(in.touches[0].fingerId, 1);
  EXPECT_FLOAT_EQ(in.touches[0].position.x, 480.0f);
  EXPECT_FLOAT_EQ(in.touches[0].position.y, 480.0f);
  f.type = SDL_FINGERUP;
  Push(f);
  EXPECT_EQ(Phases(Poll()), "1:ended ");
}

TEST_F(SdlBackendTest, EscapeAndTheBackKeyAreTheBackKeyOncePerPress) {
  KeyDown(SDLK_ESCAPE);
  KeyDown(SDLK_ESCAPE, 1);  // held down: the repeat is not another press
  KeyDown(SDLK_AC_BACK);
  KeyDown(SDLK_BACKSPACE);
  SDL_Event t{};
  t.type = SDL_TEXTINPUT;
  // The two characters take six bytes in UTF-8 and a terminator, well within the event's fixed
  // text buffer.
  std::strcpy(t.text.text, "東風");
  Push(t);
  const FrameInput in = Poll();
  EXPECT_EQ(in.keysDown, (std::vector<Key>{Key::Back, Key::Back, Key::Backspace}));
  EXPECT_EQ(in.text, "東風");
}

TEST_F(SdlBackendTest, MinimisingAndFocusLossPauseOnceAndComingBackResumes) {
  using K = AppEventKind;
  const auto events = [](const FrameInput& in) {
    std::string s;
    for (const AppEvent& e : in.appEvents) {
      s += std::string(e.kind == K::Pause ? "pause=" : "focus=") + (e.value ? "1 " : "0 ");
    }
    return s;
  };
  // Losing focus alone puts the app in the background, with the focus event ahead of the pause.
  Window(SDL_WINDOWEVENT_FOCUS_LOST);
  EXPECT_EQ(events(Poll()), "focus=0 pause=1 ");
  Window(SDL_WINDOWEVENT_MINIMIZED);  // already in the background
  EXPECT_EQ(events(Poll()), "");
  // The window has both lost focus and been minimised, and both must be undone before the app
  // resumes; focus alone changes nothing.
  Window(SDL_WINDOWEVENT_FOCUS_GAINED);  // still minimised
  EXPECT_EQ(events(Poll()), "");
  Window(SDL_WINDOWEVENT_RESTORED);
  EXPECT_EQ(events(Poll()), "pause=0 focus=1 ");
  // Two changes within one poll are not cancelled against each other: the whole round trip is
  // reported in order.
  Window(SDL_WINDOWEVENT_MINIMIZED);
  Window(SDL_WINDOWEVENT_RESTORED);
  EXPECT_EQ(events(Poll()), "focus=0 pause=1 pause=0 focus=1 ");

  SDL_Event q{};
  q.type = SDL_QUIT;
  Push(q);
  EXPECT_TRUE(Poll().quit);
  // The request is also kept in the backend, apart from the FrameInput that reported it.
  EXPECT_TRUE(backend_->quitRequested());
}

TEST_F(SdlBackendTest, OnlyTheAppsKindsOfLinkAreHandedOn) {
  // Besides other schemes, the list holds an https link with a space in it, one with a leading
  // dash, an empty string and a scheme with nothing after it. The test tries refusals only, so it
  // hands no link to the desktop.
  for (const char* url : {"http://example.com", "file:///etc/passwd", "javascript:alert(1)",
                          "https://example.com/a b", "-https://x", "", "market:"}) {
    EXPECT_FALSE(backend_->OpenURL(url)) << url;
  }
}

// A sprite of two halves, black on the left and white on the right, 1 x 0.5 units.
void AddHalves(SpriteSheet& sheet) {
  SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, 64, 32, 32, SDL_PIXELFORMAT_RGBA32);
  SDL_FillRect(s, nullptr, SDL_MapRGBA(s->format, 0, 0, 0, 255));
  // Pixels 32 to 63 of 64, the right half.
  const SDL_Rect right{32, 0, 32, 32};
  SDL_FillRect(s, &right, SDL_MapRGBA(s->format, 255, 255, 255, 255));
  ASSERT_TRUE(sheet.Add("test/halves", s, 1.0f, 0.5f));
  // The same surface is painted over for the second sprite and freed at the end, so Add must have
  // taken its pixels by the time it returns.
  SDL_FillRect(s, nullptr, SDL_MapRGBA(s->format, 255, 255, 255, 255));
  ASSERT_TRUE(sheet.Add("test/white", s, 1.0f, 1.0f));
  SDL_FreeSurface(s);
}

TEST_F(SdlBackendTest, DrawsThroughTheCameraWithTurnsTintsAndTwoTones) {
  // Borrows the backend. As a local it is destroyed before TearDown resets the backend, an order
  // the drawing tests rely on.
  World world(*backend_);
  AddHalves(backend_->sprites());
  SceneObject& cam = world.CreateObject("cam");
  // Off centre on purpose: a drawing path that ignored the camera's position would put everything
  // 64 pixels from where it is looked for.
  cam.SetLocalPosition({1.0f, 0.0f, -10.0f});
  cam.AddComponent<Camera>().SetBackgroundColor({0.0f, 0.0f, 1.0f, 1.0f});

  // 64 pixels a unit at 640 pixels high and half-height 5; the camera sits at x = 1.
  SceneObject& box = world.CreateObject("box");
  box.SetLocalPosition({3.0f, 2.0f, 0.0f});
  box.AddComponent<Image>("", Vector2{1.0f, 1.0f}).SetColor(Color::Red());

  SceneObject& turned = world.CreateObject("turned");
  turned.SetLocalPosition({-3.0f, 0.0f, 0.0f});
  turned.SetLocalEulerAngles({0.0f, 0.0f, 90.0f});  // counter-clockwise: the right half goes up
  turned.AddComponent<SpriteRenderer>("test/halves");

  SceneObject& flipped = world.CreateObject("flipped");
  flipped.SetLocalPosition({-3.0f, -3.0f, 0.0f});
  flipped.AddComponent<SpriteRenderer>("test/halves").SetFlipX(true);

  SceneObject& tinted = world.CreateObject("tinted");
  tinted.SetLocalPosition({1.0f, -3.0f, 0.0f});
  // On a white sprite the material colours show unchanged, _Color at the top blending into _Color2
  // at the bottom.
  auto& two = tinted.AddComponent<SpriteRenderer>("test/white");
  two.SetMaterialColor("_Color", {1.0f, 0.0f, 0.0f, 1.0f});
  two.SetMaterialColor("_Color2", {0.0f, 1.0f, 0.0f, 1.0f});

  SceneObject& faded = world.CreateObject("faded");
  faded.SetLocalPosition({5.0f, -3.0f, 0.0f});
  faded.AddComponent<SpriteRenderer>("test/white").SetColor({1.0f, 1.0f, 1.0f, 0.5f});

  world.Step(1.0f / 60.0f);

  // A tolerance of 24 in 255 leaves room for rounding and filtering, yet keeps the colours
  // compared here apart.
  const auto is = [](SDL_Color c, int r, int g, int b) {
    return std::abs(c.r - r) <= 24 && std::abs(c.g - g) <= 24 && std::abs(c.b - b) <= 24;
  };
  const auto at = [&](float wx, float wy) {
    // World point (3, 2) lands at x = 480 + 2 * 64 = 608 and y = 320 - 2 * 64 = 192; y is
    // subtracted because pixels count downwards.
    return PixelAt(static_cast<int>(480 + (wx - 1.0f) * 64), static_cast<int>(320 - wy * 64));
  };
  EXPECT_TRUE(is(at(3.0f, 2.0f), 255, 0, 0));
  // The box is centred on x = 3 and ends at 3.5, so 3.6 must show the background.
  EXPECT_TRUE(is(at(3.6f, 2.0f), 0, 0, 255)) << "the box is one unit wide";
  // Unturned, the sprite reaches only 0.25 above and below its centre. At 0.3 the samples hit it
  // only if the turn has made its one-unit width stand upright.
  EXPECT_TRUE(is(at(-3.0f, 0.3f), 255, 255, 255)) << "turned: the right half on top";
  EXPECT_TRUE(is(at(-3.0f, -0.3f), 0, 0, 0));
  EXPECT_TRUE(is(at(-3.3f, -3.0f), 255, 255, 255)) << "flipped: the white half on the left";
  EXPECT_TRUE(is(at(-2.7f, -3.0f), 0, 0, 0));
  // The sprite spans y from -3.5 to -2.5, so this sample is a tenth of the way down: about 0.9 *
  // 255 = 230 red and 25 green. The bottom sample mirrors it.
  const SDL_Color top = at(1.0f, -2.6f);
  const SDL_Color bottom = at(1.0f, -3.4f);
  EXPECT_GT(top.r, 180);
  EXPECT_LT(top.g, 80);
  EXPECT_GT(bottom.g, 180);
  EXPECT_LT(bottom.r, 80);
  // Half of white's 255 gives 128 in red and green, while blue is full in both layers and stays
  // 255.
  EXPECT_TRUE(is(at(5.0f, -3.0f), 128, 128, 255)) << "half white over the blue";
}

TEST_F(SdlBackendTest, ASurroundFillsTheScreenRoundItsSpriteAndContinuesItsTones) {
  World world(*backend_);
  AddHalves(backend_->sprites());
  SDL_Surface* grey = SDL_CreateRGBSurfaceWithFormat(0, 32, 32, 32, SDL_PIXELFORMAT_RGBA32);
  // Mid grey halves whatever tint it is drawn in, which tells the surround from the white sprite
  // in the same tones.
  SDL_FillRect(grey, nullptr, SDL_MapRGBA(grey->format, 128, 128, 128, 255));
  ASSERT_TRUE(backend_->sprites().Add("test/grey", grey, 0.5f, 0.5f));
  SDL_FreeSurface(grey);
  SceneObject& cam = world.CreateObject("cam");
  cam.SetLocalPosition({0.0f, 0.0f, -10.0f});
  cam.AddComponent<Camera>().SetBackgroundColor({0.0f, 0.0f, 1.0f, 1.0f});
  // 4 x 4 units in the middle of the 15 x 10 the camera sees: tiles of 2 units round it, two
  // rows of them beside it.
  SceneObject& back = world.CreateObject("back");
  // Scales the one-unit sprite to span -2 to 2 on both axes, and the half-unit grey tile to 2
  // units.
  back.SetLocalScale({4.0f, 4.0f, 1.0f});
  auto& cloth = back.AddComponent<SpriteRenderer>("test/white");
  cloth.SetMaterialColor("_Color", {1.0f, 0.0f, 0.0f, 1.0f});
  cloth.SetMaterialColor("_Color2", {0.0f, 1.0f, 0.0f, 1.0f});
  cloth.SetSurround("test/grey");
  world.Step(1.0f / 60.0f);

  const auto is = [](SDL_Color c, int r, int g, int b) {
    return std::abs(c.r - r) <= 24 && std::abs(c.g - g) <= 24 && std::abs(c.b - b) <= 24;
  };
  const auto at = [&](float wx, float wy) {
    // The screen's far edges fall one past the last pixel: 7.5 gives 480 + 480 = 960, brought back
    // to 959.
    return PixelAt(std::clamp(static_cast<int>(480 + wx * 64), 0, 959),
                   std::clamp(static_cast<int>(320 - wy * 64), 0, 639));
  };
  const auto text = [](SDL_Color c) {
    return std::to_string(c.r) + "," + std::to_string(c.g) + "," + std::to_string(c.b);
  };
  // The four corners and the middles of the four sides. The camera's blue would show wherever the
  // tiles fell short.
  for (const auto& [x, y] : {std::pair{-7.5f, 5.0f},
                             {7.5f, 5.0f},
                             {-7.5f, -5.0f},
                             {7.5f, -5.0f},
                             {0.0f, 5.0f},
                             {0.0f, -5.0f},
                             {-7.5f, 0.0f},
                             {7.5f, 0.0f}}) {
    EXPECT_FALSE(is(at(x, y), 0, 0, 255)) << "bare at " << x << "," << y;
  }
  // The top tone above, the bottom one below, the sprite's own blend beside it, row by row.
  EXPECT_TRUE(is(at(0.0f, 4.5f), 128, 0, 0)) << text(at(0.0f, 4.5f));
  EXPECT_TRUE(is(at(0.0f, -4.5f), 0, 128, 0)) << text(at(0.0f, -4.5f));
  for (float y : {1.0f, 0.0f, -1.0f}) {
    // The sprite's edge is at x = 2, so these two samples lie 0.1 either side of it in the same
    // row. At y = 0 the sprite blends to about 128, 128, 0 and the tile beside it should show 64,
    // 64, 0.
    const SDL_Color inside = at(1.9f, y);
    const SDL_Color beside = at(2.1f, y);
    EXPECT_TRUE(is(beside, inside.r / 2, inside.g / 2, inside.b / 2))
        << "row " << y << ": " << text(inside) << " then " << text(beside);
  }
  EXPECT_TRUE(is(at(0.0f, 0.0f), 128, 128, 0)) << "the sprite stays on top";
}

TEST_F(SdlBackendTest, TextIsDrawnInTraditionalChineseAndRenderedOnce) {
  ASSERT_TRUE(backend_->hasFont()) << "no Noto CJK font (Debian fonts-noto-cjk)";
  World world(*backend_);
  world.CreateObject("cam").AddComponent<Camera>();
  SceneObject& t = world.CreateObject("label");
  t.AddComponent<TextLabel>("東南西北").SetFontSize(48);
  int lit = 0;
  for (int frame = 0; frame < 3; ++frame) {
    world.Step(1.0f / 60.0f);
  }
  // The label sits at the centre of the view, pixel (480, 320). The grid takes every second pixel
  // of a 200 by 60 box round it, 3000 samples, of which strokes must light more than 100.
  for (int x = 380; x < 580; x += 2) {
    for (int y = 290; y < 350; y += 2) {
      const SDL_Color c = PixelAt(x, y);
      lit += c.r > 200 && c.g > 200 && c.b > 200 ? 1 : 0;
    }
  }
  EXPECT_GT(lit, 100);
  // The corner is dark, so the lit pixels above come from the text and not from a bright
  // background.
  EXPECT_EQ(PixelAt(10, 10).r, 0);
}

TEST_F(SdlBackendTest, TextSizesShareOneFaceAndKeepTheirOwnHeights) {
  const std::filesystem::path font = CjkFont::Find(CjkFont::DefaultPaths(false));
  ASSERT_FALSE(font.empty()) << "no Noto CJK font (Debian fonts-noto-cjk)";
  TextCache cache(backend_->renderer(), font);
  // Sizes alternate, as a zooming label and a still one do within a frame.
  const TextCache::Rendered small = cache.Get("東南", 20, TextAlign::Center);
  const TextCache::Rendered big = cache.Get("東南", 60, TextAlign::Center);
  const TextCache::Rendered other = cache.Get("西北", 20, TextAlign::Center);
  ASSERT_NE(small.texture, nullptr);
  ASSERT_NE(big.texture, nullptr);
  ASSERT_NE(other.texture, nullptr);
  // Three times the size need not give exactly three times the height, so more than double is
  // enough.
  EXPECT_GT(big.h, small.h * 2);
  // This text was asked for after size 60 had been in use, so equal heights show that the size was
  // set back for it.
  EXPECT_EQ(other.h, small.h);
  // Asking again returns the same texture and adds no entry, which leaves three for the three
  // different pairs of text and size.
  EXPECT_EQ(cache.Get("東南", 20, TextAlign::Center).texture, small.texture);
  EXPECT_EQ(cache.size(), 3u);
}

// A mono 16-bit WAV of silence.
void WriteWav(const std::filesystem::path& file, int rate, float seconds) {
  // For 22050 Hz and 0.5 s this makes 11025 samples, or 22050 bytes at two bytes each.
  const std::uint32_t samples = static_cast<std::uint32_t>(static_cast<float>(rate) * seconds);
  const std::uint32_t data = samples * 2;
  std::ofstream out(file, std::ios::binary);
  const auto u32 = [&](std::uint32_t v) { out.write(reinterpret_cast<const char*>(&v), 4); };
  const auto u16 = [&](std::uint16_t v) { out.write(reinterpret_cast<const char*>(&v), 2); };
  out.write("RIFF", 4);
  // The RIFF size leaves out its own first 8 bytes: 4 for "WAVE", 24 for the format chunk and 8
  // for the data header make 36, and the samples follow.
  u32(36 + data);
  out.write("WAVEfmt ", 8);
  // A format chunk of 16 bytes: PCM, one channel, the sample rate, bytes per second (rate times
  // 2), 2 bytes per sample frame and 16 bits per sample. The fields must stay in this order.
  u32(16);
  u16(1);
  u16(1);
  u32(static_cast<std::uint32_t>(rate));
  u32(static_cast<std::uint32_t>(rate) * 2);
  u16(2);
  u16(16);
  out.write("data", 4);
  u32(data);
  const std::vector<char> zeros(data, 0);
  out.write(zeros.data(), static_cast<std::streamsize>(zeros.size()));
}

TEST_F(SdlBackendTest, ClipsComeFromTheAssetsFolderAndSourcesKeepTheirChannels) {
  ASSERT_TRUE(backend_->audioOpen());
  WriteWav(assets_ / "Sounds" / "beep.wav", 22050, 0.5f);
  const auto clip = backend_->LoadClip("Sounds/beep");
  ASSERT_TRUE(clip.has_value());
  EXPECT_NEAR(clip->length, 0.5f, 0.01f);
  EXPECT_FALSE(backend_->LoadClip("Sounds/none"));
  // Names that climb out of the assets folder or start at the root are refused, just like a clip
  // that does not exist.
  EXPECT_FALSE(backend_->LoadClip("../Sounds/beep"));
  EXPECT_FALSE(backend_->LoadClip("/etc/passwd"));

  const auto send = [&](AudioCommandKind kind, std::uint64_t source, bool loop = true) {
    // The command points at the clip held by this test, which therefore has to stay alive while
    // sources play it. Looping is the default here so that the half-second clip cannot run out
    // between two commands and upset the counts.
    backend_->Audio({kind, source, &*clip, 1.0f, loop});
  };
  send(AudioCommandKind::Play, 1);
  send(AudioCommandKind::Play, 2);
  send(AudioCommandKind::Play, 2);  // restarts, does not add
  // With -1 the mixer counts all its playing channels: one for source 1 and one for source 2,
  // despite the latter's two starts.
  EXPECT_EQ(Mix_Playing(-1), 2);
  send(AudioCommandKind::Stop, 1);
  EXPECT_EQ(Mix_Playing(-1), 1);
  send(AudioCommandKind::Stop, 1);  // twice is harmless and stops no one else
  EXPECT_EQ(Mix_Playing(-1), 1);
  send(AudioCommandKind::Stop, 2);
  EXPECT_EQ(Mix_Playing(-1), 0);

  // Going to the background pauses what plays; coming back resumes only that, not what the
  // game itself had paused.
  send(AudioCommandKind::Play, 3);
  send(AudioCommandKind::Play, 4);
  send(AudioCommandKind::Pause, 4);
  EXPECT_EQ(Mix_Paused(-1), 1);
  Window(SDL_WINDOWEVENT_FOCUS_LOST);
  // Focus events reach the backend only through a poll, so the channels are paused here and not
  // when the event is pushed. Source 3 joins source 4, making two.
  Poll();
  EXPECT_EQ(Mix_Paused(-1), 2);
  Window(SDL_WINDOWEVENT_FOCUS_GAINED);
  Poll();
  // Source 3 runs again, while source 4 waits for its own Resume command.
  EXPECT_EQ(Mix_Paused(-1), 1);
  send(AudioCommandKind::Resume, 4);
  EXPECT_EQ(Mix_Paused(-1), 0);
}

TEST_F(SdlBackendTest, SpriteManifestSkipsBadLines) {
  SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, 4, 4, 32, SDL_PIXELFORMAT_RGBA32);
  ASSERT_EQ(SDL_SaveBMP(s, (assets_ / "a.bmp").c_str()), 0);
  SDL_FreeSurface(s);
  // Only "ok" gives a usable picture. The other lines name a missing file, lack a height, have
  // zero width or leave the folder.
  std::ofstream(assets_ / "sprites.txt") << "# comment\n"
                                         << "ok a.bmp 0.5 0.25\n"
                                         << "gone missing.png 1 1\n"
                                         << "short a.bmp 1\n"
                                         << "flat a.bmp 0 1\n"
                                         << "escape ../a.bmp 1 1\n";
  std::ofstream(assets_ / "broken.png") << "not a picture";
  // Both streams are temporaries that close at the end of their statements, so the line is on disk
  // before the manifest is read.
  std::ofstream(assets_ / "sprites.txt", std::ios::app) << "broken broken.png 1 1\n";
  SpriteSheet sheet(backend_->renderer());
  const test::LogCapture log;
  // Pictures are decoded when first asked for: one that does not decode is said once, then
  // not found.
  EXPECT_EQ(sheet.LoadManifest(assets_ / "sprites.txt"), 2);
  ASSERT_NE(sheet.Find("ok"), nullptr);
  EXPECT_FLOAT_EQ(sheet.Find("ok")->width, 0.5f);
  EXPECT_NE(sheet.Find("ok")->texture, nullptr);
  EXPECT_EQ(sheet.Find("escape"), nullptr);
  EXPECT_EQ(sheet.Find("broken"), nullptr);
  // Asked a second time to show that the failure is remembered; another attempt at decoding would
  // raise the log count below to 3.
  EXPECT_EQ(sheet.Find("broken"), nullptr);
  EXPECT_EQ(log.Count("cannot load"), 2);  // the missing file, and the broken one once
  // A manifest that cannot be read gives -1, distinct from 0 for one without usable lines.
  EXPECT_EQ(sheet.LoadManifest(assets_ / "none.txt"), -1);
}

// Quits from inside a frame, as a scene's exit button would.
class QuitAt : public Cloneable<QuitAt> {
 public:
  explicit QuitAt(int frame) : frame_(frame) {}
  int frames = 0;

 protected:
  // Update is called only for components that ask for it, so without this the count would stay 0
  // and the loop would not end.
  void Start() override { SetUpdating(true); }
  void Update() override {
    // Counts first, so a value of 5 quits during the fifth Update.
    if (++frames == frame_) {
      world().application().Quit();
    }
  }

 private:
  int frame_;
};

TEST(SdlFrameLoopTest, RunsUntilTheAppQuitsOrTheWindowCloses) {
  // Its own display: a suite's display is shared by that suite only.
  auto started = XvfbServer::Start(960, 640);
  ASSERT_TRUE(started.ok()) << started.error();
  // Held outside the two blocks below, so the display outlives both loops that draw on it.
  const auto xvfb = std::move(started).value();
  // These variables are read when SDL starts, so they have to be set before a loop is opened.
  setenv("DISPLAY", xvfb->display().c_str(), 1);
  setenv("SDL_AUDIODRIVER", "dummy", 1);
  setenv("SDL_RENDER_DRIVER", "software", 1);
  FrameLoopOptions o;
  o.maxFps = 0;  // no cap: the test need not take a second
  {
    auto opened = FrameLoop::Open(o);
    ASSERT_TRUE(opened.ok()) << opened.error();
    const auto loop = std::move(opened).value();
    auto& q = loop->world().CreateObject("q").AddComponent<QuitAt>(5);
    // The frame in which Quit is called is finished and counted, and no further one runs.
    EXPECT_EQ(loop->Run(), 5u);
    EXPECT_EQ(q.frames, 5);
    EXPECT_GT(loop->world().time().time(), 0.0);
  }
  {
    auto opened = FrameLoop::Open(o);
    ASSERT_TRUE(opened.ok()) << opened.error();
    const auto loop = std::move(opened).value();
    std::uint64_t seen = 0;
    // The callback gets the number of frames run so far, after each frame. An event pushed at 3 is
    // therefore too late for frame 3's input.
    const std::uint64_t ran = loop->Run([&](std::uint64_t frames) {
      seen = frames;
      if (frames == 3) {
        SDL_Event e{};
        e.type = SDL_QUIT;
        SDL_PushEvent(&e);
      }
    });
    EXPECT_EQ(ran, 4u) << "the close is read at the next frame, which is the last";
    EXPECT_EQ(seen, 4u);
  }
}

// Without a video driver nothing opens, and the reason reaches the program that asked. SDL is
// shut down again on the way out, so the next start begins clean.
TEST(SdlFrameLoopTest, AWindowThatCannotOpenSaysWhy) {
  setenv("SDL_VIDEODRIVER", "no-such-driver", 1);
  // Both are opened before the variable is removed and the results are checked after, so a failed
  // assertion cannot leave the bad driver name behind for later tests.
  const auto backend = SdlBackend::Create({});
  const auto loop = FrameLoop::Open({});
  unsetenv("SDL_VIDEODRIVER");
  ASSERT_FALSE(backend.ok());
  // A match at position 0 means that the message starts with this prefix.
  EXPECT_EQ(backend.error().message().rfind("SDL video: ", 0), 0u) << backend.error();
  EXPECT_NE(backend.error().message().find("no-such-driver"), std::string::npos);
  ASSERT_FALSE(loop.ok());
  // The loop passes the backend's reason on unchanged instead of wrapping it in words of its own.
  EXPECT_EQ(loop.error().message(), backend.error().message());
  EXPECT_EQ(SDL_WasInit(SDL_INIT_VIDEO), 0u);
}

}  // namespace
}  // namespace mj
