/*
 * Plays the table's music and effects according to the global settings. MusicInit and SoundInit
 * create the sources and load the clips; the effect methods then choose a clip and pass it to
 * playSound, which takes the pool's sources in turn. Calls made without that set-up, or without a
 * clip, do nothing.
 */
#include "table/TableAudio.h"

#include <string>

#include "app/GameDataManager.h"
#include "engine/AudioSource.h"
#include "engine/SceneObject.h"
#include "engine/World.h"
#include "protocol/Card.h"

namespace mj {

int TableAudio::CardSoundIndex(std::uint8_t card) {
  return Card::IsValid(card) ? Card::Index(card) : -1;
}

void TableAudio::MusicInit() {
  if (GameDataManager::g_music <= 0) {
    return;
  }
  m_Music = &owner_.AddComponent<AudioSource>();
  m_Music->SetClip(owner_.world().resources().LoadClip(GameDataManager::g_BigMunkun ? kBigMusicPath
                                                                                    : kMusicPath));
  m_Music->SetVolume(GameDataManager::g_musicVolume);
  m_Music->SetLoop(true);
  m_Music->Play();
}

void TableAudio::SoundInit() {
  if (GameDataManager::g_sound <= 0) {
    return;
  }
  // Taken by reference to the pointer, so the loop fills the slots of m_Sound itself.
  for (AudioSource*& source : m_Sound) {
    source = &owner_.AddComponent<AudioSource>();
    source->SetVolume(GameDataManager::g_soundVolume);
    source->SetLoop(false);
  }
  soundPool_ = true;
  Resources& resources = owner_.world().resources();
  // Clips are stored by index but their files are named by card code, so PlayCardSound must go
  // through CardSoundIndex.
  for (int index = 0; index < Card::kKinds; ++index) {
    m_CardSound[static_cast<std::size_t>(index)] =
        resources.LoadClip(kCardSoundPath + std::to_string(Card::Code(index)));
  }
  if (!m_SoundClick) {
    // A failed load leaves the shared click empty, so the next scene tries again.
    if (const AudioClip* click = resources.LoadClip(kClickPath)) {
      m_SoundClick = *click;
    }
  }
  m_SoundOut = resources.LoadClip(kOutPath);
  m_SoundMagic = resources.LoadClip(kMagicPath);
  m_SoundHit = resources.LoadClip(kHitPath);
}

void TableAudio::playSound(const AudioClip* clip) {
  // Effects switched on after the scene started have no pool to play on.
  if (GameDataManager::g_sound <= 0 || !soundPool_ || clip == nullptr) {
    return;
  }
  AudioSource* source = m_Sound[static_cast<std::size_t>(soundAudioID)];
  source->SetClip(clip);
  source->Play();
  // With four sources the order is 0, 1, 2, 3, 0, so a fifth quick effect takes over the first
  // one's source. Calls that returned early do not use up a turn.
  soundAudioID = (soundAudioID + 1) % soundAudioMax;
}

void TableAudio::PlayCardSound(std::uint8_t card) {
  if (GameDataManager::g_sound <= 0) {
    return;
  }
  if (const int index = CardSoundIndex(card); index >= 0) {
    playSound(m_CardSound[static_cast<std::size_t>(index)]);
  }
}

void TableAudio::SoundCardClick() { playSound(m_SoundClick ? &*m_SoundClick : nullptr); }
void TableAudio::SoundCardOut() { playSound(m_SoundOut); }
void TableAudio::SoundMagic() { playSound(m_SoundMagic); }
void TableAudio::SoundHit() { playSound(m_SoundHit); }

void TableAudio::MusicPause(bool paused) {
  // The pointer is null when music was off at scene start, even if the setting has been switched
  // on since.
  if (GameDataManager::g_music <= 0 || m_Music == nullptr) {
    return;
  }
  if (paused) {
    m_Music->Pause();
  } else {
    m_Music->UnPause();
  }
}

std::span<AudioSource* const> TableAudio::sounds() const {
  if (!soundPool_) {
    return {};
  }
  return m_Sound;
}

const AudioClip* TableAudio::cardSound(int index) const {
  if (index < 0 || index >= kCardSoundCount) {
    return nullptr;
  }
  return m_CardSound[static_cast<std::size_t>(index)];
}

}  // namespace mj
