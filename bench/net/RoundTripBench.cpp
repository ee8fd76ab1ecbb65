// Loopback round trip: an operation sent through NetService to the event it causes back, sealed
// both ways as every frame is.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>

#include "net/NetService.h"
#include "net/ServerHost.h"
#include "protocol/ServerCode.h"

namespace mj {
namespace {

// Answers every operation with an event carrying the same table.
class EchoServer : public ServerListener {
 public:
  // The session id saved here doubles as a flag. RoundTrip starts with it at 0 and waits for a
  // non-zero value, so it knows the server end is up too.
  void OnPeerConnected(SessionId session) override { secured = session; }
  void OnOperation(SessionId session, std::uint8_t, const ParameterTable& params, bool) override {
    // Uses `host`, which can only be filled in after ServerHost::Create has returned, since Create
    // needs this listener first. RoundTrip sets it before the client connects.
    host->SendEvent(session, ServerCode::Ev::kTable, params);
  }
  void OnPeerDisconnected(SessionId) override {}

  ServerHost* host = nullptr;
  SessionId secured = 0;
};

void RoundTrip(benchmark::State& state) {
  EchoServer echo;
  auto created = ServerHost::Create({}, echo);
  if (!created) {
    state.SkipWithError(created.error().message().c_str());
    return;
  }
  std::unique_ptr<ServerHost> host = std::move(created).value();
  echo.host = host.get();
  ClientPeerSettings settings;
  settings.serverPublicKey = host->PublicKey();
  NetService service(settings);

  bool connected = false;
  int received = 0;
  // Both handlers are held in named pointers because the same pointers are needed again to remove
  // them at the end. They write to locals of this function by reference.
  auto onConnect =
      std::make_shared<NetService::ConnectEventHandler>([&](bool c) { connected = c; });
  auto onEvent = std::make_shared<NetService::EventHandler>(
      [&](std::uint8_t, const ParameterTable&) { ++received; });
  service.AddConnectEvent(onConnect);
  service.AddEvent(onEvent);
  if (!service.Connect("127.0.0.1", host->Port(), "ZUServer")) {
    state.SkipWithError("could not start connecting");
    return;
  }
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  // Client and server share this one thread, so the handshake advances only while both are
  // serviced in turn. The loop ends once both ends have reported the link, or after 5 seconds.
  while (!(connected && echo.secured != 0) && std::chrono::steady_clock::now() < deadline) {
    host->Service(1);
    service.Service();
  }
  if (!connected) {
    state.SkipWithError("no connection");
    return;
  }

  // A discard: the select record in its envelope, as the table sends it.
  const ParameterTable discard{{0, std::uint8_t{12}},
                               {1, NestedTable(ParameterTable{{0, std::uint8_t{0}},
                                                              {1, std::uint8_t{2}},
                                                              {2, std::uint8_t{17}},
                                                              {3, std::vector<std::uint8_t>(4)}})}};
  std::vector<double> samples;
  samples.reserve(100000);
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    // The target is relative to the running count: with 7 events received so far, the loop below
    // runs until the count is 8.
    const int want = received + 1;
    service.Send(ServerCode::Op::kTable, discard);
    while (received < want) {
      host->Service(0);
      service.Service();
    }
    const auto end = std::chrono::steady_clock::now();
    const double us = std::chrono::duration<double, std::micro>(end - start).count();
    samples.push_back(us);
    // Manual timing takes seconds, so 250 us is passed as 0.00025. The sample is stored after
    // `end` is read, which keeps that work out of the measured time.
    state.SetIterationTime(us / 1e6);
  }
  std::sort(samples.begin(), samples.end());
  if (!samples.empty()) {
    // Indexing gives percentiles only because the samples are sorted. With 200 samples the median
    // is element 100 and the p99 element 198; with one sample both are element 0.
    state.counters["median_us"] = samples[samples.size() / 2];
    state.counters["p99_us"] = samples[samples.size() * 99 / 100];
  }
  service.RemoveEvent(onEvent);
  service.RemoveConnectEvent(onConnect);
}

BENCHMARK(RoundTrip)->UseManualTime()->Unit(benchmark::kMicrosecond)->MinTime(2.0);

}  // namespace
}  // namespace mj
