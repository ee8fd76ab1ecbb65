#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "engine/Component.h"
#include "engine/Vector3.h"

namespace mj {

class CardObj;
class SceneObject;

// The donden exchange on screen: two trains of face-down cards leave the two rows, snake across
// the table and end in each other's row. The table controller shows it, polls isOK() and closes
// it; it draws only and leaves the real hands to the controller.
class DondenAni : public Cloneable<DondenAni> {
 public:
  enum DON_STA : std::uint8_t { NONE = 0, MOVE = 1, END = 2, OK = 3 };

  static constexpr int kRowSize = 13;
  static constexpr float m_CardImageWidth = 0.65f;
  // No step before this much time since Show, then one per frame.
  static constexpr float kFirstStep = 0.05f;
  static constexpr float kRise = 0.7f;
  static constexpr float _sceneheight = 6.9f;
  // The table's rows (its layout): this client's from the left, the opponent's from the right.
  static constexpr float kRowEdge = 4.4f;
  static constexpr float kOwnRowY = -3.5f;
  static constexpr float kOpponentRowY = 3.4f;
  static constexpr float kRowZ = -10.0f;
  // Where the background stands while the overlay runs, and where it is put away.
  static constexpr Vector3 kBackShown{0.0f, 0.0f, 60.0f};
  static constexpr Vector3 kBackAway{0.0f, 0.0f, 500.0f};
  // Above the table's own cards.
  static constexpr int kCardSortOrder = 51;

  static constexpr Vector3 OwnRow(int i) {
    return {m_CardImageWidth * static_cast<float>(i) - kRowEdge, kOwnRowY, kRowZ};
  }
  static constexpr Vector3 OpponentRow(int i) {
    return {kRowEdge - m_CardImageWidth * static_cast<float>(i), kOpponentRowY, kRowZ};
  }

  DondenAni() = default;
  // cardTemplate is a template carrying a CardObj; backImg the overlay's background, a child.
  DondenAni(const SceneObject* cardTemplate, SceneObject* background)
      : gCardObj(cardTemplate), backImg(background) {}

  void Show();
  void Close();
  bool isOK() const { return Status == OK; }

  DON_STA status() const { return Status; }
  std::uint8_t moveState() const { return DondenMoveState; }
  SceneObject* background() const { return backImg; }
  // Card i of the train that starts on this client's row (a) or the opponent's (b); nullptr
  // before the overlay first woke.
  CardObj* cardA(int i) const { return cardAList[static_cast<std::size_t>(i)]; }
  CardObj* cardB(int i) const { return cardBList[static_cast<std::size_t>(i)]; }

  void OnCloned(const CloneMap& map) override;

 protected:
  void Awake() override;
  void Update() override;

 private:
  using Row = std::array<CardObj*, kRowSize>;

  void CreateCards();
  void Step();
  void PutOnRows(const Row& own, const Row& opponent);
  void ShowCards(bool on);

  const SceneObject* gCardObj = nullptr;
  SceneObject* backImg = nullptr;
  Row cardAList{};
  Row cardBList{};
  bool created_ = false;
  DON_STA Status = NONE;
  float time = 0.0f;
  std::uint8_t DondenMoveState = 0;
};

}  // namespace mj
