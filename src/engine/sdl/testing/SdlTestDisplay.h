#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <utility>

#include "engine/sdl/testing/XvfbServer.h"

namespace mj {

// A private Xvfb display of kWidth x kHeight for a test suite (Base: ::testing::Test or a
// TestWithParam). The software renderer is chosen because it is what a machine without a GPU
// draws with, and the dummy audio driver so that no sound device is needed.
template <class Base = ::testing::Test, int kWidth = 960, int kHeight = 640>
class SdlTestDisplay : public Base {
 protected:
  static void SetUpTestSuite() {
    auto started = XvfbServer::Start(kWidth, kHeight);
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
