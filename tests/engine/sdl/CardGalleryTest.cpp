// The card gallery run as a program on Xvfb, checked on a screenshot taken by xwd.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "XwdImage.h"
#include "card-gallery/CardGallery.h"
#include "engine/SceneObject.h"
#include "engine/headless/HeadlessRunner.h"
#include "engine/sdl/testing/SdlTestDisplay.h"
#include "table/overlays/CardObj.h"

extern char** environ;

namespace mj {
namespace {

constexpr int kWaitMs = 60000;

std::vector<char*> Argv(std::vector<std::string>& args) {
  std::vector<char*> argv;
  for (auto& a : args) {
    argv.push_back(a.data());
  }
  argv.push_back(nullptr);
  return argv;
}

int WaitExit(pid_t pid) {
  int status = 0;
  while (waitpid(pid, &status, 0) < 0) {
    if (errno != EINTR) {
      return -1;
    }
  }
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

// The gallery, its standard output on a pipe.
class Gallery {
 public:
  // env: NAME=value entries that replace or add to this process's environment.
  bool Start(const std::vector<std::string>& env) {
    std::vector<std::string> vars = env;
    for (char** e = environ; *e != nullptr; ++e) {
      const std::string_view entry(*e);
      const bool replaced = std::any_of(env.begin(), env.end(), [&](const std::string& v) {
        return entry.substr(0, entry.find('=') + 1) == v.substr(0, v.find('=') + 1);
      });
      if (!replaced) {
        vars.emplace_back(entry);
      }
    }
    const auto envp = Argv(vars);
    int fds[2];
    if (pipe2(fds, O_CLOEXEC) != 0) {
      return false;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, fds[1], STDOUT_FILENO);
    std::vector<std::string> args = {MJ_CARD_GALLERY, "--ready-after", "3"};
    const auto argv = Argv(args);
    const int rc = posix_spawn(&pid_, MJ_CARD_GALLERY, &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    close(fds[1]);
    out_ = fds[0];
    return rc == 0;
  }
  // Reads its output until a line "ready"; false when it ends or says nothing for a long time.
  bool WaitReady() {
    std::string seen;
    while (seen.find("ready\n") == std::string::npos) {
      pollfd p{out_, POLLIN, 0};
      const int n = poll(&p, 1, kWaitMs);
      if (n < 0 && errno == EINTR) {
        continue;
      }
      if (n <= 0) {
        return false;
      }
      char buf[256];
      const ssize_t got = read(out_, buf, sizeof buf);
      if (got <= 0) {
        return false;
      }
      seen.append(buf, static_cast<std::size_t>(got));
    }
    return true;
  }
  // Asks it to close as a window manager would (SDL turns SIGTERM into a quit) and waits.
  int Stop() {
    kill(pid_, SIGTERM);
    const int code = WaitExit(pid_);
    pid_ = -1;
    return code;
  }
  ~Gallery() {
    if (pid_ > 0) {
      kill(pid_, SIGKILL);
      WaitExit(pid_);
    }
    if (out_ >= 0) {
      close(out_);
    }
  }

 private:
  pid_t pid_ = -1;
  int out_ = -1;
};

int RunXwd(const std::string& display, const std::filesystem::path& out) {
  std::vector<std::string> args = {"xwd", "-root", "-silent", "-display", display, "-out", out};
  const auto argv = Argv(args);
  pid_t pid = -1;
  if (posix_spawnp(&pid, "xwd", nullptr, nullptr, argv.data(), environ) != 0) {
    return -1;
  }
  return WaitExit(pid);
}

bool Near(Rgb p, int r, int g, int b, int tolerance) {
  return std::abs(p.r - r) <= tolerance && std::abs(p.g - g) <= tolerance &&
         std::abs(p.b - b) <= tolerance;
}

// Run with the software renderer (a machine without GPU) and with OpenGL (Mesa's, on Xvfb),
// which draws from the sprite atlas in batches.
class CardGalleryTest : public SdlTestDisplay<>, public ::testing::WithParamInterface<const char*> {
 protected:
  // Where the gallery's cards land on a 960 x 640 screen, from the same layout run headless.
  void SetUp() override {
    SdlTestDisplay<>::SetUp();
    placed_ = CardGallery::Build(runner_.world());
    runner_.Step();
  }

  Vector3 CardAt(CARD_POSTURE posture, std::uint8_t code) const {
    for (const auto& p : placed_) {
      if (p.posture == posture && p.code == code) {
        return p.card->position();
      }
    }
    ADD_FAILURE() << "no card " << int(code) << " in posture " << int(posture);
    return {};
  }
  // The screenshot's pixel under a world point.
  Rgb At(const XwdImage& shot, Vector3 world) const {
    const Vector2 s = runner_.world().WorldToScreenPoint(world);
    const int x = static_cast<int>(s.x);
    const int y = shot.height() - 1 - static_cast<int>(s.y);
    EXPECT_TRUE(x >= 0 && y >= 0 && x < shot.width() && y < shot.height());
    return shot.At(std::clamp(x, 0, shot.width() - 1), std::clamp(y, 0, shot.height() - 1));
  }
  // How many pixels of a world box (centre, half sizes) pass pred.
  template <class Pred>
  int Count(const XwdImage& shot, Vector3 centre, float hw, float hh, Pred pred) const {
    int n = 0;
    for (float dy = -hh; dy <= hh; dy += 1.0f / 64.0f) {
      for (float dx = -hw; dx <= hw; dx += 1.0f / 64.0f) {
        n += pred(At(shot, centre + Vector3{dx, dy, 0.0f})) ? 1 : 0;
      }
    }
    return n;
  }

  mutable HeadlessRunner runner_;  // world() is not const
  std::vector<CardGallery::Placed> placed_;
};

TEST_P(CardGalleryTest, ScreenshotShowsFacesBacksAndTints) {
  const std::filesystem::path shotFile = runner_.dataPath() / "gallery.xwd";
  const std::string renderer = GetParam();
  std::vector<std::string> env = {"SDL_RENDER_DRIVER=" + renderer};
  if (renderer == "opengl") {
    // Mesa keeps allocations past exit that the leak checker cannot even name.
    const char* asan = std::getenv("ASAN_OPTIONS");
    env.push_back(std::string("ASAN_OPTIONS=") + (asan != nullptr ? asan : "") + ":detect_leaks=0");
  }
  Gallery gallery;
  ASSERT_TRUE(gallery.Start(env));
  ASSERT_TRUE(gallery.WaitReady()) << "the gallery ended or never showed a frame";
  ASSERT_EQ(RunXwd(display(), shotFile), 0) << "xwd failed (Debian package x11-apps)";
  EXPECT_EQ(gallery.Stop(), 0) << "the gallery did not end cleanly when asked to close";

  const auto shot = XwdImage::Load(shotFile);
  ASSERT_TRUE(shot.has_value());
  ASSERT_EQ(shot->width(), 960);
  ASSERT_EQ(shot->height(), 640);

  const auto tint = [](const Color& c) {
    return std::array<int, 3>{static_cast<int>(c.r * 255 + 0.5f),
                              static_cast<int>(c.g * 255 + 0.5f),
                              static_cast<int>(c.b * 255 + 0.5f)};
  };
  const auto card = tint(CardObj::kDefaultColor);
  const auto side = tint(CardGallery::kSideTint);
  const auto bg = tint(CardGallery::kBackground);

  // Backs: the tinted part covers the card, in the tint of its block.
  for (CARD_POSTURE posture : {CARD_POSTURE::STAND, CARD_POSTURE::INVERTED}) {
    const Rgb p = At(*shot, CardAt(posture, 0));
    EXPECT_TRUE(Near(p, card[0], card[1], card[2], 8))
        << "back in posture " << int(posture) << ": " << p.r << "," << p.g << "," << p.b;
  }
  const Rgb sideBack = At(*shot, CardAt(CARD_POSTURE::HORIZONTAL, 0));
  EXPECT_TRUE(Near(sideBack, side[0], side[1], side[2], 8))
      << sideBack.r << "," << sideBack.g << "," << sideBack.b;

  // Faces: ivory body round a motif in the tile's colours.
  const Vector3 zhong = CardAt(CARD_POSTURE::STAND, 35);
  const Rgb body = At(*shot, zhong + Vector3{0.0f, 0.40f, 0.0f});
  EXPECT_TRUE(body.r > 225 && body.g > 215 && body.b > 190)
      << body.r << "," << body.g << "," << body.b;
  const auto red = [](Rgb p) { return p.r > 150 && p.g < 90 && p.b < 90; };
  const auto ink = [](Rgb p) { return p.r < 90 && p.g < 90 && p.b < 120; };
  EXPECT_GT(Count(*shot, zhong, 0.2f, 0.25f, red), 40) << "中 is drawn in red";
  const Vector3 wan5 = CardAt(CARD_POSTURE::STAND, 5);
  EXPECT_GT(Count(*shot, wan5 + Vector3{0.0f, -0.15f, 0.0f}, 0.2f, 0.12f, red), 20)
      << "萬 sits red in the lower half";
  EXPECT_GT(Count(*shot, wan5 + Vector3{0.0f, 0.17f, 0.0f}, 0.2f, 0.1f, ink), 8)
      << "the numeral sits dark in the upper half";
  EXPECT_EQ(Count(*shot, wan5 + Vector3{0.0f, 0.17f, 0.0f}, 0.2f, 0.1f, red), 0);
  const Rgb dot = At(*shot, CardAt(CARD_POSTURE::INVERTED, 11));
  EXPECT_GT(dot.b, dot.r + 60) << "the one of dots has a blue centre";
  const auto green = [](Rgb p) { return p.g > 90 && p.r < 80 && p.b < 120; };
  EXPECT_GT(Count(*shot, CardAt(CARD_POSTURE::HORIZONTAL, 26), 0.3f, 0.22f, green), 40)
      << "bamboo is drawn as green sticks";

  // The table behind, and the title in white.
  const Rgb table = At(*shot, {7.2f, 0.0f, 0.0f});
  EXPECT_TRUE(Near(table, bg[0], bg[1], bg[2], 4)) << table.r << "," << table.g << "," << table.b;
  EXPECT_GT(Count(*shot, {0.0f, 4.65f, 0.0f}, 0.9f, 0.15f,
                  [](Rgb p) { return p.r > 200 && p.g > 200 && p.b > 200; }),
            15);
}

INSTANTIATE_TEST_SUITE_P(Renderers, CardGalleryTest, ::testing::Values("software", "opengl"),
                         [](const ::testing::TestParamInfo<const char*>& p) {
                           return std::string(p.param);
                         });

}  // namespace
}  // namespace mj
