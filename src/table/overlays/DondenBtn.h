#pragma once

#include <cstdint>

#include "engine/Component.h"

namespace mj {

class SceneObject;
class TextLabel;

// The donden button with its counter of exchanges left. It sits on the button's own object:
// showing and hiding the button is showing and hiding that object. What a press does is wired
// by the scene (the table controller's sendDonden).
class DondenBtn : public Cloneable<DondenBtn> {
 public:
  static constexpr std::uint8_t kStartCount = 5;
  // The label after an exchange: this word and the exchanges left.
  static constexpr const char* kCaption = "交換";

  DondenBtn() = default;
  // dondenText is the object of the button's label (a TextLabel on it).
  explicit DondenBtn(SceneObject* dondenText);

  // Shows the button while exchanges are left.
  void Show();
  void Close();
  // Counts one exchange: the label shows what is left, and the button goes once none is.
  void SubCount();

  std::uint8_t count() const { return m_DondenCnt; }
  SceneObject* dondenText() const { return m_DondenText; }

  void OnCloned(const CloneMap& map) override;

 private:
  SceneObject* m_DondenText = nullptr;
  TextLabel* m_Text = nullptr;
  std::uint8_t m_DondenCnt = kStartCount;
};

}  // namespace mj
