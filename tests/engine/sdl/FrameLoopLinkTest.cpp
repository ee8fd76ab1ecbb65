// The window's loop and the server link: while the loop waits (for an hour, were nothing to end
// it), a record from the server wakes it at once, through the link's watcher and the world's
// dispatcher, as the client program connects them.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <thread>
#include <utility>

#include "engine/Camera.h"
#include "engine/Component.h"
#include "engine/World.h"
#include "engine/sdl/FrameLoop.h"
#include "engine/sdl/testing/SdlTestDisplay.h"
#include "net/NetService.h"
#include "support/ScriptedServer.h"

namespace mj {
namespace {

// Services the link once per frame, as every scene does in its Update.
class LinkPump : public Component {
 public:
  explicit LinkPump(NetService& link) : link_(link) {}

 protected:
  void Start() override { SetUpdating(true); }
  void Update() override { link_.Service(); }

 private:
  NetService& link_;
};

class FrameLoopLinkTest : public SdlTestDisplay<> {};

TEST_F(FrameLoopLinkTest, ARecordFromTheServerEndsTheWaitOfABusyWorld) {
  FrameLoopOptions options;
  options.busyWait = 3600.0f;
  options.idleWait = 3600.0f;
  auto opened = FrameLoop::Open(options);
  ASSERT_TRUE(opened.ok()) << opened.error();
  std::unique_ptr<FrameLoop> loop = std::move(opened).value();
  World& w = loop->world();
  w.CreateObject("Main Camera").AddComponent<Camera>();

  test::ServerScript script;
  script.Wait(1).SendRollingMessage("歡迎光臨");
  test::ScriptedServer server(std::move(script));
  NetService link;
  link.SetWakeup([&dispatcher = w.dispatcher()] { dispatcher.Wake(); });
  ASSERT_TRUE(server.ConnectClient(link));
  ASSERT_TRUE(link.Peer().watched);
  w.CreateObject("pump").AddComponent<LinkPump>(link);

  std::uint64_t heardAt = 0;
  std::uint64_t waitingFrom = 0;
  auto heard = std::make_shared<NetService::EventHandler>([&](std::uint8_t, const ParameterTable&) {
    if (heardAt == 0) heardAt = loop->world().time().frameCount();
    w.application().Quit();
  });
  link.AddEvent(heard);

  // The server plays its script once the loop has settled into waiting, and keeps its side of
  // the link serviced until the loop is over.
  std::mutex mutex;
  std::condition_variable changed;
  bool go = false;
  bool over = false;
  std::thread peer([&] {
    std::unique_lock lock(mutex);
    changed.wait(lock, [&] { return go || over; });
    while (!over) {
      lock.unlock();
      server.Step();
      lock.lock();
      changed.wait_for(lock, std::chrono::milliseconds(1), [&] { return over; });
    }
  });
  // The first frame draws; after the second, which draws nothing, the loop waits.
  loop->Run([&](std::uint64_t frames) {
    if (frames == 2) {
      waitingFrom = frames;
      std::lock_guard lock(mutex);
      go = true;
      changed.notify_all();
    }
  });
  {
    std::lock_guard lock(mutex);
    over = true;
    changed.notify_all();
  }
  peer.join();

  EXPECT_TRUE(server.Done()) << (server.Failed() ? server.Failures().front() : "not done");
  ASSERT_GT(heardAt, 0u) << "the record was taken in";
  // A frame or two more when something else of the link (an acknowledgement) woke it first.
  EXPECT_LE(heardAt, waitingFrom + 3) << "woken for it";
  link.RemoveEvent(heard);
  link.SetWakeup({});
  link.Disconnect();
  loop.reset();
}

}  // namespace
}  // namespace mj
