#pragma once

#include <cstdint>
#include <string>

#include "table/overlays/CardPosture.h"

namespace mj {

class Resources;
class SceneObject;

// Makes the card pictures that CardObj loads: one template per posture and card code at the
// paths of CardObj::PicturePath, each a root with sprite children
//   "color" - the tinted part: the back of a face-down card, the edge behind a face-up one;
//   "body"  - the untinted tile body;
//   "face"  - the card's motif (face-up cards only).
// Sprite ids: "card/<stand|fall|horizontal>/<body|color|back>" for the tile ("back" is the
// "color" child of a face-down card) and "card/face/<name>" for the motif (wan1..wan9,
// tong1..tong9, suo1..suo9, dong, nan, xi, bei, zhong, fa, bai; turned 90 degrees on a
// sideways card); a backend draws them from generated art. The children differ a little in
// depth, so under the one sort order of a card the colour lies under the body and the face on top.
class CardTemplateBuilder {
 public:
  // The card object every overlay and the table copy their cards from: a root with a CardObj.
  static constexpr const char* kCardObjPath = "Prefabs/CardObj";

  // Registers every picture and the card object; each is built the first time it is loaded.
  static void RegisterAll(Resources& resources);
  // Fills root with the sprites of code no in posture; false (root untouched) when the pair has
  // no picture.
  static bool Build(SceneObject& root, CARD_POSTURE posture, std::uint8_t no);
  // The motif's sprite id, empty for a back or a code without a picture.
  static std::string FaceSprite(std::uint8_t no);
};

}  // namespace mj
