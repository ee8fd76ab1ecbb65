/*
 * Offers a rewarded video behind a confirmation dialog. Setup picks the placement, requests a load
 * and writes the reward text; the button opens the dialog, and its yes button closes it and shows
 * the advertisement. The network answers through listeners lent from the anchor, and a video
 * watched to the end sets m_PlayOK.
 */
#include "services/VideoAdsButton.h"

#include "engine/Button.h"
#include "engine/Debug.h"
#include "engine/SceneObject.h"
#include "engine/TextLabel.h"
#include "services/IAdNetwork.h"

namespace mj {

void VideoAdsButton::Init() {
  _button = object().GetComponent<Button>();
  _adUnitId = _androidAdUnitId;
}

void VideoAdsButton::Setup(int scoin) {
  // Must come first: LoadAd uses the placement id that Init sets.
  Init();
  LoadAd();
  if (m_adsText != nullptr) {
    std::string text = "觀看影片後取得\n";
    text += std::to_string(scoin);
    text += "銀幣嗎?";
    m_adsText->SetText(std::move(text));
  }
  object().SetActive(adIsReady);
}

void VideoAdsButton::LoadAd() {
  std::string line = "Loading Ad: ";
  line += _adUnitId;
  Debug::Log(line);
  if (network != nullptr) network->Load(_adUnitId, anchor_.Lend<IAdsLoadListener>(this));
}

void VideoAdsButton::ShowAd() {
  // The show uses up the loaded advertisement, so the flag stays false until another load
  // succeeds.
  adIsReady = false;
  object().SetActive(false);
  if (network != nullptr) network->Show(_adUnitId, anchor_.Lend<IAdsShowListener>(this));
}

void VideoAdsButton::Start() {
  // The handlers keep their own reference to the dialog and test it before use, since it may have
  // gone by the time of a click.
  const Ref<SceneObject> dialog = m_adsDialog;
  if (_button != nullptr) {
    listenedButton_ = _button;
    _button->onClick().AddListener([dialog] {
      if (dialog) dialog->SetActive(true);
    });
  }
  if (m_adsYesBtn != nullptr) {
    listenedYesBtn_ = m_adsYesBtn;
    // This handler captures the component itself, so OnDestroy has to remove it in case the button
    // lives longer.
    m_adsYesBtn->onClick().AddListener([this, dialog] {
      if (dialog) dialog->SetActive(false);
      ShowAd();
    });
  }
}

void VideoAdsButton::OnDestroy() {
  // Goes by the buttons recorded in Start, so the ones actually wired are cleared even if the
  // fields have changed since.
  if (listenedButton_) listenedButton_->onClick().RemoveAllListeners();
  if (listenedYesBtn_) listenedYesBtn_->onClick().RemoveAllListeners();
}

void VideoAdsButton::OnAdLoaded(std::string_view placementId) {
  std::string line = "Ad Loaded: ";
  line += placementId;
  Debug::Log(line);
  if (placementId == _adUnitId) adIsReady = true;
}

void VideoAdsButton::OnAdFailedToLoad(std::string_view placementId, AdError error,
                                      std::string_view message) {
  Debug::Log(AdErrorLine("Error loading Ad Unit ", placementId, ": ", error, message));
}

void VideoAdsButton::OnShowStart(std::string_view /*placementId*/) {}

void VideoAdsButton::OnShowClick(std::string_view /*placementId*/) {}

void VideoAdsButton::OnShowComplete(std::string_view placementId, AdShowCompletionState state) {
  // SKIPPED and UNKNOWN endings leave m_PlayOK untouched, as does an answer for another placement.
  if (placementId != _adUnitId || state != AdShowCompletionState::COMPLETED) return;
  std::string line = "Rewarded video watched to the end: ";
  line += placementId;
  Debug::Log(line);
  m_PlayOK = true;
}

void VideoAdsButton::OnShowFailure(std::string_view placementId, AdError error,
                                   std::string_view message) {
  Debug::Log(AdErrorLine("Error showing Ad Unit ", placementId, ": ", error, message));
}

}  // namespace mj
