#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/DrawList.h"
#include "engine/Input.h"
#include "engine/Touch.h"

namespace mj {

struct AudioClip;

enum class AppEventKind { Pause, Focus };

// A change of the app's state reported by the platform: Pause with value true when the app goes
// to the background, false when it comes back; Focus likewise.
struct AppEvent {
  AppEventKind kind = AppEventKind::Pause;
  bool value = false;
};

// What the backend reports for one frame. The world clears it before each PollInput.
struct FrameInput {
  std::vector<Touch> touches;
  std::vector<Key> keysDown;
  std::string text;
  float wheel = 0.0f;  // mouse wheel steps, positive away from the player
  std::vector<AppEvent> appEvents;
  int screenWidth = 960;
  int screenHeight = 640;
  bool quit = false;  // the platform asked to close the window
  // The shown picture was lost (the window was uncovered, the renderer reset): draw this frame
  // even if nothing in the world changed.
  bool redraw = false;
};

enum class AudioCommandKind { Play, Pause, Resume, Stop, SetVolume, PlayOneShot };

// What an AudioSource asks of the mixer. source names the AudioSource (its sourceId); volume is
// already multiplied out (0 when muted).
struct AudioCommand {
  AudioCommandKind kind = AudioCommandKind::Play;
  std::uint64_t source = 0;
  const AudioClip* clip = nullptr;
  float volume = 1.0f;
  bool loop = false;
};

// The platform under the engine: input, drawing, sound and the system services. The headless
// backend (tests, bots) and the SDL backend implement it; the world calls it on the main thread.
class Backend {
 public:
  virtual ~Backend() = default;

  // Fills in the input of the frame about to run.
  virtual void PollInput(FrameInput& input) = 0;
  // Shows the frame just run. Frames in which nothing drawn changed are not presented: the last
  // picture still stands.
  virtual void Present(const DrawList& list) = 0;
  virtual void Audio(const AudioCommand& command) = 0;
  // Opens a link with the system's handler (never through a shell); false when it could not.
  virtual bool OpenURL(std::string_view url) = 0;
  // The program should end after this frame.
  virtual void Quit() = 0;
  // Seconds before the display dims; -1 for never.
  virtual void SetSleepTimeout(int seconds) = 0;
};

}  // namespace mj
