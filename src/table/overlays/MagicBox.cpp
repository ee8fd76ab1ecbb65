/*
 * Runs two reels one after the other: first the kind, then a card of that kind, both limited to
 * the entries set in m_MagicList. Show copies the list and starts in KIND; a touch or KindEnd
 * stops that reel and StatusToCard starts the second, whose stop leads through OK to END after a
 * hold. CheckKind and CheckCard translate kinds and card numbers to list positions, and StepKind
 * and StepCard use them to skip what is not on offer.
 */
#include "table/overlays/MagicBox.h"

#include <algorithm>

#include "app/GameDataManager.h"
#include "engine/AudioSource.h"
#include "engine/Debug.h"
#include "engine/SceneObject.h"
#include "engine/TextLabel.h"
#include "engine/Time.h"
#include "engine/World.h"
#include "table/overlays/CardObj.h"
#include "table/overlays/TouchTarget.h"

namespace mj {
namespace {

// Kinds 0 to 2 have nine entries each, starting at 0, 9 and 18; kind 3, the honours, has the seven
// from 27 to 33.
constexpr int kHonours = 3;
constexpr int kKinds = 4;
constexpr int kHonourOffset = 27;
constexpr int kHonourCount = 7;
constexpr int kSuitCount = 9;

constexpr Vector3 kCardPosition{100.0f, -10.0f, -800.0f};
constexpr Vector3 kCardScale{80.0f, 80.0f, 1.0f};
constexpr int kCardOrder = 2;

}  // namespace

void MagicBox::Awake() {
  m_magic_kind = MagicKind != nullptr ? MagicKind->GetComponent<TextLabel>() : nullptr;
  if (gCardObj != nullptr) {
    SceneObject& picture = world().Instantiate(*gCardObj, &object());
    picture.SetLocalPosition(kCardPosition);
    picture.SetLocalScale(kCardScale);
    m_MagicCard = picture.GetComponent<CardObj>();
  }
  if (m_MagicCard != nullptr) {
    m_MagicCard->SetColor(GameDataManager::m_CardColor);
    m_MagicCard->SetSortOrder(kCardOrder);
    m_MagicCard->SetCard(CARD_POSTURE::STAND, 0);
  } else {
    Debug::Log("MagicBox: no card object template");
  }
  // With sound off the clip is not loaded, so PlayStop has to check it for null.
  if (GameDataManager::g_sound > 0) {
    m_sound_magic1 = world().resources().LoadClip(kStopSound);
  }
  SceneObject& sound = object().CreateChild("magic1");
  sound.SetPosition(Vector3::Zero());
  m_StopSource = &sound.AddComponent<AudioSource>();
}

bool MagicBox::CheckKind(int k) const {
  // An unknown kind keeps a count of 0, and any_of over an empty range is false.
  int first = 0;
  int count = 0;
  if (k >= 0 && k < kHonours) {
    first = kSuitCount * k;
    count = kSuitCount;
  } else if (k == kHonours) {
    first = kHonourOffset;
    count = kHonourCount;
  }
  const auto begin = m_MagicList.begin() + first;
  return std::any_of(begin, begin + count, [](bool on) { return on; });
}

bool MagicBox::CheckCard(int n) const {
  // n counts within the current kind, so card 4 of kind 2 is entry 22.
  const int offset = m_Kind == kHonours ? kHonourOffset : kSuitCount * m_Kind;
  const int i = n + offset;
  // m_Kind and n stay in range by construction; the bound keeps a bad value from reading past.
  return i >= 0 && i < kListSize && m_MagicList[static_cast<std::size_t>(i)];
}

bool MagicBox::StepKind() {
  int k = m_Kind;
  // One full turn at most: with nothing on offer the reel stays still instead of spinning forever.
  for (int step = 0; step < kKinds; ++step) {
    // Starts after the current kind and wraps: from 1 with only 0 and 3 on offer it stops at 3. A
    // sole kind comes round to itself on the fourth step.
    k = (k + 1) % kKinds;
    if (CheckKind(k)) {
      m_Kind = static_cast<std::uint8_t>(k);
      return true;
    }
  }
  return false;
}

bool MagicBox::StepCard() {
  int n = m_cardID;
  // m_cardMaxID must belong to the current kind, as StatusToCard sets it; it is both the wrap
  // point and the limit of the search.
  for (int step = 0; step < m_cardMaxID; ++step) {
    n = (n + 1) % m_cardMaxID;
    if (CheckCard(n)) {
      m_cardID = static_cast<std::uint8_t>(n);
      return true;
    }
  }
  return false;
}

void MagicBox::ShowKind() {
  if (m_magic_kind != nullptr && m_Kind < kKindLabels.size()) {
    m_magic_kind->SetText(kKindLabels[m_Kind]);
  }
}

void MagicBox::ShowCard() {
  if (m_MagicCard != nullptr) {
    m_MagicCard->SetCard(CARD_POSTURE::STAND, GetCardValue());
  }
}

void MagicBox::PlayStop() {
  if (GameDataManager::g_sound > 0 && m_sound_magic1 != nullptr && m_StopSource != nullptr) {
    m_StopSource->PlayOneShot(*m_sound_magic1);
  }
}

void MagicBox::Show(std::span<const bool> list) {
  object().SetActive(true);
  m_MagicList.fill(false);
  // A shorter list leaves the rest false and a longer one is cut; this must come before CheckKind
  // reads the entries.
  std::copy_n(list.begin(), std::min<std::size_t>(list.size(), kListSize), m_MagicList.begin());
  Status = KIND;
  for (int k = 0; k < kKinds; ++k) {
    if (CheckKind(k)) {
      m_Kind = static_cast<std::uint8_t>(k);
      break;
    }
  }
  ShowKind();
  time = 0.0f;
  SetUpdating(true);
}

void MagicBox::StatusToCard() {
  m_cardMaxID = m_Kind == kHonours ? kHonourCount : kSuitCount;
  for (int n = 0; n < m_cardMaxID; ++n) {
    if (CheckCard(n)) {
      m_cardID = static_cast<std::uint8_t>(n);
      break;
    }
  }
  time = 0.0f;
  ShowCard();
  Status = CARD;
}

void MagicBox::KindEnd() {
  // Only the kind reel can be ended: after the card is stopped, a late call from the controller
  // must not start the card reel again and lose the player's card.
  if (Status != KIND) {
    return;
  }
  PlayStop();
  StatusToCard();
}

void MagicBox::Close() {
  object().SetActive(false);
  SetUpdating(false);
}

void MagicBox::Update() {
  const float dt = Component::time().deltaTime();
  switch (Status) {
    case KIND:
      time += dt;
      if (time >= kKindStep) {
        time = 0.0f;
        if (StepKind()) {
          ShowKind();
        }
      }
      break;
    case CARD:
      time += dt;
      if (time >= kCardStep) {
        time = 0.0f;
        if (StepCard()) {
          ShowCard();
        }
      }
      break;
    case OK:
      time += dt;
      if (time >= kHold) {
        Status = END;
        // Nothing is left to do until the next Show.
        SetUpdating(false);
      }
      break;
    default:
      break;
  }

  const std::optional<int> target = TouchTarget::Hit(world());
  if (!target) {
    return;
  }
  // The reel has already stepped this frame, so the card kept is the one on display. The else
  // keeps one touch from stopping both reels.
  if (Status == CARD && *target == kCardStopTarget) {
    PlayStop();
    Status = OK;
  } else if (Status == KIND && *target == kKindStopTarget) {
    PlayStop();
    StatusToCard();
  }
}

}  // namespace mj
