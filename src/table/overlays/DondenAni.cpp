/*
 * Plays the exchange as a small state machine driven by Update. Show makes the two rows of cards
 * if needed, lays them out and sets Status to MOVE; Step then runs once per frame until head A
 * passes the right edge, which sets END, and the following Update turns END into OK for whoever
 * polls isOK. Close hides the overlay but leaves Status alone, so after a finished run isOK stays
 * true until the next Show.
 */
#include "table/overlays/DondenAni.h"

#include "app/GameDataManager.h"
#include "engine/SceneObject.h"
#include "engine/Time.h"
#include "engine/World.h"
#include "table/overlays/CardObj.h"
#include "table/overlays/CardPosture.h"

namespace mj {

void DondenAni::OnCloned(const CloneMap& map) {
  backImg = map.Map(backImg);
  for (Row* row : {&cardAList, &cardBList}) {
    for (CardObj*& card : *row) {
      card = card != nullptr ? map.MapAs(card) : nullptr;
    }
  }
}

void DondenAni::Awake() { CreateCards(); }

void DondenAni::CreateCards() {
  // created_ keeps Awake and Show from making the cards twice; with no template the rows stay null
  // and the first Step ends the run.
  if (created_ || gCardObj == nullptr) {
    return;
  }
  created_ = true;
  auto make = [this](Vector3 at) -> CardObj* {
    SceneObject& copy = world().Instantiate(*gCardObj, &object());
    auto* card = copy.GetComponent<CardObj>();
    if (card == nullptr) {
      // A copy without a CardObj leaves null in its slot, which the loops over the rows skip.
      world().Destroy(copy);
      return nullptr;
    }
    copy.SetLocalScale(Vector3::One());
    copy.SetLocalPosition(at);
    card->SetColor(GameDataManager::m_CardColor);
    card->SetSortOrder(kCardSortOrder);
    card->SetCardValue(0);
    card->SetCard(CARD_POSTURE::INVERTED, 0);
    copy.SetActive(false);
    return card;
  };
  for (int i = 0; i < kRowSize; ++i) {
    cardAList[static_cast<std::size_t>(i)] = make(OwnRow(i));
    cardBList[static_cast<std::size_t>(i)] = make(OpponentRow(i));
  }
}

void DondenAni::PutOnRows(const Row& own, const Row& opponent) {
  for (int i = 0; i < kRowSize; ++i) {
    const auto k = static_cast<std::size_t>(i);
    if (own[k] != nullptr) {
      own[k]->object().SetLocalPosition(OwnRow(i));
    }
    if (opponent[k] != nullptr) {
      opponent[k]->object().SetLocalPosition(OpponentRow(i));
    }
  }
}

void DondenAni::ShowCards(bool on) {
  for (const Row* row : {&cardAList, &cardBList}) {
    for (CardObj* card : *row) {
      if (card != nullptr) {
        card->object().SetActive(on);
      }
    }
  }
}

void DondenAni::Show() {
  // An overlay that was never shown has not made its cards yet.
  CreateCards();
  if (backImg != nullptr) {
    backImg->SetLocalPosition(kBackShown);
  }
  PutOnRows(cardAList, cardBList);
  ShowCards(true);
  object().SetActive(true);
  DondenMoveState = 0;
  time = 0.0f;
  Status = MOVE;
  SetUpdating(true);
}

void DondenAni::Close() {
  if (backImg != nullptr) {
    backImg->SetLocalPosition(kBackAway);
  }
  ShowCards(false);
  object().SetActive(false);
  SetUpdating(false);
}

void DondenAni::Update() {
  if (Status != MOVE && Status != END) {
    SetUpdating(false);
    return;
  }
  // Not reset between steps: after the first one every frame steps.
  time += Component::time().deltaTime();
  if (!(time > kFirstStep)) {
    return;
  }
  if (Status == MOVE) {
    Step();
  } else {
    Status = OK;
    SetUpdating(false);
  }
}

void DondenAni::Step() {
  CardObj* headA = cardAList[0];
  CardObj* headB = cardBList[0];
  // A missing head must still lead to END, or a caller polling isOK would wait forever.
  if (headA == nullptr || headB == nullptr) {
    Status = END;
    return;
  }
  // Each train follows its head.
  for (const Row* row : {&cardAList, &cardBList}) {
    // From the tail forwards, so each card takes the place its neighbour held before this step;
    // from the front, the whole train would collapse onto one spot.
    for (int k = kRowSize - 1; k >= 1; --k) {
      CardObj* card = (*row)[static_cast<std::size_t>(k)];
      const CardObj* ahead = (*row)[static_cast<std::size_t>(k - 1)];
      if (card != nullptr && ahead != nullptr) {
        card->object().SetLocalPosition(ahead->object().localPosition());
      }
    }
  }
  SceneObject& a = headA->object();
  SceneObject& b = headB->object();
  Vector3 pa = a.localPosition();
  Vector3 pb = b.localPosition();
  if (DondenMoveState == 0) {
    pa.y += kRise;
    pb.y -= kRise;
    // Only head A is tested because B mirrors it: from -3.5, fifteen rises of 0.7 reach 7.0, past
    // 6.9.
    if (pa.y >= _sceneheight) {
      // Off the top and the bottom: the heads come back in along the other row.
      pa.y = kOpponentRowY;
      pb.y = kOwnRowY;
      DondenMoveState = 1;
    }
    a.SetLocalPosition(pa);
    b.SetLocalPosition(pb);
    return;
  }
  pa.x += m_CardImageWidth;
  pb.x -= m_CardImageWidth;
  a.SetLocalPosition(pa);
  b.SetLocalPosition(pb);
  // From -4.4, fourteen steps of 0.65 bring head A to 4.7, past 4.4; PutOnRows removes the
  // overshoot and leaves each train in the other's row.
  if (pa.x >= kRowEdge) {
    PutOnRows(cardBList, cardAList);
    Status = END;
  }
}

}  // namespace mj
