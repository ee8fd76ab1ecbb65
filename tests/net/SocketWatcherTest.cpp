// The watcher that wakes a waiting loop for datagrams: once per arrival that nobody has read,
// again only after a re-arm, never spinning on data left unread, and gone with its link.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

#include "LoopbackServer.h"
#include "net/NetService.h"
#include "net/SocketWatcher.h"

namespace mj {
namespace {

// Counts wakes from any thread; a test waits for a count (bounded, so a fault fails instead of
// hanging).
class WakeCount {
 public:
  std::function<void()> Callback() {
    return [this] {
      std::lock_guard lock(mutex_);
      ++count_;
      changed_.notify_all();
    };
  }
  bool WaitFor(int n) {
    std::unique_lock lock(mutex_);
    return changed_.wait_for(lock, std::chrono::seconds(10), [&] { return count_ >= n; });
  }
  int count() {
    std::lock_guard lock(mutex_);
    return count_;
  }

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
  int count_ = 0;
};

// A UDP socket on 127.0.0.1 and a sender aimed at it.
class UdpPair {
 public:
  UdpPair() {
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    EXPECT_EQ(::bind(receiver, reinterpret_cast<sockaddr*>(&address), length), 0);
    EXPECT_EQ(::getsockname(receiver, reinterpret_cast<sockaddr*>(&address), &length), 0);
    EXPECT_EQ(::connect(sender, reinterpret_cast<sockaddr*>(&address), length), 0);
  }
  ~UdpPair() {
    ::close(receiver);
    ::close(sender);
  }
  UdpPair(const UdpPair&) = delete;
  UdpPair& operator=(const UdpPair&) = delete;

  void Send(int datagrams = 1) const {
    const char bytes[64] = {};
    for (int i = 0; i < datagrams; ++i) {
      [[maybe_unused]] const ssize_t n = ::send(sender, bytes, sizeof bytes, 0);
    }
  }
  // Until the receiver holds data, so that a watcher looking now must see it.
  bool Queued() const {
    pollfd p{receiver, POLLIN, 0};
    return ::poll(&p, 1, 10000) == 1;
  }
  void Drain() const {
    char bytes[64];
    while (::recv(receiver, bytes, sizeof bytes, MSG_DONTWAIT) > 0) {
    }
  }

