/*
 * Builds one fixed record per kind and the parameter table expected to carry it. The Table
 * overloads are chosen by record type, so generic code can get a table without naming the kind.
 * Repeated card and player parts come from seeded helpers, and two parts of one record get
 * different seeds so that swapping them shows. A field change has to be made both where the record
 * is filled and where its key is listed.
 */
#pragma once

// Filled records of every kind and the tables a server sends for them. Every field holds a
// value of its own, so a field read from the wrong key shows. Shared by the tests, the
// benchmark and the fuzz seeds.

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "protocol/ChangeMJ13Data.h"
#include "protocol/CheckMJ13Data.h"
#include "protocol/DondenMJ13Data.h"
#include "protocol/EndMJ13Data.h"
#include "protocol/LizhMJ13Data.h"
#include "protocol/MJ13CardData.h"
#include "protocol/MagicMJ13Data.h"
#include "protocol/OpportunityMJ13Data.h"
#include "protocol/SelectMJ13Data.h"
#include "protocol/SnapshotMJ13Data.h"
#include "protocol/StartMJ13Data.h"
#include "protocol/TipsMJ13Data.h"
#include "wire/ParameterTable.h"

namespace mj::sample {

// Consecutive values make a shift by one element visible: start 11 over 13 elements gives 11 to
// 23. The cast keeps the low 8 bits, so values past 255 wrap to 0.
template <std::size_t N>
void Fill(std::array<std::uint8_t, N>& a, int start) {
  for (std::size_t i = 0; i < N; ++i) a[i] = static_cast<std::uint8_t>(start + i);
}

template <std::size_t N>
std::vector<std::uint8_t> Bytes(const std::array<std::uint8_t, N>& a) {
  return {a.begin(), a.end()};
}

// The offsets keep the fields' ranges apart. Seed 3 gives hand cards 3 to 15, PickCard 23,
// EPGCards 43 to 58, EPGList 63 to 66, then 73 and 74.
inline MJ13CardData CardData(int seed) {
  MJ13CardData c;
  Fill(c.HandCards, seed);
  c.PickCard = static_cast<std::uint8_t>(seed + 20);
  Fill(c.EPGCards, seed + 40);
  Fill(c.EPGList, seed + 60);
  c.EPGCardid = static_cast<std::uint8_t>(seed + 70);
  c.EPGListid = static_cast<std::uint8_t>(seed + 71);
  return c;
}

inline ParameterTable CardDataTable(const MJ13CardData& c) {
  return {{0, Bytes(c.HandCards)}, {1, c.PickCard},  {2, Bytes(c.EPGCards)},
          {3, Bytes(c.EPGList)},   {4, c.EPGCardid}, {5, c.EPGListid}};
}

inline StartMJ13Data Start() {
  StartMJ13Data d;
  d.Dice = {5, 6};
  // Row 1 stays at its default because the table carries only row 0; a filled row 1 could not come
  // back equal.
  Fill(d.HandCards[0], 1);
  d.RightCard = 33;
  return d;
}

inline ParameterTable Table(const StartMJ13Data& d) {
  ParameterTable hand;
  // The hand travels as a nested table with one byte per key, not as a byte array, so the tests
  // can drop or mistype a single card.
  for (std::uint8_t k = 0; k < 13; ++k) hand.Set(k, d.HandCards[0][k]);
  return {{0, Bytes(d.Dice)}, {1, NestedTable(hand)}, {2, d.RightCard}};
}

inline ChangeMJ13Data Change() {
  ChangeMJ13Data d;
  d.pid = 1;
  Fill(d.pos_card, 11);
  return d;
}

// The table comes from the record's own ToDictionary, as for Select, Magic and Opportunity;
// literal tables for these four kinds stand in the EncodersWriteExactlyTheListedKeys test.
inline ParameterTable Table(const ChangeMJ13Data& d) { return d.ToDictionary(); }

// Byte scalars run from 1 to 8 in key order and arrays start at 10 or higher, so two exchanged
// scalars give a different record.
inline CheckMJ13Data Check() {
  CheckMJ13Data d;
  d.pid = 1;
  d.PickCard = 2;
  d.OutCard = 3;
  d.GangCount = 4;
  Fill(d.GangValue, 10);
  Fill(d.GangKind, 20);
  Fill(d.MGang, 30);
  d.SeaGangFlg = 5;
  Fill(d.TingSelectPos, 40);
  d.TingSelectCnt = 6;
  d.canHu = true;
  d.EatCount = 7;
  Fill(d.EatValue, 60);
  Fill(d.EAT_TIPList, 70);
  d.PongValue = 8;
  return d;
}

inline ParameterTable Table(const CheckMJ13Data& d) {
  return {{0, d.pid},
          {1, d.PickCard},
          {2, d.OutCard},
          {3, d.GangCount},
          {4, Bytes(d.GangValue)},
          {5, Bytes(d.GangKind)},
          {6, Bytes(d.MGang)},
          {7, d.SeaGangFlg},
          {8, Bytes(d.TingSelectPos)},
          {9, d.TingSelectCnt},
          {10, d.canHu},
          {11, d.EatCount},
          {12, Bytes(d.EatValue)},
          {13, Bytes(d.EAT_TIPList)},
          {14, d.PongValue}};
}

inline SelectMJ13Data Select() {
  SelectMJ13Data d;
  d.pid = 1;
  d.Action = SelectMJ13Data::KONG;
  d.SelectParameter = {1, 9, 17};
  d.CData = CardData(3);
  return d;
}

inline ParameterTable Table(const SelectMJ13Data& d) { return d.ToDictionary(); }

inline TipsMJ13Data Tips() {
  TipsMJ13Data d;
  d.pid = 1;
  d.kind = TipsMJ13Data::DISCARD;
  d.card = 27;
  d.pos = 13;
  return d;
}

inline ParameterTable Table(const TipsMJ13Data& d) {
  return {{0, d.pid}, {1, d.kind}, {2, d.card}, {3, d.pos}};
}

inline LizhMJ13Data Lizh() {
  LizhMJ13Data d;
  d.pid = 1;
  d.RightCard = 31;
  Fill(d.TingList, 1);
  // Must be true for the cards to be in the table; with false they would be left out, and a filled
  // CData would not survive decoding.
  d.cardFlg = true;
  d.CData = {CardData(5), CardData(7)};
  return d;
}

inline ParameterTable Table(const LizhMJ13Data& d) {
  ParameterTable t{{0, d.pid}, {1, d.RightCard}, {2, Bytes(d.TingList)}, {3, d.cardFlg}};
  if (d.cardFlg) {
    t.Set(4, NestedTable(CardDataTable(d.CData[0])));
    t.Set(5, NestedTable(CardDataTable(d.CData[1])));
  }
  return t;
}

inline MagicMJ13Data Magic() {
  MagicMJ13Data d;
  d.pid = 1;
  // Sets 0, 3, 6 and so on to 33, which is 12 of the 34 entries; a pattern shows a shift that an
  // all-true list would hide.
  for (std::size_t i = 0; i < d.list.size(); i += 3) d.list[i] = true;
  d.card = 23;
  return d;
}

inline ParameterTable Table(const MagicMJ13Data& d) { return d.ToDictionary(); }

inline OpportunityMJ13Data Opportunity() {
  OpportunityMJ13Data d;
  d.pid = 1;
  Fill(d.list, 21);
  d.HuNO = 2;
  return d;
}

inline ParameterTable Table(const OpportunityMJ13Data& d) { return d.ToDictionary(); }

// TingMarkFlg is 1 whatever the seed, so only the other fields can tell two players apart.
inline DondenMJ13Data::Player DondenPlayer(int seed) {
  DondenMJ13Data::Player p;
  Fill(p.HandCards, seed);
  p.PickCard = static_cast<std::uint8_t>(seed + 20);
  Fill(p.EPGCards, seed + 30);
  Fill(p.EPGList, seed + 50);
  p.TingMarkFlg = 1;
  p.EPGCardid = static_cast<std::uint8_t>(seed + 60);
  p.EPGListid = static_cast<std::uint8_t>(seed + 61);
  Fill(p.PoolCards, seed + 70);
  p.PoolAddidx = static_cast<std::uint8_t>(seed + 95);
  return p;
}

// The same nine keys serve Donden at 0 and 1 and Snapshot at 8 and 9, so a layout change here
// reaches both records.
inline ParameterTable DondenPlayerTable(const DondenMJ13Data::Player& p) {
  return {{0, Bytes(p.HandCards)}, {1, p.PickCard},         {2, Bytes(p.EPGCards)},
          {3, Bytes(p.EPGList)},   {4, p.TingMarkFlg},      {5, p.EPGCardid},
          {6, p.EPGListid},        {7, Bytes(p.PoolCards)}, {8, p.PoolAddidx}};
}

inline DondenMJ13Data Donden() {
  DondenMJ13Data d;
  d.Data = {DondenPlayer(1), DondenPlayer(2)};
  return d;
}

inline ParameterTable Table(const DondenMJ13Data& d) {
  return {{0, NestedTable(DondenPlayerTable(d.Data[0]))},
          {1, NestedTable(DondenPlayerTable(d.Data[1]))}};
}

inline SnapshotMJ13Data Snapshot() {
  SnapshotMJ13Data d;
  d.Phase = SnapshotMJ13Data::CLAIM;
  d.Waiting = 0;
  d.SecondsLeft = 17;
  d.Dealer = 1;
  d.LiveCount = 41;
  d.RightCards = {22, 5, 0, 0, 0, 0, 0, 0, 0, 0};
  d.DondenCount = 2;
  Fill(d.TingList, 1);
  d.Data = {DondenPlayer(3), DondenPlayer(4)};
  return d;
}

inline ParameterTable Table(const SnapshotMJ13Data& d) {
  return {{0, d.Phase},
          {1, d.Waiting},
          {2, d.SecondsLeft},
          {3, d.Dealer},
          {4, d.LiveCount},
          {5, Bytes(d.RightCards)},
          {6, d.DondenCount},
          {7, Bytes(d.TingList)},
          {8, NestedTable(DondenPlayerTable(d.Data[0]))},
          {9, NestedTable(DondenPlayerTable(d.Data[1]))}};
}

inline EndMJ13Data::Player EndPlayer(int seed) {
  EndMJ13Data::Player p;
  Fill(p.HandCards, seed);
  p.PickCard = static_cast<std::uint8_t>(seed + 20);
  Fill(p.EPGCards, seed + 30);
  Fill(p.EPGList, seed + 50);
  p.TiCount = static_cast<std::uint8_t>(seed + 60);
  p.TreasureTi = static_cast<std::uint8_t>(seed + 61);
  // Seed 1 gives 0x80000002, which the table holds as int32 -2147483646; the decoder has to bring
  // back the unsigned value.
  p.HUType = 0x80000001u + static_cast<std::uint32_t>(seed);  // negative on the wire
  // Seed 1 gives 65537, which needs more than 16 bits, so a narrowed read would show.
  p.HU2Type = 0x00010000u + static_cast<std::uint32_t>(seed);
  return p;
}

inline ParameterTable EndPlayerTable(const EndMJ13Data::Player& p) {
  return {{0, Bytes(p.HandCards)},
          {1, p.PickCard},
          {2, Bytes(p.EPGCards)},
          {3, Bytes(p.EPGList)},
          {4, p.TiCount},
          {5, p.TreasureTi},
          {6, static_cast<std::int32_t>(p.HUType)},
          {7, static_cast<std::int32_t>(p.HU2Type)}};
}

inline EndMJ13Data End() {
  EndMJ13Data d;
  d.HuPlayerID = 1;
  d.Data = {EndPlayer(1), EndPlayer(2)};
  Fill(d.HU2StringID, 0);
  Fill(d.HUStringID, 10);
  Fill(d.HUTi, 1);
  d.Hu2Count = 2;
  d.HuCount = 3;
  d.HuPick = true;
  d.Right = 4;
  d.LRight = {22, 10, 0, 0, 0};
  return d;
}

// The HU2 fields come before their HU counterparts: HU2StringID is key 3 and HUStringID 4,
// Hu2Count is 6 and HuCount 7. The sample arrays start at 0 and 10 and the counts are 2 and 3, so
// an exchange fails.
inline ParameterTable Table(const EndMJ13Data& d) {
  return {{0, d.HuPlayerID},
          {1, NestedTable(EndPlayerTable(d.Data[0]))},
          {2, NestedTable(EndPlayerTable(d.Data[1]))},
          {3, Bytes(d.HU2StringID)},
          {4, Bytes(d.HUStringID)},
          {5, Bytes(d.HUTi)},
          {6, d.Hu2Count},
          {7, d.HuCount},
          {8, d.HuPick},
          {9, d.Right},
          {10, Bytes(d.LRight)}};
}

}  // namespace mj::sample
