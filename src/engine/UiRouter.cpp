/*
 * Turns touches into press, drag, release and click calls on controls, and passes typing to the
 * focused field. A touch is matched to a control by a raycast at its world point, then followed by
 * finger id until it ends. Typing is handled before touches, so keys go to the field focused when
 * the frame began. The pointers held here do not own anything, so Forget must run before a
 * component is freed.
 */
#include "engine/UiRouter.h"

#include "engine/Dropdown.h"
#include "engine/Input.h"
#include "engine/InputField.h"
#include "engine/Physics2D.h"
#include "engine/Selectable.h"
#include "engine/World.h"

namespace mj {

bool UiRouter::RequestFocus(InputField& field) {
  if (focused_ == &field) {
    return false;
  }
  // The old field is told while focused_ still names it; the new one takes over only afterwards.
  if (focused_ != nullptr) {
    focused_->DeactivateInputField();
  }
  focused_ = &field;
  return true;
}

bool UiRouter::ReleaseFocus(InputField& field) {
  if (focused_ != &field) {
    return false;
  }
  focused_ = nullptr;
  return true;
}

void UiRouter::OpenDropdown(Dropdown& dropdown) { open_ = &dropdown; }

void UiRouter::CloseDropdown(Dropdown& dropdown) {
  if (open_ == &dropdown) {
    open_ = nullptr;
  }
}

void UiRouter::Forget(const Component& component) {
  if (pressed_ != nullptr && static_cast<const Component*>(pressed_) == &component) {
    pressed_ = nullptr;
    pressedFinger_ = -1;
  }
  if (focused_ != nullptr && static_cast<const Component*>(focused_) == &component) {
    focused_ = nullptr;
  }
  if (open_ != nullptr && static_cast<const Component*>(open_) == &component) {
    open_ = nullptr;
  }
}

namespace {

Selectable* ControlOf(SceneObject* hit) {
  for (SceneObject* o = hit; o != nullptr; o = o->parent()) {
    if (auto* s = o->GetComponent<Selectable>()) {
      // The nearest control up the parents decides: if it is disabled the touch hits nothing,
      // rather than a control further up.
      return s->isActiveAndEnabled() ? s : nullptr;
    }
  }
  return nullptr;
}

}  // namespace

Selectable* UiRouter::ControlAt(Vector2 screen, Vector2& worldPoint) const {
  worldPoint = world_.ScreenToWorldPoint(screen).xy();
  const auto hit = Physics2D::Raycast(world_, worldPoint);
  return hit ? ControlOf(hit->object) : nullptr;
}

void UiRouter::Type(const Input& input) {
  if (!focused_->isActiveAndEnabled()) {
    focused_->DeactivateInputField();
    return;
  }
  int backspaces = 0;
  bool enter = false;
  for (Key k : input.keysDown()) {
    backspaces += k == Key::Backspace ? 1 : 0;
    enter = enter || k == Key::Return;
  }
  if (backspaces > 0 || enter || !input.inputString().empty()) {
    // The field is held in a local because handling a key may change focused_. Backspaces go
    // first, one call each: two of them and the text "a" make three calls.
    InputField* f = focused_;
    for (int i = 0; i < backspaces; ++i) {
      f->Type({}, true, false);
    }
    f->Type(input.inputString(), false, enter);
  }
}

void UiRouter::Step(const Input& input) {
  if (focused_ != nullptr) {
    Type(input);
  }
  for (const Touch& t : input.touches()) {
    Vector2 point;
    if (t.phase == TouchPhase::Began) {
      if (pressed_ != nullptr && !pressed_->isActiveAndEnabled()) {
        pressed_ = nullptr;  // hidden while held: its finger no longer counts
        pressedFinger_ = -1;
      }
      if (pressed_ != nullptr) {
        continue;  // one pointer at a time
      }
      Selectable* target = nullptr;
      if (open_ != nullptr && open_->isActiveAndEnabled() && open_->isExpanded()) {
        target = open_;  // an open list takes the touch, wherever it lands
        point = world_.ScreenToWorldPoint(t.position).xy();
      } else {
        target = ControlAt(t.position, point);
      }
      // Tested before the target's own checks, so a touch on empty space or on a control that is
      // not interactable also ends the edit.
      if (focused_ != nullptr && static_cast<Selectable*>(focused_) != target) {
        focused_->DeactivateInputField();
      }
      if (target == nullptr || !target->interactable_) {
        continue;
      }
      pressed_ = target;
      pressedFinger_ = t.fingerId;
      target->pressed_ = true;
      target->OnPointerDown(point);
    } else if (t.fingerId == pressedFinger_ && pressed_ != nullptr) {
      Selectable* s = pressed_;
      if (t.phase == TouchPhase::Moved) {
        s->OnDrag(world_.ScreenToWorldPoint(t.position).xy());
      } else if (t.phase == TouchPhase::Ended || t.phase == TouchPhase::Canceled) {
        // The hold is dropped before the callbacks run, so they see no pressed control; s keeps
        // the pointer for the calls below.
        pressed_ = nullptr;
        pressedFinger_ = -1;
        s->pressed_ = false;
        const Selectable* under = ControlAt(t.position, point);
        s->OnPointerUp(point);
        // A control with the open list gets its click wherever the finger lifts; others need it to
        // lift over them. A cancelled touch gives no click.
        const bool captured = static_cast<Selectable*>(open_) == s;
        if (t.phase == TouchPhase::Ended && (under == s || captured) && s->interactable_ &&
            s->isActiveAndEnabled()) {
          s->OnPointerClick(point);
        }
      }
    }
  }
}

}  // namespace mj
