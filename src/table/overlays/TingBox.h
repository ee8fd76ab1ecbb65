#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

#include "engine/Color.h"
#include "engine/Component.h"
#include "engine/Vector2.h"
#include "engine/Vector3.h"

namespace mj {

class CardObj;
class Image;
class SceneObject;
class TextLabel;

// The ready-hand box: after this player declares a ready hand it shows, for a moment, the cards
// that would complete the hand (a message and a row of up to 16 lying cards on a panel), holds
// them fully visible for 1.4 s, then fades them out in 20 steps and hides. Its object carries the
// panel's Image, whose size is the panel; positions are in the box's local units.
class TingBox : public Cloneable<TingBox> {
 public:
  static constexpr std::int32_t kHidden = 0;
  static constexpr std::int32_t kHolding = 1;
  static constexpr std::int32_t kFading = 2;

  static constexpr std::size_t kCards = 16;
  static constexpr float kHoldTime = 1.4f;
  static constexpr float kFadeStepTime = 0.1f;
  static constexpr float kFadeStep = 0.05f;
  static constexpr float kCardPitch = 50.0f;
  static constexpr float kPanelMargin = 20.0f;
  static constexpr float kPanelHeight = 80.0f;
  static constexpr Vector3 kCardScale{70.0f, 60.0f, 1.0f};
  static constexpr float kCardDepth = -500.0f;
  static constexpr int kCardSortOrder = 2;
  static constexpr Color kMessageColor{1.0f, 1.0f, 0.4f, 1.0f};

  TingBox() = default;
  // cardObj: the template of a card object (an object with a CardObj) the 16 cards are copied
  // from; message: the box's message line, a child with a TextLabel.
  TingBox(const SceneObject* cardObj, SceneObject* message)
      : gCardObj(cardObj), m_Message(message) {}

  // Opens the box with the first cnt codes of list (1..16; other counts do nothing), or restarts
  // it at full opacity when it is already open.
  void Show(std::uint8_t cnt, std::span<const std::uint8_t> list);

  std::int32_t state() const { return State; }
  // The panel's colour; its alpha is the cards' too.
  const Color& panelColor() const { return alpha; }
  const Color& messageColor() const { return mes_color; }
  // The panel's width and height.
  Vector2 panelSize() const;
  // Each entry nullptr only when the box was given no card template.
  std::span<CardObj* const> cards() const { return CardList; }
  SceneObject* message() const { return m_Message; }

  void OnCloned(const CloneMap& map) override;

 protected:
  void Awake() override { EnsureCreated(); }
  void Update() override;

 private:
  // The box's creation, done once: on waking, or at the first Show when the box is opened before
  // it could wake (a parent still hidden).
  void EnsureCreated();
  // The fade's colours on every card, the panel and the message with its strip.
  void ApplyColors();
  void ColorPanelAndMessage();

  const SceneObject* gCardObj = nullptr;
  SceneObject* m_Message = nullptr;
  std::array<CardObj*, kCards> CardList{};
  Color alpha = Color::White();
  Color mes_color = kMessageColor;
  float time = 0.0f;
  std::int32_t State = kHidden;
  Image* panel_ = nullptr;
  TextLabel* label_ = nullptr;
  // The message's dark strip, if it has one, and its colour at full opacity.
  Image* strip_ = nullptr;
  Color stripColor_ = Color::White();
  bool created_ = false;
};

}  // namespace mj
