/*
 * Turns a tournament ranking event into text in scene rows. doEvent decodes the event and passes
 * the period and cells through gate_ to SetTable, which checks the size, sets the title, blanks
 * surplus rows and fills the others through Row. rows_ grows on demand and keeps its order, so
 * index i is the same row object in every later ranking.
 */
#include "scenes/RankTable.h"

#include <optional>
#include <utility>

#include "engine/Debug.h"
#include "engine/SceneObject.h"
#include "engine/World.h"
#include "protocol/MessageRecord.h"
#include "protocol/ServerCode.h"
#include "protocol/TournamentRanking.h"
#include "scenes/SceneText.h"
#include "wire/ParameterTable.h"

namespace mj {
namespace {

const char* const kCellNames[RankTable::kCells] = {"Cell0", "Cell1", "Cell2", "Cell3"};

void SetCell(const SceneObject& row, int cell, std::string text) {
  SceneText::Set(row.FindChild(kCellNames[cell]), std::move(text));
}

}  // namespace

void RankTable::SetTitle(int ievent) {
  std::string title = "第";
  title += std::to_string(ievent);
  title += "期排名";
  SceneText::Set(Cell0, std::move(title));
}

void RankTable::SetTable(int ievent) { SetTitle(ievent); }

void RankTable::SetTable(int ievent, const std::vector<std::string>& data) {
  const std::size_t rows = data.size() / kCells;  // strings left over are ignored
  // Tested before the title or a row is touched, so a refused ranking leaves the previous one on
  // screen.
  if (rows > kMaxRows) {
    std::string line = "RankTable: a ranking of ";
    line += std::to_string(rows);
    line += " rows is refused; at most ";
    line += std::to_string(kMaxRows);
    Debug::Log(line);
    return;
  }
  SetTitle(ievent);
  // No rows to show: none made yet, or every one blanked by a ranking too short for a row.
  if (m_Empty != nullptr) m_Empty->SetActive(rows == 0 && (rows_.empty() || !data.empty()));
  if (data.empty()) return;
  // With five rows made and a ranking of two, the rows at index 2 to 4 are blanked.
  for (std::size_t i = rows; i < rows_.size(); ++i) {
    for (int c = 0; c < kCells; ++c) SetCell(*rows_[i], c, std::string());
  }
  for (std::size_t i = 0; i < rows; ++i) {
    SceneObject* row = Row(i);
    if (row == nullptr) return;
    for (int c = 0; c < kCells; ++c) SetCell(*row, c, data[i * kCells + c]);
  }
}

// i may be at most rows_.size(): a new row is appended, so it lands at index i only when rows are
// asked for in ascending order, as SetTable does.
SceneObject* RankTable::Row(std::size_t i) {
  if (i < rows_.size()) return rows_[i];
  if (RankRaw_Prefeb == nullptr) {
    Debug::Log("RankTable: no row template; the ranking cannot be shown");
    return nullptr;
  }
  SceneObject& row = world().Instantiate(*RankRaw_Prefeb, &object());
  std::string name = "row";
  name += std::to_string(i + 1);
  row.SetName(std::move(name));
  row.SetLocalRotation(Quaternion::Identity());
  row.SetLocalPosition(m_FirstRow + m_RowStep * static_cast<float>(i));
  row.SetLocalScale(Vector3::One());
  rows_.push_back(&row);
  return &row;
}

bool RankTable::doEvent(const ParameterTable& table) {
  if (!MessageRecord::Names<TournamentRanking>(ServerCode::Ev::kTournament, table)) return false;
  if (const auto ranking = MessageRecord::DecodePrefix<TournamentRanking>(table);
      ranking.complete()) {
    // The lambda holds its own copy of the decoded record, as it may run after this call has
    // returned.
    gate_.Run(*this, [this, r = *ranking] { SetTable(r.period, r.cells); });
  }
  return true;
}

}  // namespace mj
