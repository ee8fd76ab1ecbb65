#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <variant>
#include <vector>

#include "wire/ParameterTable.h"

namespace mj {

// The server events that several scenes handle alike: the wallet update (3/1), the access to
// the bet table (4/1) and the rolling message (7/1). What differs between the scenes is data:
// which keys each scene stores, and what it does once they are stored. Values go to the player
// state of GameDataManager as they are read; a key that is missing or of another type ends the
// handling there, so the values before it stay stored and the follow-up does not happen.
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

  // One stored value: the key and the player-state field it goes to.
  struct Field {
    std::uint8_t key;
    std::variant<std::int32_t*, bool*> target;
  };

  SharedEvents(SceneKind kind, Actions actions);

  // True when code/key 0 name one of the shared events that this scene handles (handled now,
  // possibly cut short by a bad key); false leaves the event to the scene.
  bool Handle(std::uint8_t code, const ParameterTable& table) const;

  // The fields a scene stores for an event, in the order they are read.
  static std::vector<Field> WalletFields(SceneKind kind);
  static std::vector<Field> AccessFields(SceneKind kind);
  static bool HandlesWallet(SceneKind kind);
  static bool HandlesAccess(SceneKind kind);

 private:
  // Stores the fields in order; false at the first key that is missing or mistyped.
  static bool Store(const std::vector<Field>& fields, const ParameterTable& table);

  SceneKind kind_;
  Actions actions_;
  std::vector<Field> wallet_;
  std::vector<Field> access_;
};

}  // namespace mj
