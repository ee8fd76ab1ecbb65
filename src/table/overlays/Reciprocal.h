#pragma once

#include <cstdint>

#include "engine/Component.h"

namespace mj {

class SceneObject;
class TextLabel;

// The table's turn clock: counts down once per second and shows the number, on its backing,
// only in the last five seconds; at zero the whole clock hides. It only displays; the table keeps
// its own time limits.
class Reciprocal : public Cloneable<Reciprocal> {
 public:
  static constexpr std::int32_t S_NONE = 0;
  static constexpr std::int32_t S_RUN = 1;
  // The number is shown from this many seconds down.
  static constexpr std::int32_t kShowFrom = 5;

  // timeText carries the number's label, timeBack the backing behind it; both are children of
  // the clock's object in the scene and are hidden when the clock wakes.
  Reciprocal() = default;
  Reciprocal(SceneObject* timeText, SceneObject* timeBack)
      : TimeText(timeText), TimeBack(timeBack) {}

  // Starts (or restarts) the count from sec seconds. sec below 1 has nothing to count and stops
  // the clock instead.
  void GO(int sec);
  // Stops the count and hides the number and its backing; the clock's object stays shown.
  void STOP();

  std::int32_t status() const { return m_status; }
  std::int32_t seconds() const { return m_Sec; }
  SceneObject* timeText() const { return TimeText; }
  SceneObject* timeBack() const { return TimeBack; }

  void OnCloned(const CloneMap& map) override;

 protected:
  void Awake() override;
  void Update() override;

 private:
  void ShowNumber(bool on);

  SceneObject* TimeText = nullptr;
  SceneObject* TimeBack = nullptr;
  TextLabel* m_Number = nullptr;
  float m_time = 0.0f;
  std::int32_t m_status = S_NONE;
  std::int32_t m_Sec = 0;
};

}  // namespace mj
