#pragma once

#include <string>

#include "engine/Selectable.h"
#include "engine/Signal.h"

namespace mj {

class TextLabel;

enum class ContentType { Standard, IntegerNumber, Password };

// A one-line text entry. A click focuses it; while focused it takes the frame's typed text and
// Backspace, and Return (or a touch elsewhere) ends the edit. The text label, when set, shows the
// text (as stars for a password).
class InputField : public Cloneable<InputField, Selectable> {
 public:
  const std::string& text() const { return text_; }
  // Sets the text (cut to the limit and the content type); listeners hear of a change.
  void SetText(std::string text);
  void SetTextWithoutNotify(std::string text);
  // Characters allowed (UTF-8 code points); 0 means no limit.
  int characterLimit() const { return limit_; }
  void SetCharacterLimit(int limit);
  ContentType contentType() const { return contentType_; }
  void SetContentType(ContentType t) { contentType_ = t; }

  bool isFocused() const;
  void ActivateInputField();
  void DeactivateInputField();

  Signal<const std::string&>& onValueChanged() { return onValueChanged_; }
  Signal<const std::string&>& onEndEdit() { return onEndEdit_; }

  TextLabel* textComponent() const { return label_; }
  void SetTextComponent(TextLabel* label);

  void OnCloned(const CloneMap& map) override;

 protected:
  void OnPointerClick(Vector2 worldPoint) override;

 private:
  friend class UiRouter;  // types into it

  void OnControlDisable() final { DeactivateInputField(); }
  std::string Filter(std::string text) const;
  void Type(const std::string& typed, bool backspace, bool enter);
  void RefreshLabel();

  std::string text_;
  int limit_ = 0;
  ContentType contentType_ = ContentType::Standard;
  TextLabel* label_ = nullptr;
  Signal<const std::string&> onValueChanged_;
  Signal<const std::string&> onEndEdit_;
};

}  // namespace mj
