/*
 * Plays the end-of-hand tally as a timed state machine. Init has to store the record before Show,
 * which picks the opening stage and switches per-frame updates on. Update then adds up frame time
 * and lets the current stage decide when to move on: HU2 or HU first, then TOTAL and REWARD, then
 * WIN if player 0 won, and END. The stages share one timer and one pattern index, so a stage that
 * finishes resets the timer for its successor.
 */
#include "table/overlays/AccEndDialog.h"

#include <algorithm>
#include <limits>

#include "app/GameDataManager.h"
#include "engine/SceneObject.h"
#include "engine/TextLabel.h"
#include "engine/Time.h"
#include "engine/World.h"
#include "rules/MJ_D.h"
#include "table/overlays/UiCanvas.h"

namespace mj {
namespace {

void SetText(SceneObject* object, std::string_view text) {
  if (object == nullptr) {
    return;
  }
  if (TextLabel* label = UiCanvas::TextOf(*object)) {
    label->SetText(std::string(text));
  }
}

void SetShown(SceneObject* object, bool on) {
  if (object != nullptr) {
    object->SetActive(on);
  }
}

// Coins held to what the count can show.
std::int32_t Countable(std::int64_t coins) {
  // The clamp is done in 64 bits before the cast narrows the value, so 3,000,000,000 becomes
  // 2,147,483,647 instead of wrapping to a negative count.
  return static_cast<std::int32_t>(std::clamp<std::int64_t>(
      coins, std::numeric_limits<std::int32_t>::min(), std::numeric_limits<std::int32_t>::max()));
}

}  // namespace

std::string AccEndDialog::RewardName(std::uint8_t tier) {
  // A tier past the end takes the last tier's name, so the index stays below Tiers::kCount.
  const std::string_view name = MJ_D::RewardString[std::min<std::size_t>(tier, Tiers::kCount - 1)];
  std::string spaced;
  for (std::size_t i = 0; i < name.size(); ++i) {
    // A space before each character but the first: at each UTF-8 lead byte.
    const auto byte = static_cast<unsigned char>(name[i]);
    // UTF-8 continuation bytes have the form 10xxxxxx. "滿貫" is six bytes with leads at 0 and 3, so
    // its one space goes in at i = 3 and no character is split.
    if (i > 0 && (byte & 0xC0) != 0x80) spaced += ' ';
    spaced += name[i];
  }
  return spaced;
}

// A copied dialog starts with pointers to the source's objects. Mapping them, the pattern lines
// included, makes the copy drive its own children.
void AccEndDialog::OnCloned(const CloneMap& map) {
  for (SceneObject** o : {&BigHuText, &HuText, &TotalText, &RewardText, &WinText, &CoinImg,
                          &m_firework, &FairText, &WhoText, &MovedText}) {
    *o = map.Map(*o);
  }
  for (SceneObject*& line : m_lines) {
    line = map.Map(line);
  }
}

// Reads the record without testing for it, so it may be called only once Show has accepted one;
// the same holds for PatternCount and PatternLine.
std::uint8_t AccEndDialog::LimitCount() const {
  return static_cast<std::uint8_t>(
      std::min<std::size_t>(m_EndData->Hu2Count, m_EndData->HU2StringID.size()));
}

// A line needs both a name and a value, so the shorter of the two arrays limits the count.
std::uint8_t AccEndDialog::PatternCount() const {
  return static_cast<std::uint8_t>(std::min<std::size_t>(
      m_EndData->HuCount, std::min(m_EndData->HUStringID.size(), m_EndData->HUTi.size())));
}

std::string AccEndDialog::PatternLine(std::uint8_t k) const {
  return std::string(MJ_D::HUName(m_EndData->HUStringID[k])) + "  " +
         std::to_string(m_EndData->HUTi[k]);
}

void AccEndDialog::Show(bool bigmode) {
  m_bigMode = bigmode;
  // Without this exit the code below would read a missing record or the first entry of an empty
  // pattern list.
  if (!m_EndData || (m_EndData->Hu2Count == 0 && m_EndData->HuCount == 0)) {
    // A drawn hand has nothing to tally.
    Stage = END;
    return;
  }
  object().SetActive(true);
  SetText(WhoText, m_EndData->HuPlayerID == 0 ? "你胡牌了" : "對手胡牌");
  SetShown(WhoText, true);
  m_Ti = MJ_D::CalculationTi(*m_EndData);
  if (m_Ti > 0) {
    m_Reward = MJ_D::GetReward(m_Ti);
  }
  time = 0.0f;
  m_showHuID = 0;
  // Limit patterns take precedence: when there is one, the ordinary patterns are not listed and
  // the tally goes from the names straight to the total.
  if (m_EndData->Hu2Count > 0) {
    SetText(BigHuText, MJ_D::HU2Name(m_EndData->HU2StringID[0]));
    SetShown(BigHuText, true);
    Stage = HU2;
  } else {
    SetText(HuText, PatternLine(0));
    SetShown(HuText, true);
    if (HuText != nullptr) {
      m_lines.push_back(HuText);
    }
    Stage = HU;
  }
  if (m_EndData->HuPlayerID == 0) {
    SetShown(m_firework, true);
  }
  SetUpdating(true);
}

void AccEndDialog::Update() {
  time += Component::time().deltaTime();
  switch (Stage) {
    case HU2:
      StepLimitNames();
      break;
    case HU:
      StepPatternLines();
      break;
    case TOTAL:
      if (time > kTotalTime) {
        // The scale is set before the text is shown, so the name first appears at ten times its
        // size.
        reward_zoom = kZoomStart;
        SetText(RewardText, RewardName(m_Reward));
        if (RewardText != nullptr) {
          RewardText->SetLocalScale({reward_zoom, reward_zoom, 1.0f});
        }
        SetShown(RewardText, true);
        time = 0.0f;
        Stage = REWARD;
      }
      break;
    case REWARD:
      StepZoom();
      break;
    case WIN:
      StepCount();
      break;
    case NONE:
    case END:
      // The frame after the last step lands here and stops the per-frame calls; Show turns them on
      // again.
      SetUpdating(false);
      break;
  }
}

void AccEndDialog::ShowCoinsMoved(std::int64_t delta, bool gold) {
  SetText(MovedText,
          std::string(gold ? "金幣 " : "銀幣 ") + (delta > 0 ? "+" : "") + std::to_string(delta));
  SetShown(MovedText, true);
}

void AccEndDialog::ShowFairness(std::optional<bool> fair) {
  if (fair) SetText(FairText, *fair ? kFairText : kUnfairText);
  SetShown(FairText, fair.has_value());
}

void AccEndDialog::ShowTotal() {
  SetText(TotalText, "合計  " + std::to_string(m_Ti) + "  飜");
  SetShown(TotalText, true);
  Stage = TOTAL;
}

void AccEndDialog::StepLimitNames() {
  if (time < kLimitNameTime) {
    return;
  }
  time = 0.0f;
  // m_showHuID is the index already on screen. With three names, index 0 comes from Show, 1 and 2
  // follow after about 1.5 and 3 seconds, and the total after about 4.5. The sum is computed as
  // int, so it cannot wrap at 255.
  if (m_showHuID + 1 >= LimitCount()) {
    ShowTotal();
    return;
  }
  m_showHuID += 1;
  // The next name replaces the last in the same line.
  SetText(BigHuText, MJ_D::HU2Name(m_EndData->HU2StringID[m_showHuID]));
}

void AccEndDialog::StepPatternLines() {
  if (time < kLineTime) {
    return;
  }
  time = 0.0f;
  // With no HuText there is nothing to copy, so the stage ends early instead of stalling.
  if (m_showHuID + 1 >= PatternCount() || HuText == nullptr) {
    ShowTotal();
    return;
  }
  m_showHuID += 1;
  const std::uint8_t k = m_showHuID;
  SceneObject& line = world().Instantiate(*HuText, &object());
  SetText(&line, PatternLine(k));
  line.SetLocalScale(Vector3::One());
  line.SetLocalPosition(LinePosition(k));
  line.SetActive(true);
  m_lines.push_back(&line);
}

void AccEndDialog::StepZoom() {
  if (!(time > kZoomTime)) {
    return;
  }
  time = 0.0f;
  reward_zoom -= kZoomStep;
  const bool won = m_EndData->HuPlayerID == 0;
  // From 10.0 in steps of 0.4 the scale passes 1.0 on the 23rd step, at about 0.8, and is held at
  // 1.0 so the name ends at its natural size.
  if (reward_zoom <= 1.0f) {
    reward_zoom = 1.0f;
    if (won) {
      SetShown(CoinImg, true);
      SetShown(WinText, true);
      const std::int32_t stake = m_bigMode ? GameDataManager::g_bigBet : GameDataManager::g_bet;
      // The target has to be set before the stage becomes WIN, because StepCount runs towards it
      // from the next frame on.
      m_WinScore = Countable(MJ_D::WinAmount(*m_EndData, stake, GameDataManager::g_betVal));
      m_winVal = 0;
      m_winAdd = 1;
    }
    Stage = won ? WIN : END;
  }
  if (RewardText != nullptr) {
    RewardText->SetLocalScale({reward_zoom, reward_zoom, 1.0f});
  }
}

void AccEndDialog::StepCount() {
  // Not reset: from the first step on, every frame counts.
  if (!(time > kCountTime)) {
    return;
  }
  // The increment grows by one a step, so the count speeds up: 1, 3, 6, 10 and so on. A win of 300
  // takes 24 steps, as 24 * 25 / 2 = 300. The sum is 64-bit so that it cannot overflow near the
  // largest score.
  const std::int64_t next = static_cast<std::int64_t>(m_winVal) + m_winAdd;
  m_winAdd += 1;
  // Overshoot is cut back to the exact score. A score of zero or less ends on the first step.
  if (next >= m_WinScore) {
    m_winVal = m_WinScore;
    Stage = END;
  } else {
    m_winVal = static_cast<std::int32_t>(next);
  }
  SetText(WinText, std::to_string(m_winVal));
}

}  // namespace mj
