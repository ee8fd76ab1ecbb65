/*
 * Carries out the engine's sound commands on a fixed set of mixer channels. A command names its
 * source by number, and the link between source and channel is held twice, from source to channel
 * and from channel back to owner; it counts only while both agree, because the mixer reuses
 * finished channels. Decoded sounds are cached by resource path and shared by the sources that
 * play them. Without an open device, commands return at once, while clips are still looked up on
 * disk.
 */
#include "engine/sdl/SdlAudio.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <system_error>

#include "engine/Debug.h"
#include "engine/sdl/LeakCheckPause.h"

namespace mj {
namespace {

constexpr int kChannels = 32;
constexpr int kRate = 44100;

// Rounds a 0 to 1 volume to the mixer's 0 to 128 steps: 0.5 gives 64, and 1.7 is clamped and gives
// 128.
int MixVolume(float v) {
  return static_cast<int>(std::lround(std::clamp(v, 0.0f, 1.0f) * MIX_MAX_VOLUME));
}

}  // namespace

// Can stop at three points, and the two flags record how far it got: nothing started, subsystem
// only, or device open. The destructor undoes just that much.
SdlAudio::SdlAudio(std::filesystem::path assetsDir, bool device)
    : assetsDir_(std::move(assetsDir)) {
  if (!device) {
    return;
  }
  const LeakCheckPause systemLibraries;  // the sound server's client library keeps some
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
    Debug::Log(std::string("SdlAudio: no audio: ") + SDL_GetError());
    return;
  }
  started_ = true;
  Mix_Init(MIX_INIT_OGG);
  if (Mix_OpenAudio(kRate, MIX_DEFAULT_FORMAT, 2, 1024) != 0) {
    // The subsystem stays up until the end: stopping it joins the sound library's device
    // watcher, which sleeps a tenth of a second at a time, and start-up would wait for it.
    Debug::Log(std::string("SdlAudio: no audio device: ") + Mix_GetError());
    return;
  }
  open_ = true;
  Mix_AllocateChannels(kChannels);
  // Both tables have one entry per mixer channel, so a channel number indexes them directly. Owner
  // 0 marks a channel no source can be looked up on.
  channelOwner_.assign(kChannels, 0);
  pausedByApp_.assign(kChannels, false);
}

// Channels are halted before the chunks are freed, since a playing channel still reads its chunk.
// Entries for clips that failed to load are null, which Mix_FreeChunk accepts.
SdlAudio::~SdlAudio() {
  if (open_) {
    Mix_HaltChannel(-1);
  }
  for (auto& [path, chunk] : chunks_) {
    Mix_FreeChunk(chunk);
  }
  if (open_) {
    Mix_CloseAudio();
  }
  if (started_) {
    Mix_Quit();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
  }
}

std::optional<std::filesystem::path> SdlAudio::FileFor(std::string_view path) const {
  if (path.empty() || path.front() == '/' || path.find("..") != std::string_view::npos ||
      path.find('\\') != std::string_view::npos) {
    return std::nullopt;
  }
  for (const char* ext : {".ogg", ".wav"}) {
    std::filesystem::path file = assetsDir_ / (std::string(path) + ext);
    // With an error code, a folder that cannot be read counts as no file instead of throwing.
    std::error_code ec;
    if (std::filesystem::is_regular_file(file, ec)) {
      return file;
    }
  }
  return std::nullopt;
}

// The cache keeps ownership of the chunk. Null is cached as well, so a bad file is decoded and
// logged a single time.
Mix_Chunk* SdlAudio::Chunk(const AudioClip& clip) {
  if (auto it = chunks_.find(clip.path); it != chunks_.end()) {
    return it->second;
  }
  Mix_Chunk* chunk = nullptr;
  if (open_) {
    if (const auto file = FileFor(clip.path)) {
      chunk = Mix_LoadWAV(file->c_str());
      if (chunk == nullptr) {
        Debug::Log("SdlAudio: cannot decode " + file->string());
      }
    }
  }
  chunks_.emplace(clip.path, chunk);  // a missing clip is looked for once
  return chunk;
}

