/*
 * Assembles the house advertisement as a small object tree: a full-screen panel on the root, a box
 * under it, and the texts and close control inside the box. The root is scaled by kPixel, so sizes
 * and positions below it are written in design pixels. AddText cancels that scale for each label.
 * Build collects the countdown label and the button in Parts, then adds the HouseAdOverlay that
 * drives them to the root and returns it.
 */
#include "services/HouseAdOverlayContent.h"

#include <string>
#include <utility>

#include "engine/BoxCollider2D.h"
#include "engine/Button.h"
#include "engine/Color.h"
#include "engine/Image.h"
#include "engine/SceneObject.h"
#include "engine/TextLabel.h"
#include "engine/World.h"

namespace mj {
namespace {

// Above everything a scene draws.
constexpr int kPanelOrder = 1000;
constexpr int kControlOrder = 1001;
constexpr int kTextOrder = 1002;
// Larger than the design size, so that windows of other shapes (a phone held upright among
// them) are covered too.
constexpr Vector2 kPanelSize{4000.0f, 4000.0f};
constexpr Vector2 kCloseSize{140.0f, 70.0f};
constexpr Color kPanelColor{0.04f, 0.05f, 0.07f, 1.0f};
constexpr Vector2 kBoxSize{560.0f, 360.0f};
constexpr Color kBoxColor{0.10f, 0.16f, 0.17f, 1.0f};
constexpr Color kCloseColor{0.14f, 0.50f, 0.54f, 1.0f};
// The generated raised button face the scenes' buttons wear.
constexpr const char* kButtonSprite = "ui/button";
constexpr float kFront = -5.0f;

TextLabel& AddText(SceneObject& parent, std::string name, std::string text, Vector3 at,
                   int fontSize) {
  SceneObject& o = parent.CreateChild(std::move(name));
  o.SetLocalPosition(at);
  // Cancels the root's scale for the text alone: 1/64 times 64 is 1, so the font size is not
  // shrunk. The position is still read in the parent's pixels, so y = 120 lies 120/64 = 1.875
  // units up. This holds only while the objects between root and label keep a scale of 1.
  const float undo = 1.0f / HouseAdOverlayContent::kPixel;
  o.SetLocalScale({undo, undo, 1.0f});
  auto& label = o.AddComponent<TextLabel>(std::move(text));
  label.SetFontSize(fontSize);
  label.SetColor(Color::White());
  label.SetSortingOrder(kTextOrder);
  return label;
}

}  // namespace

HouseAdOverlay& HouseAdOverlayContent::Build(World& world, const Options& options,
                                             HouseAdOverlay::Finished finished) {
  SceneObject& root = world.CreateObject("HouseAd");
  root.SetLocalPosition({0.0f, 0.0f, kFront});
  root.SetLocalScale({kPixel, kPixel, kPixel});
  auto& panel = root.AddComponent<Image>(std::string(), kPanelSize);
  panel.SetColor(kPanelColor);
  panel.SetSortingOrder(kPanelOrder);
  // Takes the touches meant for the scene underneath.
  root.AddComponent<BoxCollider2D>(kPanelSize);

  // One framed box for both kinds, its texts and control inside it.
  SceneObject& box = root.CreateChild("Box");
  box.SetLocalPosition({0.0f, 0.0f, -0.5f});
  auto& boxFace = box.AddComponent<Image>(std::string(), kBoxSize);
  boxFace.SetColor(kBoxColor);
  boxFace.SetSortingOrder(kPanelOrder);

  // A rewarded video in test mode reads "獎勵影片 (測試)".
  std::string caption = options.rewarded ? "獎勵影片" : "廣告";
  if (options.testMode) caption += " (測試)";
  AddText(box, "Caption", std::move(caption), {0.0f, 120.0f, -1.0f}, 40);
  AddText(box, "Hint", options.rewarded ? "看完影片即可領取獎勵" : "廣告結束後繼續遊戲",
          {0.0f, 60.0f, -1.0f}, 24);

  HouseAdOverlay::Parts parts;
  parts.countdown = &AddText(box, "Countdown", std::string(), {0.0f, -20.0f, -1.0f}, 64);
  {
    SceneObject& close = box.CreateChild("CloseBtn");
    close.SetLocalPosition({0.0f, -120.0f, -2.0f});
    auto& back = close.AddComponent<Image>(kButtonSprite, kCloseSize);
    back.SetColor(kCloseColor);
    back.SetSortingOrder(kControlOrder);
    close.AddComponent<BoxCollider2D>(kCloseSize);
    parts.closeBtn = &close.AddComponent<Button>();
    AddText(close, "Caption", "關閉", {0.0f, 0.0f, -1.0f}, 26);
  }
  // Added last because it takes pointers to the label and button made above, which sit on children
  // of its own object.
  return root.AddComponent<HouseAdOverlay>(parts, options.seconds, options.closableAfter,
                                           std::move(finished));
}

}  // namespace mj
