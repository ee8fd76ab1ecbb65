/*
 * Turns a server event into writes to the static player state of GameDataManager, then into calls
 * of the scene's actions. Handle picks the record by code and table, decodes as much of it as
 * reads, stores what the scene kind keeps and only then runs the follow-up. The scene kind, fixed
 * at construction, decides which events are taken and which fields are written.
 */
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

// Handle asks this before decoding, so a wallet event at a Table or Console is reported as
// unhandled and stores nothing.
bool SharedEvents::HandlesWallet(SceneKind kind) {
  return kind == SceneKind::Lobby || kind == SceneKind::BetTable;
}

bool SharedEvents::HandlesAccess(SceneKind kind) {
  return kind == SceneKind::Lobby || kind == SceneKind::Table;
}

void SharedEvents::StoreWallet(SceneKind kind, const RecordPrefix<WalletUpdate>& update) {
  switch (kind) {
    case SceneKind::Lobby:
      update.Store<&WalletUpdate::goldCoin>(GDM::g_goldcoin);
      update.Store<&WalletUpdate::redGem>(GDM::g_rgem);
      update.Store<&WalletUpdate::silverCoin>(GDM::g_score);
      return;
    case SceneKind::BetTable:
      // Gold coins and red gems keep their earlier values here; only the lobby branch writes them
      // from this record.
      update.Store<&WalletUpdate::silverCoin>(GDM::g_score);
      return;
    case SceneKind::Table:
    case SceneKind::Console:
      return;
  }
}

void SharedEvents::StoreAccess(SceneKind kind, const RecordPrefix<BetTableAccess>& access) {
  switch (kind) {
    case SceneKind::Lobby:
      // The lobby keeps its wallet from its own wallet update, which follows.
      access.Store<&BetTableAccess::maxBet>(GDM::g_maxBet);
      access.Store<&BetTableAccess::bigSlam>(GDM::g_BigMunkun);
      access.Store<&BetTableAccess::giftSilverCoin>(GDM::g_giftSilverCoin);
      return;
    case SceneKind::Table:
      access.Store<&BetTableAccess::maxBet>(GDM::g_maxBet);
      access.Store<&BetTableAccess::bigSlam>(GDM::g_BigMunkun);
      // No wallet update is handled for this kind, so silver and gold have to be taken from the
      // access record.
      access.Store<&BetTableAccess::silverCoin>(GDM::g_score);
      access.Store<&BetTableAccess::goldCoin>(GDM::g_goldcoin);
      access.Store<&BetTableAccess::giftSilverCoin>(GDM::g_giftSilverCoin);
      return;
    case SceneKind::BetTable:
    case SceneKind::Console:
      return;
  }
}

void SharedEvents::OnWallet(const RecordPrefix<WalletUpdate>& update) const {
  StoreWallet(kind_, update);
  // The values read so far are already stored; the away part below may be used only when the whole
  // record was read.
  if (!update.complete()) return;
  if (actions_.walletUpdated) actions_.walletUpdated();
  if (!update->away) return;
  // The end of a hand this player left for the lobby: said on the rolling line now, or by the
  // lobby when it opens.
  std::string line = AwayHandLine::Of(*update->away, AwayHandLine::Since::kLeftTable);
  if (line.empty()) return;
  if (actions_.rollMessage) {
    actions_.rollMessage(std::move(line));
  } else {
    // One slot: a later line replaces one still kept here.
    GameDataManager::g_AwayLine = std::move(line);
  }
}

bool SharedEvents::Handle(std::uint8_t code, const ParameterTable& table) const {
  if (HandlesWallet(kind_) && MessageRecord::Names<WalletUpdate>(code, table)) {
    OnWallet(MessageRecord::DecodePrefix<WalletUpdate>(table));
    return true;
  }
  if (HandlesAccess(kind_) && MessageRecord::Names<BetTableAccess>(code, table)) {
    const auto access = MessageRecord::DecodePrefix<BetTableAccess>(table);
    StoreAccess(kind_, access);
    if (access.complete() && actions_.accessGranted) actions_.accessGranted();
    return true;
  }
  if (MessageRecord::Names<RollingMessage>(code, table)) {
    const auto message = MessageRecord::DecodePrefix<RollingMessage>(table);
    // Without a rollMessage action the text is dropped, not kept as the away line is, and the
    // event still counts as handled.
    if (message.complete() && actions_.rollMessage) actions_.rollMessage(message->text);
    return true;
  }
  return false;
}

}  // namespace mj
