#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "engine/Color.h"
#include "engine/Component.h"
#include "table/overlays/CardPosture.h"

namespace mj {

class SceneObject;

// One card on the table or in a dialog: remembers a card code and a posture and shows the
// matching picture (a resource whose children are sprites, one of them named "color") as its
// child, tinted and drawn at a sort order. Idle: it does no per-frame work.
class CardObj : public Cloneable<CardObj> {
 public:
  static constexpr Color kDefaultColor{0.81f, 0.45f, 0.25f, 1.0f};
  // The child of a picture that the tint colours.
  static constexpr const char* kColorChild = "color";

  CardObj() = default;

  // The resource path of the picture of code no in posture, or nothing for a code or posture
  // that has no picture (10, 20, 30, 38 and above; postures outside 0..2).
  static std::optional<std::string> PicturePath(CARD_POSTURE posture, std::uint8_t no);

  // Replaces the picture by the one of no in posture (nothing for a code without one) and keeps
  // the tint and sort order. Records posture; cardNO is left alone.
  void SetCard(CARD_POSTURE posture, std::uint8_t no);
  void SetCard(CARD_POSTURE posture) { SetCard(posture, cardNO); }
  // Remembers the code only; the picture stays.
  void SetCardValue(std::uint8_t no) { cardNO = no; }

  // Tints the picture's "color" child and keeps c for later pictures.
  void SetColor(const Color& c);
  // The alpha of every sprite of the picture, keeping their colours; the stored tint stays.
  void SetAlpha(float alpha);
  void SetSortOrder(int order);

  CARD_POSTURE getPosture() const { return Posture; }
  std::uint8_t GetCard() const { return cardNO; }
  // The current picture, or nullptr when the card shows nothing.
  SceneObject* picture() const { return img; }
  const Color& color() const { return m_Color; }
  int sortOrder() const { return m_order; }

  void OnCloned(const CloneMap& map) override;

 protected:
  void OnDestroy() override { img = nullptr; }

 private:
  CARD_POSTURE Posture = CARD_POSTURE::STAND;
  std::uint8_t cardNO = 0;
  SceneObject* img = nullptr;
  Color m_Color = kDefaultColor;
  int m_order = 0;
};

}  // namespace mj
