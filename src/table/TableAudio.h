#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>

#include "engine/AudioClip.h"
#include "protocol/Card.h"

namespace mj {

class AudioSource;
class SceneObject;

// The table's sound: one looping music track (the big-slam table has its own), short effects
// spread over a small pool of sources so that quick ones do not cut each other off, and the
// spoken name of each card the opponent discards. The player's settings are read when the scene
// starts: what is off then stays off for the scene. The table controller owns it and calls it.
class TableAudio {
 public:
  static constexpr int soundAudioMax = 4;
  static constexpr int kCardSoundCount = Card::kKinds;
  static constexpr const char* kMusicPath = "Sounds/m/game1";
  static constexpr const char* kBigMusicPath = "Sounds/m/bgame1";
  static constexpr const char* kClickPath = "Sounds/c_click";
  static constexpr const char* kOutPath = "Sounds/c_out";
  static constexpr const char* kMagicPath = "Sounds/magic";
  static constexpr const char* kHitPath = "Sounds/hit";
  static constexpr const char* kCardSoundPath = "Sounds/card/c";  // + the card code

  // The sources go on owner, the controller's scene object, and live with it.
  explicit TableAudio(SceneObject& owner) : owner_(owner) {}
  TableAudio(const TableAudio&) = delete;
  TableAudio& operator=(const TableAudio&) = delete;

  // Scene start: the music, when music is on; the effect pool and the clips, when effects are on.
  void MusicInit();
  void SoundInit();

  // Starts clip on the next source of the pool. Nothing happens with effects off, or without a
  // clip (a missing file must not cut off what plays).
  void playSound(const AudioClip* clip);
  // The spoken name of a card; a value that is no card says nothing.
  void PlayCardSound(std::uint8_t card);
  void SoundCardClick();
  void SoundCardOut();
  void SoundMagic();
  void SoundHit();

  // The app went to the background (true) or came back (false): the music waits meanwhile;
  // effects play out.
  void MusicPause(bool paused);

  // Where card's name is in the card sounds (characters, dots, bamboo, honours in code order),
  // or -1 for a value that is no card.
  static int CardSoundIndex(std::uint8_t card);
  // The click is loaded by the first table scene of the process and shared by the later ones;
  // a test fixture starts afresh with this.
  static void ForgetSharedClick() { m_SoundClick.reset(); }

  AudioSource* music() const { return m_Music; }
  // The effect pool; empty when effects are off.
  std::span<AudioSource* const> sounds() const;
  // The pool source the next effect uses.
  int nextSound() const { return soundAudioID; }
  const AudioClip* cardSound(int index) const;

 private:
  SceneObject& owner_;
  AudioSource* m_Music = nullptr;
  std::array<AudioSource*, soundAudioMax> m_Sound{};
  bool soundPool_ = false;
  int soundAudioID = 0;
  std::array<const AudioClip*, kCardSoundCount> m_CardSound{};
  // A copy, not the world's clip: it must outlive the world of the scene that loaded it.
  static inline std::optional<AudioClip> m_SoundClick;
  const AudioClip* m_SoundOut = nullptr;
  const AudioClip* m_SoundMagic = nullptr;
  const AudioClip* m_SoundHit = nullptr;
};

}  // namespace mj
