#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "engine/Backend.h"
#include "engine/DrawList.h"
#include "engine/Vector2.h"

namespace mj {

// A backend with no window, sound or system: what a test or a bot injects (touches, keys, typed
// text, pause and focus, the screen size) reaches the world at the next frame, and what the world
// drew, played and opened is kept for reading back.
class HeadlessBackend : public Backend {
 public:
  struct AudioRecord {
    AudioCommandKind kind;
    std::uint64_t source;
    std::string clip;  // path, empty when the command had no clip
    float volume;
    bool loop;
  };

  // Input for the next frames. Touch positions are screen pixels, origin bottom left. A finger
  // reports Began on its first frame, then Moved or Stationary, and Ended on the frame after
  // TouchEnd, after which it is gone.
  void TouchBegin(int fingerId, Vector2 screen);
  void TouchMove(int fingerId, Vector2 screen);
  void TouchEnd(int fingerId);
  void TouchCancel(int fingerId);
  // A finger that begins on the next frame and ends on the one after.
  void Tap(Vector2 screen, int fingerId = 0);
  void PressBack() { PressKey(Key::Back); }
  void PressKey(Key key);
  void TypeText(std::string_view utf8);
  // Turns the mouse wheel on the next frame: steps, positive away from the player.
  void TurnWheel(float steps) { wheel_ += steps; }
  // Going to the background reports focus lost then pause; coming back, pause off then focus.
  void SetPaused(bool paused);
  void SetFocused(bool focused);
  void SetScreenSize(int width, int height);
  void RequestQuit() { quitPending_ = true; }
  // What OpenURL answers (true unless changed).
  void SetOpenUrlResult(bool ok) { openUrlResult_ = ok; }

  // Read back. The draw list points into the world that drew it: clear it when that world ends
  // (HeadlessRunner does).
  const DrawList& lastDrawList() const { return lastDrawList_; }
  void ClearDrawList() { lastDrawList_ = DrawList{}; }
  std::uint64_t framesPresented() const { return frames_; }
  // The texts of the visible labels of the last frame, in drawing order.
  std::vector<std::string> Texts() const;
  bool ShowsText(std::string_view text) const;
  // The sprite ids of the visible sprites and images of the last frame, in drawing order.
  std::vector<std::string> Sprites() const;
  const std::vector<AudioRecord>& audioLog() const { return audio_; }
  // The paths of the clips started (Play and PlayOneShot), in order.
  std::vector<std::string> PlayedClips() const;
  void ClearAudioLog() { audio_.clear(); }
  const std::vector<std::string>& openedUrls() const { return urls_; }
  bool quitCalled() const { return quitCalled_; }
  int sleepTimeout() const { return sleepTimeout_; }
  int screenWidth() const { return width_; }
  int screenHeight() const { return height_; }
  // Keep a copy of every frame's draw list (on by default; a benchmark may turn it off).
  void SetKeepDrawList(bool on) { keepDrawList_ = on; }

  // Backend.
  void PollInput(FrameInput& input) override;
  void Present(const DrawList& list) override;
  void Audio(const AudioCommand& command) override;
  bool OpenURL(std::string_view url) override;
  void Quit() override { quitCalled_ = true; }
  void SetSleepTimeout(int seconds) override { sleepTimeout_ = seconds; }

 private:
  struct Finger {
    Vector2 position;
    bool began = true;
    bool moved = false;
    bool ending = false;
    bool canceled = false;
    bool endNextFrame = false;
  };

  std::map<int, Finger> fingers_;
  std::vector<Key> keys_;
  std::string text_;
  float wheel_ = 0.0f;
  std::vector<AppEvent> appEvents_;
  int width_ = 960;
  int height_ = 640;
  bool quitPending_ = false;
  bool openUrlResult_ = true;

  DrawList lastDrawList_;
  bool keepDrawList_ = true;
  std::uint64_t frames_ = 0;
  std::vector<AudioRecord> audio_;
  std::vector<std::string> urls_;
  bool quitCalled_ = false;
  int sleepTimeout_ = 0;
};

}  // namespace mj
