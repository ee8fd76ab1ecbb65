// On a screen narrower than the design window (a phone held upright) the window takes the
// screen's area rather than running off it.
#include <SDL.h>
#include <gtest/gtest.h>

#include "engine/sdl/SdlBackend.h"
#include "engine/sdl/testing/SdlTestDisplay.h"

namespace mj {
namespace {

class PhoneScreenTest : public SdlTestDisplay<::testing::Test, 720, 1280> {};

TEST_F(PhoneScreenTest, TheDesignWindowOnAnUprightPhoneTakesTheScreen) {
  SdlBackendOptions o;
  o.audio = false;
  auto backend = SdlBackend::Create(o);
  ASSERT_TRUE(backend.ok()) << backend.error();
  int w = 0;
  int h = 0;
  SDL_GetWindowSize((*backend)->window(), &w, &h);
  EXPECT_LE(w, 720);
  EXPECT_LE(h, 1280);
  EXPECT_GT(h, w);  // upright, as the screen is
}

}  // namespace
}  // namespace mj
