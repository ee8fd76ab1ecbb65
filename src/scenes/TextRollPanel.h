#pragma once

#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <thread>

#include "engine/Component.h"

namespace mj {

class SceneObject;

// The marquee of server broadcast texts: each text scrolls from right to left across the
// panel's strip, one after another, and the panel hides when none is left.
class TextRollPanel : public Cloneable<TextRollPanel> {
 public:
  enum class MRoll : std::uint8_t { NONE = 0, ROLL = 1 };

  // Scroll geometry in the panel's local units.
  static constexpr float kStartX = 480.0f;
  static constexpr float kEndX = -1440.0f;
  static constexpr float kSpeed = 100.0f;  // units per second

  // message is the moving line (a child of the panel with a TextLabel). The panel must be made
  // on the main thread: that is the thread Show treats as its own.
  explicit TextRollPanel(SceneObject* message = nullptr);
  TextRollPanel(const TextRollPanel& other);
  ~TextRollPanel() override;

  // Queues a text and starts scrolling when idle. From another thread (a pause-time pump) the
  // call is handed to the main thread and happens at the beginning of the next frame.
  void Show(std::string str);

  MRoll stage() const { return Stage; }
  std::size_t queued() const { return StrList.size(); }
  SceneObject* message() const { return Message; }

  void OnCloned(const CloneMap& map) override;

 protected:
  void Update() override;
  void OnDestroy() override;

 private:
  void ShowNow(std::string str);
  void Put(std::string str);

  SceneObject* Message = nullptr;
  std::deque<std::string> StrList;
  MRoll Stage = MRoll::NONE;
  float x_ = kStartX;
  std::thread::id mainThread_;
  // Lets a call handed to the main thread find out whether the panel still exists.
  std::shared_ptr<TextRollPanel*> self_;
};

}  // namespace mj
