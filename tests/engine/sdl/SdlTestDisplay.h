#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <utility>

#include "engine/sdl/testing/XvfbServer.h"

namespace mj {

// A private Xvfb display for a test suite. The software renderer is chosen because it is what
// a machine without a GPU draws with, and the dummy audio driver so that no sound device is
// needed.
class SdlTestDisplay : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    auto started = XvfbServer::Start(960, 640);
    if (started) {
      xvfb_ = std::move(started).value();
      setenv("DISPLAY", xvfb_->display().c_str(), 1);
    } else {
      error_ = started.error();
    }
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    setenv("SDL_RENDER_DRIVER", "software", 1);
  }
  static void TearDownTestSuite() { xvfb_.reset(); }
  void SetUp() override { ASSERT_NE(xvfb_, nullptr) << "no Xvfb display: " << error_; }

  static const std::string& display() { return xvfb_->display(); }

 private:
  static inline std::unique_ptr<XvfbServer> xvfb_;
  static inline Error error_;
};

}  // namespace mj
