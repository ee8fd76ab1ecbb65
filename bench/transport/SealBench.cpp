// What sealing costs a frame, and what the handshake that opens each link costs each side.
#include <benchmark/benchmark.h>

#include <string>
#include <utility>

#include "net/KeyPair.h"
#include "net/NoiseHandshake.h"
#include "net/SecureChannel.h"
#include "net/SessionKeys.h"
#include "net/TransportFrame.h"
#include "wire/WireCodec.h"

namespace mj {
namespace {

ParameterTable Login(std::size_t extra) {
  return ParameterTable{{0, std::uint8_t{1}},
                        {1, std::string("player-0001")},
                        {2, std::string("correct horse battery staple")},
                        {3, std::vector<std::uint8_t>(extra, 0x33)}};
}

std::pair<SessionKeys, SessionKeys> Keys() {
  const KeyPair server = KeyPair::Generate();
  auto client = NoiseHandshake::Initiator(server.publicKey(), TransportFrame::Prologue());
  auto serverSide = NoiseHandshake::Responder(server, TransportFrame::Prologue());
  (void)serverSide.ReadMessage(*client.WriteMessage(TransportFrame::Hello("ZUServer")));
  (void)client.ReadMessage(*serverSide.WriteMessage({}));
  return {*client.Split(), *serverSide.Split()};
}

// An operation framed and sealed, then opened and decoded on the other side; against the
// codec alone, which is what the frame adds to.
void BM_SealedFrame(benchmark::State& state) {
  const auto [clientKeys, serverKeys] = Keys();
  SecureChannel up(clientKeys);
  SecureChannel down(serverKeys);
  const ParameterTable params = Login(static_cast<std::size_t>(state.range(0)));
  std::size_t bytes = 0;
  for (auto _ : state) {
    const auto message = WireCodec::EncodeMessage(2, params);
    const auto frame = TransportFrame::Message(FrameKind::kOperation, message, up, 0, true);
    const auto parsed = TransportFrame::Parse(*frame);
    auto decoded = TransportFrame::DecodeMessage(*parsed, down, 0);
    benchmark::DoNotOptimize(decoded);
    bytes += frame->size();
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(bytes));
}

void BM_CodecOnly(benchmark::State& state) {
  const ParameterTable params = Login(static_cast<std::size_t>(state.range(0)));
  for (auto _ : state) {
    const auto message = WireCodec::EncodeMessage(2, params);
    auto decoded = WireCodec::DecodeMessage(message);
    benchmark::DoNotOptimize(decoded);
  }
}
BENCHMARK(BM_CodecOnly)->Arg(0)->Arg(1024)->Arg(16384);
BENCHMARK(BM_SealedFrame)->Arg(0)->Arg(1024)->Arg(16384);

// Each side's share of a handshake: the client writes message 1 and reads message 2 (two
// X25519 operations and a key generation), the server reads message 1 and writes message 2
// (the same).
void BM_HandshakeClient(benchmark::State& state) {
  const KeyPair server = KeyPair::Generate();
  auto responderTemplate = NoiseHandshake::Responder(server, TransportFrame::Prologue());
  for (auto _ : state) {
    state.PauseTiming();
    auto responder = responderTemplate;
    state.ResumeTiming();
    auto client = NoiseHandshake::Initiator(server.publicKey(), TransportFrame::Prologue());
    const auto first = client.WriteMessage(TransportFrame::Hello("ZUServer"));
    state.PauseTiming();
    (void)responder.ReadMessage(*first);
    const auto second = responder.WriteMessage({});
    state.ResumeTiming();
    const auto done = client.ReadMessage(*second);
    auto keys = client.Split();
    benchmark::DoNotOptimize(keys);
  }
}
BENCHMARK(BM_HandshakeClient);

void BM_HandshakeServer(benchmark::State& state) {
  const KeyPair server = KeyPair::Generate();
  for (auto _ : state) {
    state.PauseTiming();
    auto client = NoiseHandshake::Initiator(server.publicKey(), TransportFrame::Prologue());
    const auto first = client.WriteMessage(TransportFrame::Hello("ZUServer"));
    state.ResumeTiming();
    auto responder = NoiseHandshake::Responder(server, TransportFrame::Prologue());
    (void)responder.ReadMessage(*first);
    const auto second = responder.WriteMessage({});
    auto keys = responder.Split();
    benchmark::DoNotOptimize(keys);
    benchmark::DoNotOptimize(second);
  }
}
BENCHMARK(BM_HandshakeServer);

}  // namespace
}  // namespace mj