  const int receiver = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
  const int sender = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
};

TEST(SocketWatcher, WakesOnceForUnreadDataAndAgainOnlyAfterARearm) {
  UdpPair udp;
  WakeCount wakes;
  auto started = SocketWatcher::Start(udp.receiver, wakes.Callback());
  ASSERT_TRUE(started) << started.error();
  SocketWatcher& watcher = *started.value();

  watcher.Sync();
  EXPECT_EQ(wakes.count(), 0) << "nothing arrived";
  udp.Send();
  ASSERT_TRUE(wakes.WaitFor(1));

  udp.Send();  // more, and the first still unread
  ASSERT_TRUE(udp.Queued());
  watcher.Sync();
  EXPECT_EQ(wakes.count(), 1) << "no second wake before a re-arm";

  watcher.Rearm();  // re-armed with data still unread: it is owed a wake
  ASSERT_TRUE(wakes.WaitFor(2));

  udp.Drain();
  watcher.Rearm();
  watcher.Rearm();  // twice is once
  watcher.Sync();
  EXPECT_EQ(wakes.count(), 2) << "read and re-armed: quiet until the next datagram";
  udp.Send();
  ASSERT_TRUE(wakes.WaitFor(3));
  watcher.Sync();
  EXPECT_EQ(wakes.count(), 3);
}

TEST(SocketWatcher, AFloodLeftUnreadDoesNotMakeItSpin) {
  UdpPair udp;
  WakeCount wakes;
  auto started = SocketWatcher::Start(udp.receiver, wakes.Callback());
  ASSERT_TRUE(started) << started.error();
  SocketWatcher& watcher = *started.value();

  udp.Send(2000);
  ASSERT_TRUE(wakes.WaitFor(1));
  udp.Send(2000);
  watcher.Sync();
  EXPECT_EQ(wakes.count(), 1);
  // A reader that never reads all of it and re-arms after every pass, as a frame loop does.
  constexpr int kRounds = 50;
  for (int round = 2; round <= kRounds + 1; ++round) {
    watcher.Rearm();
    ASSERT_TRUE(wakes.WaitFor(round));
  }
  watcher.Sync();
  // A couple of passes per re-arm and per Sync; a spinning thread makes thousands.
  EXPECT_LE(watcher.passes(), 3u * (kRounds + 2)) << "passes: " << watcher.passes();
}

TEST(SocketWatcher, StopsWhetherWaitingForDataOrForARearm) {
  UdpPair udp;
  WakeCount wakes;
  for (const bool fired : {false, true}) {
    auto started = SocketWatcher::Start(udp.receiver, wakes.Callback());
    ASSERT_TRUE(started) << started.error();
    if (fired) {
      udp.Send();
      ASSERT_TRUE(wakes.WaitFor(1));
    }
    started.value().reset();  // joins: a thread left running would hang or fail here
  }
  EXPECT_FALSE(SocketWatcher::Start(-1, wakes.Callback()));
  EXPECT_FALSE(SocketWatcher::Start(udp.receiver, {}));
}

// The service's link: a record from the server wakes the waiting loop, the thread runs only
// while a link is open and a wakeup is set.
class NetServiceWakeupTest : public ::testing::Test {
 protected:
  bool Pump(const std::function<bool()>& done) {
    return test::PumpUntil(
        server, [this] { service.Service(); }, done);
  }
  void ConnectSecured() {
    service.SetPeerSettings(server.ClientSettings());
    ASSERT_TRUE(service.Connect("127.0.0.1", server.Port(), "ZUServer"));
    ASSERT_TRUE(Pump([&] { return service.ServerConnect() && !server.sessions.empty(); }));
  }

  test::LoopbackServer server;
  NetService service;
  WakeCount wakes;
  std::vector<std::uint8_t> events;
};

TEST_F(NetServiceWakeupTest, AnEventFromTheServerWakesTheLoopBeforeAnyServiceCall) {
  auto heard = std::make_shared<NetService::EventHandler>(
      [this](std::uint8_t code, const ParameterTable&) { events.push_back(code); });
  service.AddEvent(heard);
  service.SetWakeup(wakes.Callback());
  ConnectSecured();
  for (int round = 0; round < 2; ++round) {
    const int before = wakes.count();
    ASSERT_TRUE(server.host->SendEvent(server.sessions.back(), 7, {{1, std::int32_t{round}}}));
    server.host->Service(0);  // sends it
    ASSERT_TRUE(wakes.WaitFor(before + 1)) << "round " << round;
    // Woken, the loop services the link, which takes the event in and re-arms the watcher.
    ASSERT_TRUE(Pump([&] { return events.size() == static_cast<std::size_t>(round) + 1; }));
  }
  service.RemoveEvent(heard);
}

TEST_F(NetServiceWakeupTest, AThreadWatchesOnlyWhileALinkIsOpenAndAWakeupIsSet) {
  service.SetWakeup(wakes.Callback());
  EXPECT_FALSE(service.Peer().watched) << "no link";
  ConnectSecured();
  EXPECT_TRUE(service.Peer().watched);
  service.SetWakeup({});
  EXPECT_FALSE(service.Peer().watched) << "no wakeup";
  service.SetWakeup(wakes.Callback());
  EXPECT_TRUE(service.Peer().watched) << "set again on the open link";

  server.host->Drop(server.sessions.back());
  ASSERT_TRUE(Pump([&] { return !service.Peer().present; }));
  EXPECT_FALSE(service.Peer().watched) << "the link ended";

  ConnectSecured();
  EXPECT_TRUE(service.Peer().watched);
  service.Disconnect();
  ASSERT_TRUE(Pump([&] { return !service.Peer().present; }));

  service.SetWakeup({});
  ConnectSecured();
  EXPECT_FALSE(service.Peer().watched) << "a link without a wakeup has no thread";
}

}  // namespace
}  // namespace mj
