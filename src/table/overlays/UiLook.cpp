#include "table/overlays/UiLook.h"

#include <cmath>
#include <string>

#include "engine/Image.h"
#include "engine/SceneObject.h"
#include "engine/SpriteRenderer.h"
#include "engine/World.h"
#include "table/overlays/UiCanvas.h"

namespace mj {
namespace {

// Design pixels in the local units of an object: a frame stays as thin at any canvas scale.
float PixelsIn(const SceneObject& object, float pixels) {
  const float scale = std::fabs(object.lossyScale().y);
  return scale > 0.0f ? pixels / (UiCanvas::kPixelsPerUnit * scale) : pixels;
}

Image& Bar(SceneObject& parent, const char* name, Vector3 at, Vector2 size, const Color& color,
           int sortOrder) {
  SceneObject& bar = parent.CreateChild(name);
  bar.SetLocalPosition(at);
  auto& image = bar.AddComponent<Image>(std::string(), size);
  image.SetColor(color);
  image.SetSortingOrder(sortOrder);
  return image;
}

}  // namespace

Image& UiLook::ButtonFace(SceneObject& button, Vector2 size, int sortOrder, const Color& color) {
  auto& face = button.AddComponent<Image>(kButtonSprite, size);
  face.SetColor(color);
  face.SetSortingOrder(sortOrder);
  return face;
}

void UiLook::Frame(SceneObject& panel, Vector2 size, int sortOrder) {
  const float line = PixelsIn(panel, 3.0f);
  const float drop = PixelsIn(panel, 8.0f);
  // Behind the panel (further away at the same order), below and to the right of it.
  Bar(panel, "Shadow", {drop, -drop, 0.01f}, size, kShadow, sortOrder);
  const float hx = size.x / 2.0f - line / 2.0f;
  const float hy = size.y / 2.0f - line / 2.0f;
  Bar(panel, "FrameTop", {0.0f, hy, 0.0f}, {size.x, line}, kGold, sortOrder);
  Bar(panel, "FrameBottom", {0.0f, -hy, 0.0f}, {size.x, line}, kGold, sortOrder);
  Bar(panel, "FrameLeft", {-hx, 0.0f, 0.0f}, {line, size.y}, kGold, sortOrder);
  Bar(panel, "FrameRight", {hx, 0.0f, 0.0f}, {line, size.y}, kGold, sortOrder);
}

void UiLook::Dim(SceneObject& dialog, int sortOrder) {
  // Larger than the screen in any units a dialog is laid out in, for wider windows too.
  const float side = PixelsIn(dialog, 4000.0f);
  Bar(dialog, "Dim", {0.0f, 0.0f, 0.0f}, {side, side}, kDim, sortOrder - 1);
}

SpriteRenderer& UiLook::Backdrop(World& world, SceneObject& parent, const char* spriteId,
                                 const char* surroundId) {
  SceneObject& back = world.CreateObject("Backdrop", &parent);
  back.SetLocalPosition({0.0f, 0.0f, 50.0f});
  auto& cloth = back.AddComponent<SpriteRenderer>(spriteId);
  cloth.SetMaterialColor("_Color", kClothTop);
  cloth.SetMaterialColor("_Color2", kClothBottom);
  cloth.SetSortingOrder(-10);
  cloth.SetSurround(surroundId);
  return cloth;
}

Image& UiLook::Icon(SceneObject& parent, const char* spriteId, Vector2 at, float size,
                    const Color& color, int sortOrder) {
  SceneObject& icon = parent.CreateChild("Icon");
  icon.SetLocalPosition({at.x, at.y, -0.1f});
  auto& image = icon.AddComponent<Image>(spriteId, Vector2{size, size});
  image.SetColor(color);
  image.SetSortingOrder(sortOrder);
  return image;
}

}  // namespace mj
