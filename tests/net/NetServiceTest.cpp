#include <gtest/gtest.h>

#include <mutex>
#include <thread>

#include "LoopbackServer.h"
#include "net/NetService.h"
#include "protocol/ServerCode.h"

namespace mj {
namespace {

using test::LoopbackServer;

// Records what a scene's three handlers hear.
struct Scene {
  std::shared_ptr<NetService::ConnectEventHandler> onConnect;
  std::shared_ptr<NetService::ResponseEventHandler> onResponse;
  std::shared_ptr<NetService::EventHandler> onEvent;
  std::vector<bool> connects;
  std::vector<std::pair<std::uint8_t, ParameterTable>> events;
  int responses = 0;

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
  bool Pump(const std::function<bool()>& done) {
    return test::PumpUntil(
        server, [this] { service.Service(); }, done);
  }
  // Connects and waits for the key exchange; the server's session of the link.
  SessionId ConnectSecured(Scene& scene) {
    service.SetPeerSettings(server.ClientSettings());
    EXPECT_FALSE(service.Connect("127.0.0.1", server.Port(), "ZUServer").has_value());
    EXPECT_TRUE(Pump([&] { return !scene.connects.empty() && !server.secured.empty(); }));
    return server.secured.empty() ? 0 : server.secured.back();
  }
  // Lets the link settle so that a late, unwanted callback would have arrived.
  void Settle() {
    for (int i = 0; i < 50; ++i) {
      server.host->Service(1);
      service.Service();
    }
  }

  LoopbackServer server;
  NetService service;
};

TEST_F(NetServiceTest, KeyExchangeGivesOneTrueOnEveryConnectionHandler) {
  Scene a, b;
  a.Register(service);
  b.Register(service);
  ConnectSecured(a);
  Settle();
  EXPECT_EQ(a.connects, std::vector<bool>{true});
  EXPECT_EQ(b.connects, std::vector<bool>{true});
  EXPECT_TRUE(service.ServerConnect());
}

TEST_F(NetServiceTest, ServerDropGivesOneFalseAndSendsStop) {
  Scene scene;
  scene.Register(service);
  const SessionId session = ConnectSecured(scene);
  server.host->Drop(session);
  ASSERT_TRUE(Pump([&] { return scene.connects.size() == 2; }));
  Settle();
  EXPECT_EQ(scene.connects, (std::vector<bool>{true, false}));
  EXPECT_FALSE(service.ServerConnect());
  EXPECT_EQ(service.Peer(), nullptr);
  service.Send(ServerCode::Op::kLobby, {{0, std::uint8_t{2}}});
  service.SendE(ServerCode::Op::kLogin, {{0, std::uint8_t{1}}});
  service.Disconnect();
  Settle();
  EXPECT_TRUE(server.operations.empty());
  EXPECT_EQ(scene.connects.size(), 2u);
}

TEST_F(NetServiceTest, SendsBeforeTheFirstConnectDoNothing) {
  Scene scene;
  scene.Register(service);
  service.Send(ServerCode::Op::kLobby, {{0, std::uint8_t{2}}});
  service.SendE(ServerCode::Op::kLogin, {{0, std::uint8_t{1}}});
  service.Service();
  service.Disconnect();
  EXPECT_TRUE(scene.connects.empty());
  EXPECT_EQ(service.Peer(), nullptr);
}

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
  if (GetParam().wrongKey) settings.serverPublicKey = KeyPair::Generate().publicKey();
  service.SetPeerSettings(settings);
  service.Connect("127.0.0.1", server.Port(), GetParam().application);
  ASSERT_TRUE(Pump([&] { return !scene.connects.empty(); }));
  Settle();
  EXPECT_EQ(scene.connects, std::vector<bool>{false});
  EXPECT_FALSE(service.ServerConnect());
}

INSTANTIATE_TEST_SUITE_P(Cases, NetServiceRefusedTest,
                         ::testing::Values(RefusedLink{"WrongPinnedKey", true, "ZUServer"},
                                           RefusedLink{"WrongApplication", false, "Other"}),
                         [](const auto& c) { return std::string(c.param.name); });

TEST_F(NetServiceTest, UnresolvableAddressReportsFalseAtOnce) {
  Scene scene;
  scene.Register(service);
  service.Connect("no such host", 1, "ZUServer");
  EXPECT_EQ(scene.connects, std::vector<bool>{false});
  EXPECT_EQ(service.Peer(), nullptr);
}

TEST_F(NetServiceTest, EncryptedOperationArrivesDecrypted) {
  Scene scene;
  scene.Register(service);
  ConnectSecured(scene);
  const ParameterTable login{
      {0, std::uint8_t{1}}, {1, std::string("帳號")}, {2, std::string("pw")}};
  service.SendE(ServerCode::Op::kLogin, login);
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
  ASSERT_TRUE(Pump([&] { return second.events.size() == 2; }));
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
  server.host->SendEvent(session, ServerCode::Ev::kWallet, wallet);
  ASSERT_TRUE(Pump([&] { return !next.events.empty(); }));
  Settle();
  ASSERT_EQ(next.events.size(), 1u);
  EXPECT_EQ(next.events[0].first, ServerCode::Ev::kWallet);
  EXPECT_EQ(first.events.size(), 2u);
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
  EXPECT_EQ(order, std::vector<int>{1});
  EXPECT_EQ(kept.connects, std::vector<bool>{true});
}

TEST_F(NetServiceTest, ResponsesReachOnlyResponseHandlers) {
  Scene scene;
  scene.Register(service);
  const SessionId session = ConnectSecured(scene);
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
        service.Send(ServerCode::Op::kBetTable, {{0, std::uint8_t{1}}});
      });
  service.AddEvent(answer);
  server.host->SendEvent(session, ServerCode::Ev::kWallet, {{0, std::uint8_t{1}}});
  ASSERT_TRUE(Pump([&] { return server.operations.size() == 1; }));
  service.RemoveEvent(answer);

  // Reconnecting from inside a handler replaces the peer that is being serviced.
  bool reconnected = false;
  auto reconnect =
      std::make_shared<NetService::EventHandler>([&](std::uint8_t, const ParameterTable&) {
        if (reconnected) return;
        reconnected = true;
        service.Disconnect();
        service.Connect("127.0.0.1", server.Port(), "ZUServer");
      });
  service.AddEvent(reconnect);
  server.host->SendEvent(session, ServerCode::Ev::kWallet, {{0, std::uint8_t{1}}});
  ASSERT_TRUE(Pump([&] { return scene.connects.size() == 2; }));
  EXPECT_EQ(scene.connects, (std::vector<bool>{true, true}));
  service.RemoveEvent(reconnect);
}

TEST_F(NetServiceTest, TwoThreadsServicingAtOnceHandleEveryEventOnce) {
  Scene scene;
  scene.Register(service);
  const SessionId session = ConnectSecured(scene);
  std::mutex mutex;
  std::vector<int> seen;
  auto record =
      std::make_shared<NetService::EventHandler>([&](std::uint8_t, const ParameterTable& t) {
        std::lock_guard lock(mutex);
        seen.push_back(t.GetInt(1).value_or(-1));
      });
  service.AddEvent(record);
  constexpr int kEvents = 300;
  std::atomic<bool> stop{false};
  std::thread other([&] {
    while (!stop) service.Service();
  });
  for (int i = 0; i < kEvents; ++i) {
    server.host->SendEvent(session, ServerCode::Ev::kBroadcast, {{1, std::int32_t{i}}});
  }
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
  EXPECT_EQ(seen, expected);
}

}  // namespace
}  // namespace mj
