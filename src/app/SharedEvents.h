#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "protocol/BetTableAccess.h"
#include "protocol/RecordPrefix.h"
#include "protocol/WalletUpdate.h"
#include "wire/ParameterTable.h"

namespace mj {

// The server events that several scenes handle alike: the wallet update (3/1), the access to
// the bet table (4/1) and the rolling message (7/1). What differs between the scenes is data:
// which fields each scene stores, and what it does once they are stored. Each event is read as
// far as its record reads (MessageRecord::DecodePrefix): a key that is missing or mistyped ends
// the handling there, so the fields before it stay stored, and the follow-up (and the away
// hand's line, whose keys come last) does not happen.
class SharedEvents {
 public:
  enum class SceneKind : std::uint8_t { Lobby, BetTable, Table, Console };

  // What the scene does after the values of an event were stored. An empty one does nothing;
  // an event the scene does not handle never reaches one.
  struct Actions {
    std::function<void()> walletUpdated;                // 3/1
    std::function<void()> accessGranted;                // 4/1: remove handlers, go on
    std::function<void(std::string text)> rollMessage;  // 7/1: the rolling message panel
  };

  SharedEvents(SceneKind kind, Actions actions);

  // True when code/key 0 name one of the shared events that this scene handles (handled now,
  // possibly cut short by a bad key); false leaves the event to the scene.
  bool Handle(std::uint8_t code, const ParameterTable& table) const;

  static bool HandlesWallet(SceneKind kind);
  static bool HandlesAccess(SceneKind kind);

 private:
  // The fields of the record a scene keeps in the player state of GameDataManager, those read.
  static void StoreWallet(SceneKind kind, const RecordPrefix<WalletUpdate>& update);
  static void StoreAccess(SceneKind kind, const RecordPrefix<BetTableAccess>& access);
  void OnWallet(const RecordPrefix<WalletUpdate>& update) const;

  SceneKind kind_;
  Actions actions_;
};

}  // namespace mj
