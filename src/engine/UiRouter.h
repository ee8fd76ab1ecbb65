#pragma once

#include "engine/Vector2.h"

namespace mj {

class Component;
class Dropdown;
class Input;
class InputField;
class Selectable;
class World;

// Routes the frame's touches and typing to the UI controls, and holds what that needs: the control
// a touch pressed (one pointer at a time; the touch's later phases go to it wherever they land),
// the text entry with the keyboard focus, and the drop-down whose open list takes every touch.
// The widgets report focus and open lists here; the world steps it once a frame.
class UiRouter {
 public:
  explicit UiRouter(const World& world) : world_(world) {}
  UiRouter(const UiRouter&) = delete;
  UiRouter& operator=(const UiRouter&) = delete;

  // The control a touch holds, or nullptr.
  Selectable* pressed() const { return pressed_; }

  // The text entry that takes typing, or nullptr.
  InputField* focused() const { return focused_; }
  // Gives field the focus; the field that had it ends its edit first. False when field had it.
  bool RequestFocus(InputField& field);
  // Takes the focus from field; false when field did not have it.
  bool ReleaseFocus(InputField& field);

  // The drop-down whose open list takes every touch, or nullptr.
  Dropdown* openDropdown() const { return open_; }
  void OpenDropdown(Dropdown& dropdown);
  // Its list no longer takes the touches (when it was the one that did).
  void CloseDropdown(Dropdown& dropdown);

 private:
  friend class World;  // steps it and tells it of components torn down

  // Typing to the focused entry, then the frame's touches to the controls.
  void Step(const Input& input);
  // The component is going away: drop every hold on it.
  void Forget(const Component& component);
  void Type(const Input& input);
  Selectable* ControlAt(Vector2 screen, Vector2& worldPoint) const;

  const World& world_;
  Selectable* pressed_ = nullptr;
  int pressedFinger_ = -1;
  InputField* focused_ = nullptr;
  Dropdown* open_ = nullptr;
};

}  // namespace mj
