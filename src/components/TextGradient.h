#pragma once

#include <span>

#include "components/Color32.h"
#include "components/UIVertex.h"
#include "engine/Component.h"

namespace mj {

// A vertical two-colour gradient for a UI text: the mesh modifier of the text's object. Whoever
// builds the text's mesh (the drawing backend) hands the vertices to ModifyMesh each time.
class TextGradient : public Cloneable<TextGradient> {
 public:
  TextGradient() = default;
  TextGradient(Color32 top, Color32 bottom) : topColor(top), bottomColor(bottom) {}

  // Colours every vertex by its height between the lowest and the highest vertex: bottomColor at
  // the bottom, topColor at the top. Only the colours change. A mesh of one height takes
  // topColor.
  void ModifyMesh(std::span<UIVertex> vertices) const;

  Color32 topColor{255, 255, 255, 255};
  Color32 bottomColor{0, 0, 0, 255};
};

}  // namespace mj
