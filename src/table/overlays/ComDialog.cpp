/*
 * Runs the panel that offers the player the moves open to them: a row of action buttons, or the
 * variants of one move with their cards drawn on the buttons. The Show overloads all go through
 * Open, which activates the panel, creates the cards on first use and hides the buttons, so an
 * overload reveals just what it needs. The cards are made once and reused, with ShowCard changing
 * their faces.
 */
#include "table/overlays/ComDialog.h"

#include <algorithm>
#include <vector>

#include "app/GameDataManager.h"
#include "engine/Button.h"
#include "engine/Debug.h"
#include "engine/Renderer.h"
#include "engine/SceneObject.h"
#include "engine/World.h"
#include "table/overlays/CardObj.h"

namespace mj {
namespace {

// A button that is shown but not offered is drawn in greys, so the player sees it cannot be
// pressed; opaque, so that nothing of the table shows through it.
constexpr Color kNotOfferedFace{0.22f, 0.25f, 0.25f, 1.0f};
constexpr Color kNotOfferedCaption{0.52f, 0.55f, 0.55f, 1.0f};

}  // namespace

// Stores pointers only. The cards on the variant buttons do not exist until EnsureCreated runs at
// the first Open.
ComDialog::ComDialog(const Parts& parts)
    : m_changeMes(parts.changeMes),
      m_eatBtn(parts.eatBtn),
      m_pongBtn(parts.pongBtn),
      m_gangBtn(parts.gangBtn),
      m_tingBtn(parts.tingBtn),
      m_huBtn(parts.huBtn),
      m_eat1Btn(parts.eatVariants[0]),
      m_eat2Btn(parts.eatVariants[1]),
      m_eat3Btn(parts.eatVariants[2]),
      gCardObj(parts.cardObj),
      m_gang1Btn(parts.gangVariants[0]),
      m_gang2Btn(parts.gangVariants[1]),
      m_gang3Btn(parts.gangVariants[2]),
      m_gang4Btn(parts.gangVariants[3]) {}

void ComDialog::OnCloned(const CloneMap& map) {
  m_changeMes = map.Map(m_changeMes);
  for (Button** b : {&m_eatBtn, &m_pongBtn, &m_gangBtn, &m_tingBtn, &m_huBtn, &m_eat1Btn,
                     &m_eat2Btn, &m_eat3Btn, &m_gang1Btn, &m_gang2Btn, &m_gang3Btn, &m_gang4Btn}) {
    *b = map.MapAs(*b);
  }
  // The cards are mapped as well, since a panel copied after its first opening already has them
  // and must not draw on the source's cards.
  for (CardObj*& card : m_EatCardList) {
    card = map.MapAs(card);
  }
  for (CardObj*& card : m_GangCardList) {
    card = map.MapAs(card);
  }
}

void ComDialog::EnsureCreated() {
  // Runs once per panel; a second pass would put another set of cards on the buttons.
  if (created_) {
    return;
  }
  created_ = true;
  SetShown(m_changeMes, false);
  for (Button* b : actionButtons()) {
    SetShown(b, false);
  }
  const std::array<Button*, kEatVariants> eat = eatButtons();
  for (std::size_t j = 0; j < kEatVariants; ++j) {
    for (std::size_t k = 0; k < kCardsPerEat; ++k) {
      // Centres the cards on the button: k = 0, 1 and 2 give minus one spacing, 0 and plus one
      // spacing.
      const float x = kEatCardSpacing * (static_cast<float>(k) - 1.0f);
      SceneObject* parent = eat[j] != nullptr ? &eat[j]->object() : nullptr;
      // Button j owns the run of slots that starts at kCardsPerEat * j; Show reads the cards back
      // with the same formula. A missing button leaves null slots, which ShowCard skips.
      m_EatCardList[kCardsPerEat * j + k] =
          CardInit(CARD_POSTURE::INVERTED, {x, 0.0f, kCardDepth}, parent);
    }
  }
  const std::array<Button*, kGangVariants> gang = gangButtons();
  for (std::size_t i = 0; i < kGangVariants; ++i) {
    SceneObject* parent = gang[i] != nullptr ? &gang[i]->object() : nullptr;
    m_GangCardList[i] = CardInit(CARD_POSTURE::INVERTED, {0.0f, 0.0f, kCardDepth}, parent);
  }
}

CardObj* ComDialog::CardInit(CARD_POSTURE posture, Vector3 position, SceneObject* parent) {
  if (gCardObj == nullptr || parent == nullptr) {
    return nullptr;
  }
  SceneObject& copy = world().Instantiate(*gCardObj, parent);
  auto* card = copy.GetComponent<CardObj>();
  if (card == nullptr) {
    Debug::Log("ComDialog: the card template holds no card object");
    // Without a CardObj the copy is of no use, so it is removed instead of staying on the button
    // as a stray child.
    world().Destroy(copy);
    return nullptr;
  }
  copy.SetLocalScale(kCardScale);
  copy.SetLocalPosition(position);
  // Starts as a hidden back. Tint and order are set just once, here, because CardObj puts them
  // back whenever ShowCard changes the picture.
  card->SetCard(posture, 0);
  card->SetColor(GameDataManager::m_CardColor);
  card->SetSortOrder(kCardSortOrder);
  copy.SetActive(false);
  return card;
}

void ComDialog::SetShown(SceneObject* object, bool on) {
  if (object != nullptr) {
    object->SetActive(on);
  }
}

void ComDialog::SetShown(Button* button, bool on) {
  if (button != nullptr) {
    button->object().SetActive(on);
  }
}

void ComDialog::SetOffered(Button* button, bool offered) {
  if (button == nullptr) {
    return;
  }
  button->SetInteractable(offered);
  std::vector<Renderer*> parts;
  // Collects the renderers below the button too, so that its caption changes along with its face.
  button->object().GetComponentsInChildren(parts, true);
  for (Renderer* r : parts) {
    // Colours are written in both cases, so a button greyed by an earlier call gets its normal
    // look back when the move is offered again.
    if (r->drawKind() == DrawKind::Text) {
      r->SetColor(offered ? Color::White() : kNotOfferedCaption);
    } else {
      r->SetColor(offered ? kActionColor : kNotOfferedFace);
    }
  }
}

void ComDialog::ShowCard(CardObj* card, std::uint8_t code) {
  if (card == nullptr) {
    return;
  }
  // SetCard draws a code without remembering it, so the code is stored separately to keep GetCard
  // in step with the picture.
  card->SetCardValue(code);
  card->SetCard(CARD_POSTURE::INVERTED, card->GetCard());
  card->object().SetActive(true);
}

void ComDialog::HideButtons() {
  for (Button* b : actionButtons()) {
    SetShown(b, false);
  }
  // Hiding a variant button hides the cards on it, as they are its children; the cards' own active
  // flags stay as they were.
  for (Button* b : eatButtons()) {
    SetShown(b, false);
  }
  for (Button* b : gangButtons()) {
    SetShown(b, false);
  }
}

void ComDialog::Open() {
  object().SetActive(true);
  // Has to come before the Show overloads fill any cards, as the slots get their cards here.
  EnsureCreated();
  HideButtons();
}

// HideButtons leaves the change message alone, which is why the other overloads switch it off
// themselves.
void ComDialog::Show(CMD cmd) {
  Open();
  if (cmd == CMD::CHANGE) {
    SetShown(m_changeMes, true);
  }
}

void ComDialog::Show(bool e, bool p, bool g, bool t, bool h) {
  Open();
  SetShown(m_changeMes, false);
  const std::array<Button*, 5> buttons = actionButtons();
  // Must follow the order of actionButtons, since the two arrays are matched by index.
  const std::array<bool, 5> offered{e, p, g, t, h};
  for (std::size_t i = 0; i < buttons.size(); ++i) {
    // The whole row appears whatever is on offer; moves that are not open stay visible but greyed
    // and without response, so the buttons keep their places.
    SetShown(buttons[i], true);
    SetOffered(buttons[i], offered[i]);
  }
}

void ComDialog::Show(std::span<const std::uint8_t> eatlist, std::uint8_t eat, std::uint8_t cnt) {
  Open();
  SetShown(m_changeMes, false);
  // More variants than buttons, or than pairs in the list, would read past either.
  const std::size_t n = std::min({std::size_t{cnt}, kEatVariants, eatlist.size() / 2});
  const std::array<Button*, kEatVariants> buttons = eatButtons();
  for (std::size_t j = 0; j < n; ++j) {
    // The list holds two cards per variant and eat completes them. With eatlist {3, 4, 4, 6}, eat
    // = 5 and cnt = 2, the trios are 3 4 5 and, after sorting, 4 5 6.
    std::array<std::uint8_t, kCardsPerEat> trio{eatlist[2 * j], eatlist[2 * j + 1], eat};
    std::sort(trio.begin(), trio.end());
    SetShown(buttons[j], true);
    for (std::size_t k = 0; k < kCardsPerEat; ++k) {
      ShowCard(m_EatCardList[kCardsPerEat * j + k], trio[k]);
    }
  }
}

void ComDialog::Show(std::span<const std::uint8_t> ganglist, std::uint8_t cnt) {
  Open();
  SetShown(m_changeMes, false);
  // One code per variant here, so the list's full length is the limit, not half of it as for the
  // eat pairs. A count of zero opens the panel without buttons.
  const std::size_t n = std::min({std::size_t{cnt}, kGangVariants, ganglist.size()});
  const std::array<Button*, kGangVariants> buttons = gangButtons();
  for (std::size_t i = 0; i < n; ++i) {
    SetShown(buttons[i], true);
    ShowCard(m_GangCardList[i], ganglist[i]);
  }
}

}  // namespace mj
