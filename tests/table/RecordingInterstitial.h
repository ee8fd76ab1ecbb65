#pragma once

#include "app/IInterstitial.h"

namespace mj {

// An interstitial that is always loaded and never finishes: a scene change through it stays
// asked for, and the test reads how often the table loaded and showed it.
struct RecordingInterstitial : IInterstitial {
  void LoadAd() override { ++loads; }
  bool isLoaded() const override { return true; }
  void ShowAd() override { ++shown; }
  bool isPlayOK() const override { return false; }
  void ClearPlayOK() override {}
  bool showsAfterConnectionError() const override { return afterError; }
  bool afterError = false;
  int loads = 0;
  int shown = 0;
};

}  // namespace mj
