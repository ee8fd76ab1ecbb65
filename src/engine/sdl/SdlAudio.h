#pragma once

#include <SDL_mixer.h>

#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/AudioClip.h"
#include "engine/Backend.h"

namespace mj {

// The engine's audio commands on SDL_mixer channels. Clips are files under the assets folder
// named by their resource path ("Sounds/c_click" -> assets/Sounds/c_click.ogg or .wav), decoded
// once. Without an audio device everything is accepted and nothing is heard.
class SdlAudio {
 public:
  // Without device no audio device is opened: clips still resolve, nothing plays.
  SdlAudio(std::filesystem::path assetsDir, bool device);
  SdlAudio(const SdlAudio&) = delete;
  SdlAudio& operator=(const SdlAudio&) = delete;
  ~SdlAudio();

  bool open() const { return open_; }
  void Run(const AudioCommand& command);
  // The clip at a resource path with its length, for the world's clip loader; nothing when no
  // file of that name exists (or the path tries to leave the assets folder).
  std::optional<AudioClip> LoadClip(std::string_view path);
  // Pauses or resumes every channel (the app went to the background or came back).
  void PauseAll(bool paused);

 private:
  Mix_Chunk* Chunk(const AudioClip& clip);
  std::optional<std::filesystem::path> FileFor(std::string_view path) const;
  int ChannelOf(std::uint64_t source) const;
  int Start(std::uint64_t source, const AudioClip& clip, float volume, bool loop);

  std::filesystem::path assetsDir_;
  bool open_ = false;
  bool started_ = false;  // the audio subsystem
  std::map<std::string, Mix_Chunk*, std::less<>> chunks_;
  std::map<std::uint64_t, int> sourceChannel_;
  std::vector<std::uint64_t> channelOwner_;  // the source that last started each channel
  std::vector<bool> pausedByApp_;
};

}  // namespace mj
