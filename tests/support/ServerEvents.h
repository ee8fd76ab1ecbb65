#pragma once

#include <cstdint>
#include <string>

#include "protocol/MJ13Message.h"
#include "protocol/RecordCodec.h"
#include "wire/ParameterTable.h"

namespace mj::test {

// The parameter tables of the events a game server sends, built as the server lays them out.
class ServerEvents {
 public:
  // Event 5: key 0 the message code, key 1 the record. Any code may be given, so that a test
  // can send one the client must ignore.
  static ParameterTable Table(ServerMJ13Code code, ParameterTable record);
  template <class R>
  static ParameterTable Table(ServerMJ13Code code, const R& record) {
    return Table(code, RecordCodec::Encode(record));
  }

  // Event 3/1.
  static ParameterTable Wallet(std::int32_t goldCoin, std::int32_t redGem, std::int32_t silverCoin);
  // Event 4/1: the release to the bet table.
  static ParameterTable Access(std::int32_t maxBet, bool bigMunkun, std::int32_t silverCoin,
                               std::int32_t goldCoin, std::int32_t giftSilverCoin);
  // Event 7/1.
  static ParameterTable RollingMessage(const std::string& text);
};

}  // namespace mj::test
