/*
 * Composes card pictures from sprites and registers them as templates under the paths CardObj asks
 * for. RegisterAll pairs the postures with the back and the card kinds and stores a builder for
 * each pair that has a path. When a builder runs, Build adds the tile's sprites to the given root,
 * with FaceSprite naming the motif. CardObj::PicturePath decides in both places which pairs exist,
 * so registration and building agree.
 */
#include "table/overlays/CardTemplateBuilder.h"

#include <array>
#include <optional>
#include <string_view>

#include "engine/Resources.h"
#include "engine/SceneObject.h"
#include "engine/SpriteRenderer.h"
#include "protocol/Card.h"
#include "table/overlays/CardObj.h"

namespace mj {
namespace {

constexpr std::array<CARD_POSTURE, 3> kPostures{CARD_POSTURE::STAND, CARD_POSTURE::INVERTED,
                                                CARD_POSTURE::HORIZONTAL};

// Depths inside a card: nearer the camera is smaller z.
constexpr float kUnderZ = 0.002f;
constexpr float kBodyZ = 0.001f;
constexpr float kTopZ = 0.0f;

// The default branch serves HORIZONTAL; Build has turned away values outside the enum before it
// asks for a key.
std::string_view PostureKey(CARD_POSTURE posture) {
  switch (posture) {
    case CARD_POSTURE::STAND:
      return "stand";
    case CARD_POSTURE::INVERTED:
      return "fall";
    default:
      return "horizontal";
  }
}

void AddSprite(SceneObject& root, std::string name, std::string sprite, Vector3 position,
               float rotationDeg = 0.0f) {
  SceneObject& child = root.CreateChild(std::move(name));
  child.SetLocalPosition(position);
  if (rotationDeg != 0.0f) {
    child.SetLocalEulerAngles({0.0f, 0.0f, rotationDeg});
  }
  child.AddComponent<SpriteRenderer>(std::move(sprite));
}

}  // namespace

std::string CardTemplateBuilder::FaceSprite(std::uint8_t no) {
  static constexpr std::array<std::string_view, 3> kSuits{"wan", "tong", "suo"};
  static constexpr std::array<std::string_view, 7> kHonours{"dong",  "nan", "xi", "bei",
                                                            "zhong", "fa",  "bai"};
  std::string id = "card/face/";
  // Code 0 fails this check too, so a back gets an empty id and the honour and suit tables are not
  // indexed with it.
  if (!Card::IsValid(no)) {
    return {};
  }
  if (Card::IsHonour(no)) {
    id += kHonours[no - Card::kEast];
  } else {
    id += kSuits[Card::Suit(no)];
    id += static_cast<char>('0' + Card::Number(no));
  }
  return id;
}

bool CardTemplateBuilder::Build(SceneObject& root, CARD_POSTURE posture, std::uint8_t no) {
  // Tested before any child is added, which is what leaves root untouched on failure.
  if (!CardObj::PicturePath(posture, no)) {
    return false;
  }
  const std::string tile = "card/" + std::string(PostureKey(posture)) + "/";
  if (no == 0) {
    // Face down: the tinted back covers the tile; the body shows as its edge.
    const Vector3 edge = posture == CARD_POSTURE::STAND ? Vector3{0.0f, -0.05f, kBodyZ}
                                                        : Vector3{0.0f, -0.06f, kBodyZ};
    AddSprite(root, "body", tile + "body", edge);
    // The child must bear this name, because CardObj::SetColor looks it up to apply the tint. On a
    // back it lies in front of the body, on a face behind it.
    AddSprite(root, CardObj::kColorChild, tile + "back", {0.0f, 0.0f, kTopZ});
    return true;
  }
  // Face up: the tinted back peeks out behind the body (above an upright card, below a lying one).
  const Vector3 under = posture == CARD_POSTURE::STAND ? Vector3{0.0f, 0.05f, kUnderZ}
                                                       : Vector3{0.0f, -0.06f, kUnderZ};
  AddSprite(root, CardObj::kColorChild, tile + "color", under);
  AddSprite(root, "body", tile + "body", {0.0f, 0.0f, kBodyZ});
  // The motif has one sprite for the three postures; the sideways card turns it instead of using
  // art of its own.
  AddSprite(root, "face", FaceSprite(no), {0.0f, 0.0f, kTopZ},
            posture == CARD_POSTURE::HORIZONTAL ? 90.0f : 0.0f);
  return true;
}

void CardTemplateBuilder::RegisterAll(Resources& resources) {
  // Slot 0 keeps the zero from the initialiser and stands for the back. The loop shifts the kinds
  // up by one, so kind 0 goes to slot 1 and the last kind to slot kKinds.
  std::array<std::uint8_t, Card::kKinds + 1> codes{};  // the back (0), then every kind
  for (int i = 0; i < Card::kKinds; ++i) {
    codes[static_cast<std::size_t>(i) + 1] = Card::Code(i);
  }
  for (CARD_POSTURE posture : kPostures) {
    for (std::uint8_t no : codes) {
      if (const std::optional<std::string> path = CardObj::PicturePath(posture, no)) {
        resources.RegisterTemplate(*path,
                                   [posture, no](SceneObject& root) { Build(root, posture, no); });
      }
    }
  }
  // The card object starts without a picture; it gets one when SetCard is first called on it.
  resources.RegisterTemplate(kCardObjPath, [](SceneObject& root) { root.AddComponent<CardObj>(); });
}

}  // namespace mj
