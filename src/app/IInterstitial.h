#pragma once

namespace mj {

// What a scene change asks of the interstitial advertisement before it goes ahead. The ad
// component of the advertising layer implements it; tests use a fake.
class IInterstitial {
 public:
  virtual ~IInterstitial() = default;

  // Loads one interstitial; a scene that changes scene through it calls this when it starts.
  virtual void LoadAd() = 0;
  // An interstitial is loaded and may be shown.
  virtual bool isLoaded() const = 0;
  // Shows the loaded interstitial; isPlayOK is raised when it is over or failed to show.
  virtual void ShowAd() = 0;
  // The interstitial shown last is over; stays raised until the owner clears it.
  virtual bool isPlayOK() const = 0;
  virtual void ClearPlayOK() = 0;
  // Whether one is shown on the way out after a connection error.
  virtual bool showsAfterConnectionError() const { return false; }
};

}  // namespace mj
