#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "wire/ParameterTable.h"

namespace mj {

class ITableLink;
class ITableScene;
class TableLayout;
struct TableTurn;

// What the player can do at the table, and every table message the client sends. A command
// checks only what the state allows, changes the hand and its cards at once so the table
// answers the touch without waiting for the server, sends one message and goes back to waiting.
// The automatic choices of a turn that runs out call the same operations. Main thread only.
class TableCommands {
 public:
  TableCommands(TableTurn& turn, TableLayout& layout, ITableScene& scene, ITableLink& link)
      : turn_(turn), layout_(layout), scene_(scene), link_(link) {}

  // The touch number of a touch area's name ("0".."12" hand slots, "13" the drawn card).
  static std::optional<int> TouchNumber(std::string_view name);
  // A touch on area p, by state; anything the state does not take does nothing.
  void TouchSelect(int p);

  // The action menu and its pickers.
  void EatBtn();
  void EatVariantBtn(std::uint8_t select);
  void PongBtn();
  void GangBtn();
  void GangFunction(std::uint8_t select);
  void TingBtn();
  void HuBtn();
  void cmdCloseBtn();

  void SendGiveUp(std::uint8_t card);
  // A ready declaration discarding card; 0 does nothing.
  void TingFunction(std::uint8_t card);
  void EatFunction(std::uint8_t select);
  void HuFunction();
  // The discard that completes a chow or a pong, taken off the hand and sent with the claim.
  void DiscardAfterEat(std::uint8_t card);
  void DiscardAfterPong(std::uint8_t card);
  // The card the first allowed ready discard position holds (the drawn card when it is
  // allowed), or 0.
  std::uint8_t ReadyDiscardCard() const;

  void sendChange();
  void sendDonden();
  void sendOutSelect();
  void sendEatOutSelect(std::uint8_t id, std::uint8_t card);
  void sendPongOutSelect(std::uint8_t outcard);
  // The kong on its own: the caller goes back to waiting.
  void sendGang(std::uint8_t id);
  void sendOpportunity();
  void sendMagicCard(std::uint8_t card);

 private:
  // The card at touch p in the model (13 the drawn card), 0 for none or out of range.
  std::uint8_t CardAt(int p) const;
  // The offer open is a discard (or an added kong) to claim, not the own turn.
  bool Claiming() const;
  // Operation 5 with a message built from the legal moves' rows.
  void Send(const ParameterTable& message);
  void Wait();

  TableTurn& turn_;
  TableLayout& layout_;
  ITableScene& scene_;
  ITableLink& link_;
};

}  // namespace mj
