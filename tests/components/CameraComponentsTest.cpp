#include <gtest/gtest.h>

#include "components/BillBoard.h"
#include "components/WindowSize.h"
#include "engine/Camera.h"
#include "engine/World.h"

namespace mj {
namespace {

// Just enough platform for a world: a screen of a chosen size, and the sleep setting.
class ScreenBackend : public Backend {
 public:
  // Reports the size on every poll, so changing width or height between two steps acts as a window
  // resize.
  void PollInput(FrameInput& input) override {
    input.screenWidth = width;
    input.screenHeight = height;
  }
  void Present(const DrawList&) override {}
  void Audio(const AudioCommand&) override {}
  bool OpenURL(std::string_view) override { return false; }
  void Quit() override {}
  void SetSleepTimeout(int seconds) override { sleepTimeout = seconds; }

  int width = 960;
  int height = 640;
  int sleepTimeout = 0;
};

TEST(WindowSizeTest, KeepsTheDesignWidthVisible) {
  struct Case {
    int width;
    int height;
    float halfHeight;
  };
  // The default design shows 7.5 units to each side at a half height of 5. 1024x768 needs 7.5 *
  // 768 / 1024 = 5.625 to keep that width. 1920x1080 would need only 4.22, so 5 stays as the
  // minimum, and a screen of size zero gets 5 too.
  const Case cases[] = {
      {960, 640, 5.0f},    {1920, 1080, 5.0f}, {2400, 1080, 5.0f},
      {1024, 768, 5.625f}, {640, 960, 11.25f}, {0, 0, 5.0f},
  };
  const WindowSize fit;
  for (const Case& c : cases) {
    EXPECT_FLOAT_EQ(fit.FittedSize(c.width, c.height), c.halfHeight) << c.width << "x" << c.height;
  }
  const WindowSize custom(800.0f, 600.0f, 4.0f);
  EXPECT_FLOAT_EQ(custom.FittedSize(1024, 768), 4.0f);
  // Half the design width is 4 * 800 / 600 = 5.33, and on a square screen the half height equals
  // it.
  EXPECT_FLOAT_EQ(custom.FittedSize(1000, 1000), 4.0f * 800.0f / 600.0f);
}

TEST(WindowSizeTest, FitsTheCameraToTheScreenAndKeepsTheScreenOn) {
  ScreenBackend backend;
  backend.width = 1024;
  backend.height = 768;
  World world(backend);
  SceneObject& eye = world.CreateObject("Main Camera");
  eye.SetTag("MainCamera");
  auto& camera = eye.AddComponent<Camera>();
  eye.AddComponent<WindowSize>();
  world.Step(0.1f);
  EXPECT_FLOAT_EQ(camera.orthographicSize(), 5.625f);
  EXPECT_EQ(backend.sleepTimeout, Screen::NeverSleep);

  // A window turned upright, then wider than the design: refitted each time, in the frame of
  // the change.
  backend.width = 640;
  backend.height = 960;
  world.Step(0.1f);
  EXPECT_FLOAT_EQ(camera.orthographicSize(), 11.25f);
  backend.width = 1280;
  backend.height = 720;
  world.Step(0.1f);
  EXPECT_FLOAT_EQ(camera.orthographicSize(), 5.0f);

  // Gone from the camera: a resize no longer reaches it.
  world.Destroy(*eye.GetComponent<WindowSize>());
  // Gives the removal a frame to take effect before the size changes. Still attached, the
  // component would set 11.25 below.
  world.Step(0.1f);
  backend.width = 640;
  backend.height = 960;
  world.Step(0.1f);
  EXPECT_FLOAT_EQ(camera.orthographicSize(), 5.0f);
}

TEST(BillBoardTest, FollowsTheMainCameraRotationEveryFrame) {
  ScreenBackend backend;
  World world(backend);
  SceneObject& eye = world.CreateObject("Main Camera");
  eye.SetTag("MainCamera");
  eye.AddComponent<Camera>();
  eye.SetLocalEulerAngles({0.0f, 0.0f, 30.0f});

  SceneObject& holder = world.CreateObject("holder");
  holder.SetLocalEulerAngles({0.0f, 0.0f, -45.0f});
  SceneObject& sign = holder.CreateChild("sign");
  sign.AddComponent<BillBoard>();

  world.Step(0.1f);
  EXPECT_NEAR(sign.rotation().EulerAngles().z, 30.0f, 1e-3f);
  eye.SetLocalEulerAngles({0.0f, 0.0f, 60.0f});
  world.Step(0.1f);
  EXPECT_NEAR(sign.rotation().EulerAngles().z, 60.0f, 1e-3f);
  // The parent is turned by -45, so the local angle has to be 60 + 45 = 105 for the sign to face
  // 60 in the world.
  EXPECT_NEAR(sign.localEulerAngles().z, 105.0f, 1e-3f);
}

}  // namespace
}  // namespace mj