std::optional<AudioClip> SdlAudio::LoadClip(std::string_view path) {
  const auto file = FileFor(path);
  if (!file) {
    return std::nullopt;
  }
  AudioClip clip{std::string(path), 1.0f};
  if (!open_) {
    return clip;  // silent, with a nominal length
  }
  Mix_Chunk* chunk = Chunk(clip);
  if (chunk == nullptr) {
    return std::nullopt;
  }
  int freq = 0;
  Uint16 format = 0;
  int channels = 0;
  // Loading converted the samples to the opened device's format, so that format gives the length:
  // 16-bit stereo is 4 bytes a frame, and 176400 bytes at 44100 Hz make 1 second.
  if (Mix_QuerySpec(&freq, &format, &channels) != 0 && freq > 0 && channels > 0) {
    const int bytesPerFrame = static_cast<int>(SDL_AUDIO_BITSIZE(format) / 8) * channels;
    if (bytesPerFrame > 0) {
      clip.length = static_cast<float>(chunk->alen) / static_cast<float>(bytesPerFrame) /
                    static_cast<float>(freq);
    }
  }
  return clip;
}

// If source 7 started on channel 3 and a one-shot took that channel later, its owner is now 0 and
// 7 gets -1, so stopping 7 cannot cut off the other sound.
int SdlAudio::ChannelOf(std::uint64_t source) const {
  auto it = sourceChannel_.find(source);
  if (it == sourceChannel_.end()) {
    return -1;
  }
  // The channel may have finished and been taken by another sound since.
  const int c = it->second;
  return channelOwner_[static_cast<std::size_t>(c)] == source ? c : -1;
}

int SdlAudio::Start(std::uint64_t source, const AudioClip& clip, float volume, bool loop) {
  Mix_Chunk* chunk = Chunk(clip);
  if (chunk == nullptr) {
    return -1;
  }
  // Channel -1 asks for a free one; when all are busy the sound is dropped. The volume is set
  // after this because the channel is unknown until now and keeps the level of its previous sound.
  const int c = Mix_PlayChannel(-1, chunk, loop ? -1 : 0);
  if (c < 0 || c >= static_cast<int>(channelOwner_.size())) {
    return -1;
  }
  Mix_Volume(c, MixVolume(volume));
  channelOwner_[static_cast<std::size_t>(c)] = source;
  return c;
}

void SdlAudio::Run(const AudioCommand& command) {
  if (!open_) {
    return;
  }
  const int current = ChannelOf(command.source);
  switch (command.kind) {
    // A source plays one sound at a time: the old one is halted first, which also frees its
    // channel for the new. With a null clip this amounts to a stop.
    case AudioCommandKind::Play: {
      if (current >= 0) {
        Mix_HaltChannel(current);
        channelOwner_[static_cast<std::size_t>(current)] = 0;
      }
      sourceChannel_.erase(command.source);
      if (command.clip != nullptr) {
        const int c = Start(command.source, *command.clip, command.volume, command.loop);
        if (c >= 0) {
          sourceChannel_[command.source] = c;
        }
      }
      break;
    }
    case AudioCommandKind::PlayOneShot:
      if (command.clip != nullptr) {
        // Owner 0 replaces whichever source held the channel before, and later commands for this
        // source do not reach the one-shot.
        Start(0, *command.clip, command.volume, false);
      }
      break;
    case AudioCommandKind::Pause:
      if (current >= 0) {
        Mix_Pause(current);
      }
      break;
    case AudioCommandKind::Resume:
      if (current >= 0) {
        Mix_Resume(current);
      }
      break;
    case AudioCommandKind::Stop:
      if (current >= 0) {
        Mix_HaltChannel(current);
        channelOwner_[static_cast<std::size_t>(current)] = 0;
      }
      sourceChannel_.erase(command.source);
      break;
    case AudioCommandKind::SetVolume:
      if (current >= 0) {
        Mix_Volume(current, MixVolume(command.volume));
      }
      break;
  }
}

void SdlAudio::PauseAll(bool paused) {
  if (!open_) {
    return;
  }
  // Only what plays now is paused, so that a resume leaves the game's own pauses alone.
  for (int c = 0; c < static_cast<int>(pausedByApp_.size()); ++c) {
    const auto i = static_cast<std::size_t>(c);
    // Mix_Playing is also nonzero for a paused channel, hence the second test. A repeated pause
    // finds the channels already paused and leaves their flags set for the resume.
    if (paused && Mix_Playing(c) != 0 && Mix_Paused(c) == 0) {
      Mix_Pause(c);
      pausedByApp_[i] = true;
    } else if (!paused && pausedByApp_[i]) {
      Mix_Resume(c);
      pausedByApp_[i] = false;
    }
  }
}

}  // namespace mj
