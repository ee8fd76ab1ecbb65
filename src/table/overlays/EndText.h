#pragma once

#include <cstdint>

#include "engine/Component.h"

namespace mj {

class SceneObject;

// How a hand ended.
enum class END_TEXT : std::uint8_t {
  LU = 0,  // drawn hand
  ZM = 1,  // won on an own draw
  HU = 2,  // won on a discard
};

// The result word that flies in from the left at the end of a hand, holds, and goes. Laid out in
// the design pixels of its canvas; its text is the canvas text of its own object.
class EndText : public Cloneable<EndText> {
 public:
  enum E_ENDTEXT : std::uint8_t { NONE = 0, RUN = 1, END = 2, OK = 3 };

  static constexpr float kStartX = -1200.0f;
  static constexpr float kStepX = 20.0f;
  static constexpr float kStepTime = 0.01f;
  // The opponent's result stands higher and smaller.
  static constexpr float kOpponentRaise = 150.0f;
  static constexpr int kOpponentFontSize = 80;

  EndText() = default;
  // fire is the effect shown with a win; a drawn hand hides it.
  // who is the line under the word that says whose win it was.
  explicit EndText(SceneObject* fire, SceneObject* who = nullptr) : m_Fire(fire), m_Who(who) {}
  static constexpr const char* kMineText = "你胡牌了";
  static constexpr const char* kOpponentsText = "對手胡牌";

  // pid is the end record's winner: 0 this client's player, 1 the opponent.
  void Show(END_TEXT kind, std::uint8_t pid);
  bool isOK() const { return State == OK; }
  void Close();

  E_ENDTEXT state() const { return State; }
  // How long the word holds once it has arrived.
  float delay() const { return m_delay; }
  SceneObject* fire() const { return m_Fire; }

  void OnCloned(const CloneMap& map) override;

 protected:
  void Update() override;

 private:
  SceneObject* m_Fire = nullptr;
  SceneObject* m_Who = nullptr;
  E_ENDTEXT State = NONE;
  float time = 0.0f;
  float m_delay = 0.0f;
};

}  // namespace mj
