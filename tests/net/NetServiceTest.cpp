/*
 * Runs a NetService against a loopback server in the same process and checks what its connect,
 * response and event handlers hear while a link is made, refused, dropped or replaced. A test
 * registers handlers, connects, and then drives both ends by calling Pump() until a condition
 * holds. Settle() keeps both ends running a little longer, so that a surplus callback lands in the
 * recorded lists before they are compared. The helpers share the fixture's server and service. Two
 * tests also call Service() from a second thread to check dispatch and removal under contention.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <thread>

#include "LoopbackServer.h"
#include "RawEnet.h"
#include "net/NetService.h"
#include "net/SceneHandlers.h"
#include "protocol/ServerCode.h"

namespace mj {
namespace {

using test::LoopbackServer;

// Records what a scene's three handlers hear.
struct Scene {
  // The pointers are kept because Unregister() has to pass the same ones that Register() added; an
  // equal but separate handler would not be found.
  std::shared_ptr<NetService::ConnectEventHandler> onConnect;
  std::shared_ptr<NetService::ResponseEventHandler> onResponse;
  std::shared_ptr<NetService::EventHandler> onEvent;
  std::vector<bool> connects;
  std::vector<std::pair<std::uint8_t, ParameterTable>> events;
  int responses = 0;

  // The lambdas capture this, so a Scene must stay where it was built while its handlers are
  // registered. The order list may be shared by several scenes: each event appends the scene's id,
  // which records who was called and when.
  explicit Scene(std::vector<int>* order = nullptr, int id = 0) {
    onConnect = std::make_shared<NetService::ConnectEventHandler>(
        [this](bool connect) { connects.push_back(connect); });
    onResponse = std::make_shared<NetService::ResponseEventHandler>(
        [this](std::uint8_t, const ParameterTable&) { ++responses; });
    onEvent = std::make_shared<NetService::EventHandler>(
        [this, order, id](std::uint8_t code, const ParameterTable& t) {
          events.emplace_back(code, t);
          if (order != nullptr) order->push_back(id);
        });
  }
  void Register(NetService& s) {
    s.AddConnectEvent(onConnect);
    s.AddResponse(onResponse);
    s.AddEvent(onEvent);
  }
  void Unregister(NetService& s) {
    s.RemoveConnectEvent(onConnect);
    s.RemoveResponse(onResponse);
    s.RemoveEvent(onEvent);
  }
};

class NetServiceTest : public ::testing::Test {
 protected:
  // Runs the client's Service() in step with the server until done() holds. Callers assert the
  // result, so a condition that is never met stops the test before it indexes an empty list.
  bool Pump(const std::function<bool()>& done) {
    return test::PumpUntil(
        server, [this] { service.Service(); }, done);
  }
  // Connects and waits for the key exchange; the server's session of the link.
  SessionId ConnectSecured(Scene& scene) {
    // The settings carry the pinned server key, so they have to be in place before Connect()
    // starts the key exchange.
    service.SetPeerSettings(server.ClientSettings());
    EXPECT_TRUE(service.Connect("127.0.0.1", server.Port(), "ZUServer"));
    // The client callback and the server's session entry can appear in different rounds, so both
    // are awaited. Only the given scene is watched, and a false would end the wait as well as a
    // true.
    EXPECT_TRUE(Pump([&] { return !scene.connects.empty() && !server.sessions.empty(); }));
    // Zero stands for no session and avoids back() on an empty list; the failed expectation above
    // has already marked the test.
    return server.sessions.empty() ? 0 : server.sessions.back();
  }
  // Lets the link settle so that a late, unwanted callback would have arrived.
  void Settle() {
    // There is no condition to wait for here: the absence of a callback can only be checked by
    // giving it time to come.
    for (int i = 0; i < 50; ++i) {
      server.host->Service(1);
      service.Service();
    }
  }

  // Members are destroyed in reverse order, so the service goes first, while the server it talks
  // to still exists.
  LoopbackServer server;
  NetService service;
};

// ConnectSecured() waits for a alone, and Settle() gives b time to catch up. Comparing whole lists
// means that a repeated true or a stray false fails the test too.
TEST_F(NetServiceTest, KeyExchangeGivesOneTrueOnEveryConnectionHandler) {
  Scene a, b;
  a.Register(service);
  b.Register(service);
  ConnectSecured(a);
  Settle();
  EXPECT_EQ(a.connects, std::vector<bool>{true});
  EXPECT_EQ(b.connects, std::vector<bool>{true});
  EXPECT_TRUE(service.ServerConnect());
  EXPECT_TRUE(service.Peer().present);
  EXPECT_TRUE(service.Peer().secured);
}

TEST_F(NetServiceTest, ServerDropGivesOneFalseAndSendsStop) {
  Scene scene;
  scene.Register(service);
  const SessionId session = ConnectSecured(scene);
  server.host->Drop(session);
  // Size two is the true from the key exchange plus one more report, which must be the false for
  // the drop.
  ASSERT_TRUE(Pump([&] { return scene.connects.size() == 2; }));
  Settle();
  EXPECT_EQ(scene.connects, (std::vector<bool>{true, false}));
  EXPECT_FALSE(service.ServerConnect());
  EXPECT_FALSE(service.Peer().present);
  // With the link gone, neither kind of send may reach the server, and Disconnect() must not
  // report the same loss a second time. The second Settle() gives either mistake time to show.
  service.Send(ServerCode::Op::kLobby, {{0, std::uint8_t{2}}});
  service.SendE(ServerCode::Op::kLogin, {{0, std::uint8_t{1}}});
  service.Disconnect();
  Settle();
  EXPECT_TRUE(server.operations.empty());
  EXPECT_EQ(scene.connects.size(), 2u);
}

// No Connect() has run, so the service has no peer. Each call must return without effect and
// without telling a handler that a link was lost.
TEST_F(NetServiceTest, SendsBeforeTheFirstConnectDoNothing) {
  Scene scene;
  scene.Register(service);
  service.Send(ServerCode::Op::kLobby, {{0, std::uint8_t{2}}});
  service.SendE(ServerCode::Op::kLogin, {{0, std::uint8_t{1}}});
  service.Service();
  service.Disconnect();
  EXPECT_TRUE(scene.connects.empty());
  EXPECT_FALSE(service.Peer().present);
}

// One way for a link to be turned down after Connect() has started it. The name becomes the suffix
// of the generated test, so it has to be unique and made of letters and digits.
struct RefusedLink {
  const char* name;
  bool wrongKey;
  const char* application;
};

class NetServiceRefusedTest : public NetServiceTest,
                              public ::testing::WithParamInterface<RefusedLink> {};

TEST_P(NetServiceRefusedTest, NeverReportsTrueAndEndsInOneFalse) {
  Scene scene;
  scene.Register(service);
  ClientPeerSettings settings = server.ClientSettings();
  // The public half of a fresh pair: the server does not hold the matching secret, so it cannot
  // complete the key exchange the client asks for.
  if (GetParam().wrongKey) settings.serverPublicKey = KeyPair::Generate().publicKey();
  service.SetPeerSettings(settings);
  // Connect() succeeds here because it only starts the link; the refusal comes later, through the
  // connect handler.
  EXPECT_TRUE(service.Connect("127.0.0.1", server.Port(), GetParam().application));
  ASSERT_TRUE(Pump([&] { return !scene.connects.empty(); }));
  Settle();
  // The list holds a single false with no true before it, so a refused link is never announced as
  // usable first.
  EXPECT_EQ(scene.connects, std::vector<bool>{false});
  EXPECT_FALSE(service.ServerConnect());
}

// Each case spoils one thing: the first has the right application name with a wrong key, the
// second the right key with a wrong name.
INSTANTIATE_TEST_SUITE_P(Cases, NetServiceRefusedTest,
                         ::testing::Values(RefusedLink{"WrongPinnedKey", true, "ZUServer"},
                                           RefusedLink{"WrongApplication", false, "Other"}),
                         [](const auto& c) { return std::string(c.param.name); });

TEST_F(NetServiceTest, UnresolvableAddressReportsFalseAtOnce) {
  Scene scene;
  scene.Register(service);
  // A name with spaces does not resolve, so the failure is known inside Connect(). The false is
  // already recorded when it returns, which is why nothing is pumped here.
  const Result<void> started = service.Connect("no such host", 1, "ZUServer");
  EXPECT_FALSE(started);
  EXPECT_NE(started.error().message().find("resolve"), std::string::npos);
  EXPECT_EQ(scene.connects, std::vector<bool>{false});
  EXPECT_FALSE(service.Peer().present);
}

TEST_F(NetServiceTest, EncryptedOperationArrivesDecrypted) {
  Scene scene;
  scene.Register(service);
  ConnectSecured(scene);
  // Key 1 holds multi-byte text, so the comparison of the tables also covers strings outside
  // ASCII.
  const ParameterTable login{
      {0, std::uint8_t{1}}, {1, std::string("帳號")}, {2, std::string("pw")}};
  service.SendE(ServerCode::Op::kLogin, login);
  // The plain send follows the encrypted one, and the checks below rely on the server recording
  // them in that order: index 0 is the login, index 1 the lobby operation.
  service.Send(ServerCode::Op::kLobby, {{0, std::uint8_t{3}}});
  ASSERT_TRUE(Pump([&] { return server.operations.size() == 2; }));
  EXPECT_EQ(server.operations[0].code, ServerCode::Op::kLogin);
  EXPECT_TRUE(server.operations[0].encrypted);
  EXPECT_EQ(server.operations[0].params, login);
  EXPECT_FALSE(server.operations[1].encrypted);
}

TEST_F(NetServiceTest, EventsReachEveryHandlerInRegistrationOrder) {
  std::vector<int> order;
  Scene first(&order, 1), second(&order, 2);
  first.Register(service);
  second.Register(service);
  const SessionId session = ConnectSecured(first);
  const ParameterTable wallet{{0, std::uint8_t{1}}, {1, std::int32_t{5}}};
  server.host->SendEvent(session, ServerCode::Ev::kWallet, wallet);
  server.host->SendEvent(session, ServerCode::Ev::kBroadcast, {{0, std::uint8_t{1}}});
  // The second scene is called last for each event, so once it has two events the first scene has
  // them as well.
  ASSERT_TRUE(Pump([&] { return second.events.size() == 2; }));
  // Two events for two handlers: the wallet event gives 1, 2 and the broadcast gives 1, 2 again.
  // Grouping by handler would give 1, 1, 2, 2.
  EXPECT_EQ(order, (std::vector<int>{1, 2, 1, 2}));
  EXPECT_EQ(first.events[0].first, ServerCode::Ev::kWallet);
  EXPECT_EQ(first.events[0].second, wallet);

  // With no event handler registered an event is lost, not kept for the next scene.
  first.Unregister(service);
  second.Unregister(service);
  server.host->SendEvent(session, ServerCode::Ev::kBroadcast, {{0, std::uint8_t{1}}});
  Settle();
  Scene next;
  next.Register(service);
  // This code differs from that of the lost event. Had the broadcast been kept, next would hold
  // two events with the broadcast in front.
  server.host->SendEvent(session, ServerCode::Ev::kWallet, wallet);
  ASSERT_TRUE(Pump([&] { return !next.events.empty(); }));
  Settle();
  ASSERT_EQ(next.events.size(), 1u);
  EXPECT_EQ(next.events[0].first, ServerCode::Ev::kWallet);
  EXPECT_EQ(first.events.size(), 2u);
}

TEST_F(NetServiceTest, SceneHandlersAddedAgainReplaceAndEndWithTheirScene) {
  // The witness hears each broadcast whether or not the handlers under test do, which gives the
  // test something to wait for after they are gone.
  Scene witness;
  witness.Register(service);
  int heard = 0;
  const ParameterTable rolling{{0, std::uint8_t{1}}};
  SessionId session = 0;
  {
    SceneHandlers handlers;
    SceneHandlers::Callbacks first;
    // Adding 100 instead of 1 lets the total tell who ran: 1 means only the second handler, 100
    // only the first, and 101 both.
    first.event = [&](std::uint8_t, const ParameterTable&) { heard += 100; };
    handlers.Add(service, std::move(first));
    SceneHandlers::Callbacks second;
    second.event = [&](std::uint8_t, const ParameterTable&) { ++heard; };
    handlers.Add(service, std::move(second));  // no connection or response handler: ignored
    session = ConnectSecured(witness);
    server.host->SendEvent(session, ServerCode::Ev::kBroadcast, rolling);
    ASSERT_TRUE(Pump([&] { return witness.events.size() == 1; }));
    Settle();
    EXPECT_EQ(heard, 1);
  }
  // The block's end destroyed the SceneHandlers object without an explicit removal. The witness
  // reaching two events proves that this one was dispatched, so an unchanged count means the
  // handler had been taken out.
  server.host->SendEvent(session, ServerCode::Ev::kBroadcast, rolling);
  ASSERT_TRUE(Pump([&] { return witness.events.size() == 2; }));
  Settle();
  EXPECT_EQ(heard, 1);  // gone with the scene
}

TEST_F(NetServiceTest, RemovingAnUnknownHandlerChangesNothing) {
  std::vector<int> order;
  Scene kept(&order, 1), stranger(&order, 2);
  kept.Register(service);
  stranger.Unregister(service);  // never added
  kept.Register(service);        // the same handler twice is called twice
  kept.Unregister(service);      // removes one of the two
  const SessionId session = ConnectSecured(kept);
  server.host->SendEvent(session, ServerCode::Ev::kWallet, {{0, std::uint8_t{1}}});
  ASSERT_TRUE(Pump([&] { return !kept.events.empty(); }));
  Settle();
  // Two registrations less one leave one call, hence a single 1. A list of 1, 1 would mean that
  // nothing was removed, an empty one that both were, and a 2 that the stranger had been added.
  EXPECT_EQ(order, std::vector<int>{1});
  EXPECT_EQ(kept.connects, std::vector<bool>{true});
}

TEST_F(NetServiceTest, ResponsesReachOnlyResponseHandlers) {
  Scene scene;
  scene.Register(service);
  const SessionId session = ConnectSecured(scene);
  // Responses and events have handlers of the same shape, a code and a table, so a mix-up would
  // compile; the empty event list is what rules it out.
  server.host->SendResponse(session, ServerCode::Op::kLobby, {{0, std::uint8_t{2}}});
  ASSERT_TRUE(Pump([&] { return scene.responses == 1; }));
  EXPECT_TRUE(scene.events.empty());
}

TEST_F(NetServiceTest, HandlerMaySendAndReconnectInsideService) {
  Scene scene;
  scene.Register(service);
  const SessionId session = ConnectSecured(scene);
  // A handler that answers an event, as the lobby's wallet handler does.
  auto answer =
      std::make_shared<NetService::EventHandler>([this](std::uint8_t, const ParameterTable&) {
        // This re-enters the service from its own dispatch, on the same thread. The send must
        // neither block on the dispatch in progress nor get lost.
        service.Send(ServerCode::Op::kBetTable, {{0, std::uint8_t{1}}});
      });
  service.AddEvent(answer);
  server.host->SendEvent(session, ServerCode::Ev::kWallet, {{0, std::uint8_t{1}}});
  ASSERT_TRUE(Pump([&] { return server.operations.size() == 1; }));
  // Without this removal the next wallet event would be answered too.
  service.RemoveEvent(answer);

  // Reconnecting from inside a handler replaces the peer that is being serviced.
  bool reconnected = false;
  // The flag lets the handler act once, so a further event on the new link cannot start another
  // reconnect.
  auto reconnect =
      std::make_shared<NetService::EventHandler>([&](std::uint8_t, const ParameterTable&) {
        if (reconnected) return;
        reconnected = true;
        service.Disconnect();
        EXPECT_TRUE(service.Connect("127.0.0.1", server.Port(), "ZUServer"));
      });
  service.AddEvent(reconnect);
  server.host->SendEvent(session, ServerCode::Ev::kWallet, {{0, std::uint8_t{1}}});
  ASSERT_TRUE(Pump([&] { return scene.connects.size() == 2; }));
  // A Disconnect() that the client asks for adds no false, so the list goes straight from the
  // first link's true to the second's.
  EXPECT_EQ(scene.connects, (std::vector<bool>{true, true}));
  service.RemoveEvent(reconnect);
}

TEST_F(NetServiceTest, TwoThreadsServicingAtOnceHandleEveryEventOnce) {
  Scene scene;
  scene.Register(service);
  const SessionId session = ConnectSecured(scene);
  // The handler can run on either servicing thread while Pump() reads the list from this one, so
  // each access to seen takes the lock.
  std::mutex mutex;
  std::vector<int> seen;
  auto record =
      std::make_shared<NetService::EventHandler>([&](std::uint8_t, const ParameterTable& t) {
        std::lock_guard lock(mutex);
        // A missing number is stored as -1, which lies outside 0 to 299 and so fails the
        // comparison at the end.
        seen.push_back(t.GetInt(1).value_or(-1));
      });
  service.AddEvent(record);
  constexpr int kEvents = 300;
  std::atomic<bool> stop{false};
  // Services without pause while Pump() does the same on the test's thread, so both compete for
  // the same incoming events.
  std::thread other([&] {
    while (!stop) service.Service();
  });
  for (int i = 0; i < kEvents; ++i) {
    server.host->SendEvent(session, ServerCode::Ev::kBroadcast, {{1, std::int32_t{i}}});
  }
  // The result is kept and asserted only after the join. Leaving the test while the thread is
  // still joinable would make its destructor end the whole process.
  const bool all = Pump([&] {
    std::lock_guard lock(mutex);
    return seen.size() >= static_cast<std::size_t>(kEvents);
  });
  stop = true;
  other.join();
  service.RemoveEvent(record);
  ASSERT_TRUE(all);
  std::vector<int> expected(kEvents);
  for (int i = 0; i < kEvents; ++i) expected[i] = i;
  // The exact comparison catches a lost, repeated or swapped event, since entry i has to be the
  // number i.
  EXPECT_EQ(seen, expected);
}

TEST_F(NetServiceTest, HandlerRemovedDuringADispatchIsNotCalledAgain) {
  Scene scene;
  scene.Register(service);
  const SessionId session = ConnectSecured(scene);
  // The second handler's owner is freed by the first handler, mid-dispatch; calling it
  // afterwards would touch freed memory.
  struct Owner {
    std::shared_ptr<NetService::EventHandler> handler;
    int calls = 0;
  };
  auto owner = std::make_unique<Owner>();
  // The handler holds a raw pointer, so it does not keep its owner alive; a call after the reset
  // would write into freed memory.
  owner->handler = std::make_shared<NetService::EventHandler>(
      [raw = owner.get()](std::uint8_t, const ParameterTable&) { ++raw->calls; });
  int firstCalls = 0;
  auto first = std::make_shared<NetService::EventHandler>([&](std::uint8_t, const ParameterTable&) {
    ++firstCalls;
    // The owner is still set on the first event and null on the second. Removal comes before the
    // reset because the pointer to remove belongs to the owner.
    if (owner) {
      service.RemoveEvent(owner->handler);
      owner.reset();
    }
  });
  // Registration order is call order, so this handler runs ahead of the one it removes.
  service.AddEvent(first);
  service.AddEvent(owner->handler);
  server.host->SendEvent(session, ServerCode::Ev::kWallet, {{0, std::uint8_t{1}}});
  server.host->SendEvent(session, ServerCode::Ev::kWallet, {{0, std::uint8_t{2}}});
  // The second event shows that dispatching carries on after a removal in the middle of the list.
  ASSERT_TRUE(Pump([&] { return firstCalls == 2; }));
  EXPECT_EQ(owner, nullptr);
  service.RemoveEvent(first);
}

TEST_F(NetServiceTest, RemoveOnTheMainThreadWaitsForADispatchOnThePumpThread) {
  Scene scene;
  scene.Register(service);
  const SessionId session = ConnectSecured(scene);
  std::atomic<bool> inside{false};
  std::atomic<bool> removed{false};
  std::atomic<int> calls{0};
  std::atomic<int> lateCalls{0};
  auto slow = std::make_shared<NetService::EventHandler>([&](std::uint8_t, const ParameterTable&) {
    inside = true;
    // The flag is raised after RemoveEvent() has returned, so a call that sees it started too
    // late.
    if (removed) ++lateCalls;
    ++calls;
    // Staying inside for a while makes it likely that the removal falls into a running call.
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
    inside = false;
  });
  service.AddEvent(slow);
  std::atomic<bool> stop{false};
  std::thread pump([&] {
    while (!stop) service.Service();
  });
  // Events trickle in while the pump thread dispatches them one Service() call after another.
  int sent = 0;
  auto sendOne = [&] {
    // The pump thread services the client alone, so the server's side has to be driven here for
    // the event to go out.
    server.host->SendEvent(session, ServerCode::Ev::kBroadcast, {{1, std::int32_t{sent++}}});
    server.host->Service(1);
  };
  while (calls < 5) sendOne();
  // Five calls have shown that the pump thread is dispatching. The removal must now wait for a
  // running call to finish, and the handler clears inside as its last act.
  service.RemoveEvent(slow);
  removed = true;
  EXPECT_FALSE(inside) << "Remove returned while the handler was running";
  for (int i = 0; i < 20; ++i) sendOne();
  for (int i = 0; i < 20; ++i) server.host->Service(1);
  stop = true;
  pump.join();
  EXPECT_EQ(lateCalls, 0);
  // The twenty events sent after the removal are counted in sent but must not be counted in calls.
  EXPECT_LT(calls, sent);
}

TEST_F(NetServiceTest, SilentServerEndsInOneFalse) {
  // This server accepts the ENet connection but never answers the handshake, so only the client's
  // own time limit can end the attempt.
  test::RawServer silent;
  Scene scene;
  scene.Register(service);
  ClientPeerSettings settings;
  // The key is borrowed from the fixture's server: the client needs one to start the handshake,
  // and the silent server never uses it.
  settings.serverPublicKey = server.ClientSettings().serverPublicKey;
  settings.handshakeTimeoutMs = 200;
  service.SetPeerSettings(settings);
  const std::string address = silent.Address();
  // The address has the form host:port, so the last colon separates the two.
  const auto colon = address.rfind(':');
  ASSERT_TRUE(
      service.Connect(address.substr(0, colon), std::stoi(address.substr(colon + 1)), "ZUServer"));
  // The peer already counts as present while the handshake is pending, before it is secured.
  EXPECT_TRUE(service.Peer().present);
  // Pump() would leave the silent server unserviced, and its ENet connection could not complete,
  // so it is driven here by hand.
  ASSERT_TRUE(test::PumpUntil(
      server,
      [&] {
        silent.Service();
        service.Service();
      },
      [&] { return !scene.connects.empty(); }));
  for (int i = 0; i < 20; ++i) service.Service();
  EXPECT_EQ(scene.connects, std::vector<bool>{false});
  EXPECT_FALSE(service.ServerConnect());
  EXPECT_FALSE(service.Peer().present);
}

}  // namespace
}  // namespace mj
