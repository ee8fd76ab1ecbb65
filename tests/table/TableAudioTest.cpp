/*
 * Checks which clips the table's audio loads and plays, on which source and how loud, from the
 * headless backend's log and the list of paths asked of the clip loader. Settings live in
 * GameDataManager, so a test sets them before Init or changes them afterwards to see what a
 * running scene does. OpenScene can be called again to act out a later scene; it keeps the
 * settings and the shared click. The log and the path list grow until cleared, so tests clear them
 * just before the part they measure.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/GameDataManager.h"
#include "engine/AudioClip.h"
#include "engine/AudioSource.h"
#include "engine/SceneObject.h"
#include "engine/World.h"
#include "engine/headless/HeadlessRunner.h"
#include "table/TableAudio.h"

namespace mj {
namespace {

using Kind = AudioCommandKind;

// A table scene's object with its audio, clips that load on request (the paths asked for are
// kept) and a fresh player state and click.
class TableAudioTest : public ::testing::Test {
 protected:
  TableAudioTest() {
    GameDataManager::ResetToStartValues();
    // The click is shared between scenes, so one left by an earlier test would keep this one from
    // loading its own.
    TableAudio::ForgetSharedClick();
    OpenScene();
  }
  ~TableAudioTest() override {
    GameDataManager::ResetToStartValues();
    TableAudio::ForgetSharedClick();
  }

  // A new table scene: the world before it ends, with what it made.
  TableAudio& OpenScene() {
    // The audio was made on an object of the world that Restart ends, so it goes first.
    audio.reset();
    // Null only on the first call, from the constructor, when the runner's world is still fresh.
    if (game != nullptr) {
      run.Restart();
    }
    // Set after the restart, so that the loader is on the resources of the world this scene uses.
    // It answers any path with a clip and notes the request.
    run.world().resources().SetClipLoader(
        [this](std::string_view path) -> std::optional<AudioClip> {
          loaded.emplace_back(path);
          return AudioClip{std::string(path), 0.5f};
        });
    game = &run.world().CreateObject("Game");
    audio = std::make_unique<TableAudio>(*game);
    return *audio;
  }
  // Kept apart from OpenScene so that a test can change settings in between. The music comes
  // first, which puts its play ahead of the effects in the log.
  void Init() {
    audio->MusicInit();
    audio->SoundInit();
  }
  // Returns copies, which stay usable after the log is cleared.
  std::vector<HeadlessBackend::AudioRecord> Log(Kind kind) {
    std::vector<HeadlessBackend::AudioRecord> out;
    for (const auto& r : run.backend().audioLog()) {
      if (r.kind == kind) {
        out.push_back(r);
      }
    }
    return out;
  }
  // Collects the sources on the scene's object and its children, to show what was really created
  // and not just what TableAudio reports.
  std::vector<AudioSource*> Sources() const {
    std::vector<AudioSource*> out;
    game->GetComponentsInChildren<AudioSource>(out);
    return out;
  }
  // Counts over all scenes opened so far, unless the test has cleared the list.
  int Loads(std::string_view path) const {
    return static_cast<int>(std::count(loaded.begin(), loaded.end(), path));
  }

  HeadlessRunner run;
  SceneObject* game = nullptr;
  std::unique_ptr<TableAudio> audio;
  std::vector<std::string> loaded;
};

TEST_F(TableAudioTest, CardNamesFollowTheCardCodes) {
  Init();
  struct Case {
    std::uint8_t card;
    int index;  // -1: no card
  };
  // Valid codes are 1 to 9, 11 to 19, 21 to 29 and 31 to 37. The index closes the gaps at 10, 20
  // and 30: 21 gives 21 - 1 - 2 = 18, and 37 gives 37 - 1 - 3 = 33, the last of 34.
  const Case cases[] = {{1, 0},   {9, 8},   {11, 9},  {19, 17}, {21, 18}, {31, 27},
                        {37, 33}, {0, -1},  {10, -1}, {20, -1}, {30, -1}, {38, -1},
                        {39, -1}, {40, -1}, {41, -1}, {255, -1}};
  for (const Case& c : cases) {
    // Cast to int because a byte would be traced as a character.
    SCOPED_TRACE(static_cast<int>(c.card));
    EXPECT_EQ(TableAudio::CardSoundIndex(c.card), c.index);
    // Cleared for each card, so that the played list holds neither the music from Init nor the
    // card before.
    run.backend().ClearAudioLog();
    audio->PlayCardSound(c.card);
    const std::vector<std::string> played = run.backend().PlayedClips();
    if (c.index < 0) {
      EXPECT_TRUE(played.empty());
      continue;
    }
    const std::string path = "Sounds/card/c" + std::to_string(c.card);
    ASSERT_NE(audio->cardSound(c.index), nullptr);
    EXPECT_EQ(audio->cardSound(c.index)->path, path);
    EXPECT_EQ(played, std::vector<std::string>{path});
  }
  // All 34 names, each once.
  std::vector<std::string> names;
  for (const std::string& p : loaded) {
    if (p.starts_with("Sounds/card/")) {
      names.push_back(p);
    }
  }
  EXPECT_EQ(names.size(), 34u);
  // Sorting puts equal names side by side, so adjacent_find reaches the end only if there are no
  // duplicates.
  std::sort(names.begin(), names.end());
  EXPECT_EQ(std::adjacent_find(names.begin(), names.end()), names.end());
}

TEST_F(TableAudioTest, EffectsTakeThePoolInTurnAtTheSoundVolume) {
  GameDataManager::g_soundVolume = 0.3f;
  Init();
  ASSERT_EQ(audio->sounds().size(), 4u);
  audio->SoundCardClick();
  audio->SoundCardOut();
  audio->SoundMagic();
  audio->SoundHit();
  audio->PlayCardSound(37);  // a fifth within the first's length cuts it off
  const auto plays = Log(Kind::Play);
  ASSERT_EQ(plays.size(), 6u);  // the music, then the effects
  EXPECT_EQ(plays[0].source, audio->music()->sourceId());
  const std::vector<std::string> clips{"Sounds/c_click", "Sounds/c_out", "Sounds/magic",
                                       "Sounds/hit", "Sounds/card/c37"};
  // The pool has four sources, so the fifth effect wraps round to source 0.
  const int sources[] = {0, 1, 2, 3, 0};
  for (std::size_t i = 0; i < clips.size(); ++i) {
    SCOPED_TRACE(i);
    // Shifted by one because the music is the first play in the log.
    const auto& r = plays[i + 1];
    EXPECT_EQ(r.clip, clips[i]);
    EXPECT_EQ(r.source, audio->sounds()[static_cast<std::size_t>(sources[i])]->sourceId());
    EXPECT_FLOAT_EQ(r.volume, 0.3f);
    EXPECT_FALSE(r.loop);
  }
  // Five plays over four sources leave the next turn at 5 mod 4 = 1.
  EXPECT_EQ(audio->nextSound(), 1);
}

TEST_F(TableAudioTest, WithEffectsOffNothingIsMadeOrPlayed) {
  GameDataManager::g_sound = 0;
  Init();
  EXPECT_TRUE(audio->sounds().empty());
  EXPECT_EQ(Sources().size(), 1u);  // the music only
  for (const std::string& p : loaded) {
    // With effects off, even their clips are not asked for; only music paths appear.
    EXPECT_TRUE(p.starts_with("Sounds/m/")) << p;
  }
  const auto effects = [&] {
    audio->SoundCardClick();
    audio->SoundCardOut();
    audio->SoundMagic();
    audio->SoundHit();
    audio->PlayCardSound(1);
    // Called directly to show that playSound itself stays silent, and not just the methods named
    // after an effect.
    audio->playSound(audio->cardSound(0));
  };
  run.backend().ClearAudioLog();
  effects();
  // Switched on during the scene, effects stay off until the next one.
  GameDataManager::g_sound = 1;
  effects();
  EXPECT_TRUE(run.backend().audioLog().empty());

  // Switched off during the scene, they stop at once.
  OpenScene();
  GameDataManager::g_sound = 1;
  Init();
  run.backend().ClearAudioLog();
  // A negative setting counts as off too, so a check for zero alone would not do.
  GameDataManager::g_sound = -2;
  effects();
  EXPECT_TRUE(run.backend().audioLog().empty());
}

TEST_F(TableAudioTest, MusicFollowsTheBigSlamFlagAndTheSettings) {
  struct Case {
    bool big;
    std::int32_t music;
    const char* clip;  // nullptr: no music
  };
  const Case cases[] = {{false, 1, "Sounds/m/game1"},
                        {true, 1, "Sounds/m/bgame1"},
                        {false, 0, nullptr},
                        {true, -2, nullptr}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.big) + " " + std::to_string(c.music));
    OpenScene();
    // The flag and the settings are changed after the scene opens but before MusicInit, which is
    // where they take effect.
    GameDataManager::g_BigMunkun = c.big;
    GameDataManager::g_music = c.music;
    GameDataManager::g_musicVolume = 0.7f;
    run.backend().ClearAudioLog();
    loaded.clear();
    audio->MusicInit();
    if (c.clip == nullptr) {
      EXPECT_EQ(audio->music(), nullptr);
      EXPECT_TRUE(Sources().empty());
      // With music off there is no source, no play and not even a request for a clip.
      EXPECT_TRUE(loaded.empty());
      EXPECT_TRUE(run.backend().audioLog().empty());
      continue;
    }
    ASSERT_NE(audio->music(), nullptr);
    const auto plays = Log(Kind::Play);
    ASSERT_EQ(plays.size(), 1u);
    EXPECT_EQ(plays[0].clip, c.clip);
    EXPECT_TRUE(plays[0].loop);
    EXPECT_FLOAT_EQ(plays[0].volume, 0.7f);
  }
}

TEST_F(TableAudioTest, PauseHoldsTheMusicOnlyAndOnlyWhenItPlays) {
  Init();
  // Gives the scene a second sound, so that a pause reaching beyond the music would show up as
  // extra log entries.
  audio->SoundCardClick();
  run.backend().ClearAudioLog();
  audio->MusicPause(true);
  audio->MusicPause(false);
  const auto& log = run.backend().audioLog();
  ASSERT_EQ(log.size(), 2u);  // the effect plays on
  EXPECT_EQ(log[0].kind, Kind::Pause);
  EXPECT_EQ(log[1].kind, Kind::Resume);
  EXPECT_EQ(log[0].source, audio->music()->sourceId());
  EXPECT_EQ(log[1].source, audio->music()->sourceId());
  EXPECT_TRUE(audio->music()->isPlaying());

  // Music switched off during the scene: pause and resume leave it alone.
  GameDataManager::g_music = 0;
  run.backend().ClearAudioLog();
  audio->MusicPause(true);
  EXPECT_TRUE(run.backend().audioLog().empty());

  // Off at the start of the scene: nothing to pause, even once switched on.
  OpenScene();
  Init();  // still off
  run.backend().ClearAudioLog();
  GameDataManager::g_music = 1;
  audio->MusicPause(true);
  audio->MusicPause(false);
  EXPECT_EQ(audio->music(), nullptr);
  EXPECT_TRUE(run.backend().audioLog().empty());
}

TEST_F(TableAudioTest, LaterTableScenesReuseTheFirstScenesClick) {
  // With effects off, the first scene does not load the click, so the second is the one that does.
  GameDataManager::g_sound = 0;
  Init();  // effects off: nothing loaded yet
  OpenScene();
  GameDataManager::g_sound = 1;
  Init();
  OpenScene();  // the world that loaded the click is gone
  Init();
  // The list is not cleared between scenes. Of the three scenes two have effects on, so a clip
  // loaded by each scene counts 2, while the shared click counts 1.
  EXPECT_EQ(Loads("Sounds/c_click"), 1);
  EXPECT_EQ(Loads("Sounds/c_out"), 2);  // the other effects are loaded by each scene
  run.backend().ClearAudioLog();
  // The click still plays in the third scene, so it must not depend on the world that loaded it.
  audio->SoundCardClick();
  EXPECT_EQ(run.backend().PlayedClips(), std::vector<std::string>{"Sounds/c_click"});
}

TEST_F(TableAudioTest, AMissingClipPlaysNothingAndKeepsThePool) {
  // Replaces the fixture's loader before Init, so that every request for a clip comes back empty.
  run.world().resources().SetClipLoader([](std::string_view) { return std::nullopt; });
  Init();
  audio->SoundCardOut();
  audio->PlayCardSound(5);
  EXPECT_TRUE(run.backend().PlayedClips().empty());
  // A play without a clip takes no turn, so the pool still starts at source 0.
  EXPECT_EQ(audio->nextSound(), 0);
}

}  // namespace
}  // namespace mj
