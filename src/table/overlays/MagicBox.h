#pragma once

#include <array>
#include <cstdint>
#include <span>

#include "engine/Component.h"

namespace mj {

struct AudioClip;
class AudioSource;
class CardObj;
class SceneObject;
class TextLabel;

// The magic choice as a two-reel slot machine: a label cycles through the card kinds that have
// something on offer until the player stops it (target 200), then a card picture cycles through
// the offered cards of that kind until the player stops it again (target 201). The table
// controller polls it, forces the kind after its time limit and reads the card it stopped on.
class MagicBox : public Component {
 public:
  enum MAGS : std::uint8_t {
    NONE = 0,
    KIND = 1,  // the kind label cycles
    CARD = 2,  // the card picture cycles
    OK = 3,    // the card is stopped, holding
    END = 4,   // done
  };

  static constexpr int kListSize = 34;
  static constexpr int kKindStopTarget = 200;
  static constexpr int kCardStopTarget = 201;
  static constexpr float kKindStep = 0.6f;
  static constexpr float kCardStep = 0.7f;
  static constexpr float kHold = 1.0f;
  static constexpr const char* kStopSound = "Sounds/magic1";
  // The labels of characters, dots, bamboo and honours.
  static constexpr std::array<const char*, 4> kKindLabels{"萬", "筒", "索", "字"};

  // magicKind carries the kind label; cardTemplate is the card object template the picture is
  // copied from (nullptr: the box shows no picture). The picture and the stop sound are made
  // when the box wakes, so the builder adds the box to an active object.
  MagicBox(SceneObject* magicKind, const SceneObject* cardTemplate)
      : MagicKind(magicKind), gCardObj(cardTemplate) {}

  // Shows the box with the offered cards (element layout of the magic record's list; missing
  // elements count as not offered) and starts the kind reel.
  void Show(std::span<const bool> list);
  // The kind has been chosen.
  bool isKindOK() const { return Status == CARD; }
  // Ends the kind reel now with the kind it shows, as a stop touch does. Once the kind reel is
  // over it changes nothing.
  void KindEnd();
  bool isCardOK() const { return Status == END; }
  // The card the picture shows.
  std::uint8_t GetCardValue() const {
    return static_cast<std::uint8_t>(m_cardID + 10 * m_Kind + 1);
  }
  void Close();

  std::uint8_t status() const { return Status; }
  std::uint8_t kind() const { return m_Kind; }
  std::uint8_t cardID() const { return m_cardID; }
  std::uint8_t cardMaxID() const { return m_cardMaxID; }
  CardObj* magicCard() const { return m_MagicCard; }
  TextLabel* kindLabel() const { return m_magic_kind; }

 protected:
  void Awake() override;
  void Update() override;

 private:
  bool CheckKind(int k) const;
  bool CheckCard(int n) const;
  // Steps to the next kind (or card) on offer; false, staying where it is, when nothing is on
  // offer.
  bool StepKind();
  bool StepCard();
  void StatusToCard();
  void ShowKind();
  void ShowCard();
  void PlayStop();

  SceneObject* MagicKind = nullptr;
  const SceneObject* gCardObj = nullptr;
  TextLabel* m_magic_kind = nullptr;
  CardObj* m_MagicCard = nullptr;
  std::uint8_t Status = NONE;
  std::uint8_t m_Kind = 0;
  std::array<bool, kListSize> m_MagicList{};
  float time = 0.0f;
  std::uint8_t m_cardID = 0;
  std::uint8_t m_cardMaxID = 9;
  const AudioClip* m_sound_magic1 = nullptr;
  // Plays the stop sound at the scene origin.
  AudioSource* m_StopSource = nullptr;
};

}  // namespace mj
