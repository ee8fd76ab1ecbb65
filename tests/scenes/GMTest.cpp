/*
 * Runs the operator's console inside the app's scene flow, against a scripted server that expects
 * its requests in a fixed order. Entering the scene sends the report request, taps on the controls
 * send the others, and incoming events fill the text, toggle, entry and drop-down. While the app
 * is away a pump thread receives in place of the frames and leaves scene changes to the main
 * thread. The way out, by the dialog, the back key or the exit button, has to end at sign-in with
 * the link closed.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "app/AdsIntMode.h"
#include "app/GameDataManager.h"
#include "app/SceneFlowWorld.h"
#include "engine/Debug.h"
#include "engine/Dropdown.h"
#include "engine/InputField.h"
#include "engine/SceneObject.h"
#include "engine/TextLabel.h"
#include "engine/Toggle.h"
#include "net/NetPump.h"
#include "protocol/ServerCode.h"
#include "scenes/GM.h"
#include "scenes/GMContent.h"
#include "scenes/LinkedService.h"
#include "scenes/SceneText.h"
#include "scenes/TextRollPanel.h"
#include "support/LogCapture.h"

namespace mj {
namespace {

using test::ExpectedOperation;
using test::LinkedService;
using test::ServerScript;
using Names = std::vector<std::string>;

constexpr std::uint8_t kConsole = ServerCode::Op::kConsole;

// An empty value stands for a request that carries nothing beyond its sub-code, like the report's.
ExpectedOperation Request(std::uint8_t sub, std::optional<ParameterValue> value, const char* what) {
  return LinkedService::With(kConsole, sub, std::move(value), what);
}

// The console's scene in the app's scene flow: entered from sign-in, left to it.
class GMTest : public test::SceneFlowWorld {
 protected:
  GMTest() {
    // The builder runs when the scene is loaded, so root and gm are null until then and are set
    // anew on a second visit.
    Register("GM", [this](World& w) {
      root = &w.CreateObject("GMRoot");
      gm = &GMContent::Build(w, *root, link.service);
    });
  }
  ~GMTest() override {
    // The console unregisters from the service, which the fixture's world outlives.
    if (SceneLoader::ins != nullptr && gm != nullptr) {
      SceneLoader::ins->LoadLevel(Scenes::Login);
      StepUntilStatus(Status::Complete);
    }
  }

  // A failed ASSERT leaves only this function, not the test, so callers wrap the call in
  // ASSERT_NO_FATAL_FAILURE. It launches the app, which makes it fit for the first entry of a test
  // only.
  void Enter() {
    Launch();
    run.Step();
    SceneLoader::ins->LoadLevel(Scenes::GM);
    ASSERT_TRUE(StepUntilStatus(Status::Complete));
    ASSERT_EQ(open(), Names{"GM"});
    ASSERT_NE(gm, nullptr);
  }
  // Frames of the console with the server stepped alongside.
  void Frames(int n) {
    for (int i = 0; i < n; ++i) {
      // A test that has not connected has no server to step.
      if (link.server) link.server->Step();
      run.Step();
    }
  }
  void Tap(std::string_view name) {
    SceneObject* control = root->FindDescendant(name);
    ASSERT_NE(control, nullptr) << name;
    run.TapObject(*control);
  }
  InputField& Entry(SceneObject* object) { return *object->GetComponent<InputField>(); }
  Dropdown& Select() { return *gm->m_adsIntSelect->GetComponent<Dropdown>(); }
  std::string Notice() { return SceneText::Get(gm->m_EntryNotice); }
  // Leaves the console through one of its exits and checks where it went.
  void ExpectLeftToSignIn() {
    ASSERT_TRUE(StepUntilStatus(Status::Complete));
    EXPECT_EQ(open(), Names{"Login"});
    // The scene that owned the console is gone; clearing the pointer also tells the destructor
    // that nothing is left to unload.
    gm = nullptr;
    // The client closed the link: the server hears it go.
    for (int i = 0; i < 500 && link.server->ClientConnected(); ++i) {
      link.server->Step();
      link.service.Service();
    }
    EXPECT_FALSE(link.server->ClientConnected());
    EXPECT_FALSE(link.service.ServerConnect());
  }

  LinkedService link;
  SceneObject* root = nullptr;
  GM* gm = nullptr;
};

TEST_F(GMTest, EnteringAsksForTheReportAndEachControlSendsItsRequest) {
  ServerScript script;
  // The order here is the order of the taps below. A request sent twice, or by a control that
  // should only change its own state, would meet the wrong expectation.
  script.Expect(Request(3, std::nullopt, "status report on entry"))
      .Expect(Request(4, ParameterValue(15), "maintenance in 15 minutes"))
      .Expect(Request(6, ParameterValue(-3), "gift interval -3"))
      .Expect(Request(1, ParameterValue(std::string("今晚維修")), "rolling message"))
      .Expect(Request(2, std::nullopt, "disconnect all"))
      .Expect(Request(5, ParameterValue(true), "gift event on"))
      .Expect(Request(7, ParameterValue(2), "interstitial mode FULL"))
      .Expect(Request(3, std::nullopt, "status report"))
      .Wait(10);
  ASSERT_NO_FATAL_FAILURE(link.Connect(std::move(script)));
  ASSERT_NO_FATAL_FAILURE(Enter());
  EXPECT_EQ(Entry(gm->m_MaintainMin).text(), "0");
  EXPECT_EQ(Select().value(), static_cast<int>(AdsIntMode::DOUBLE));  // the login's value

  Entry(gm->m_MaintainMin).SetText("15");
  Tap(GMContent::kMaintainBtn);
  EXPECT_EQ(Notice(), "");
  // Not whole numbers: nothing goes out (the next request would meet them), and the console
  // says why.
  for (const char* bad : {"", "abc", "1.5", "2147483648", " 15"}) {
    // 2147483648 is one more than a 32-bit integer holds, and the last entry fails for its leading
    // blank alone, since 15 was accepted above.
    SCOPED_TRACE(bad);
    Entry(gm->m_MaintainMin).SetText(bad);
    Tap(GMContent::kMaintainBtn);
    EXPECT_EQ(Notice(), GM::kMaintainNotNumber);
  }
  Entry(gm->m_InputGiftMinute).SetText("x");
  Tap(GMContent::kGiftMinuteBtn);
  EXPECT_EQ(Notice(), GM::kGiftMinuteNotNumber);
  Entry(gm->m_InputGiftMinute).SetText("-3");
  Tap(GMContent::kGiftMinuteBtn);
  // A value that goes out clears the notice left by the one refused before it. Negative numbers
  // pass: -3 is sent as typed.
  EXPECT_EQ(Notice(), "");

  run.TapObject(*gm->m_inputMessage);  // typed as the operator would
  run.backend().TypeText("今晚維修");
  run.Step();
  Tap(GMContent::kSendMessageBtn);
  Tap(GMContent::kKickAllBtn);
  // The tap only flips the toggle; its state goes out with the button below.
  run.TapObject(gm->m_giftEvent0Toggle->object());
  EXPECT_TRUE(gm->m_giftEvent0Toggle->isOn());
  Tap(GMContent::kGiftEvent0Btn);

  // The third entry of the drop-down is chosen here only; the button makes it known.
  run.TapObject(*gm->m_adsIntSelect);
  ASSERT_TRUE(Select().isExpanded());
  // Children count from 0, so child 2 is the third entry, the same number that the request carries
  // as FULL.
  run.TapObject(Select().listObject()->GetChild(2));
  EXPECT_EQ(GameDataManager::g_AdsInterstitialMode, AdsIntMode::FULL);
  Tap(GMContent::kAdsInterModeBtn);
  Tap(GMContent::kGetDataBtn);

  ASSERT_TRUE(link.server->RunUntilDone([&] { run.Step(); }, 1000))
      << link.server->Failures().front();
}

// The report is taken in steps: count and top together, then the gift flag, the interval and the
// mode. A fault ends the work at its step and keeps what came before: without key 4 the text and
// toggle are set, while the interval and mode stay as they were. Faults in keys 1 to 3 pass
// silently; those in 4 and 5 leave a log line naming the key.
TEST_F(GMTest, TheStatusReportShowsWhatItCanAndLogsAFaultInItsGuardedStep) {
  ASSERT_NO_FATAL_FAILURE(Enter());
  test::LogCapture log;
  const ParameterTable full{{0, std::uint8_t{3}}, {1, 12}, {2, "x"}, {3, true}, {4, 30}, {5, 2}};
  auto with = [&](ParameterTable::Key key, std::optional<ParameterValue> v) {
    ParameterTable t = full;
    if (v) {
      t.Set(key, std::move(*v));
    } else {
      t.Erase(key);
    }
    return t;
  };
  struct {
    const char* name;
    ParameterTable table;
    const char* text;
    bool giftOn;
    const char* minutes;
    AdsIntMode mode;
    const char* logLine;
  } cases[] = {
      {"whole", full, "count:12\nTop:x", true, "30", AdsIntMode::FULL, nullptr},
      {"a count that is not a number", with(1, ParameterValue(std::vector<std::string>{"a"})), "",
       false, "", AdsIntMode::DOUBLE, nullptr},
      {"no count", with(1, std::nullopt), "", false, "", AdsIntMode::DOUBLE, nullptr},
      {"no top", with(2, std::nullopt), "", false, "", AdsIntMode::DOUBLE, nullptr},
      {"gift flag as an integer", with(3, ParameterValue(1)), "count:12\nTop:x", false, "",
       AdsIntMode::DOUBLE, nullptr},
      {"no interval", with(4, std::nullopt), "count:12\nTop:x", true, "", AdsIntMode::DOUBLE,
       "OperationCode.GM:key 4 is missing"},
      {"mode as a string", with(5, ParameterValue(std::string("2"))), "count:12\nTop:x", true, "30",
       AdsIntMode::DOUBLE, "OperationCode.GM:key 5 is not a 32-bit integer"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Everything the report can touch is set back, so that a value kept from the row before cannot
    // look like a result. Entry 1 matches DOUBLE.
    SceneText::Set(gm->m_DataText, "");
    gm->m_giftEvent0Toggle->SetIsOn(false);
    Entry(gm->m_InputGiftMinute).SetText("");
    GameDataManager::g_AdsInterstitialMode = AdsIntMode::DOUBLE;
    Select().SetValue(1);
    // Cleared last, so the lines compared below come from this event alone.
    log.Clear();

    gm->doEvent(ServerCode::Ev::kBroadcast, c.table);
    EXPECT_EQ(SceneText::Get(gm->m_DataText), c.text);
    EXPECT_EQ(gm->m_giftEvent0Toggle->isOn(), c.giftOn);
    EXPECT_EQ(Entry(gm->m_InputGiftMinute).text(), c.minutes);
    EXPECT_EQ(GameDataManager::g_AdsInterstitialMode, c.mode);
    EXPECT_EQ(Select().value(), static_cast<int>(c.mode));
    EXPECT_EQ(log.Lines(), c.logLine != nullptr ? Names{c.logLine} : Names{});
  }
  // A mode the drop-down has no entry for is kept as sent, to be sent back as it is.
  gm->doEvent(ServerCode::Ev::kBroadcast, with(5, ParameterValue(7)));
  EXPECT_EQ(GameDataManager::g_AdsInterstitialMode, static_cast<AdsIntMode>(7));
  // The last row left the drop-down at 1, so 2 is this event's doing, though the mode kept is 7.
  EXPECT_EQ(Select().value(), 2);
}

TEST_F(GMTest, TheRollingMessageShowsOnTheStripAndOtherEventsChangeNothing) {
  ASSERT_NO_FATAL_FAILURE(Enter());
  const ParameterTable report{{0, std::uint8_t{3}}, {1, 1}, {2, "t"}, {3, true}, {4, 5}, {5, 0}};
  // This table would fill the text and set the toggle if it were accepted, so blank controls prove
  // that it was turned away, both as another event and as a response.
  gm->doEvent(ServerCode::Ev::kTournament, report);  // another event code
  gm->doEvent(ServerCode::Ev::kBroadcast, ParameterTable{{0, std::uint8_t{2}}, {1, "x"}});
  gm->doEvent(ServerCode::Ev::kBroadcast, ParameterTable{{0, 3}, {1, 1}, {2, "t"}});  // int sub
  gm->doResponse(ServerCode::Op::kConsole, report);
  EXPECT_EQ(SceneText::Get(gm->m_DataText), "");
  EXPECT_FALSE(gm->m_giftEvent0Toggle->isOn());
  EXPECT_FALSE(gm->m_TextRollPanel->activeSelf());

  gm->doEvent(ServerCode::Ev::kBroadcast, ParameterTable{{0, std::uint8_t{1}}, {1, "今晚維修"}});
  EXPECT_TRUE(gm->m_TextRollPanel->activeSelf());
  run.Step();
  EXPECT_TRUE(run.backend().ShowsText("今晚維修"));
}

TEST_F(GMTest, ThePumpThreadRunsWhileTheAppIsAwayWhateverOrderTheReportsCome) {
  ASSERT_NO_FATAL_FAILURE(Enter());
  const NetPump& pump = *gm->m_NetThread();
  auto ended = [&] {
    // After the app returns, the thread ends in its own time, so the count is polled. The deadline
    // keeps a thread that never ends from hanging the test.
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (pump.RunningThreads() > 0 && std::chrono::steady_clock::now() < until) {
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return pump.RunningThreads() == 0;
  };
  struct {
    const char* name;
    std::function<void()> away;
    std::function<void()> back;
  } cases[] = {
      {"to the background and back (focus and pause)", [&] { run.backend().SetPaused(true); },
       [&] { run.backend().SetPaused(false); }},
      {"focus back before the pause ends", [&] { run.backend().SetPaused(true); },
       [&] {
         run.backend().SetFocused(true);
         run.backend().SetPaused(false);
       }},
      {"focus only", [&] { run.backend().SetFocused(false); },
       [&] { run.backend().SetFocused(true); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    c.away();
    run.Step();
    EXPECT_TRUE(gm->m_Pause);
    // m_ProcessStop reads true while the pump thread is at work and false once it is to end.
    EXPECT_TRUE(pump.m_ProcessStop);
    EXPECT_EQ(pump.RunningThreads(), 1);  // one thread for however many reports
    c.back();
    run.Step();
    EXPECT_FALSE(gm->m_Pause);
    EXPECT_FALSE(pump.m_ProcessStop);
    EXPECT_TRUE(ended());
  }

  // Disabling the console ends the pump at once.
  run.backend().SetPaused(true);
  run.Step();
  ASSERT_EQ(pump.RunningThreads(), 1);
  gm->object().SetActive(false);
  // Checked without polling: disabling must not return before the thread has ended.
  EXPECT_EQ(pump.RunningThreads(), 0);
  gm->object().SetActive(true);
  run.backend().SetPaused(false);
  run.Step();
}

TEST_F(GMTest, AReportThatArrivesWhileAwayIsTakenByThePumpThreadAndShownOnTheMainThread) {
  ServerScript script;
  script.Expect(Request(3, std::nullopt, "status report on entry"))
      .Wait(30)
      .Send(ServerCode::Ev::kBroadcast,
            {{0, std::uint8_t{3}}, {1, 12}, {2, "x"}, {3, true}, {4, 45}, {5, 0}});
  ASSERT_NO_FATAL_FAILURE(link.Connect(std::move(script)));
  ASSERT_NO_FATAL_FAILURE(Enter());
  // Waits until the server has met the entry request and moved on to its pause in the script, so
  // the report is still to come when the app goes away.
  for (int i = 0; i < 300 && link.server->CurrentStep() == 0; ++i) Frames(1);
  ASSERT_EQ(link.server->CurrentStep(), 1u);

  run.backend().SetPaused(true);
  run.Step();
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  // No frame runs in this loop and the service is not pumped here, so only the pump thread can
  // receive the report. One pending entry in the dispatcher shows that it arrived and was put off.
  while (world().dispatcher().pending() == 0 && std::chrono::steady_clock::now() < until) {
    link.server->Step();
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  ASSERT_TRUE(link.server->Done());
  ASSERT_EQ(world().dispatcher().pending(), 1u);
  EXPECT_EQ(SceneText::Get(gm->m_DataText), "");  // scene objects wait for the main thread

  run.backend().SetPaused(false);
  // The first frame after the return runs the waiting entry, and only now do the controls change.
  run.Step();
  EXPECT_EQ(SceneText::Get(gm->m_DataText), "count:12\nTop:x");
  EXPECT_EQ(Entry(gm->m_InputGiftMinute).text(), "45");
  EXPECT_EQ(GameDataManager::g_AdsInterstitialMode, AdsIntMode::NORMAL);
}

TEST_F(GMTest, ALostLinkShowsTheDialogWhoseConfirmLeavesToSignIn) {
  ServerScript script;
  script.Expect(Request(3, std::nullopt, "status report on entry")).Drop();
  ASSERT_NO_FATAL_FAILURE(link.Connect(std::move(script)));
  ASSERT_NO_FATAL_FAILURE(Enter());
  // The drop is noticed some frames after it happens, so the dialog is awaited within a limit.
  for (int i = 0; i < 300 && !gm->m_conErrDialog->activeSelf(); ++i) Frames(1);
  ASSERT_TRUE(gm->m_conErrDialog->activeSelf());
  EXPECT_TRUE(gm->zuConErr);
  Frames(2);
  EXPECT_TRUE(gm->m_conErrDialog->activeSelf());  // it stays

  Tap(GMContent::kConfirmBtn);
  ExpectLeftToSignIn();
}

TEST_F(GMTest, TheBackKeyAndTheExitButtonLeaveToSignInAndCloseTheLink) {
  for (const bool back : {true, false}) {
    SCOPED_TRACE(back ? "back key" : "exit button");
    ServerScript script;
    script.Expect(Request(3, std::nullopt, "status report on entry"));
    ASSERT_NO_FATAL_FAILURE(link.Connect(std::move(script)));
    if (back) {
      ASSERT_NO_FATAL_FAILURE(Enter());
    } else {
      // The first round left the app running at sign-in, so the second loads the scene directly;
      // Enter would launch the app again.
      SceneLoader::ins->LoadLevel(Scenes::GM);
      ASSERT_TRUE(StepUntilStatus(Status::Complete));
    }
    // Leaving starts once the server has the entry request, so the close is tested on a link that
    // has carried traffic.
    ASSERT_TRUE(link.server->RunUntilDone([&] { run.Step(); }, 300));
    if (back) {
      run.backend().PressBack();
      run.Step();
    } else {
      Tap(GMContent::kExitBtn);
    }
    ExpectLeftToSignIn();
  }
}

}  // namespace
}  // namespace mj
