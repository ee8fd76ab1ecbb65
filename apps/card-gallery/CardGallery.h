#pragma once

#include <cstdint>
#include <vector>

#include "engine/Color.h"
#include "table/overlays/CardPosture.h"

namespace mj {

class World;
class SceneObject;

// Every card picture in every posture, tinted, on one screen: the visual check of the card art.
// Three blocks of rows (upright, lying, sideways), each with the back and the 34 faces in code
// order; the sideways block is tinted blue, the others with the default card colour.
class CardGallery {
 public:
  static constexpr Color kSideTint{0.20f, 0.45f, 0.85f, 1.0f};
  static constexpr Color kBackground{0.05f, 0.30f, 0.20f, 1.0f};

  struct Placed {
    SceneObject* card;
    CARD_POSTURE posture;
    std::uint8_t code;
  };

  // The codes shown: 0 (the back) and the 34 faces.
  static std::vector<std::uint8_t> Codes();
  // Registers the card pictures, makes the camera and lays out the cards.
  static std::vector<Placed> Build(World& world);
};

}  // namespace mj
