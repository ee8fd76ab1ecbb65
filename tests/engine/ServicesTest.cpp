/*
 * Exercises the services around a world: saved preferences, the effect queue, audio, link opening,
 * screen settings and the debug log. Apart from the log test, each test builds its own headless
 * runner and looks at the services' state and at what reached the backend or the data directory.
 * Preference changes and posted effects wait for a stepped frame, whereas audio commands, links,
 * quitting and the sleep timeout reach the backend at once.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <fstream>
#include <thread>

#include "engine/AudioSource.h"
#include "engine/Debug.h"
#include "engine/PlayerPrefs.h"
#include "engine/Screen.h"
#include "engine/TextLabel.h"
#include "engine/World.h"
#include "engine/headless/HeadlessRunner.h"

namespace mj {
namespace {

TEST(EnginePrefs, SurviveARestartOfTheWorld) {
  HeadlessRunner run;
  run.world().prefs().SetInt("music", -2);
  run.world().prefs().SetFloat("musicvol", 0.25f);
  run.world().prefs().SetString("board_msg", "公告：維護");
  run.world().CreateObject("old").AddComponent<TextLabel>("old text");
  run.Step();
  // The new world reads its preferences from the same data directory, so only what was saved to
  // disk comes back. References into the old world must not be used from here on.
  World& again = run.Restart();
  EXPECT_TRUE(run.backend().Texts().empty());  // nothing of the old world is left to read
  EXPECT_EQ(again.Find("old"), nullptr);
  EXPECT_EQ(again.prefs().GetInt("music", 1), -2);
  EXPECT_FLOAT_EQ(again.prefs().GetFloat("musicvol", 0.5f), 0.25f);
  EXPECT_EQ(again.prefs().GetString("board_msg"), "公告：維護");
  EXPECT_FALSE(std::filesystem::exists(run.dataPath() / "prefs.json.tmp"));
}

TEST(EnginePrefs, ChangesReachTheFileAtTheEndOfTheFrame) {
  HeadlessRunner run;
  const auto file = run.dataPath() / "prefs.json";
  run.world().prefs().SetInt("bet", 3);
  EXPECT_FALSE(std::filesystem::exists(file));
  run.Step();
  EXPECT_EQ(PlayerPrefs(file).GetInt("bet"), 3);
  EXPECT_FALSE(run.world().prefs().dirty());
}

TEST(EnginePrefs, MissingOrMalformedFileGivesEmptyPrefsAndWrongTypesGiveTheDefault) {
  HeadlessRunner run;
  const auto file = run.dataPath() / "other.json";
  // The last text is valid JSON, but 99999999999 does not fit a 32-bit int and k is not a string,
  // so both entries count as missing.
  for (const char* text : {"", "{", "[1,2]", "{\"int\": 5}", "\xff\xfe garbage",
                           "{\"int\": {\"bet\": 99999999999}, \"string\": {\"k\": 3}}"}) {
    {
      // The inner scope closes the stream, so the text is in the file before PlayerPrefs reads it.
      std::ofstream out(file, std::ios::binary | std::ios::trunc);
      out << text;
    }
    PlayerPrefs prefs(file);
    EXPECT_FALSE(prefs.HasKey("bet")) << text;
    EXPECT_EQ(prefs.GetString("k", "d"), "d") << text;
  }
  std::filesystem::remove(file);
  PlayerPrefs fresh(file);
  fresh.SetString("sound", "x");
  EXPECT_EQ(fresh.GetInt("sound", 7), 7);
  EXPECT_FLOAT_EQ(fresh.GetFloat("missing", 0.5f), 0.5f);
  fresh.DeleteKey("sound");
  EXPECT_FALSE(fresh.HasKey("sound"));
}

TEST(EnginePrefs, UnwritableDirectoryReportsFailureAndKeepsValues) {
  HeadlessRunner run;
  const auto dir = run.dataPath() / "blocked";
  { std::ofstream(dir) << "a file where the directory should be"; }
  // A plain file stands where the directory is needed, so saving must fail. The values stay in
  // memory and stay dirty, which leaves them for a later save.
  PlayerPrefs prefs(dir / "prefs.json");
  prefs.SetInt("bet", 2);
  EXPECT_FALSE(prefs.Save());
  EXPECT_TRUE(prefs.dirty());
  EXPECT_EQ(prefs.GetInt("bet"), 2);
}

class Marker : public Component {
 public:
  int hits = 0;
};

TEST(EngineDispatcher, EffectPostedFromAnotherThreadRunsOnTheNextFrame) {
  HeadlessRunner run;
  auto& marker = run.world().CreateObject("panel").AddComponent<Marker>();
  std::thread::id ranOn;
  std::thread pump([&] {
    run.world().dispatcher().Post([&] {
      ++marker.hits;
      ranOn = std::this_thread::get_id();
    });
  });
  // Joining first guarantees that the effect is queued before pending() is read. It runs in Step()
  // on the test's own thread, so the plain int needs no lock.
  pump.join();
  EXPECT_EQ(marker.hits, 0);
  EXPECT_EQ(run.world().dispatcher().pending(), 1u);
  run.Step();
  EXPECT_EQ(marker.hits, 1);
  EXPECT_EQ(ranOn, std::this_thread::get_id());
  run.Step();
  EXPECT_EQ(marker.hits, 1);
}

TEST(EngineDispatcher, EffectsPostedWhileRunningWaitAFrameAndManyThreadsLoseNone) {
  HeadlessRunner run;
  Dispatcher& d = run.world().dispatcher();
  std::atomic<int> count{0};
  // An effect posted by a running effect goes to the next frame, so the count is 1 after one step
  // and 101 after two.
  d.Post([&] {
    d.Post([&] { count += 100; });
    ++count;
  });
  run.Step();
  EXPECT_EQ(count, 1);
  run.Step();
  EXPECT_EQ(count, 101);

  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t) {
    threads.emplace_back([&] {
      for (int i = 0; i < 250; ++i) {
        d.Post([&] { ++count; });
      }
    });
  }
  for (auto& t : threads) {
    t.join();
  }
  // One step runs the whole backlog: 4 threads times 250 posts on top of 101 makes 1101.
  run.Step();
  EXPECT_EQ(count, 1101);
}

TEST(EngineAudio, SourcesPlayPauseResumeStopAndOneShotsEnd) {
  HeadlessRunner run;
  World& w = run.world();
  w.resources().RegisterClip("Sounds/m/odds1", 30.0f);
  w.resources().RegisterClip("Sounds/c_click", 0.2f);
  SceneObject& bgm = w.CreateObject("music");
  bgm.SetTag("Background Music");
  auto& music = bgm.AddComponent<AudioSource>();
  music.SetClip(w.resources().LoadClip("Sounds/m/odds1"));
  music.SetLoop(true);
  // Above 1 the volume is cut to 1. Set before Play(), it sends no command of its own, so the list
  // of kinds below starts with Play.
  music.SetVolume(1.5f);
  EXPECT_EQ(music.volume(), 1.0f);
  music.Play();

  auto& fx = w.CreateObject("fx").AddComponent<AudioSource>();
  fx.SetClip(w.resources().LoadClip("Sounds/c_click"));
  fx.SetVolume(0.5f);
  fx.Play();
  run.Step(0.1f);
  EXPECT_TRUE(fx.isPlaying());
  // Now 0.1 + 0.15 = 0.25 seconds have passed, more than the clip's 0.2.
  run.Step(0.15f);
  EXPECT_FALSE(fx.isPlaying());  // the click is over
  run.Steps(100, 1.0f);
  EXPECT_TRUE(music.isPlaying());  // looping

  auto* found = w.FindWithTag("Background Music")->GetComponent<AudioSource>();
  ASSERT_EQ(found, &music);
  found->Pause();
  EXPECT_TRUE(music.isPaused());
  found->UnPause();
  found->SetMute(true);
  found->Stop();
  EXPECT_EQ(run.backend().PlayedClips(),
            (std::vector<std::string>{"Sounds/m/odds1", "Sounds/c_click"}));
  std::vector<AudioCommandKind> kinds;
  for (const auto& r : run.backend().audioLog()) {
    // Both sources write to one log, so their commands are told apart by source id. Muting shows
    // up as a volume change and UnPause as Resume.
    if (r.source == music.sourceId()) {
      kinds.push_back(r.kind);
    }
  }
  EXPECT_EQ(kinds, (std::vector<AudioCommandKind>{
                       AudioCommandKind::Play, AudioCommandKind::Pause, AudioCommandKind::Resume,
                       AudioCommandKind::SetVolume, AudioCommandKind::Stop}));
  EXPECT_EQ(run.backend().audioLog().back().volume, 0.0f);  // muted
  EXPECT_EQ(run.backend().audioLog()[1].volume, 0.5f);
}

TEST(EngineAudio, HiddenSourcesStaySilentAndHidingStopsPlay) {
  HeadlessRunner run;
  World& w = run.world();
  w.resources().RegisterClip("Sounds/m/lobby", 60.0f);
  SceneObject& o = w.CreateObject("music");
  auto& src = o.AddComponent<AudioSource>();
  src.SetClip(w.resources().LoadClip("Sounds/m/lobby"));
  src.Play();
  o.SetActive(false);
  EXPECT_FALSE(src.isPlaying());
  // A hidden source ignores Play() and sends nothing, which is why Stop remains the last entry.
  src.Play();
  EXPECT_FALSE(src.isPlaying());
  EXPECT_EQ(run.backend().PlayedClips().size(), 1u);
  EXPECT_EQ(run.backend().audioLog().back().kind, AudioCommandKind::Stop);
}

TEST(EngineApplication, OpensOnlyTheLinkSchemesTheAppUsesAndQuits) {
  HeadlessRunner run;
  Application& app = run.world().application();
  EXPECT_TRUE(app.OpenURL("market://details?id=vorn.game.pelkor2"));
  EXPECT_TRUE(app.OpenURL("mailto:gift@example.com?subject=%E7%8D%8E&body=x"));
  EXPECT_TRUE(app.OpenURL("HTTPS://example.com/mahjong/"));
  // Refused are other schemes, plain http included, links with a space or line break in them, and
  // ones that are empty or have nothing after the scheme.
  for (const char* bad : {"http://example.com", "file:///etc/passwd", "javascript:alert(1)",
                          "https://a b", "https://x\n--flag", "", "mailto:"}) {
    EXPECT_FALSE(app.OpenURL(bad)) << bad;
  }
  EXPECT_EQ(run.backend().openedUrls().size(), 3u);
  EXPECT_EQ(app.persistentDataPath(), run.dataPath());
  EXPECT_FALSE(app.quitRequested());
  app.Quit();
  EXPECT_TRUE(app.quitRequested());
  EXPECT_TRUE(run.backend().quitCalled());
}

TEST(EngineApplication, ScreenFollowsTheBackendAndSleepTimeoutReachesIt) {
  HeadlessRunner run;
  run.backend().SetScreenSize(1024, 768);
  run.Step();
  EXPECT_EQ(run.world().screen().width(), 1024);
  EXPECT_EQ(run.world().screen().height(), 768);
  run.world().screen().SetSleepTimeout(Screen::NeverSleep);
  EXPECT_EQ(run.backend().sleepTimeout(), Screen::NeverSleep);
}

TEST(EngineDebugLog, LinesGoToTheSinkFromAnyThread) {
  std::vector<std::string> lines;
  Debug::SetSink([&](std::string_view l) { lines.emplace_back(l); });
  Debug::Log("OperationCode.GM: missing key");
  // Joining at once fixes the order of the lines and keeps the two threads from touching the
  // vector together.
  std::thread([] { Debug::Log("from the pump"); }).join();
  // The sink outlasts the test unless it is removed, and it refers to the local vector, so it must
  // go before that vector does.
  Debug::SetSink(nullptr);
  EXPECT_EQ(lines, (std::vector<std::string>{"OperationCode.GM: missing key", "from the pump"}));
}

}  // namespace
}  // namespace mj
