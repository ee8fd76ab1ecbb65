#pragma once

namespace mj {

class SceneObject;
class TextRollPanel;
class World;

// The strip of server broadcasts across the top of a scene: a framed panel the width of the
// design and its moving line, hidden until a text comes.
class TextRollPanelContent {
 public:
  static TextRollPanel& Build(World& world, SceneObject& parent, int sortOrder);
};

}  // namespace mj
