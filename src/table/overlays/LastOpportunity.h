#pragma once

#include <array>
#include <cstdint>
#include <span>

#include "engine/Component.h"
#include "table/overlays/CardPosture.h"

namespace mj {

class CardObj;
class SceneObject;

// The last-opportunity draw: ten face-down places, of which the player turns up to three by
// touching them (targets 100..109); each touch turns up the next of the codes the server chose.
// When the winning turn-up is reached, three are up or the time runs out, the rest is revealed
// and, a second later, the draw reports that it is done.
class LastOpportunity : public Component {
 public:
  enum EOPP : std::uint8_t {
    NONE = 0,
    SELECT = 1,     // waiting for touches
    SELECT_OK = 2,  // finished, holding
    ALLOPEN = 3,    // three turned up without a win, about to reveal the rest
    END = 4,        // done
  };

  static constexpr int kPlaces = 10;
  static constexpr int kSlots = 16;
  static constexpr int kMaxTouches = 3;
  static constexpr int kFirstTarget = 100;
  static constexpr float kHold = 1.0f;

  // cardTemplate is the card object template the places are copied from (nullptr: no places).
  // The places are made when the overlay wakes, so the builder adds it to an active object.
  explicit LastOpportunity(const SceneObject* cardTemplate) : gCardObj(cardTemplate) {}

  // Starts the draw: list holds the codes in the order they turn up (missing ones count as 0),
  // huno the winning turn-up from 0 (3 or more: none), delay the seconds allowed for touching.
  // The places are not turned face down again.
  void Show(std::span<const std::uint8_t> list, std::uint8_t huno, float delay);
  bool isOK() const { return State == END; }
  void Close();

  std::uint8_t state() const { return State; }
  std::uint8_t selectID() const { return m_SelectID; }
  // Place p (0..9), or nullptr.
  CardObj* place(int p) const;

 protected:
  void Awake() override;
  void Update() override;

 private:
  bool FaceDown(int p) const;
  void TurnUp(int p, CARD_POSTURE posture);
  void OpenAll();
  // A touch on target number target: places are 100..109.
  void Touch(int target);

  const SceneObject* gCardObj = nullptr;
  std::array<CardObj*, kSlots> CardList{};
  float time = 0.0f;
  float m_Delay = 0.0f;
  std::array<std::uint8_t, kPlaces> m_selectCard{};
  std::uint8_t m_SelectID = 0;
  std::uint8_t m_HuNO = 0;
  std::uint8_t State = NONE;
};

}  // namespace mj
