/*
 * Edits one line of UTF-8 text. Typed text and text set with notification both go through SetText,
 * which filters it, stops if nothing changed, then stores it, refreshes the label and tells
 * listeners, in that order. The field keeps no focus flag: it asks the world's UI router for the
 * focus and hands it back there.
 */
#include "engine/InputField.h"

#include <cctype>

#include "engine/TextLabel.h"
#include "engine/World.h"

namespace mj {

namespace {

// UTF-8 continuation bytes have the form 10xxxxxx, so counting the other bytes counts code points:
// C3 A9 is two bytes but one code point.
bool IsContinuation(unsigned char c) { return (c & 0xC0) == 0x80; }

std::size_t CodePoints(const std::string& s) {
  std::size_t n = 0;
  for (const char c : s) {
    n += IsContinuation(static_cast<unsigned char>(c)) ? 0 : 1;
  }
  return n;
}

// Cuts after count code points.
void CutTo(std::string& s, std::size_t count) {
  std::size_t seen = 0;
  for (std::size_t i = 0; i < s.size(); ++i) {
    if (!IsContinuation(static_cast<unsigned char>(s[i]))) {
      // Testing before counting puts the cut at the first byte of the next code point, so no
      // character is split.
      if (seen == count) {
        s.resize(i);
        return;
      }
      ++seen;
    }
  }
}

void DropLastCodePoint(std::string& s) {
  while (!s.empty()) {
    const auto c = static_cast<unsigned char>(s.back());
    s.pop_back();
    if (!IsContinuation(c)) {
      return;
    }
  }
}

}  // namespace

std::string InputField::Filter(std::string text) const {
  std::string out;
  out.reserve(text.size());
  for (const char ch : text) {
    const auto c = static_cast<unsigned char>(ch);
    if (c < 0x20 || c == 0x7f) {
      continue;  // one line, no control characters
    }
    if (contentType_ == ContentType::IntegerNumber) {
      const bool digit = std::isdigit(c) != 0;
      // A minus is kept only as the first surviving character: "a-5-" becomes "-5".
      const bool sign = c == '-' && out.empty();
      if (!digit && !sign) {
        continue;
      }
    }
    out.push_back(ch);
  }
  // Cutting comes after filtering, so dropped characters do not use up the limit.
  if (limit_ > 0) {
    CutTo(out, static_cast<std::size_t>(limit_));
  }
  return out;
}

void InputField::SetText(std::string text) {
  text = Filter(std::move(text));
  if (text == text_) {
    return;
  }
  text_ = std::move(text);
  RefreshLabel();
  onValueChanged_.Invoke(text_);
}

void InputField::SetTextWithoutNotify(std::string text) {
  text_ = Filter(std::move(text));
  RefreshLabel();
}

void InputField::SetCharacterLimit(int limit) {
  limit_ = limit < 0 ? 0 : limit;
  if (limit_ > 0 && CodePoints(text_) > static_cast<std::size_t>(limit_)) {
    std::string cut = text_;
    CutTo(cut, static_cast<std::size_t>(limit_));
    SetText(cut);
  }
}

bool InputField::isFocused() const { return world().ui().focused() == this; }

void InputField::ActivateInputField() {
  if (isActiveAndEnabled() && interactable()) {
    world().ui().RequestFocus(*this);
  }
}

void InputField::DeactivateInputField() {
  if (world().ui().ReleaseFocus(*this)) {
    onEndEdit_.Invoke(text_);
  }
}

void InputField::Type(const std::string& typed, bool backspace, bool enter) {
  std::string next = text_;
  // Backspace acts before the typed text, and both make one change: "ab" with Backspace and "c"
  // becomes "ac".
  if (backspace) {
    DropLastCodePoint(next);
  }
  next += typed;
  SetText(std::move(next));
  if (enter) {
    DeactivateInputField();
  }
}

void InputField::SetTextComponent(TextLabel* label) {
  label_ = label;
  RefreshLabel();
}

void InputField::OnCloned(const CloneMap& map) { label_ = map.MapAs(label_); }

void InputField::OnPointerClick(Vector2 /*worldPoint*/) { ActivateInputField(); }

void InputField::RefreshLabel() {
  if (label_ == nullptr) {
    return;
  }
  if (contentType_ == ContentType::Password) {
    label_->SetText(std::string(CodePoints(text_), '*'));
  } else {
    label_->SetText(text_);
  }
}

}  // namespace mj
