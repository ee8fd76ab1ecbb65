/*
 * Turns playback calls into backend commands and keeps a matching state and clock on this side.
 * Play, Pause, UnPause and Stop change the state first and then send; Update adds frame time to
 * the clock and notices when the clip has run out. Pausing or stopping turns frame updates off.
 */
#include "engine/AudioSource.h"

#include <algorithm>
#include <cmath>

#include "engine/AudioClip.h"
#include "engine/World.h"

namespace mj {

void AudioSource::Send(AudioCommandKind kind, const AudioClip* clip, float volume) const {
  // The id is taken at the first command and kept for the later ones.
  if (sourceId_ == 0) {
    sourceId_ = world().NewAudioSourceId();
  }
  AudioCommand cmd;
  cmd.kind = kind;
  cmd.source = sourceId_;
  cmd.clip = clip;
  // Muting leaves volume_ alone, so unmuting can send the old level again.
  cmd.volume = mute_ ? 0.0f : volume;
  cmd.loop = loop_;
  world().backend().Audio(cmd);
}

void AudioSource::SetClip(const AudioClip* clip) {
  if (clip == clip_) {
    return;
  }
  // Stops before the swap, so the Stop command still carries the old clip.
  Stop();
  clip_ = clip;
}

void AudioSource::SetVolume(float v) {
  v = std::isnan(v) ? 0.0f : std::clamp(v, 0.0f, 1.0f);
  if (v == volume_) {
    return;
  }
  volume_ = v;
  // A stopped source sends nothing here, because Play passes the current volume along.
  if (state_ != State::Stopped && isActiveAndEnabled()) {
    Send(AudioCommandKind::SetVolume, clip_, volume_);
  }
}

void AudioSource::SetLoop(bool on) { loop_ = on; }

void AudioSource::SetMute(bool on) {
  if (on == mute_) {
    return;
  }
  mute_ = on;
  if (state_ != State::Stopped && isActiveAndEnabled()) {
    Send(AudioCommandKind::SetVolume, clip_, volume_);
  }
}

void AudioSource::Play() {
  // Only a source in the running scene plays; a template or a disabled one stays silent.
  if (clip_ == nullptr || !isActiveAndEnabled()) {
    return;
  }
  state_ = State::Playing;
  time_ = 0.0f;
  SetUpdating(true);
  Send(AudioCommandKind::Play, clip_, volume_);
}

void AudioSource::Pause() {
  if (state_ != State::Playing) {
    return;
  }
  state_ = State::Paused;
  SetUpdating(false);
  Send(AudioCommandKind::Pause, clip_, volume_);
}

void AudioSource::UnPause() {
  if (state_ != State::Paused || !isActiveAndEnabled()) {
    return;
  }
  state_ = State::Playing;
  SetUpdating(true);
  Send(AudioCommandKind::Resume, clip_, volume_);
}

void AudioSource::Stop() {
  if (state_ == State::Stopped) {
    return;
  }
  state_ = State::Stopped;
  time_ = 0.0f;
  SetUpdating(false);
  Send(AudioCommandKind::Stop, clip_, volume_);
}

void AudioSource::PlayOneShot(const AudioClip& clip, float volumeScale) {
  if (!isActiveAndEnabled()) {
    return;
  }
  const float scale = std::isnan(volumeScale) ? 0.0f : std::clamp(volumeScale, 0.0f, 1.0f);
  Send(AudioCommandKind::PlayOneShot, &clip, volume_ * scale);
}

void AudioSource::Update() {
  if (state_ != State::Playing || clip_ == nullptr) {
    return;
  }
  time_ = time_ + time().deltaTime();
  if (time_ < clip_->length) {
    return;
  }
  if (loop_) {
    // Keeps the overshoot: 2.1 s into a 2 s clip becomes 0.1 s. A zero length would make fmod
    // return NaN.
    time_ = clip_->length > 0.0f ? std::fmod(static_cast<float>(time_), clip_->length) : 0.0f;
    return;
  }
  // The mixer ends the clip by itself; only the state follows.
  state_ = State::Stopped;
  time_ = 0.0f;
  SetUpdating(false);
}

void AudioSource::OnEngineEnable() {
  // Plays at the first enabling only; a later one stays silent until Play is called.
  if (playOnAwake_ && !awakePlayed_) {
    awakePlayed_ = true;
    Play();
  }
}

void AudioSource::OnEngineDisable() { Stop(); }

}  // namespace mj
