#include "app/SharedEvents.h"

#include <optional>
#include <utility>

#include "app/AwayHandLine.h"
#include "app/GameDataManager.h"
#include "protocol/MessageRecord.h"
#include "protocol/RollingMessage.h"

namespace mj {
namespace {

using GDM = GameDataManager;

}  // namespace

SharedEvents::SharedEvents(SceneKind kind, Actions actions)
    : kind_(kind), actions_(std::move(actions)) {}

bool SharedEvents::HandlesWallet(SceneKind kind) {
  return kind == SceneKind::Lobby || kind == SceneKind::BetTable;
}

bool SharedEvents::HandlesAccess(SceneKind kind) {
  return kind == SceneKind::Lobby || kind == SceneKind::Table;
}

void SharedEvents::StoreWallet(SceneKind kind, const WalletUpdate& update) {
  switch (kind) {
    case SceneKind::Lobby:
      GDM::g_goldcoin = update.goldCoin;
      GDM::g_rgem = update.redGem;
      GDM::g_score = update.silverCoin;
      return;
    case SceneKind::BetTable:
      GDM::g_score = update.silverCoin;
      return;
    case SceneKind::Table:
    case SceneKind::Console:
      return;
  }
}

void SharedEvents::StoreAccess(SceneKind kind, const BetTableAccess& access) {
  switch (kind) {
    case SceneKind::Table:
      GDM::g_score = access.silverCoin;
      GDM::g_goldcoin = access.goldCoin;
      [[fallthrough]];
    case SceneKind::Lobby:
      // The lobby keeps its wallet from its own wallet update, which follows.
      GDM::g_maxBet = access.maxBet;
      GDM::g_BigMunkun = access.bigSlam;
      GDM::g_giftSilverCoin = access.giftSilverCoin;
      return;
    case SceneKind::BetTable:
    case SceneKind::Console:
      return;
  }
}

void SharedEvents::OnWallet(const WalletUpdate& update) const {
  StoreWallet(kind_, update);
  if (actions_.walletUpdated) actions_.walletUpdated();
  if (!update.away) return;
  // The end of a hand this player left for the lobby: said on the rolling line now, or by the
  // lobby when it opens.
  std::string line = AwayHandLine::Of(*update.away, AwayHandLine::Since::kLeftTable);
  if (line.empty()) return;
  if (actions_.rollMessage) {
    actions_.rollMessage(std::move(line));
  } else {
    GameDataManager::g_AwayLine = std::move(line);
  }
}

bool SharedEvents::Handle(std::uint8_t code, const ParameterTable& table) const {
  if (HandlesWallet(kind_) && MessageRecord::Names<WalletUpdate>(code, table)) {
    if (auto update = WalletUpdate::ToData(table)) OnWallet(*update);
    return true;
  }
  if (HandlesAccess(kind_) && MessageRecord::Names<BetTableAccess>(code, table)) {
    if (auto access = BetTableAccess::ToData(table)) {
      StoreAccess(kind_, *access);
      if (actions_.accessGranted) actions_.accessGranted();
    }
    return true;
  }
  if (MessageRecord::Names<RollingMessage>(code, table)) {
    auto message = RollingMessage::ToData(table);
    if (message && actions_.rollMessage) actions_.rollMessage(std::move(message->text));
    return true;
  }
  return false;
}

}  // namespace mj
