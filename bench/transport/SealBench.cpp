// What sealing costs a frame: an operation framed plain or sealed, then opened and decoded on
// the other side, and the key exchange that opens each link.
#include <benchmark/benchmark.h>

#include <string>

#include "net/KeyPair.h"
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

void FrameRoundTrip(benchmark::State& state, bool sealed) {
  const KeyPair server = KeyPair::Generate();
  const KeyPair client = KeyPair::Generate();
  SecureChannel up(*SessionKeys::ForClient(client, server.publicKey()));
  SecureChannel down(*SessionKeys::ForServer(server, client.publicKey()));
  const ParameterTable params = Login(static_cast<std::size_t>(state.range(0)));
  std::string why;
  std::size_t bytes = 0;
  for (auto _ : state) {
    const auto message = WireCodec::EncodeMessage(2, params);
    const auto frame =
        TransportFrame::Message(FrameKind::kOperation, message, sealed ? &up : nullptr, 0);
    const auto parsed = TransportFrame::Parse(*frame);
    auto decoded = TransportFrame::DecodeMessage(*parsed, &down, 0, why);
    benchmark::DoNotOptimize(decoded);
    bytes += frame->size();
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(bytes));
}

void BM_PlainFrame(benchmark::State& state) { FrameRoundTrip(state, false); }
void BM_SealedFrame(benchmark::State& state) { FrameRoundTrip(state, true); }
BENCHMARK(BM_PlainFrame)->Arg(0)->Arg(1024)->Arg(16384);
BENCHMARK(BM_SealedFrame)->Arg(0)->Arg(1024)->Arg(16384);

void BM_KeyExchange(benchmark::State& state) {
  const KeyPair server = KeyPair::Generate();
  for (auto _ : state) {
    const KeyPair client = KeyPair::Generate();
    auto clientKeys = SessionKeys::ForClient(client, server.publicKey());
    auto serverKeys = SessionKeys::ForServer(server, client.publicKey());
    SecureChannel serverSide(*serverKeys);
    SecureChannel clientSide(*clientKeys);
    const auto confirm =
        TransportFrame::KeyConfirm(serverSide, client.publicKey(), server.publicKey());
    const bool ok = TransportFrame::OpenKeyConfirm(clientSide, *TransportFrame::Parse(*confirm),
                                                   client.publicKey(), server.publicKey());
    benchmark::DoNotOptimize(ok);
  }
}
BENCHMARK(BM_KeyExchange);

}  // namespace
}  // namespace mj
