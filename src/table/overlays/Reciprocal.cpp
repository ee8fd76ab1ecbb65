#include "table/overlays/Reciprocal.h"

#include <string>

#include "engine/SceneObject.h"
#include "engine/TextLabel.h"
#include "engine/Time.h"

namespace mj {

void Reciprocal::Awake() {
  m_Number = TimeText != nullptr ? TimeText->GetComponent<TextLabel>() : nullptr;
  ShowNumber(false);
}

void Reciprocal::OnCloned(const CloneMap& map) {
  TimeText = TimeText != nullptr ? map.Map(TimeText) : nullptr;
  TimeBack = TimeBack != nullptr ? map.Map(TimeBack) : nullptr;
  m_Number = nullptr;
}

void Reciprocal::ShowNumber(bool on) {
  if (TimeBack != nullptr) {
    TimeBack->SetActive(on);
  }
  if (TimeText != nullptr) {
    TimeText->SetActive(on);
  }
  if (on && m_Number != nullptr) {
    m_Number->SetText(std::to_string(m_Sec));
  }
}

void Reciprocal::GO(int sec) {
  if (sec < 1) {
    // A count of nothing would never reach zero and would show 0, -1, -2, ...
    STOP();
    return;
  }
  m_time = 0.0f;
  m_status = S_RUN;
  m_Sec = sec;
  // Waking a clock that was hidden since it was made takes its label now, before it is written.
  object().SetActive(true);
  ShowNumber(m_Sec <= kShowFrom);
  SetUpdating(true);
}

void Reciprocal::STOP() {
  m_status = S_NONE;
  ShowNumber(false);
  SetUpdating(false);
}

void Reciprocal::Update() {
  if (m_status != S_RUN) {
    return;
  }
  m_time += time().deltaTime();
  if (m_time < 1.0f) {
    return;
  }
  // At most one second per frame; the excess carries over.
  m_Sec -= 1;
  m_time -= 1.0f;
  if (m_Sec == 0) {
    m_status = S_NONE;
    SetUpdating(false);
    object().SetActive(false);
    return;
  }
  if (m_Sec <= kShowFrom) {
    ShowNumber(true);
  }
}

}  // namespace mj
