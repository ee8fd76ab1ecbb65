/*
 * Runs the draw from a count of codes used so far, m_SelectID, which is also the index of the next
 * code. Awake makes the face-down places, Show loads the codes and starts the clock, and Update
 * advances the state before it passes a touch on to Touch. Touch and OpenAll both turn cards up
 * through TurnUp, so they take codes from the same sequence.
 */
#include "table/overlays/LastOpportunity.h"

#include <algorithm>
#include <string>

#include "app/GameDataManager.h"
#include "engine/Debug.h"
#include "engine/SceneObject.h"
#include "engine/Time.h"
#include "engine/World.h"
#include "table/overlays/CardObj.h"
#include "table/overlays/TouchTarget.h"

namespace mj {
namespace {

// Ten places 70 apart run from -315 to 315, centred on the root; LastOpportunityContent lays its
// touch targets on the same x positions, so both must change together.
constexpr float kFirstX = -315.0f;
constexpr float kStepX = 70.0f;
constexpr float kPlaceY = -20.0f;
constexpr float kPlaceZ = -11.0f;
constexpr Vector3 kCardScale{80.0f, 80.0f, 1.0f};
constexpr int kCardOrder = 2;

}  // namespace

void LastOpportunity::Awake() {
  if (gCardObj == nullptr) {
    Debug::Log("LastOpportunity: no card object template");
    return;
  }
  for (int i = 0; i < kPlaces; ++i) {
    SceneObject& o = world().Instantiate(*gCardObj, &object());
    o.SetLocalPosition({kFirstX + kStepX * static_cast<float>(i), kPlaceY, kPlaceZ});
    o.SetLocalScale(kCardScale);
    auto* card = o.GetComponent<CardObj>();
    // The slot stays null, and FaceDown then reports false, so the place can be neither touched
    // nor revealed.
    if (card == nullptr) {
      continue;
    }
    card->SetColor(GameDataManager::m_CardColor);
    card->SetSortOrder(kCardOrder);
    card->SetCardValue(0);
    card->SetCard(CARD_POSTURE::INVERTED, 0);
    CardList[static_cast<std::size_t>(i)] = card;
  }
}

CardObj* LastOpportunity::place(int p) const {
  return p >= 0 && p < kPlaces ? CardList[static_cast<std::size_t>(p)] : nullptr;
}

bool LastOpportunity::FaceDown(int p) const {
  const CardObj* card = place(p);
  return card != nullptr && card->GetCard() == 0;
}

// Callers check FaceDown first, which rules out a null card, and keep m_SelectID below kPlaces.
void LastOpportunity::TurnUp(int p, CARD_POSTURE posture) {
  CardObj* card = place(p);
  card->SetCardValue(m_selectCard[m_SelectID]);
  ++m_SelectID;
  card->SetCard(posture, card->GetCard());
}

void LastOpportunity::Show(std::span<const std::uint8_t> list, std::uint8_t huno, float delay) {
  m_selectCard.fill(0);
  std::copy_n(list.begin(), std::min<std::size_t>(list.size(), kPlaces), m_selectCard.begin());
  m_SelectID = 0;
  m_HuNO = huno;
  State = SELECT;
  time = 0.0f;
  m_Delay = delay;
  object().SetActive(true);
  SetUpdating(true);
}

void LastOpportunity::Close() {
  object().SetActive(false);
  SetUpdating(false);
}

void LastOpportunity::OpenAll() {
  if (m_HuNO >= kMaxTouches) {
    // A place that turned up a 0 still counts as face down; the codes run out after ten.
    for (int p = 0; p < kPlaces && m_SelectID < kPlaces; ++p) {
      if (FaceDown(p)) {
        TurnUp(p, CARD_POSTURE::INVERTED);
      }
    }
    return;
  }
  // With a winning turn-up, only the codes up to it are shown: for m_HuNO 1 and no touches, the
  // two leftmost places turn up.
  for (int n = 0; n < kMaxTouches && m_SelectID <= m_HuNO; ++n) {
    int p = 0;
    while (p < kPlaces && !FaceDown(p)) {
      ++p;
    }
    if (p == kPlaces) {
      return;
    }
    TurnUp(p, CARD_POSTURE::INVERTED);
  }
}

void LastOpportunity::Touch(int target) {
  if (target < kFirstTarget || target >= kFirstTarget + kPlaces) {
    return;
  }
  const int p = target - kFirstTarget;
  // The count alone refuses late touches: with m_HuNO 0 one touch is taken, with 3 or more three
  // are.
  if (m_SelectID > std::min<int>(m_HuNO, kMaxTouches - 1) || !FaceDown(p)) {
    return;
  }
  // Tested before TurnUp, which raises m_SelectID past the winning index.
  if (m_SelectID == m_HuNO) {
    time = 0.0f;
    State = SELECT_OK;
  }
  TurnUp(p, CARD_POSTURE::STAND);
  if (m_SelectID == kMaxTouches && State != SELECT_OK) {
    time = 0.0f;
    State = ALLOPEN;
  }
}

void LastOpportunity::Update() {
  const float dt = Component::time().deltaTime();
  switch (State) {
    case SELECT:
      time += dt;
      if (time >= m_Delay) {
        OpenAll();
        time = 0.0f;
        State = SELECT_OK;
      }
      break;
    case ALLOPEN:
      time += dt;
      if (time >= kHold) {
        OpenAll();
        time = 0.0f;
        State = SELECT_OK;
      }
      break;
    case SELECT_OK:
      time += dt;
      if (time >= kHold) {
        State = END;
        // Every touch from here on is ignored: nothing is left to do each frame.
        SetUpdating(false);
      }
      break;
    default:
      break;
  }
  if (const std::optional<int> target = TouchTarget::Hit(world())) {
    Touch(*target);
  }
}

}  // namespace mj
