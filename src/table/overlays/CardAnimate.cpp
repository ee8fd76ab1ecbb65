/*
 * Steps two card animations, the deal and the reopening of the player's row, as small state
 * machines over a shared State and clock. StartDeal or StartReOpen picks the first state, and the
 * matching update must then be called every frame until it returns true, which it does once, on
 * the frame the animation ends. An update called in the other animation's state only adds to the
 * clock. The player's cards are left face down at the end, and the caller stands them up again.
 */
#include "table/overlays/CardAnimate.h"

#include "engine/SceneObject.h"
#include "table/overlays/CardObj.h"
#include "table/overlays/ICardClickSound.h"

namespace mj {
namespace {

constexpr float kDealStep = 0.07f;
constexpr float kRightStep = 0.01f;
constexpr float kOpenStep = 0.2f;
constexpr float kCloseStep = 1.0f;
constexpr float kOkStep = 0.4f;
constexpr float kRowShift = 0.08f;
constexpr float kRowStop = 1.8f;

// The list slots may be short or empty; a missing card is skipped rather than read past the end.
CardObj* At(std::span<CardObj* const> list, std::int32_t i) {
  return i >= 0 && static_cast<std::size_t>(i) < list.size() ? list[static_cast<std::size_t>(i)]
                                                             : nullptr;
}

// Passes 0 instead of a card value, for the opponent's row and for cards turned face down. The
// player's own values must survive this, because ReOpenUpdate reads them back with GetCard.
void DrawAll(std::span<CardObj* const> list, CARD_POSTURE posture) {
  for (CardObj* card : list) {
    if (card != nullptr) {
      card->SetCard(posture, 0);
    }
  }
}

}  // namespace

void CardAnimate::StartDeal() {
  m_dealTime = 0.0f;
  State = ANI_DEAL;
}

// The clock needs no reset here: ANI_REOPEN acts on the first update without waiting and clears it
// itself.
void CardAnimate::StartReOpen() { State = ANI_REOPEN; }

bool CardAnimate::DealUpdate(std::span<CardObj* const> lista, std::span<CardObj* const> listb,
                             std::span<CardObj* const> right, float delta, ICardClickSound& table) {
  m_dealTime += delta;
  switch (State) {
    case ANI_DEAL:
      // One pair at most is dealt per call and the surplus time is dropped, so a frame of 0.2
      // seconds still deals one pair rather than two.
      if (m_dealTime > kDealStep) {
        m_dealTime = 0.0f;
        table.SoundCardClick();
        // Both rows are filled at the same index, and a row that is too short simply yields no
        // card.
        for (CardObj* card : {At(lista, m_Dealid), At(listb, m_Dealid)}) {
          if (card != nullptr) {
            card->object().SetActive(true);
          }
        }
        m_Dealid += 1;
        if (m_Dealid > kHandSize - 1) {
          State = ANI_RIGHT;
        }
      }
      return false;
    case ANI_RIGHT:
      if (m_dealTime > kRightStep) {
        m_dealTime = 0.0f;
        for (CardObj* card : right) {
          if (card != nullptr) {
            SceneObject& o = card->object();
            Vector3 p = o.localPosition();
            p.x -= kRowShift;
            o.SetLocalPosition(p);
          }
        }
        // Without a treasure row there is nothing to wait for.
        CardObj* first = At(right, 0);
        // Only the first card decides when the whole row stops. From x = 1.86 one shift gives
        // 1.78, which is below 1.8 and ends the slide.
        if (first == nullptr || first->object().localPosition().x < kRowStop) {
          State = ANI_OPEN;
        }
      }
      return false;
    case ANI_OPEN:
      if (m_dealTime > kOpenStep) {
        m_dealTime = 0.0f;
        table.SoundCardClick();
        // The player's cards stand with their own values, still in dealt order, while the
        // opponent's row stands with 0.
        for (CardObj* card : lista) {
          if (card != nullptr) {
            card->SetCard(CARD_POSTURE::STAND, card->GetCard());
          }
        }
        DrawAll(listb, CARD_POSTURE::STAND);
        State = ANI_CLOSE;
      }
      return false;
    case ANI_CLOSE:
      if (m_dealTime > kCloseStep) {
        m_dealTime = 0.0f;
        table.SoundCardClick();
        // Both rows go face down for a moment; this hides the change from dealt to sorted order,
        // which TableTurnFlow::DealEnded makes once this update has returned true.
        DrawAll(lista, CARD_POSTURE::INVERTED);
        DrawAll(listb, CARD_POSTURE::INVERTED);
        State = ANI_OK;
      }
      return false;
    case ANI_OK:
      if (m_dealTime > kOkStep) {
        m_dealTime = 0.0f;
        State = ANI_NONE;
        return true;
      }
      return false;
    default:
      return false;
  }
}

bool CardAnimate::ReOpenUpdate(std::span<CardObj* const> lista, float delta,
                               ICardClickSound& table) {
  m_dealTime += delta;
  switch (State) {
    case ANI_REOPEN:
      m_dealTime = 0.0f;
      table.SoundCardClick();
      for (CardObj* card : lista) {
        // Only cards lying face down are raised; the others keep their posture until the whole row
        // is turned over in the next state.
        if (card != nullptr && card->getPosture() == CARD_POSTURE::INVERTED) {
          card->SetCard(CARD_POSTURE::STAND, card->GetCard());
        }
      }
      State = ANI_RECLOSE;
      return false;
    case ANI_RECLOSE:
      if (m_dealTime > kCloseStep) {
        m_dealTime = 0.0f;
        table.SoundCardClick();
        DrawAll(lista, CARD_POSTURE::INVERTED);
        State = ANI_REOK;
      }
      return false;
    case ANI_REOK:
      if (m_dealTime > kOkStep) {
        m_dealTime = 0.0f;
        // ANI_NONE makes further calls return false, so the caller sees the end exactly once.
        State = ANI_NONE;
        return true;
      }
      return false;
    default:
      return false;
  }
}

}  // namespace mj
