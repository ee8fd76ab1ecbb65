/*
 * Gives each message that carries nothing but its sub-code a distinct type, built from a code and
 * a sub-code. ToDictionary writes the sub-code into a fresh table, and ToData recognises a table
 * by that same value. The aliases further down bind the template to ServerCode pairs, so they
 * share one implementation and hold no state.
 */
#pragma once

#include <cstdint>
#include <optional>
#include <tuple>

#include "protocol/ServerCode.h"
#include "wire/ParameterTable.h"

namespace mj {

// An operation or event that is its sub-code alone (key 0, no other key).
template <std::uint8_t Code, std::uint8_t SubCode>
struct BareMessage {
  // ToData does not check this code and ToDictionary does not write it, so the message type has to
  // be chosen by code before the table is read.
  static constexpr std::uint8_t kCode = Code;
  static constexpr std::uint8_t kSubCode = SubCode;
  // The empty tuple gives these messages the same kFields member as the records that do carry
  // data.
  static constexpr std::tuple<> kFields{};

  static std::optional<BareMessage> ToData(const ParameterTable& table) {
    const auto* sub = table.Find<std::uint8_t>(ServerCode::kSubCodeKey);
    // An absent sub-code and a different one end the same way, with an empty optional; further
    // keys in the table are not looked at.
    if (sub == nullptr || *sub != kSubCode) return std::nullopt;
    return BareMessage{};
  }
  ParameterTable ToDictionary() const {
    return ParameterTable{{ServerCode::kSubCodeKey, kSubCode}};
  }

  // There are no data members, so two values of one alias always compare equal.
  bool operator==(const BareMessage&) const = default;
};

// ---- events ----
using RegisterRefused =
    BareMessage<ServerCode::Ev::kRegisterResult, ServerCode::RegisterEv::kRefused>;
using AlreadyLoggedIn =
    BareMessage<ServerCode::Ev::kLoginResult, ServerCode::LoginEv::kAlreadyLoggedIn>;
// A seat asked for during maintenance.
using BetTableMaintenance =
    BareMessage<ServerCode::Ev::kBetTable, ServerCode::BetTableEv::kMaintenance>;

// ---- operations ----
using RedGemAwardRequest = BareMessage<ServerCode::Op::kLobby, ServerCode::LobbyOp::kRedGemAward>;
using LobbyVideoRewardRequest =
    BareMessage<ServerCode::Op::kLobby, ServerCode::LobbyOp::kVideoReward>;
using LeaveTableRequest = BareMessage<ServerCode::Op::kLobby, ServerCode::LobbyOp::kLeaveTable>;
using BetTableAccessRequest =
    BareMessage<ServerCode::Op::kBetTable, ServerCode::BetTableOp::kRequestAccess>;
using LeaveBetTableRequest = BareMessage<ServerCode::Op::kBetTable, ServerCode::BetTableOp::kLeave>;
using BetTableVideoRewardRequest =
    BareMessage<ServerCode::Op::kBetTable, ServerCode::BetTableOp::kVideoReward>;
using TournamentStatusRequest =
    BareMessage<ServerCode::Op::kTournament, ServerCode::TournamentOp::kStatus>;
using TournamentJoinRequest =
    BareMessage<ServerCode::Op::kTournament, ServerCode::TournamentOp::kJoin>;
using TournamentEndRequest =
    BareMessage<ServerCode::Op::kTournament, ServerCode::TournamentOp::kEndAndClaim>;
using TournamentRankingRequest =
    BareMessage<ServerCode::Op::kTournament, ServerCode::TournamentOp::kRanking>;
using ConsoleDisconnectAll =
    BareMessage<ServerCode::Op::kConsole, ServerCode::ConsoleOp::kDisconnectAll>;
using ConsoleStatusRequest =
    BareMessage<ServerCode::Op::kConsole, ServerCode::ConsoleOp::kStatusReport>;

}  // namespace mj
