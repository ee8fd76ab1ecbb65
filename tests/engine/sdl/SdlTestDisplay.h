#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>

#include "engine/sdl/testing/XvfbServer.h"

namespace mj {

// A private Xvfb display for a test suite. The software renderer is chosen because it is what
// a machine without a GPU draws with, and the dummy audio driver so that no sound device is
// needed.
class SdlTestDisplay : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    error_.clear();
    xvfb_ = XvfbServer::Start(960, 640, error_);
    if (xvfb_ != nullptr) {
      setenv("DISPLAY", xvfb_->display().c_str(), 1);
    }
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    setenv("SDL_RENDER_DRIVER", "software", 1);
  }
  static void TearDownTestSuite() { xvfb_.reset(); }
  void SetUp() override { ASSERT_NE(xvfb_, nullptr) << "no Xvfb display: " << error_; }

  static const std::string& display() { return xvfb_->display(); }

 private:
  static inline std::unique_ptr<XvfbServer> xvfb_;
  static inline std::string error_;
};

}  // namespace mj
