/*
 * Turns injected test input into frame input and records what the world sends back. The touch,
 * key, text and app event calls only change queued state; PollInput hands it over at the next poll
 * and clears it, while fingers stay in their map until they end or are canceled. In the other
 * direction, Present, Audio and OpenURL store what they receive, and the read-back methods filter
 * those records. The visible texts and sprites are read through the renderers that the kept draw
 * list points to, so those must still be alive.
 */
#include "engine/headless/HeadlessBackend.h"

#include "engine/AudioClip.h"
#include "engine/Image.h"
#include "engine/SpriteRenderer.h"
#include "engine/TextLabel.h"

namespace mj {

void HeadlessBackend::TouchBegin(int fingerId, Vector2 screen) {
  // Replaces a finger already down under this id, which then reports Began again with no Ended for
  // the old touch.
  fingers_[fingerId] = Finger{screen};
}

void HeadlessBackend::TouchMove(int fingerId, Vector2 screen) {
  auto it = fingers_.find(fingerId);
  // Once an end or cancel is queued the position is frozen, so the last report comes from where
  // the finger was lifted.
  if (it != fingers_.end() && !it->second.ending) {
    it->second.position = screen;
    it->second.moved = true;
  }
}

void HeadlessBackend::TouchEnd(int fingerId) {
  auto it = fingers_.find(fingerId);
  if (it != fingers_.end()) {
    it->second.ending = true;
  }
}

void HeadlessBackend::TouchCancel(int fingerId) {
  auto it = fingers_.find(fingerId);
  if (it != fingers_.end()) {
    it->second.ending = true;
    it->second.canceled = true;
  }
}

void HeadlessBackend::Tap(Vector2 screen, int fingerId) {
  Finger f{screen};
  f.endNextFrame = true;
  fingers_[fingerId] = f;
}

void HeadlessBackend::PressKey(Key key) { keys_.push_back(key); }

void HeadlessBackend::TypeText(std::string_view utf8) { text_ += utf8; }

void HeadlessBackend::SetPaused(bool paused) {
  if (paused) {
    appEvents_.push_back({AppEventKind::Focus, false});
    appEvents_.push_back({AppEventKind::Pause, true});
  } else {
    appEvents_.push_back({AppEventKind::Pause, false});
    appEvents_.push_back({AppEventKind::Focus, true});
  }
}

void HeadlessBackend::SetFocused(bool focused) {
  appEvents_.push_back({AppEventKind::Focus, focused});
}

void HeadlessBackend::SetScreenSize(int width, int height) {
  // Zero or negative sizes become 1, so the reported width and height are always positive.
  width_ = width > 0 ? width : 1;
  height_ = height > 0 ? height : 1;
}

void HeadlessBackend::PollInput(FrameInput& input) {
  input.screenWidth = width_;
  input.screenHeight = height_;
  for (auto it = fingers_.begin(); it != fingers_.end();) {
    Finger& f = it->second;
    Touch t;
    t.fingerId = it->first;
    t.position = f.position;
    // Began is tested before ending, so a TouchBegin and TouchEnd made between the same two polls
    // still give Began on the first poll and Ended on the second.
    if (f.began) {
      t.phase = TouchPhase::Began;
      f.began = false;
      if (f.endNextFrame) {
        // For a Tap: poll 1 reports Began and sets ending, poll 2 reports Ended and drops the
        // finger.
        f.ending = true;
      }
    } else if (f.ending) {
      t.phase = f.canceled ? TouchPhase::Canceled : TouchPhase::Ended;
    } else {
      t.phase = f.moved ? TouchPhase::Moved : TouchPhase::Stationary;
    }
    // Cleared after a Began too, so a move made before the first poll only shifts the starting
    // position and is not reported as Moved later.
    f.moved = false;
    input.touches.push_back(t);
    if (t.phase == TouchPhase::Ended || t.phase == TouchPhase::Canceled) {
      it = fingers_.erase(it);
    } else {
      ++it;
    }
  }
  input.keysDown.insert(input.keysDown.end(), keys_.begin(), keys_.end());
  keys_.clear();
  input.text += text_;
  text_.clear();
  input.wheel += wheel_;
  wheel_ = 0.0f;
  input.appEvents.insert(input.appEvents.end(), appEvents_.begin(), appEvents_.end());
  appEvents_.clear();
  input.quit = quitPending_;
  quitPending_ = false;
}

void HeadlessBackend::Present(const DrawList& list) {
  ++frames_;
  if (keepDrawList_) {
    lastDrawList_.camera = list.camera;
    lastDrawList_.screenWidth = list.screenWidth;
    lastDrawList_.screenHeight = list.screenHeight;
    // Copies the items into the existing vector, which can reuse its storage from frame to frame.
    lastDrawList_.items.assign(list.items.begin(), list.items.end());
  }
}

void HeadlessBackend::Audio(const AudioCommand& command) {
  // Keeps the clip's path rather than its pointer, so the log stays readable after the clip is
  // gone.
  audio_.push_back({command.kind, command.source,
                    command.clip != nullptr ? command.clip->path : std::string(), command.volume,
                    command.loop});
}

bool HeadlessBackend::OpenURL(std::string_view url) {
  urls_.emplace_back(url);
  return openUrlResult_;
}

std::vector<std::string> HeadlessBackend::Texts() const {
  std::vector<std::string> out;
  for (const DrawItem& item : lastDrawList_.items) {
    if (item.renderer->drawKind() == DrawKind::Text) {
      // The cast relies on drawKind naming the concrete class. The text is the label's current
      // one, even if it changed after the last Present.
      out.push_back(static_cast<const TextLabel*>(item.renderer)->text());
    }
  }
  return out;
}

bool HeadlessBackend::ShowsText(std::string_view text) const {
  for (const DrawItem& item : lastDrawList_.items) {
    if (item.renderer->drawKind() == DrawKind::Text &&
        static_cast<const TextLabel*>(item.renderer)->text() == text) {
      return true;
    }
  }
  return false;
}

std::vector<std::string> HeadlessBackend::Sprites() const {
  std::vector<std::string> out;
  for (const DrawItem& item : lastDrawList_.items) {
    if (item.renderer->drawKind() == DrawKind::Sprite) {
      out.push_back(static_cast<const SpriteRenderer*>(item.renderer)->sprite());
    } else if (item.renderer->drawKind() == DrawKind::Image) {
      out.push_back(static_cast<const Image*>(item.renderer)->sprite());
    }
  }
  return out;
}

std::vector<std::string> HeadlessBackend::PlayedClips() const {
  std::vector<std::string> out;
  for (const AudioRecord& r : audio_) {
    if (r.kind == AudioCommandKind::Play || r.kind == AudioCommandKind::PlayOneShot) {
      // A play command without a clip adds an empty string, so entries still match the commands
      // one to one.
      out.push_back(r.clip);
    }
  }
  return out;
}

}  // namespace mj
