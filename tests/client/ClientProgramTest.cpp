#include <gtest/gtest.h>
#include <stdlib.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "app/FileText.h"
#include "app/Subprocess.h"
#include "app/TempDir.h"
#include "engine/sdl/testing/XvfbServer.h"

namespace mj {
namespace {

using test::FileText;
using test::Subprocess;

std::vector<std::string> Client(std::vector<std::string> args) {
  args.insert(args.begin(), MJ_CLIENT_PROGRAM);
  return args;
}

std::size_t Lines(const std::string& text) {
  return static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n'));
}

TEST(ClientProgramTest, HelpExitsZeroAndSaysHowToPointAtAServer) {
  const auto out = Subprocess::RunCaptured(Client({"--help"}));
  EXPECT_EQ(out.status, 0);
  for (const char* part : {"--settings", "--set", "web_host", "server_public_key", "--headless"}) {
    EXPECT_NE(out.output.find(part), std::string::npos) << part;
  }
}

// Whatever is wrong with the settings or the arguments, the program says so on one line, names
// the file where there is one, and exits 2 without starting the game.
TEST(ClientProgramTest, BadSettingsOrArgumentsEndInOneLineAndStatusTwo) {
  test::TempDir dir;
  const std::filesystem::path file = dir / "broken.json";
  struct Case {
    const char* name;
    std::string contents;  // of the settings file; empty: no file is written
    std::vector<std::string> args;
    std::string says;
  };
  const std::vector<Case> cases = {
      {"a syntax error",
       "{\n  \"web_host\": \n}\n",
       {"--settings", file.string()},
       file.string() + ":3:1"},
      {"an unknown key",
       R"({"web_hots": "x"})",
       {"--settings", file.string()},
       file.string() + ": unknown key web_hots"},
      {"no such file",
       "",
       {"--settings", (dir / "none.json").string()},
       (dir / "none.json").string()},
      {"a bad override", "", {"--set", "operator_tap_count=abc"}, "operator_tap_count"},
      {"an unknown argument", "", {"--window"}, "--window"},
  };
  for (const Case& c : cases) {
    if (!c.contents.empty()) FileText::Write(file, c.contents);
    const auto out = Subprocess::RunCaptured(Client(c.args));
    EXPECT_EQ(out.status, 2) << c.name;
    EXPECT_EQ(Lines(out.output), 1u) << c.name << ": " << out.output;
    EXPECT_NE(out.output.find(c.says), std::string::npos) << c.name << ": " << out.output;
  }
}

// A short run without a window opens the start scene, which writes the fresh records into the
// configured data directory and hands over to sign-in, and ends cleanly at the frame limit.
TEST(ClientProgramTest, AHeadlessRunStartsTheGameAndEndsCleanly) {
  test::TempDir dir;
  const std::filesystem::path data = dir / "data";
  const auto out = Subprocess::RunCaptured(
      Client({"--headless", "--frames", "5", "--set", "data_dir=" + data.string()}));
  EXPECT_EQ(out.status, 0) << out.output;
  EXPECT_TRUE(std::filesystem::exists(data / "pelkor2.dat"));
  EXPECT_TRUE(std::filesystem::exists(data / "account.dat"));
}

// The same in a window, on a private X display.
TEST(ClientProgramTest, AWindowedRunStartsTheGameAndEndsCleanly) {
  auto xvfb = XvfbServer::Start(960, 640);
  if (!xvfb) GTEST_SKIP() << xvfb.error().message();
  setenv("DISPLAY", (*xvfb)->display().c_str(), 1);
  setenv("SDL_AUDIODRIVER", "dummy", 1);
  setenv("SDL_RENDER_DRIVER", "software", 1);
  test::TempDir dir;
  const std::filesystem::path data = dir / "data";
  const auto out =
      Subprocess::RunCaptured(Client({"--frames", "10", "--set", "data_dir=" + data.string()}));
  EXPECT_EQ(out.status, 0) << out.output;
  EXPECT_TRUE(std::filesystem::exists(data / "pelkor2.dat"));
}

}  // namespace
}  // namespace mj
