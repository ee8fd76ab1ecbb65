// Encode plus decode of a table message, with our codec and with msgpack-c on the same content.
#include <benchmark/benchmark.h>

#include <msgpack.hpp>

#include "wire/WireCodec.h"

namespace mj {
namespace {

using Bytes = std::vector<std::uint8_t>;

// The hand is a run through the values 1 to 9 that starts at a place set by seed, so two players
// get different bytes of the same length. With seed 4 it goes 5, 6, 7, 8, 9, 1, 2 and so on for
// thirteen entries.
ParameterTable EndPlayer(std::uint8_t seed) {
  Bytes hand(13), epg(16), kinds{1, 2, 0, 0};
  for (std::size_t i = 0; i < hand.size(); ++i)
    hand[i] = static_cast<std::uint8_t>(1 + (seed + i) % 9);
  // Six of the sixteen slots are filled, with 21, 22, 23, 21, 22, 23; the other ten stay zero but
  // still count as content.
  for (std::size_t i = 0; i < 6; ++i) epg[i] = static_cast<std::uint8_t>(21 + i % 3);
  return ParameterTable{{0, hand},
                        {1, std::uint8_t{17}},
                        {2, epg},
                        {3, kinds},
                        {4, std::uint8_t{3}},
                        {5, std::uint8_t{1}},
                        {6, std::int32_t{0x41}},
                        {7, std::int32_t{0}}};
}

// Arrays keep their full fifteen entries with five in use: hu becomes 2 to 6 and ti becomes 1, 2,
// 3, 1, 2, while ids stays zero throughout. Key 7 carries the same five.
ParameterTable EndRecord() {
  Bytes ids(15), hu(15), ti(15);
  for (std::uint8_t i = 0; i < 5; ++i) {
    hu[i] = static_cast<std::uint8_t>(i + 2);
    ti[i] = static_cast<std::uint8_t>(i % 3 + 1);
  }
  return ParameterTable{{0, std::uint8_t{0}},
                        {1, NestedTable(EndPlayer(1))},
                        {2, NestedTable(EndPlayer(4))},
                        {3, ids},
                        {4, hu},
                        {5, ti},
                        {6, std::uint8_t{0}},
                        {7, std::uint8_t{5}},
                        {8, true},
                        {9, std::uint8_t{2}},
                        {10, Bytes{11, 0, 10, 3, 0}}};
}

// The end record inside the table envelope: 29 values, 3 tables, 10 byte arrays.
ParameterTable EndMessage() {
  return ParameterTable{{0, std::uint8_t{7}}, {1, NestedTable(EndRecord())}};
}

// About seventy values: the end record and, as the lobby receives after it, ranking rows.
ParameterTable SeventyValues() {
  ParameterTable t = EndMessage();
  for (std::uint8_t row = 0; row < 5; ++row) {
    // Rows take keys 2 to 6, because the envelope already holds keys 0 and 1.
    t.Set(static_cast<std::uint8_t>(2 + row),
          NestedTable(ParameterTable{{0, std::int32_t{row + 1}},
                                     {1, std::string("玩家") + std::to_string(row)},
                                     {2, std::int32_t{100000 - row * 777}},
                                     {3, std::uint8_t{row}},
                                     {4, row % 2 == 0},
                                     {5, Bytes{1, 2, 3, row}},
                                     {6, std::vector<bool>{true, false, row % 2 == 1}}}));
  }
  return t;
}

// ---- msgpack with the same content ----

void Pack(msgpack::packer<msgpack::sbuffer>& pk, const ParameterTable& table);

// Visitor for one table value. Each overload takes its type exactly, so a bool or a byte is not
// converted to some other integer on the way. The packer is held by reference, so nested values
// land in the same buffer, in order.
struct PackValue {
  msgpack::packer<msgpack::sbuffer>& pk;
  void operator()(std::uint8_t v) const { pk.pack_uint8(v); }
  void operator()(bool v) const { v ? pk.pack_true() : pk.pack_false(); }
  void operator()(std::int32_t v) const { pk.pack_int32(v); }
  void operator()(const std::string& v) const {
    // This writes the length header alone; the body call must follow with the same count, or the
    // reader takes later bytes for text.
    pk.pack_str(static_cast<std::uint32_t>(v.size()));
    pk.pack_str_body(v.data(), static_cast<std::uint32_t>(v.size()));
  }
  void operator()(const Bytes& v) const {
    // The bin form copies the bytes as one block, where an array would pack each as its own
    // integer.
    pk.pack_bin(static_cast<std::uint32_t>(v.size()));
    pk.pack_bin_body(reinterpret_cast<const char*>(v.data()), static_cast<std::uint32_t>(v.size()));
  }
  void operator()(const std::vector<bool>& v) const {
    pk.pack_array(static_cast<std::uint32_t>(v.size()));
    for (bool b : v) b ? pk.pack_true() : pk.pack_false();
  }
  void operator()(const std::vector<std::string>& v) const {
    pk.pack_array(static_cast<std::uint32_t>(v.size()));
    for (const auto& s : v) (*this)(s);
  }
  // Recurses into Pack, which is why Pack is declared ahead of this struct.
  void operator()(const NestedTable& v) const { Pack(pk, v.get()); }
  void operator()(std::int16_t v) const { pk.pack_int16(v); }
  void operator()(std::int64_t v) const { pk.pack_int64(v); }
  void operator()(std::uint32_t v) const { pk.pack_uint32(v); }
  void operator()(float v) const { pk.pack_float(v); }
  void operator()(double v) const { pk.pack_double(v); }
};

void Pack(msgpack::packer<msgpack::sbuffer>& pk, const ParameterTable& table) {
  // The header promises this many pairs, so the loop below must write one key and one value for
  // each entry.
  pk.pack_map(static_cast<std::uint32_t>(table.size()));
  for (const auto& [key, value] : table) {
    pk.pack_uint8(key);
    std::visit(PackValue{pk}, value);
  }
}

// msgpack's dynamic object turned into the same typed table our decoder gives.
ParameterTable ToTable(const msgpack::object& o) {
  ParameterTable t;
  t.Reserve(o.via.map.size);
  for (std::uint32_t i = 0; i < o.via.map.size; ++i) {
    const auto& kv = o.via.map.ptr[i];
    // Read without a type check: Pack writes keys as unsigned bytes, so the narrowing loses
    // nothing on its output.
    const auto key = static_cast<std::uint8_t>(kv.key.via.u64);
    const msgpack::object& v = kv.val;
    switch (v.type) {
      case msgpack::type::POSITIVE_INTEGER:
        // The packer chose the narrowest form; the table needs the sender's type back.
        if (v.via.u64 <= 0xFF)
          t.Set(key, static_cast<std::uint8_t>(v.via.u64));
        else
          t.Set(key, static_cast<std::int32_t>(v.via.u64));
        break;
      case msgpack::type::NEGATIVE_INTEGER:
        t.Set(key, static_cast<std::int32_t>(v.via.i64));
        break;
      case msgpack::type::BOOLEAN:
        t.Set(key, v.via.boolean);
        break;
      case msgpack::type::STR:
        // The text is not null-terminated, so it is built from pointer and size. The copy also
        // frees the table from the unpacked object's memory.
        t.Set(key, std::string(v.via.str.ptr, v.via.str.size));
        break;
      case msgpack::type::BIN:
        t.Set(key, Bytes(v.via.bin.ptr, v.via.bin.ptr + v.via.bin.size));
        break;
      case msgpack::type::ARRAY: {
        // Arrays are read as bools, the one kind of list that the two messages here hold.
        std::vector<bool> b(v.via.array.size);
        for (std::uint32_t k = 0; k < v.via.array.size; ++k) b[k] = v.via.array.ptr[k].via.boolean;
        t.Set(key, std::move(b));
        break;
      }
      case msgpack::type::MAP:
        t.Set(key, NestedTable(ToTable(v)));
        break;
      default:
        break;
    }
  }
  return t;
}

ParameterTable Content(int which) { return which == 0 ? EndMessage() : SeventyValues(); }

void Ours(benchmark::State& state) {
  const ParameterTable content = Content(static_cast<int>(state.range(0)));
  Bytes wire;
  for (auto _ : state) {
    // Emptied each pass but with its capacity kept, so later passes reuse the allocation and the
    // size reported at the end is that of one message.
    wire.clear();
    WireCodec::AppendMessage(5, content, wire);
    auto decoded = WireCodec::DecodeMessage(wire);
    benchmark::DoNotOptimize(decoded);
  }
  state.counters["bytes"] = static_cast<double>(wire.size());
}

// msgpack-c packs the message and unpacks it into its own zone-allocated objects; with
// toTable the objects are also turned into the typed table our decoder gives.
void Msgpack(benchmark::State& state, bool toTable) {
  const ParameterTable content = Content(static_cast<int>(state.range(0)));
  msgpack::sbuffer buffer;
  for (auto _ : state) {
    buffer.clear();
    msgpack::packer<msgpack::sbuffer> pk(buffer);
    // The code goes in as a separate object ahead of the map, with the same value 5 that Ours
    // passes.
    pk.pack_uint8(5);
    Pack(pk, content);
    // The first unpack moves offset past the code, one byte for a 5, so the second starts at the
    // map. The order of the two calls matters.
    std::size_t offset = 0;
    msgpack::object_handle code = msgpack::unpack(buffer.data(), buffer.size(), offset);
    msgpack::object_handle table = msgpack::unpack(buffer.data(), buffer.size(), offset);
    benchmark::DoNotOptimize(code);
    if (toTable) {
      // Done inside the timed loop, while the handle still owns the objects being read.
      ParameterTable decoded = ToTable(table.get());
      benchmark::DoNotOptimize(decoded);
    } else {
      benchmark::DoNotOptimize(table);
    }
  }
  state.counters["bytes"] = static_cast<double>(buffer.size());
}

// The registered functions take just the state, so these wrappers fix the flag.
void MsgpackObject(benchmark::State& state) { Msgpack(state, false); }
void MsgpackTable(benchmark::State& state) { Msgpack(state, true); }

// Argument 0: the end record in its envelope (29 values); 1: about seventy values.
BENCHMARK(Ours)->Arg(0)->Arg(1);
BENCHMARK(MsgpackObject)->Arg(0)->Arg(1);
BENCHMARK(MsgpackTable)->Arg(0)->Arg(1);

}  // namespace
}  // namespace mj
