/*
 * Drives a tournament panel from server events. doEvent decodes a full or a short status and,
 * through gate_, passes it to one of the SetStage overloads, which store the stage and, for the
 * full form, rewrite the message, clock and button. Update then counts contestSec_ down and asks
 * for a new status when a live stage reaches zero. Clicks send a join or an end request depending
 * on the stored stage, and the panel then waits for the server's next status to bring the button
 * back.
 */
#include "scenes/Competition.h"

#include <optional>
#include <utility>

#include "engine/SceneObject.h"
#include "engine/Time.h"
#include "net/NetService.h"
#include "protocol/BareMessage.h"
#include "protocol/MessageRecord.h"
#include "protocol/ServerCode.h"
#include "protocol/TournamentShortStatus.h"
#include "protocol/TournamentStatus.h"
#include "scenes/RecordSender.h"
#include "scenes/SceneText.h"
#include "util/TimeUtility.h"
#include "wire/ParameterTable.h"

namespace mj {
namespace {

std::string Decimal(int n) { return std::to_string(n); }

// " (有 n 位)" when more than one player is ranked.
std::string CountSuffix(int rankcnt) {
  if (rankcnt < 2) return {};
  std::string s = " (有 ";
  s += Decimal(rankcnt);
  s += " 位)";
  return s;
}

}  // namespace

Competition::Competition(NetService& ps) : ps_(ps) {}

void Competition::Awake() { SetUpdating(true); }

// The stage is stored before anything is drawn, because ShowTime picks its label from stage_. The
// seconds are kept for every stage, also those that hide the clock.
void Competition::SetStage(std::uint8_t stage, int sec, int ranking, int award, int rankcnt,
                           int ievent) {
  contestSec_ = sec;
  stage_ = stage;
  switch (stage) {
    case kStopped:
      WriteMessage("目前停賽中。");
      ShowTime(false);
      ShowButton(false);
      break;
    case kPreparing: {
      std::string s = "準備第 ";
      s += Decimal(ievent);
      s += " 期比賽中。";
      WriteMessage(std::move(s));
      WriteTime();
      ShowTime(true);
      ShowButton(false);
      break;
    }
    case kRunning: {
      std::string s = "第 ";
      s += Decimal(ievent);
      s += " 期比賽進行中。";
      WriteMessage(std::move(s));
      WriteTime();
      ShowTime(true);
      SetLabel(kJoinLabel);
      ShowButton(true);
      break;
    }
    // A ranking of 0 means no place to show yet, so only the entry is confirmed. With ievent 12,
    // ranking 2 and rankcnt 3 the line reads "第 12 期比賽目前第 2 名 (有 3 位)"; with rankcnt 1 the bracket
    // is left out.
    case kInPeriod: {
      WriteTime();
      ShowTime(true);
      ShowButton(false);
      std::string s;
      if (ranking != 0) {
        s = "第 ";
        s += Decimal(ievent);
        s += " 期比賽目前第 ";
        s += Decimal(ranking);
        s += " 名";
        s += CountSuffix(rankcnt);
      } else {
        s = "已參加第 ";
        s += Decimal(ievent);
        s += " 期比賽。";
      }
      WriteMessage(std::move(s));
      break;
    }
    // The confirm label is set first and replaced by the claim label only when there is a ranking
    // and an award of at least 1. With ranking 0 the message stays as it was, but the button still
    // appears so that CBtnClick can send the end request.
    case kEnded:
      ShowTime(false);
      SetLabel(kConfirmLabel);
      if (ranking != 0) {
        std::string s = "完成第 ";
        s += Decimal(ievent);
        s += " 期比賽，得到第 ";
        s += Decimal(ranking);
        s += " 名";
        s += CountSuffix(rankcnt);
        if (award >= 1) {
          s += "\n可獲得 ";
          s += Decimal(award);
          s += " 顆紅鑽";
          SetLabel(kClaimLabel);
        }
        WriteMessage(std::move(s));
      }
      ShowButton(true);
      break;
    default:  // joined, refused and stages this client does not know: stored only
      break;
  }
}

// The short form leaves the countdown, the clock and the button alone. If it sets a live stage
// while contestSec_ is 0, the next Update asks for the full status.
void Competition::SetStage(std::uint8_t stage) {
  stage_ = stage;
  if (stage == kRefused) {
    WriteMessage("不可參加比賽。");
  } else if (stage == kJoined) {
    WriteMessage("已參加比賽。");
  }
}

void Competition::Update() {
  // Takes off at most one second per frame and carries the remainder. After a 2.5 s frame 1.5 is
  // left over, so the next frame takes off another second and the clock catches up.
  if (contestSec_ > 0) {
    m_secbonus_delta += time().deltaTime();
    if (m_secbonus_delta >= 1.0f) {
      m_secbonus_delta -= 1.0f;
      --contestSec_;
      WriteTime();
    }
  }
  // Moving to kStopped after the request keeps it from being sent again on every frame until a
  // status arrives. A live status that comes with zero or negative seconds also lands here on the
  // next Update.
  const bool counting = stage_ == kPreparing || stage_ == kRunning || stage_ == kInPeriod;
  if (counting && contestSec_ <= 0) {
    SendGetDataCompetition();
    WriteMessage(kLoading);
    stage_ = kStopped;
  }
}

// The button is hidden before the request goes out, so a second click cannot repeat it. stage_ is
// unchanged, so while a join is pending the running countdown goes on.
void Competition::CBtnClick() {
  if (stage_ == kEnded) {
    ShowButton(false);
    WriteMessage(kLoading);
    SendEnd();
  } else if (stage_ == kRunning) {
    ShowButton(false);
    WriteMessage(kLoading);
    SendJoin();
  }
}

// A recognised record returns true even when it is incomplete, so the caller does not treat it as
// unhandled; it just changes nothing.
bool Competition::doEvent(const ParameterTable& table) {
  constexpr std::uint8_t kCode = ServerCode::Ev::kTournament;
  // Nothing is kept before the stage is set, which needs the whole record.
  if (MessageRecord::Names<TournamentStatus>(kCode, table)) {
    // The coins won are not shown.
    if (const auto status = MessageRecord::DecodePrefix<TournamentStatus>(table);
        status.complete()) {
      // The decoded status is captured by value, so the deferred call does not need the table any
      // more.
      gate_.Run(*this, [this, s = *status] {
        SetStage(s.stage, s.seconds, s.ranking, s.award, s.rankCount, s.period);
      });
    }
    return true;
  }
  if (MessageRecord::Names<TournamentShortStatus>(kCode, table)) {
    if (const auto status = MessageRecord::DecodePrefix<TournamentShortStatus>(table);
        status.complete()) {
      gate_.Run(*this, [this, stage = status->stage] { SetStage(stage); });
    }
    return true;
  }
  return false;
}

void Competition::SendGetDataCompetition() { RecordSender::Send(ps_, TournamentStatusRequest{}); }
void Competition::SendRankList() { RecordSender::Send(ps_, TournamentRankingRequest{}); }
void Competition::SendJoin() { RecordSender::Send(ps_, TournamentJoinRequest{}); }
void Competition::SendEnd() { RecordSender::Send(ps_, TournamentEndRequest{}); }

void Competition::WriteMessage(std::string text) { SceneText::Set(m_CMessage, std::move(text)); }

void Competition::WriteTime() {
  SceneText::Set(m_CTime, TimeUtility::makeSecondToTime(contestSec_));
}

// Any stage other than kPreparing gets the "until end" label. The text is refreshed on hiding too,
// which has no visible effect.
void Competition::ShowTime(bool on) {
  if (m_CTime != nullptr) m_CTime->SetActive(on);
  if (m_CTimeLabel != nullptr) {
    SceneText::Set(m_CTimeLabel, stage_ == kPreparing ? kUntilStart : kUntilEnd);
    m_CTimeLabel->SetActive(on);
  }
}

void Competition::ShowButton(bool on) {
  if (m_CBtn != nullptr) m_CBtn->SetActive(on);
}

void Competition::SetLabel(const char* text) { SceneText::Set(m_CBtnText, text); }

}  // namespace mj
