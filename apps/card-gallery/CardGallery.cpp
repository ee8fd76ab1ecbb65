/*
 * Fills a world with one block of card objects per posture, stacked from the top of the screen
 * down. Build registers the pictures, adds the camera and title, then walks kBlocks and, inside
 * each block, the list from Codes. The running top edge is carried from block to block, so the
 * order and cell heights in kBlocks decide where each block lands.
 */
#include "card-gallery/CardGallery.h"

#include <array>

#include "components/WindowSize.h"
#include "engine/Camera.h"
#include "engine/SceneObject.h"
#include "engine/TextLabel.h"
#include "engine/World.h"
#include "protocol/Card.h"
#include "table/overlays/CardObj.h"
#include "table/overlays/CardTemplateBuilder.h"

namespace mj {
namespace {

constexpr int kColumns = 12;

struct Block {
  CARD_POSTURE posture;
  float cellWidth;
  float cellHeight;
};
constexpr std::array<Block, 3> kBlocks{{
    {CARD_POSTURE::STAND, 0.75f, 1.05f},
    {CARD_POSTURE::INVERTED, 0.75f, 0.88f},
    {CARD_POSTURE::HORIZONTAL, 0.85f, 0.80f},
}};
constexpr float kBlockGap = 0.2f;
constexpr float kTop = 4.25f;

}  // namespace

std::vector<std::uint8_t> CardGallery::Codes() {
  std::vector<std::uint8_t> codes{0};
  for (int i = 0; i < Card::kKinds; ++i) {
    codes.push_back(Card::Code(i));
  }
  return codes;
}

std::vector<CardGallery::Placed> CardGallery::Build(World& world) {
  CardTemplateBuilder::RegisterAll(world.resources());

  SceneObject& cam = world.CreateObject("Main Camera");
  cam.SetTag("MainCamera");
  cam.SetLocalPosition({0.0f, 0.0f, -20.0f});
  auto& camera = cam.AddComponent<Camera>();
  camera.SetBackgroundColor(kBackground);
  cam.AddComponent<WindowSize>();

  SceneObject& title = world.CreateObject("title");
  title.SetLocalPosition({0.0f, 4.65f, 0.0f});
  auto& label = title.AddComponent<TextLabel>("牌面一覽");
  label.SetFontSize(22);

  SceneObject& root = world.CreateObject("gallery");
  std::vector<Placed> placed;
  const std::vector<std::uint8_t> codes = Codes();
  float top = kTop;
  for (const Block& b : kBlocks) {
    // Centres the columns on x = 0: with 12 columns of 0.75 the first card sits at -4.125 and the
    // last at 4.125.
    const float left = -(kColumns - 1) * b.cellWidth * 0.5f;
    for (std::size_t i = 0; i < codes.size(); ++i) {
      const int row = static_cast<int>(i) / kColumns;
      const int col = static_cast<int>(i) % kColumns;
      SceneObject& card = root.CreateChild("card");
      card.SetLocalPosition({left + static_cast<float>(col) * b.cellWidth,
                             top - (static_cast<float>(row) + 0.5f) * b.cellHeight, 0.0f});
      auto& obj = card.AddComponent<CardObj>();
      obj.SetCardValue(codes[i]);
      obj.SetColor(b.posture == CARD_POSTURE::HORIZONTAL ? kSideTint : CardObj::kDefaultColor);
      obj.SetCard(b.posture, obj.GetCard());
      // The pointer is borrowed: the card lives under root in the world, and the returned list
      // does not keep it alive.
      placed.push_back({&card, b.posture, codes[i]});
    }
    // Rounds up, so a part-filled last row still gets its height: 35 codes take (35 + 11) / 12 = 3
    // rows, and the first block moves top from 4.25 to 4.25 - 3.15 - 0.2 = 0.9.
    const int rows = (static_cast<int>(codes.size()) + kColumns - 1) / kColumns;
    top -= static_cast<float>(rows) * b.cellHeight + kBlockGap;
  }
  return placed;
}

}  // namespace mj
