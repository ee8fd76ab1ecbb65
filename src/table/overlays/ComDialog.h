#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

#include "engine/Color.h"
#include "engine/Component.h"
#include "engine/Vector3.h"
#include "table/overlays/CardPosture.h"

namespace mj {

class Button;
class CardObj;
class SceneObject;

// The forms the table opens the command dialog in; CLOSE is the controller's own: it hides the
// dialog itself rather than asking for a form.
enum class CMD : std::int32_t {
  CHANGE = 0,  // the exchange prompt after the deal
  EGPTH = 1,   // the action menu: chow, pong, kong, ready, win
  EAT = 2,     // the chow variants
  GANG = 3,    // the kong variants
  CLOSE = 4,
};

// The table's command panel. It decides and sends nothing: it shows one of its forms, lets the
// action buttons the controller offers be pressed, and lays small card pictures beside the
// variant buttons. The buttons' clicks go straight to the controller (the scene wires them).
// No per-frame work.
class ComDialog : public Cloneable<ComDialog> {
 public:
  // The face of an action button that is offered.
  static constexpr Color kActionColor{0.86f, 0.42f, 0.12f, 1.0f};
  static constexpr std::size_t kEatVariants = 3;
  static constexpr std::size_t kGangVariants = 4;
  static constexpr std::size_t kCardsPerEat = 3;
  // The pictures, in their variant button's local units.
  static constexpr Vector3 kCardScale{80.0f, 80.0f, 1.0f};
  static constexpr float kEatCardSpacing = 60.0f;
  static constexpr float kCardDepth = -500.0f;
  static constexpr int kCardSortOrder = 2;

  // What the scene hands the dialog. The buttons are objects of the scene (children of the
  // dialog's object); cardObj is the template of a card object (an object with a CardObj) that
  // the pictures are copied from.
  struct Parts {
    SceneObject* changeMes = nullptr;
    Button* eatBtn = nullptr;
    Button* pongBtn = nullptr;
    Button* gangBtn = nullptr;
    Button* tingBtn = nullptr;
    Button* huBtn = nullptr;
    std::array<Button*, kEatVariants> eatVariants{};
    std::array<Button*, kGangVariants> gangVariants{};
    const SceneObject* cardObj = nullptr;
  };

  ComDialog() = default;
  explicit ComDialog(const Parts& parts);

  // Opens the dialog with every button hidden; CHANGE also shows the exchange prompt.
  void Show(CMD cmd);
  // The action menu: all five buttons shown, each pressable only when offered (e chow, p pong,
  // g kong, t ready, h win). Hides the prompt.
  void Show(bool e, bool p, bool g, bool t, bool h);
  // The chow picker: variant j completes the claimed card eat with the hand's pair
  // eatlist[2j], eatlist[2j+1]; its three pictures show the trio in ascending order.
  void Show(std::span<const std::uint8_t> eatlist, std::uint8_t eat, std::uint8_t cnt);
  // The kong picker: variant i shows ganglist[i].
  void Show(std::span<const std::uint8_t> ganglist, std::uint8_t cnt);

  SceneObject* changeMes() const { return m_changeMes; }
  // Chow, pong, kong, ready, win.
  std::array<Button*, 5> actionButtons() const {
    return {m_eatBtn, m_pongBtn, m_gangBtn, m_tingBtn, m_huBtn};
  }
  std::array<Button*, kEatVariants> eatButtons() const { return {m_eat1Btn, m_eat2Btn, m_eat3Btn}; }
  std::array<Button*, kGangVariants> gangButtons() const {
    return {m_gang1Btn, m_gang2Btn, m_gang3Btn, m_gang4Btn};
  }
  // Three per chow variant button, in button order; one per kong variant button. An entry is
  // nullptr only when the scene gave no template or button for it.
  std::span<CardObj* const> eatCards() const { return m_EatCardList; }
  std::span<CardObj* const> gangCards() const { return m_GangCardList; }

  void OnCloned(const CloneMap& map) override;

 protected:
  void Awake() override { EnsureCreated(); }

 private:
  // The work of the dialog's creation, done once: on waking, or at the first Show when the
  // dialog is opened before it could wake (a parent still hidden).
  void EnsureCreated();
  CardObj* CardInit(CARD_POSTURE posture, Vector3 position, SceneObject* parent);
  // Shows the dialog with the five action and seven variant buttons hidden.
  void Open();
  void HideButtons();
  static void SetOffered(Button* button, bool offered);
  static void SetShown(SceneObject* object, bool on);
  static void SetShown(Button* button, bool on);
  static void ShowCard(CardObj* card, std::uint8_t code);

  SceneObject* m_changeMes = nullptr;
  Button* m_eatBtn = nullptr;
  Button* m_pongBtn = nullptr;
  Button* m_gangBtn = nullptr;
  Button* m_tingBtn = nullptr;
  Button* m_huBtn = nullptr;
  Button* m_eat1Btn = nullptr;
  Button* m_eat2Btn = nullptr;
  Button* m_eat3Btn = nullptr;
  const SceneObject* gCardObj = nullptr;
  Button* m_gang1Btn = nullptr;
  Button* m_gang2Btn = nullptr;
  Button* m_gang3Btn = nullptr;
  Button* m_gang4Btn = nullptr;
  std::array<CardObj*, kEatVariants * kCardsPerEat> m_EatCardList{};
  std::array<CardObj*, kGangVariants> m_GangCardList{};
  bool created_ = false;
};

}  // namespace mj
