/*
 * Makes the table's cards once from a template, then only recodes, turns, moves or hides them to
 * match the hand models passed in. Operations that change cards run EnsureCreated first and do
 * nothing if the cards could not be made. A card object holds its code apart from the face drawn,
 * so a card shown as a back still knows what it is, and CloseEGap relies on that. Discard counts
 * live in the models' PoolAddidx, which the add and take-off operations change together with the
 * card objects.
 */
#include "table/TableLayout.h"

#include <algorithm>
#include <string>

#include "app/GameDataManager.h"
#include "engine/Debug.h"
#include "engine/SceneObject.h"
#include "engine/SpriteRenderer.h"
#include "engine/World.h"
#include "rules/MJ13TwoClient.h"
#include "rules/PackedMelds.h"
#include "table/IDiscardSounds.h"
#include "table/overlays/CardObj.h"

namespace mj {
namespace {

constexpr Color Rgba8(int r, int g, int b, int a) {
  return {static_cast<float>(r) / 255.0f, static_cast<float>(g) / 255.0f,
          static_cast<float>(b) / 255.0f, static_cast<float>(a) / 255.0f};
}

// Melds: the claimed card lies sideways beside the row on the side of the table's middle, on
// either side of the table; the top edge stays clear for the rolling message.
constexpr float kMyMeldSideY = -2.7f;
constexpr float kMyMeldSideZ = -8.0f;
constexpr float kEMeldSideY = 2.75f;
constexpr float kEMeldSideZ = 8.0f;
constexpr float kEMeldZ = 10.0f;
constexpr float kSideShift = 0.23f;
constexpr float kSetStep = 1.3f;    // a chow or a pong: two card widths
constexpr float kKongStep = 1.95f;  // a kong: three

// Discard rows: the opponent's two rows of 10 run right to left; this player's first row holds 9.
constexpr std::size_t kERowLength = 10;
// The second row takes the remaining 11 of the 20 cards.
constexpr std::size_t kMyRowLength = 9;
constexpr float kESeaX = 4.4f;
constexpr float kESeaY[2] = {1.1f, 1.9f};
constexpr float kESeaZ[2] = {3.0f, 5.0f};
constexpr float kMySeaX = -4.4f;
constexpr float kMySeaY[2] = {-1.2f, -2.0f};
constexpr float kMySeaZ[2] = {-2.0f, -4.0f};

// The treasure row starts off to the right; the deal slides it in.
constexpr std::size_t kTreasureRowLength = 5;
constexpr float kTreasureX = 7.8f;
constexpr float kTreasureY[2] = {0.1477903f, -0.05f};
constexpr float kTreasureZ[2] = {0.0f, 2.0f};

float Step(std::size_t i) { return TableLayout::m_CardImageWidth * static_cast<float>(i); }

// Only y changes, so a card raised or lowered keeps its column and depth.
void SetHeight(CardObj& card, float y) {
  Vector3 p = card.object().localPosition();
  p.y = y;
  card.object().SetLocalPosition(p);
}

// Gives the card code and shows it in posture, or hides it when code is 0.
void DrawOrHide(CardObj& card, CARD_POSTURE posture, std::uint8_t code, std::uint8_t drawn) {
  // The code is stored even when it is 0, so a hidden card never keeps an old one. Visibility
  // follows code and not drawn: a closed hand passes a real code with drawn 0 and gets a visible
  // back.
  card.SetCardValue(code);
  if (code != 0) {
    card.SetCard(posture, drawn);
    card.object().SetActive(true);
  } else {
    card.object().SetActive(false);
  }
}

// A meld element: code kept, drawn (drawn is 0 for a back), placed and shown.
void PlaceMeld(CardObj& card, CARD_POSTURE posture, std::uint8_t code, std::uint8_t drawn,
               Vector3 at) {
  // The code and the face are separate here too: a concealed kong's back keeps its real code.
  card.SetCardValue(code);
  card.SetCard(posture, drawn);
  card.object().SetLocalPosition(at);
  card.object().SetActive(true);
}

void FaceUpAndShow(CardObj& card, std::uint8_t code) {
  card.SetCardValue(code);
  card.SetCard(CARD_POSTURE::INVERTED, code);
  card.object().SetActive(true);
}

}  // namespace

TableLayout::BackColors TableLayout::BackgroundColors(bool bigMunkun) {
  if (bigMunkun) {
    return {Rgba8(0, 137, 193, 255), Rgba8(105, 23, 18, 255)};
  }
  return {Rgba8(0, 204, 196, 255), Rgba8(152, 8, 0, 255)};
}

Color TableLayout::CardTint(bool bigMunkun) {
  return bigMunkun ? Color{0.73f, 0.94f, 0.0f, 1.0f} : Color{0.81f, 0.45f, 0.25f, 1.0f};
}

// Points the copy at its own card objects instead of the source's. Cards may still be null if the
// layout is copied before creation, so null stays null. The lists are grouped by length because
// each loop needs arrays of one type.
void TableLayout::OnCloned(const CloneMap& map) {
  back_ = back_ != nullptr ? map.MapAs(back_) : nullptr;
  auto remap = [&map](CardObj*& card) { card = card != nullptr ? map.MapAs(card) : nullptr; };
  for (auto* list : {&m_CardEList, &m_CardList}) {
    std::for_each(list->begin(), list->end(), remap);
  }
  for (auto* list : {&m_EatECard, &m_EatCard}) {
    std::for_each(list->begin(), list->end(), remap);
  }
  for (auto* list : {&m_SeaECard, &m_SeaCard}) {
    std::for_each(list->begin(), list->end(), remap);
  }
  std::for_each(m_TreasureCard.begin(), m_TreasureCard.end(), remap);
  remap(m_HandECard);
  remap(m_HandCard);
}

CardObj* TableLayout::CardInit(CARD_POSTURE posture, Vector3 position, bool shown) {
  SceneObject& copy = world().Instantiate(*gCardObj, &object());
  // Scale and position are set after the copy is placed under this object, so both are relative to
  // it.
  copy.SetLocalScale(Vector3::One());
  copy.SetLocalPosition(position);
  auto* card = copy.GetComponent<CardObj>();
  // Face 0 is the back; every card starts that way until a redraw or a turn gives it a face.
  card->SetCard(posture, 0);
  card->SetColor(GameDataManager::m_CardColor);
  copy.SetActive(shown);
  return card;
}

void TableLayout::EnsureCreated() {
  if (created_) {
    return;
  }
  // Set before the work, so a failed creation is not tried again on every operation. Success is
  // recorded separately in complete_.
  created_ = true;
  if (back_ != nullptr) {
    // The table kind is read only here; a later change of g_BigMunkun does not recolour the
    // background.
    const BackColors colors = BackgroundColors(GameDataManager::g_BigMunkun);
    back_->SetMaterialColor("_Color", colors.color);
    back_->SetMaterialColor("_Color2", colors.color2);
  }
  // Checking the template once here is what lets CardInit use the component of each copy without a
  // test.
  if (gCardObj == nullptr || gCardObj->GetComponent<CardObj>() == nullptr) {
    Debug::Log("TableLayout: no card template with a card object");
    return;
  }
  using enum CARD_POSTURE;
  // The opponent's slots run right to left: slot 12 stands at 4.4 - 12 * 0.65 = -3.4, leaving a
  // gap before the drawn card at -4.3.
  for (std::size_t i = 0; i < kHandSlots; ++i) {
    m_CardEList[i] = CardInit(INVERTED, {kERightX - Step(i), kERestY, kEHandZ}, false);
  }
  m_HandECard = CardInit(STAND, {kEDrawnX, kERestY, kEHandZ}, false);
  // Meld cards share one starting spot because ReSizeEEGP places each of them when it is needed.
  for (CardObj*& card : m_EatECard) {
    card = CardInit(INVERTED, {kERightX, kERestY, kEHandZ}, false);
  }
  // Card 13, for example, falls in row 1, column 3: x = 4.4 - 3 * 0.65 = 2.45, y = 1.9.
  for (std::size_t i = 0; i < kSeaCards; ++i) {
    const std::size_t row = i / kERowLength;
    m_SeaECard[i] =
        CardInit(INVERTED, {kESeaX - Step(i % kERowLength), kESeaY[row], kESeaZ[row]}, false);
  }
  // Unlike the other cards, the treasures are visible from the start, as backs.
  for (std::size_t i = 0; i < kTreasureCards; ++i) {
    const std::size_t row = i / kTreasureRowLength;
    m_TreasureCard[i] = CardInit(
        INVERTED, {kTreasureX + Step(i % kTreasureRowLength), kTreasureY[row], kTreasureZ[row]},
        true);
  }
  // The uneven rows rule out a plain division: card 8 ends the first row at column 8, and card 9
  // starts the second at column 0.
  for (std::size_t i = 0; i < kSeaCards; ++i) {
    const std::size_t row = i < kMyRowLength ? 0 : 1;
    const std::size_t column = i < kMyRowLength ? i : i - kMyRowLength;
    m_SeaCard[i] = CardInit(INVERTED, {kMySeaX + Step(column), kMySeaY[row], kMySeaZ[row]}, false);
  }
  for (std::size_t i = 0; i < kHandSlots; ++i) {
    m_CardList[i] = CardInit(INVERTED, {kMyLeftX + Step(i), kMyRestY, kMyHandZ}, false);
  }
  for (CardObj*& card : m_EatCard) {
    card = CardInit(INVERTED, {kMyLeftX, kMyRestY, kMyHandZ}, false);
  }
  m_HandCard = CardInit(STAND, {kMyDrawnX, kMyRestY, kMyHandZ}, false);
  // Set only when every card pointer is filled, so the operations that test it can use the
  // pointers unchecked.
  complete_ = true;
}

void TableLayout::ReSizeMyCard(const MJ13TwoClient& me, CARD_POSTURE pos) {
  EnsureCreated();
  if (!complete_) {
    return;
  }
  // Height is reset even for a card about to be hidden, so a redraw also undoes any raised
  // selection.
  SetHeight(*m_HandCard, kMyRestY);
  DrawOrHide(*m_HandCard, pos, me.PickCard, me.PickCard);
  for (std::size_t i = 0; i < kHandSlots; ++i) {
    DrawOrHide(*m_CardList[i], pos, me.HandCards[i], me.HandCards[i]);
    SetHeight(*m_CardList[i], kMyRestY);
  }
}

void TableLayout::ReSizeECard(const MJ13TwoClient& opponent, CARD_POSTURE pos, bool close) {
  EnsureCreated();
  if (!complete_) {
    return;
  }
  // Closing changes only the face. The real code still goes to the card and still decides whether
  // the slot is shown, so empty slots stay hidden in a closed hand.
  const auto shown = [close](std::uint8_t code) { return close ? std::uint8_t{0} : code; };
  SetHeight(*m_HandECard, kERestY);
  DrawOrHide(*m_HandECard, pos, opponent.PickCard, shown(opponent.PickCard));
  for (std::size_t i = 0; i < kHandSlots; ++i) {
    DrawOrHide(*m_CardEList[i], pos, opponent.HandCards[i], shown(opponent.HandCards[i]));
    SetHeight(*m_CardEList[i], kERestY);
  }
}

void TableLayout::ReSizeMyEGP(const MJ13TwoClient& me) {
  EnsureCreated();
  if (!complete_) {
    return;
  }
  // All meld cards are hidden first, because the walk below touches only those in use and an
  // earlier redraw may have shown others.
  for (CardObj* card : m_EatCard) {
    card->object().SetActive(false);
  }
  using enum CARD_POSTURE;
  // x is the left edge of the next meld and grows by the width of each one laid. A pong followed
  // by a kong start at -4.4 and -3.1, and a third meld would start at -1.15.
  float x = kMyLeftX;
  // The walk stays within the 16 meld cards, and so within the 16 objects.
  for (const PackedMelds::Meld& meld : PackedMelds(me)) {
    // The meld's offset in EPGCards is also its offset among the card objects, so the two arrays
    // stay in step.
    const std::size_t k = meld.at;
    const std::uint8_t kind = meld.kind;
    if (!meld.IsKong()) {
      PlaceMeld(*m_EatCard[k], HORIZONTAL, me.EPGCards[k], me.EPGCards[k],
                {x + kSideShift, kMyMeldSideY, kMyMeldSideZ});
      PlaceMeld(*m_EatCard[k + 1], INVERTED, me.EPGCards[k + 1], me.EPGCards[k + 1],
                {x, kMyRestY, kMyHandZ});
      PlaceMeld(*m_EatCard[k + 2], INVERTED, me.EPGCards[k + 2], me.EPGCards[k + 2],
                {x + m_CardImageWidth, kMyRestY, kMyHandZ});
      x += kSetStep;
    } else {
      // The four cards of a kong are alike, so the first entry supplies the code for all of them.
      // A concealed one is marked by drawing its third card as a back.
      const std::uint8_t v = me.EPGCards[k];
      const std::uint8_t third = kind == MJ13TwoClient::CONCEALED_KONG ? 0 : v;
      PlaceMeld(*m_EatCard[k], HORIZONTAL, v, v, {x + kSideShift, kMyMeldSideY, kMyMeldSideZ});
      PlaceMeld(*m_EatCard[k + 1], INVERTED, v, v, {x, kMyRestY, kMyHandZ});
      PlaceMeld(*m_EatCard[k + 2], INVERTED, v, third, {x + m_CardImageWidth, kMyRestY, kMyHandZ});
      PlaceMeld(*m_EatCard[k + 3], INVERTED, v, v, {x + kSetStep, kMyRestY, kMyHandZ});
      x += kKongStep;
    }
  }
}

void TableLayout::ReSizeEEGP(const MJ13TwoClient& opponent, bool gangshow) {
  EnsureCreated();
  if (!complete_) {
    return;
  }
  for (CardObj* card : m_EatECard) {
    card->object().SetActive(false);
  }
  using enum CARD_POSTURE;
  // The mirror of ReSizeMyEGP: melds start at the right edge and x shrinks with each.
  float x = kERightX;
  for (const PackedMelds::Meld& meld : PackedMelds(opponent)) {
    const std::size_t k = meld.at;
    const std::uint8_t kind = meld.kind;
    if (!meld.IsKong()) {
      PlaceMeld(*m_EatECard[k], HORIZONTAL, opponent.EPGCards[k], opponent.EPGCards[k],
                {x - kSideShift, kEMeldSideY, kEMeldSideZ});
      PlaceMeld(*m_EatECard[k + 1], INVERTED, opponent.EPGCards[k + 1], opponent.EPGCards[k + 1],
                {x, kERestY, kEMeldZ});
      PlaceMeld(*m_EatECard[k + 2], INVERTED, opponent.EPGCards[k + 2], opponent.EPGCards[k + 2],
                {x - m_CardImageWidth, kERestY, kEMeldZ});
      x -= kSetStep;
    } else {
      const std::uint8_t v = opponent.EPGCards[k];
      const bool exposed = kind == MJ13TwoClient::EXPOSED_KONG;
      // The condition covers both tests: the face is shown if gangshow is set or the kong is
      // exposed. A concealed kong is four backs without gangshow, and three faces and a back with
      // it.
      const std::uint8_t face = gangshow || exposed ? v : 0;
      // The third card of a concealed kong stays a back even when the others are shown.
      const std::uint8_t third = exposed ? v : 0;
      PlaceMeld(*m_EatECard[k], HORIZONTAL, v, face, {x - kSideShift, kEMeldSideY, kEMeldSideZ});
      PlaceMeld(*m_EatECard[k + 1], INVERTED, v, face, {x, kERestY, kEMeldZ});
      PlaceMeld(*m_EatECard[k + 2], INVERTED, v, third, {x - m_CardImageWidth, kERestY, kEMeldZ});
      PlaceMeld(*m_EatECard[k + 3], INVERTED, v, face, {x - kSetStep, kERestY, kEMeldZ});
      x -= kKongStep;
    }
  }
}

void TableLayout::ReSizeAllSea(const MJ13TwoClient& me, const MJ13TwoClient& opponent) {
  EnsureCreated();
  if (!complete_) {
    return;
  }
  // PoolCards alone decides what is shown, with 0 hiding a place. PoolAddidx is neither read nor
  // changed, so the caller must keep it in step with the array.
  for (std::size_t i = 0; i < kSeaCards; ++i) {
    DrawOrHide(*m_SeaCard[i], CARD_POSTURE::INVERTED, me.PoolCards[i], me.PoolCards[i]);
    DrawOrHide(*m_SeaECard[i], CARD_POSTURE::INVERTED, opponent.PoolCards[i],
               opponent.PoolCards[i]);
  }
}

void TableLayout::AddMySea(MJ13TwoClient& me, std::uint8_t card, IDiscardSounds& sounds) {
  EnsureCreated();
  // PoolAddidx is both the count and the next free index. Testing it before the sound keeps a
  // discard that finds the pool full silent as well as unseen.
  if (!complete_ || me.PoolAddidx >= kSeaCards) {
    return;
  }
  sounds.SoundCardOut();
  // Only the card object receives the code; PoolCards is not written, so a later ReSizeAllSea
  // shows this card only if the model has it by then.
  FaceUpAndShow(*m_SeaCard[me.PoolAddidx], card);
  ++me.PoolAddidx;
}

void TableLayout::AddESea(MJ13TwoClient& opponent, std::uint8_t card, IDiscardSounds& sounds) {
  EnsureCreated();
  if (!complete_ || opponent.PoolAddidx >= kSeaCards) {
    return;
  }
  // The opponent's discard is announced by its code, whereas this player's gets one sound for any
  // card.
  sounds.PlayCardSound(card);
  FaceUpAndShow(*m_SeaECard[opponent.PoolAddidx], card);
  ++opponent.PoolAddidx;
}

namespace {

// A count from a server record may stand beyond the pool; it still goes down, and only a card
// that exists is hidden.
void TakeLast(std::span<CardObj* const> pool, std::uint8_t& count) {
  // Without this test an empty count would wrap from 0 to 255.
  if (count == 0) {
    return;
  }
  // Lowering first turns the count into the last card's index: 20 becomes 19 and hides the final
  // card, while 25 becomes 24 and hides nothing.
  --count;
  if (count < pool.size()) {
    pool[count]->SetCardValue(0);
    pool[count]->object().SetActive(false);
  }
}

}  // namespace

void TableLayout::SubMySea(MJ13TwoClient& me) {
  EnsureCreated();
  if (complete_) {
    TakeLast(m_SeaCard, me.PoolAddidx);
  }
}

void TableLayout::SubESea(MJ13TwoClient& opponent) {
  EnsureCreated();
  if (complete_) {
    TakeLast(m_SeaECard, opponent.PoolAddidx);
  }
}

void TableLayout::TurnTreasure(std::size_t place, std::uint8_t code) {
  EnsureCreated();
  if (!complete_ || place >= kTreasureCards) {
    return;
  }
  FaceUpAndShow(*m_TreasureCard[place], code);
}

void TableLayout::TurnLowerTreasures(std::span<const std::uint8_t> lright) {
  EnsureCreated();
  if (!complete_) {
    return;
  }
  // Only the five lower places can be turned; a longer list is cut off and a shorter one leaves
  // the rest alone.
  const std::size_t n = std::min(lright.size(), kTreasureCards - kTreasureRowLength);
  for (std::size_t i = 0; i < n; ++i) {
    if (lright[i] == 0 || lright[i] == 10) {
      continue;
    }
    CardObj& card = *m_TreasureCard[kTreasureRowLength + i];
    FaceUpAndShow(card, lright[i]);
    SetHeight(card, kLowerTreasureY);
  }
}

void TableLayout::ShowEDrawnCard(std::uint8_t card, bool faceUp) {
  EnsureCreated();
  if (!complete_) {
    return;
  }
  // The code is kept even when the card is drawn as a back, because CloseEGap reads it from here
  // when it moves the card into the hand.
  m_HandECard->SetCardValue(card);
  if (faceUp) {
    m_HandECard->SetCard(CARD_POSTURE::INVERTED, card);
  } else {
    m_HandECard->SetCard(CARD_POSTURE::STAND, 0);
  }
  m_HandECard->object().SetActive(true);
}

void TableLayout::HideEDrawnCard() {
  EnsureCreated();
  if (complete_) {
    // Clearing the code matters as well as hiding: CloseEGap takes a code of 0 to mean there is no
    // drawn card to move.
    m_HandECard->SetCardValue(0);
    m_HandECard->object().SetActive(false);
  }
}

void TableLayout::HideESlot(std::size_t slot) {
  EnsureCreated();
  if (complete_ && slot < kHandSlots) {
    m_CardEList[slot]->SetCardValue(0);
    // The hidden slot is what CloseEGap later looks for when the opponent's hand is not known.
    m_CardEList[slot]->object().SetActive(false);
  }
}

// Call this after the discard has emptied its slot. One nonzero code is enough for the hand to
// count as known, and then the gap is found in the model. Otherwise it is found among the card
// objects.
void TableLayout::CloseEGap(const MJ13TwoClient& me, MJ13TwoClient& opponent) {
  EnsureCreated();
  if (!complete_) {
    return;
  }
  const auto& hand = opponent.HandCards;
  const bool known = std::any_of(hand.begin(), hand.end(), [](std::uint8_t c) { return c != 0; });
  if (known) {
    // The drawn card takes the emptied slot in the model; the redraw below places it. It is no
    // longer the drawn card, or the redraw would show it twice.
    const auto gap = std::find(opponent.HandCards.begin(), opponent.HandCards.end(), 0);
    if (gap != opponent.HandCards.end()) {
      *gap = opponent.PickCard;
      opponent.PickCard = 0;
    }
    HideEDrawnCard();
  } else {
    // Face down: the drawn card's object moves into the first hidden slot.
    const auto slot = std::find_if(m_CardEList.begin(), m_CardEList.end(),
                                   [](const CardObj* c) { return !c->object().activeSelf(); });
    if (slot != m_CardEList.end()) {
      // The search tests each slot's own flag, so a hidden parent does not make every slot look
      // free.
      const auto i = static_cast<std::size_t>(slot - m_CardEList.begin());
      const std::uint8_t drawn = m_HandECard->GetCard();
      // With a code, the drawn card moves over and its own object is hidden. With none, the slot
      // is simply shown again, with PickCard and the drawn card's object left as they are.
      if (drawn != 0) {
        if (opponent.EPGCardid != 0) {
          opponent.HandCards[i] = drawn;
        }
        opponent.PickCard = 0;
        (*slot)->SetCardValue(drawn);
        HideEDrawnCard();
      }
      (*slot)->object().SetActive(true);
    }
    // Without melds the model's hand is still all zeros here, and a redraw from it would hide
    // every slot. The slot shown above is then the whole update.
    if (opponent.EPGCardid == 0) {
      return;
    }
  }
  // Slots are drawn by index, so sorting has to come before the redraw.
  opponent.SortCards();
  // Either player being ready lays the opponent's hand face up; the same flag picks both the
  // posture and whether faces are drawn.
  const bool ready = me.TingMarkFlg != 0 || opponent.TingMarkFlg != 0;
  ReSizeECard(opponent, ready ? CARD_POSTURE::INVERTED : CARD_POSTURE::STAND, !ready);
}

// Does not create the cards, so it also gives nullptr for a valid touch number before creation.
CardObj* TableLayout::MyCard(int touch) const {
  if (touch >= 0 && touch < static_cast<int>(kHandSlots)) {
    return m_CardList[static_cast<std::size_t>(touch)];
  }
  return touch == kDrawnCardTouch ? m_HandCard : nullptr;
}

bool TableLayout::IsMyCardRaised(int touch) const {
  const CardObj* card = MyCard(touch);
  // The threshold of -3.4 lies between rest at -3.5 and raised at -3.2, so small rounding in the
  // stored height cannot change the answer.
  return card != nullptr && card->object().localPosition().y > kRaisedAbove;
}

void TableLayout::LowerMyCards() {
  EnsureCreated();
  if (!complete_) {
    return;
  }
  SetHeight(*m_HandCard, kMyRestY);
  for (CardObj* card : m_CardList) {
    SetHeight(*card, kMyRestY);
  }
}

// Other raised cards stay up; to have just one raised, call LowerMyCards first.
void TableLayout::RaiseMyCard(int touch) {
  EnsureCreated();
  // The null test covers both a number out of range and cards that could not be made.
  if (CardObj* card = MyCard(touch)) {
    SetHeight(*card, kMyRaisedY);
  }
}

}  // namespace mj
