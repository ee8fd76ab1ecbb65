#pragma once

#include <cstdint>
#include <memory>
#include <optional>

#include "protocol/EndMJ13Data.h"
#include "protocol/TableRecordHandler.h"
#include "wire/ParameterTable.h"

namespace mj::server {
class TableBot;
}

namespace mj::load {

// The automatic player of a load client. kSimple gives the simplest legal answer to each
// record: no exchange, the drawn card discarded (or declared ready with when the table offers
// that), a win taken whenever offered, every other claim passed, the first card of a magic
// choice, the last opportunity as dealt; its hand never changes, so it seldom wins. kBot plays
// as the server's own bot does (server/bots TableBot reads the same records and answers with
// the same operations), so hands are won and lost and the wallet checks have coins to check;
// it falls back to the simple answers in a hand it joined from a snapshot, whose cards it has
// not followed.
class LoadPlayer : private TableRecordHandler {
 public:
  enum class Style : std::uint8_t { kBot, kSimple };
  explicit LoadPlayer(Style style = Style::kBot);
  ~LoadPlayer() override;
  LoadPlayer(const LoadPlayer&) = delete;
  LoadPlayer& operator=(const LoadPlayer&) = delete;

  // What a table record asks of the client.
  struct Step {
    bool malformed = false;  // the record did not decode: a protocol error
    bool handStarted = false;
    bool handEnded = false;
    std::optional<EndMJ13Data> end;
    std::optional<ParameterTable> answer;  // operation 5 to send, if any
    bool timed = false;  // AnsweredAtOnce(answer): its round trip measures the server
  };

  // event: the parameters of event 5.
  Step OnRecord(const ParameterTable& event);
  // Whether the server answers this table operation by itself, at once: a claim passed (the own
  // draw follows), a win (the end), a kong or donden (the next check), a magic or last
  // opportunity answer. A discard or meld waits on the other seat, an exchange and the ready
  // on both.
  static bool AnsweredAtOnce(const ParameterTable& operation);
  // The table's ready (operation 5, code 2): sent when seated and to come back to a hand.
  static ParameterTable Ready();
  // What the end record says this seat won (positive), paid (negative) or neither, at a stake
  // with the client's payout table; the server pays a loser's whole wallet at most.
  static std::int64_t HandNet(const EndMJ13Data& end, std::int32_t stake, std::int64_t wallet);

 private:
  void OnStart(const StartMJ13Data& deal, const ParameterTable& record) override;
  void OnSnapshot(const SnapshotMJ13Data& snapshot) override;
  void OnCheck(const CheckMJ13Data& check) override;
  void OnMagic(const MagicMJ13Data& magic) override;
  void OnOpportunity(const OpportunityMJ13Data& offer) override;
  void OnEnd(const EndMJ13Data& end, const ParameterTable& record) override;

  Style style_;
  Step step_;                              // of the record being read
  std::unique_ptr<server::TableBot> bot_;  // the hand's, from its deal; none after a snapshot
};

}  // namespace mj::load
