// Decoding a table event from wire bytes into its record (codec, envelope and ToData), and
// ToData alone to show its share.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "protocol/MJ13Message.h"
#include "protocol/SampleRecords.h"
#include "wire/WireCodec.h"

namespace mj {
namespace {

// The sample is wrapped and encoded once, before the loop, so only decoding is timed. The envelope
// holds the code under key 0 and the record's table under key 1, and each pass starts again from
// the same bytes.
template <class R>
void DecodeRecord(benchmark::State& state, const R& record, ServerMJ13Code code) {
  const ParameterTable envelope{{0, static_cast<std::uint8_t>(code)},
                                {1, NestedTable(sample::Table(record))}};
  const std::vector<std::uint8_t> bytes =
      WireCodec::EncodeMessage(MJ13Message::kEventCode, envelope);
  for (auto _ : state) {
    auto message = WireCodec::DecodeMessage(bytes);
    if (!message.ok()) {
      state.SkipWithError("codec refused the sample");
      return;
    }
    auto received = MJ13Message::Open(message->params);
    // Each stage feeds the next: DecodeMessage yields the parameters, Open takes the record out of
    // them, and ToData turns that table into an R.
    auto decoded = R::ToData(*received->record);
    benchmark::DoNotOptimize(decoded);
  }
  state.SetItemsProcessed(state.iterations());
  // The size is widened to 64 bits before multiplying. For example, 1000 iterations over 300 bytes
  // report 300000 bytes.
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(bytes.size()));
  state.counters["wire_bytes"] = static_cast<double>(bytes.size());
}

// The record decoder alone, from a table the codec has already produced.
template <class R>
void RecordOnly(benchmark::State& state, const R& record) {
  // Built outside the loop, so making the table does not count towards the decoder's time.
  const ParameterTable table = sample::Table(record);
  for (auto _ : state) {
    auto decoded = R::ToData(table);
    benchmark::DoNotOptimize(decoded);
  }
  state.SetItemsProcessed(state.iterations());
}

// R is deduced from the sample, while the code is passed separately, so the two must be kept in
// step by hand.
void BM_DecodeDeal(benchmark::State& state) {
  DecodeRecord(state, sample::Start(), ServerMJ13Code::START);
}
void BM_DecodeCheck(benchmark::State& state) {
  DecodeRecord(state, sample::Check(), ServerMJ13Code::CHECK);
}
void BM_DecodeEnd(benchmark::State& state) {
  DecodeRecord(state, sample::End(), ServerMJ13Code::END);
}

// These use the same samples as the BM_Decode runs, so the difference between a pair is the cost
// of the codec and the envelope.
void BM_ToDataDeal(benchmark::State& state) { RecordOnly(state, sample::Start()); }
void BM_ToDataCheck(benchmark::State& state) { RecordOnly(state, sample::Check()); }
void BM_ToDataEnd(benchmark::State& state) { RecordOnly(state, sample::End()); }

BENCHMARK(BM_DecodeDeal);
BENCHMARK(BM_DecodeCheck);
BENCHMARK(BM_DecodeEnd);
BENCHMARK(BM_ToDataDeal);
BENCHMARK(BM_ToDataCheck);
BENCHMARK(BM_ToDataEnd);

}  // namespace
}  // namespace mj
