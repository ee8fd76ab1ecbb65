/*
 * Fills the body of an event; the event code is not part of the table and is passed beside it when
 * sending. Apart from Table, the builders put a sub-code under kSubCodeKey, which tells events
 * sharing one code apart.
 */
#include "support/ServerEvents.h"

#include <utility>

#include "protocol/ServerCode.h"

namespace mj::test {

ParameterTable ServerEvents::Table(ServerMJ13Code code, ParameterTable record) {
  ParameterTable t;
  // The cast fixes the stored type as a byte, which is how the tests read key 0 back.
  t.Set(0, static_cast<std::uint8_t>(code));
  // Wrapped so that the record is stored as a table inside the table, even when it is empty.
  t.Set(1, NestedTable(std::move(record)));
  return t;
}

ParameterTable ServerEvents::Wallet(std::int32_t goldCoin, std::int32_t redGem,
                                    std::int32_t silverCoin) {
  using Key = ServerCode::WalletUpdateKey;
  ParameterTable t;
  t.Set(ServerCode::kSubCodeKey, ServerCode::WalletEv::kUpdate);
  t.Set(Key::kGoldCoin, goldCoin);
  t.Set(Key::kRedGem, redGem);
  t.Set(Key::kSilverCoin, silverCoin);
  return t;
}

ParameterTable ServerEvents::Access(std::int32_t maxBet, bool bigMunkun, std::int32_t silverCoin,
                                    std::int32_t goldCoin, std::int32_t giftSilverCoin) {
  using Key = ServerCode::AccessKey;
  ParameterTable t;
  t.Set(ServerCode::kSubCodeKey, ServerCode::BetTableEv::kAccess);
  t.Set(Key::kMaxBet, maxBet);
  t.Set(Key::kBigMunkun, bigMunkun);
  t.Set(Key::kSilverCoin, silverCoin);
  t.Set(Key::kGoldCoin, goldCoin);
  t.Set(Key::kGiftSilverCoin, giftSilverCoin);
  return t;
}

ParameterTable ServerEvents::RollingMessage(const std::string& text) {
  ParameterTable t;
  t.Set(ServerCode::kSubCodeKey, ServerCode::BroadcastEv::kRollingMessage);
  t.Set(ServerCode::RollingMessageKey::kText, text);
  return t;
}

}  // namespace mj::test
