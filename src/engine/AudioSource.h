#pragma once

#include <cstdint>

#include "engine/Backend.h"
#include "engine/Component.h"
#include "engine/Transient.h"

namespace mj {

struct AudioClip;

// Plays a clip through the backend: play, pause, resume, stop, volume and loop. A clip that does
// not loop stops by itself once its length has played (counted in frame time, paused time not
// counted). PlayOneShot layers a clip over whatever plays, without changing the source's state.
class AudioSource : public Cloneable<AudioSource> {
 public:
  const AudioClip* clip() const { return clip_; }
  // Changing the clip stops what plays.
  void SetClip(const AudioClip* clip);
  float volume() const { return volume_; }
  // Clamped to 0..1.
  void SetVolume(float v);
  bool loop() const { return loop_; }
  void SetLoop(bool on);
  bool mute() const { return mute_; }
  void SetMute(bool on);
  bool playOnAwake() const { return playOnAwake_; }
  void SetPlayOnAwake(bool on) { playOnAwake_ = on; }

  // Starts the clip from its beginning (does nothing without a clip).
  void Play();
  void Pause();
  // Resumes a paused play where it stopped.
  void UnPause();
  void Stop();
  void PlayOneShot(const AudioClip& clip, float volumeScale = 1.0f);

  bool isPlaying() const { return state_ == State::Playing; }
  bool isPaused() const { return state_ == State::Paused; }
  // Seconds into the clip.
  float playTime() const { return time_; }
  // The id under which the backend knows this source.
  std::uint64_t sourceId() const { return sourceId_; }

 protected:
  void Update() override;

 private:
  void OnEngineEnable() final;
  void OnEngineDisable() final;

  enum class State { Stopped, Playing, Paused };
  void Send(AudioCommandKind kind, const AudioClip* clip, float volume) const;

  const AudioClip* clip_ = nullptr;
  float volume_ = 1.0f;
  bool loop_ = false;
  bool mute_ = false;
  bool playOnAwake_ = false;
  Transient<State> state_{State::Stopped};
  Transient<float> time_;
  Transient<bool> awakePlayed_;
  mutable Transient<std::uint64_t> sourceId_;
};

}  // namespace mj
