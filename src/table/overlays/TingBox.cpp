/*
 * Shows a centred row of cards with a message, holds it, then fades it out and hides it. Show
 * fills the cards and sets State to kHolding; Update then moves it through kFading to kHidden and
 * turns itself off. The card objects are copied from the template once and reused by later calls.
 * Panel and cards share one fade colour, the message and its strip another.
 */
#include "table/overlays/TingBox.h"

#include <algorithm>

#include "app/GameDataManager.h"
#include "engine/Debug.h"
#include "engine/Image.h"
#include "engine/SceneObject.h"
#include "engine/TextLabel.h"
#include "engine/Time.h"
#include "engine/World.h"
#include "table/overlays/CardObj.h"
#include "table/overlays/CardPosture.h"

namespace mj {

void TingBox::OnCloned(const CloneMap& map) {
  m_Message = map.Map(m_Message);
  for (CardObj*& card : CardList) {
    card = map.MapAs(card);
  }
  panel_ = nullptr;
  label_ = nullptr;
  strip_ = nullptr;
}

Vector2 TingBox::panelSize() const {
  // Before creation panel_ is still null, so the Image is looked up on the object.
  const auto* panel = panel_ != nullptr ? panel_ : object().GetComponent<Image>();
  return panel != nullptr ? panel->size() : Vector2{};
}

void TingBox::EnsureCreated() {
  if (created_) {
    return;
  }
  // Set before anything else, so that when Show creates the box and then activates it, a later
  // Awake returns early instead of hiding it again.
  created_ = true;
  panel_ = object().GetComponent<Image>();
  label_ = m_Message != nullptr ? m_Message->GetComponent<TextLabel>() : nullptr;
  strip_ = m_Message != nullptr ? m_Message->GetComponent<Image>() : nullptr;
  if (strip_ != nullptr) stripColor_ = strip_->color();
  object().SetActive(false);
  if (gCardObj == nullptr) {
    Debug::Log("TingBox: no card template");
    return;
  }
  for (CardObj*& slot : CardList) {
    SceneObject& copy = world().Instantiate(*gCardObj, &object());
    slot = copy.GetComponent<CardObj>();
    if (slot == nullptr) {
      Debug::Log("TingBox: the card template holds no card object");
      world().Destroy(copy);
      // The slot stays null, which is why the loops over CardList test each entry.
      continue;
    }
    copy.SetLocalScale(kCardScale);
    copy.SetLocalPosition({0.0f, 0.0f, kCardDepth});
    slot->SetCard(CARD_POSTURE::INVERTED, 0);
    slot->SetColor(GameDataManager::m_CardColor);
    slot->SetSortOrder(kCardSortOrder);
    copy.SetActive(false);
  }
}

void TingBox::Show(std::uint8_t cnt, std::span<const std::uint8_t> list) {
  if (cnt == 0 || cnt > kCards) {
    return;
  }
  // A list shorter than its count shows what it holds rather than reading past its end.
  const std::size_t n = std::min<std::size_t>(cnt, list.size());
  if (n == 0) {
    return;
  }
  EnsureCreated();
  const float count = static_cast<float>(n);
  if (panel_ != nullptr) {
    // Three cards give a width of 3 * 50 + 20 = 170.
    panel_->SetSize({count * kCardPitch + kPanelMargin, kPanelHeight});
  }
  time = 0.0f;
  State = kHolding;
  alpha = Color::White();
  mes_color = kMessageColor;
  object().SetActive(true);
  // Cards left from a longer earlier list would otherwise stay visible beside the new ones.
  for (CardObj* card : CardList) {
    if (card != nullptr) {
      card->object().SetActive(false);
    }
  }
  for (std::size_t i = 0; i < n; ++i) {
    CardObj* card = CardList[i];
    if (card == nullptr) {
      continue;
    }
    card->SetCardValue(list[i]);
    card->SetCard(CARD_POSTURE::INVERTED, card->GetCard());
    // Centred on the box, one pitch between card centres.
    const float x =
        kCardPitch / 2.0f - count * (kCardPitch / 2.0f) + static_cast<float>(i) * kCardPitch;
    card->object().SetLocalPosition({x, 0.0f, kCardDepth});
    card->SetAlpha(alpha.a);
    card->object().SetActive(true);
  }
  ColorPanelAndMessage();
  SetUpdating(true);
}

void TingBox::ApplyColors() {
  for (CardObj* card : CardList) {
    if (card != nullptr) {
      card->SetAlpha(alpha.a);
    }
  }
  ColorPanelAndMessage();
}

void TingBox::ColorPanelAndMessage() {
  if (panel_ != nullptr) {
    panel_->SetColor(alpha);
  }
  if (label_ != nullptr) {
    label_->SetColor(mes_color);
  }
  // The strip fades with the words it sits under.
  if (strip_ != nullptr) {
    // Scaled from the stored colour, not the current one, so repeated steps don't compound: a
    // strip alpha of 0.8 at message alpha 0.5 gives 0.4.
    strip_->SetColor(stripColor_.WithAlpha(stripColor_.a * mes_color.a));
  }
}

void TingBox::Update() {
  switch (State) {
    case kHolding:
      // Qualified because the member time hides the inherited function.
      time += Component::time().deltaTime();
      if (time > kHoldTime) {
        time = 0.0f;
        State = kFading;
      }
      break;
    case kFading:
      time += Component::time().deltaTime();
      if (time > kFadeStepTime) {
        // The excess is dropped, so a slow frame makes one fade step and never several.
        time = 0.0f;
        alpha.a -= kFadeStep;
        mes_color.a -= kFadeStep;
        if (alpha.a < 0.0f) {
          State = kHidden;
          SetUpdating(false);
          object().SetActive(false);
        } else {
          ApplyColors();
        }
      }
      break;
    default:
      SetUpdating(false);
      break;
  }
}

}  // namespace mj
