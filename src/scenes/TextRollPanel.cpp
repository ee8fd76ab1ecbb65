#include "scenes/TextRollPanel.h"

#include <utility>

#include "engine/Dispatcher.h"
#include "engine/SceneObject.h"
#include "engine/TextLabel.h"
#include "engine/Time.h"
#include "engine/World.h"

namespace mj {

TextRollPanel::TextRollPanel(SceneObject* message)
    : Message(message),
      mainThread_(std::this_thread::get_id()),
      self_(std::make_shared<TextRollPanel*>(this)) {}

// A copy starts idle with an empty queue and a life of its own.
TextRollPanel::TextRollPanel(const TextRollPanel& other)
    : Cloneable(other),
      Message(other.Message),
      mainThread_(other.mainThread_),
      self_(std::make_shared<TextRollPanel*>(this)) {}

TextRollPanel::~TextRollPanel() { *self_ = nullptr; }

void TextRollPanel::OnCloned(const CloneMap& map) {
  Message = Message != nullptr ? map.Map(Message) : nullptr;
}

void TextRollPanel::OnDestroy() { *self_ = nullptr; }

void TextRollPanel::Show(std::string str) {
  if (std::this_thread::get_id() == mainThread_) {
    ShowNow(std::move(str));
    return;
  }
  // Scene objects belong to the main thread; the queue too, so it needs no lock.
  world().dispatcher().Post([weak = std::weak_ptr<TextRollPanel*>(self_), s = std::move(str)]() {
    // The panel may have been destroyed since, or be on its way out in this frame.
    if (auto self = weak.lock(); self && *self != nullptr && !(*self)->object().isDestroyed()) {
      (*self)->ShowNow(s);
    }
  });
}

void TextRollPanel::ShowNow(std::string str) {
  object().SetActive(true);
  StrList.push_back(std::move(str));
  if (Stage == MRoll::ROLL) {
    return;
  }
  std::string first = std::move(StrList.front());
  StrList.pop_front();
  Put(std::move(first));
  x_ = kStartX;
  if (Message != nullptr) {
    Message->SetLocalPosition({kStartX, 0.0f, 0.0f});
  }
  Stage = MRoll::ROLL;
  SetUpdating(true);
}

void TextRollPanel::Put(std::string str) {
  if (Message == nullptr) {
    return;
  }
  // The label sits on the line itself or, as a canvas text does, on a child of it.
  if (auto* label = Message->GetComponentInChildren<TextLabel>(/*includeInactive=*/true)) {
    label->SetText(std::move(str));
  }
}

void TextRollPanel::Update() {
  if (Stage != MRoll::ROLL) {
    return;
  }
  // Without a line to move the texts still take their time, so the queue drains.
  float x = (Message != nullptr ? Message->localPosition().x : x_) - kSpeed * time().deltaTime();
  if (x <= kEndX) {
    if (StrList.empty()) {
      object().SetActive(false);
      Stage = MRoll::NONE;
      SetUpdating(false);
    } else {
      std::string next = std::move(StrList.front());
      StrList.pop_front();
      Put(std::move(next));
    }
    x = kStartX;
  }
  x_ = x;
  if (Message != nullptr) {
    Vector3 p = Message->localPosition();
    p.x = x;
    Message->SetLocalPosition(p);
  }
}

}  // namespace mj
