#include "scenes/Competition.h"

#include <optional>
#include <utility>

#include "engine/SceneObject.h"
#include "engine/Time.h"
#include "net/NetService.h"
#include "protocol/ServerCode.h"
#include "scenes/SceneText.h"
#include "util/TimeUtility.h"
#include "wire/ParameterTable.h"

namespace mj {
namespace {

using Op = ServerCode::TournamentOp;
using Ev = ServerCode::TournamentEv;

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

void Competition::SetStage(std::uint8_t stage) {
  stage_ = stage;
  if (stage == kRefused) {
    WriteMessage("不可參加比賽。");
  } else if (stage == kJoined) {
    WriteMessage("已參加比賽。");
  }
}

void Competition::Update() {
  if (contestSec_ > 0) {
    m_secbonus_delta += time().deltaTime();
    if (m_secbonus_delta >= 1.0f) {
      m_secbonus_delta -= 1.0f;
      --contestSec_;
      WriteTime();
    }
  }
  const bool counting = stage_ == kPreparing || stage_ == kRunning || stage_ == kInPeriod;
  if (counting && contestSec_ <= 0) {
    SendGetDataCompetition();
    WriteMessage(kLoading);
    stage_ = kStopped;
  }
}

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

bool Competition::doEvent(const ParameterTable& table) {
  const std::optional<std::uint8_t> sub = table.GetByte(ServerCode::kSubCodeKey);
  if (sub == Ev::kStatus) {
    // Key 3 is not read.
    const auto stage = table.GetByte(1);
    if (!stage) return true;
    const auto sec = table.GetInt(2);
    if (!sec) return true;
    const auto ranking = table.GetInt(4);
    if (!ranking) return true;
    const auto award = table.GetInt(5);
    if (!award) return true;
    const auto rankcnt = table.GetInt(6);
    if (!rankcnt) return true;
    const auto ievent = table.GetInt(7);
    if (!ievent) return true;
    gate_.Run(*this, [this, s = *stage, t = *sec, r = *ranking, a = *award, c = *rankcnt,
                      e = *ievent] { SetStage(s, t, r, a, c, e); });
    return true;
  }
  if (sub == Ev::kShortStatus) {
    const auto stage = table.GetByte(1);
    if (!stage) return true;
    gate_.Run(*this, [this, s = *stage] { SetStage(s); });
    return true;
  }
  return false;
}

void Competition::SendGetDataCompetition() { Send(Op::kStatus); }
void Competition::SendRankList() { Send(Op::kRanking); }
void Competition::SendJoin() { Send(Op::kJoin); }
void Competition::SendEnd() { Send(Op::kEndAndClaim); }

void Competition::Send(std::uint8_t subCode) {
  ps_.Send(ServerCode::Op::kTournament, ParameterTable{{ServerCode::kSubCodeKey, subCode}});
}

void Competition::WriteMessage(std::string text) { SceneText::Set(m_CMessage, std::move(text)); }

void Competition::WriteTime() {
  SceneText::Set(m_CTime, TimeUtility::makeSecondToTime(contestSec_));
}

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
