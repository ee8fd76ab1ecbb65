#include "app/SharedEvents.h"

#include <optional>
#include <utility>

#include "app/AwayHandLine.h"
#include "app/GameDataManager.h"
#include "protocol/ServerCode.h"

namespace mj {
namespace {

using GDM = GameDataManager;
using WK = ServerCode::WalletUpdateKey;
using AK = ServerCode::AccessKey;

}  // namespace

SharedEvents::SharedEvents(SceneKind kind, Actions actions)
    : kind_(kind),
      actions_(std::move(actions)),
      wallet_(WalletFields(kind)),
      access_(AccessFields(kind)) {}

bool SharedEvents::HandlesWallet(SceneKind kind) {
  return kind == SceneKind::Lobby || kind == SceneKind::BetTable;
}

bool SharedEvents::HandlesAccess(SceneKind kind) {
  return kind == SceneKind::Lobby || kind == SceneKind::Table;
}

std::vector<SharedEvents::Field> SharedEvents::WalletFields(SceneKind kind) {
  switch (kind) {
    case SceneKind::Lobby:
      return {{WK::kGoldCoin, &GDM::g_goldcoin},
              {WK::kRedGem, &GDM::g_rgem},
              {WK::kSilverCoin, &GDM::g_score}};
    case SceneKind::BetTable:
      return {{WK::kSilverCoin, &GDM::g_score}};
    case SceneKind::Table:
    case SceneKind::Console:
      break;
  }
  return {};
}

std::vector<SharedEvents::Field> SharedEvents::AccessFields(SceneKind kind) {
  switch (kind) {
    case SceneKind::Lobby:
      // The wallet keys 3 and 4 are not read here: the lobby's own wallet update follows.
      return {{AK::kMaxBet, &GDM::g_maxBet},
              {AK::kBigMunkun, &GDM::g_BigMunkun},
              {AK::kGiftSilverCoin, &GDM::g_giftSilverCoin}};
    case SceneKind::Table:
      return {{AK::kMaxBet, &GDM::g_maxBet},
              {AK::kBigMunkun, &GDM::g_BigMunkun},
              {AK::kSilverCoin, &GDM::g_score},
              {AK::kGoldCoin, &GDM::g_goldcoin},
              {AK::kGiftSilverCoin, &GDM::g_giftSilverCoin}};
    case SceneKind::BetTable:
    case SceneKind::Console:
      break;
  }
  return {};
}

bool SharedEvents::Store(const std::vector<Field>& fields, const ParameterTable& table) {
  for (const Field& f : fields) {
    if (auto* const* i = std::get_if<std::int32_t*>(&f.target)) {
      const std::optional<std::int32_t> v = table.GetInt(f.key);
      if (!v) return false;
      **i = *v;
    } else {
      const std::optional<bool> v = table.GetBool(f.key);
      if (!v) return false;
      *std::get<bool*>(f.target) = *v;
    }
  }
  return true;
}

bool SharedEvents::Handle(std::uint8_t code, const ParameterTable& table) const {
  const bool wallet = code == ServerCode::Ev::kWallet && HandlesWallet(kind_);
  const bool access = code == ServerCode::Ev::kBetTable && HandlesAccess(kind_);
  const bool roll = code == ServerCode::Ev::kBroadcast;
  if (!wallet && !access && !roll) return false;
  const std::optional<std::uint8_t> sub = table.GetByte(ServerCode::kSubCodeKey);
  if (wallet && sub == ServerCode::WalletEv::kUpdate) {
    if (Store(wallet_, table) && actions_.walletUpdated) actions_.walletUpdated();
    // The end of a hand this player left for the lobby: said on the rolling line now, or by the
    // lobby when it opens.
    if (std::string line = AwayHandLine::Of(table, AwayHandLine::Since::kLeftTable);
        !line.empty()) {
      if (actions_.rollMessage) {
        actions_.rollMessage(std::move(line));
      } else {
        GameDataManager::g_AwayLine = std::move(line);
      }
    }
    return true;
  }
  if (access && sub == ServerCode::BetTableEv::kAccess) {
    if (Store(access_, table) && actions_.accessGranted) actions_.accessGranted();
    return true;
  }
  if (roll && sub == ServerCode::BroadcastEv::kRollingMessage) {
    std::optional<std::string> text = table.GetString(ServerCode::RollingMessageKey::kText);
    if (text && actions_.rollMessage) actions_.rollMessage(std::move(*text));
    return true;
  }
  return false;
}

}  // namespace mj
