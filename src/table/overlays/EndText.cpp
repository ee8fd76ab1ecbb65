/*
 * Runs the result word as a small state machine. Show picks the word and its hold time, places it
 * off to the left and enters RUN; Update steps it right to x = 0, holds it in END, then hides it
 * and enters OK, which isOK reports to the caller. Updating is switched on by Show and off again
 * at the end.
 */
#include "table/overlays/EndText.h"

#include "engine/SceneObject.h"
#include "engine/TextLabel.h"
#include "engine/Time.h"
#include "table/overlays/UiCanvas.h"

namespace mj {

// Points a clone at its own copies of the two objects rather than at those of the source.
void EndText::OnCloned(const CloneMap& map) {
  m_Fire = map.Map(m_Fire);
  m_Who = map.Map(m_Who);
}

void EndText::Show(END_TEXT kind, std::uint8_t pid) {
  TextLabel* text = UiCanvas::TextOf(object());
  const char* word = "";
  switch (kind) {
    case END_TEXT::LU:
      m_delay = 1.8f;
      word = "流局";
      if (m_Fire != nullptr) {
        m_Fire->SetActive(false);
      }
      break;
    case END_TEXT::ZM:
      m_delay = 1.2f;
      word = "自摸";
      break;
    case END_TEXT::HU:
      m_delay = 1.4f;
      word = "胡";
      break;
  }
  if (text != nullptr) {
    text->SetText(word);
  }
  if (m_Who != nullptr) {
    if (TextLabel* who = UiCanvas::TextOf(*m_Who))
      who->SetText(pid == 0 ? kMineText : kOpponentsText);
    m_Who->SetActive(kind != END_TEXT::LU);
  }
  Vector3 p = object().localPosition();
  if (pid == 1) {
    if (text != nullptr) {
      text->SetFontSize(kOpponentFontSize);
    }
    p.y += kOpponentRaise;
  }
  p.x = kStartX;
  object().SetLocalPosition(p);
  object().SetActive(true);
  // A word shown again starts its flight afresh.
  time = 0.0f;
  State = RUN;
  SetUpdating(true);
}

void EndText::Close() {
  object().SetActive(false);
  SetUpdating(false);
}

void EndText::Update() {
  time += Component::time().deltaTime();
  if (State == RUN) {
    // At most one step per frame, however long the frame.
    if (time > kStepTime) {
      time = 0.0f;
      Vector3 p = object().localPosition();
      // From -1200 in steps of 20 the word reaches 0 after 60 steps; the test is strict, so step
      // 61 overshoots to 20, is set back to 0 and starts the hold.
      p.x += kStepX;
      if (p.x > 0.0f) {
        p.x = 0.0f;
        State = END;
      }
      object().SetLocalPosition(p);
    }
  } else if (State == END) {
    if (time > m_delay) {
      object().SetActive(false);
      State = OK;
      SetUpdating(false);
    }
  } else {
    SetUpdating(false);
  }
}

}  // namespace mj
