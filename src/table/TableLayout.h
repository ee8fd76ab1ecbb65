#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

#include "engine/Color.h"
#include "engine/Component.h"
#include "engine/Vector3.h"
#include "table/overlays/CardPosture.h"

namespace mj {

class CardObj;
class IDiscardSounds;
class MJ13TwoClient;
class SceneObject;
class SpriteRenderer;

// The cards of the table: the 110 card objects under its object (gCardCollect), made once when it
// wakes and reused for the whole hand, and the redraws of hands, melds, discard pools and the
// treasure row from the hand models the controller holds. A redraw only changes a card's code,
// posture, height and visibility; no card object is made or removed after creation. Positions are
// local to gCardCollect in table units (a card is 0.65 wide, y up, z the depth). Idle: it does no
// per-frame work.
//
// The hand models are passed to each operation, never kept: the controller replaces them with
// every deal. Player "my" is this client's (model 0), "E" the opponent (model 1).
class TableLayout : public Cloneable<TableLayout> {
 public:
  static constexpr std::size_t kHandSlots = 13;
  static constexpr std::size_t kMeldCards = 16;
  static constexpr std::size_t kSeaCards = 20;
  static constexpr std::size_t kTreasureCards = 10;
  static constexpr std::size_t kCardCount =
      2 * kHandSlots + 2 + 2 * kMeldCards + 2 * kSeaCards + kTreasureCards;
  // The touch number of this player's drawn card; 0..12 are the hand slots.
  static constexpr int kDrawnCardTouch = 13;

  static constexpr float m_CardImageWidth = 0.65f;
  static constexpr float kMyRestY = -3.5f;
  static constexpr float kMyRaisedY = -3.2f;
  // A card of this player's hand above this height counts as raised.
  static constexpr float kRaisedAbove = -3.4f;
  static constexpr float kMyHandZ = -10.0f;
  static constexpr float kMyLeftX = -4.4f;
  static constexpr float kMyDrawnX = 4.3f;
  static constexpr float kERestY = 3.4f;
  static constexpr float kEHandZ = 6.0f;
  static constexpr float kERightX = 4.4f;
  static constexpr float kEDrawnX = -4.3f;
  static constexpr float kLowerTreasureY = -0.77f;

  // Background colours (8-bit RGBA) of the ordinary and the big-slam table.
  struct BackColors {
    Color color;
    Color color2;
  };
  static BackColors BackgroundColors(bool bigMunkun);
  // The cards' tint on the ordinary and the big-slam table.
  static Color CardTint(bool bigMunkun);

  TableLayout() = default;
  // cardObj: the template of a card object (an object with a CardObj) every card is copied from;
  // back: the background sprite, coloured by the table kind when the layout wakes (may be null).
  TableLayout(const SceneObject* cardObj, SpriteRenderer* back) : gCardObj(cardObj), back_(back) {}

  // This player's hand and drawn card from me in posture pos, at resting height.
  void ReSizeMyCard(const MJ13TwoClient& me, CARD_POSTURE pos);
  // The opponent's hand and drawn card in posture pos; close draws every card as its back.
  void ReSizeECard(const MJ13TwoClient& opponent, CARD_POSTURE pos, bool close);
  void ReSizeMyEGP(const MJ13TwoClient& me);
  // gangshow also shows the faces of concealed kongs (all but the third element).
  void ReSizeEEGP(const MJ13TwoClient& opponent, bool gangshow);
  // Both discard pools from the models' PoolCards.
  void ReSizeAllSea(const MJ13TwoClient& me, const MJ13TwoClient& opponent);
  // A card joins the pool and advances the model's PoolAddidx; a 21st card is neither shown nor
  // counted. Plays this player's discard sound, or the opponent's card name.
  void AddMySea(MJ13TwoClient& me, std::uint8_t card, IDiscardSounds& sounds);
  void AddESea(MJ13TwoClient& opponent, std::uint8_t card, IDiscardSounds& sounds);
  // Takes the last card off the pool; nothing when the pool is empty.
  void SubMySea(MJ13TwoClient& me);
  void SubESea(MJ13TwoClient& opponent);

  // Turns treasure place (0..9) face up with code; a place beyond the row does nothing.
  void TurnTreasure(std::size_t place, std::uint8_t code);
  // The end of the hand: lower place 5 + i gets lright[i], face up, moved down to -0.77; values
  // 0 and 10 leave the place as it was.
  void TurnLowerTreasures(std::span<const std::uint8_t> lright);

  // The opponent's draw: the drawn card holds card and is shown, face up lying when faceUp,
  // otherwise as an upright back.
  void ShowEDrawnCard(std::uint8_t card, bool faceUp);
  // The opponent's discard from the drawn card, or from hand slot 0..12: the object gets code 0
  // and is hidden.
  void HideEDrawnCard();
  void HideESlot(std::size_t slot);
  // Closes the gap a discard from the hand left: the drawn card moves into the first free slot
  // and, when the opponent's hand is known or it has melds, the hand is sorted and redrawn (face
  // up when either player is ready, else upright backs).
  void CloseEGap(const MJ13TwoClient& me, MJ13TwoClient& opponent);

  // This player's card by touch number (0..12 hand, 13 drawn card), or nullptr out of range.
  CardObj* MyCard(int touch) const;
  bool IsMyCardRaised(int touch) const;
  // Lowers the drawn card and the 13 hand cards to rest; raises one of them (x and depth kept).
  void LowerMyCards();
  void RaiseMyCard(int touch);

  std::span<CardObj* const> CardList() const { return m_CardList; }
  std::span<CardObj* const> CardEList() const { return m_CardEList; }
  std::span<CardObj* const> EatCard() const { return m_EatCard; }
  std::span<CardObj* const> EatECard() const { return m_EatECard; }
  std::span<CardObj* const> SeaCard() const { return m_SeaCard; }
  std::span<CardObj* const> SeaECard() const { return m_SeaECard; }
  std::span<CardObj* const> TreasureCard() const { return m_TreasureCard; }
  CardObj* HandCard() const { return m_HandCard; }
  CardObj* HandECard() const { return m_HandECard; }
  // Whether the 110 cards were made (false only without a usable card template).
  bool created() const { return complete_; }

  void OnCloned(const CloneMap& map) override;

 protected:
  void Awake() override { EnsureCreated(); }

 private:
  // The cards and the background colours, once: on waking, or at the first operation when the
  // layout is used before it could wake (a parent still hidden).
  void EnsureCreated();
  CardObj* CardInit(CARD_POSTURE posture, Vector3 position, bool shown);

  const SceneObject* gCardObj = nullptr;
  SpriteRenderer* back_ = nullptr;
  std::array<CardObj*, kHandSlots> m_CardEList{};
  CardObj* m_HandECard = nullptr;
  std::array<CardObj*, kMeldCards> m_EatECard{};
  std::array<CardObj*, kSeaCards> m_SeaECard{};
  std::array<CardObj*, kTreasureCards> m_TreasureCard{};
  std::array<CardObj*, kSeaCards> m_SeaCard{};
  std::array<CardObj*, kHandSlots> m_CardList{};
  std::array<CardObj*, kMeldCards> m_EatCard{};
  CardObj* m_HandCard = nullptr;
  bool created_ = false;
  bool complete_ = false;
};

}  // namespace mj
