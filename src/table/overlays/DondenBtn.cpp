/*
 * Counts down the exchanges left and keeps the button's label and visibility in step with that
 * count, which Show and Close leave unchanged.
 */
#include "table/overlays/DondenBtn.h"

#include <string>

#include "engine/SceneObject.h"
#include "engine/TextLabel.h"

namespace mj {

DondenBtn::DondenBtn(SceneObject* dondenText)
    : m_DondenText(dondenText),
      m_Text(dondenText != nullptr ? dondenText->GetComponent<TextLabel>() : nullptr) {}

void DondenBtn::OnCloned(const CloneMap& map) {
  m_DondenText = map.Map(m_DondenText);
  m_Text = m_Text != nullptr ? map.MapAs(m_Text) : nullptr;
}

void DondenBtn::Show() {
  if (m_DondenCnt != 0) {
    object().SetActive(true);
  }
}

void DondenBtn::Close() { object().SetActive(false); }

void DondenBtn::SubCount() {
  // Stops at 0, since the unsigned count would wrap to 255 and Show would offer the button again.
  if (m_DondenCnt == 0) {
    return;
  }
  m_DondenCnt -= 1;
  if (m_DondenCnt == 0) {
    Close();
    return;
  }
  if (m_Text != nullptr) {
    m_Text->SetText(kCaption + std::to_string(m_DondenCnt));
  }
}

}  // namespace mj
