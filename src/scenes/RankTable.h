#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "engine/Component.h"
#include "engine/Vector3.h"
#include "scenes/MainThreadGate.h"

namespace mj {

class ParameterTable;
class SceneObject;

// The tournament's ranking: a title and one row of four cells per ranked entry, as the server
// sends them. Rows are made from a template the first time they are needed and kept for the
// life of the scene; a shorter ranking blanks the rows it does not use.
class RankTable : public Component {
 public:
  static constexpr int kCells = 4;
  // More rows than a ranking can sensibly show: such a table is refused as a whole, so that a
  // forged event cannot make the scene build objects without end.
  static constexpr std::size_t kMaxRows = 200;

  // Set in the scene. The row template has children "Cell0" to "Cell3", each with a text.
  const SceneObject* RankRaw_Prefeb = nullptr;
  // The title text object.
  SceneObject* Cell0 = nullptr;
  // Shown while a ranking has no rows.
  SceneObject* m_Empty = nullptr;
  static constexpr const char* kEmptyText = "目前尚無排名";
  // Where rows go, in the table's local units: row i sits at m_FirstRow + i * m_RowStep.
  Vector3 m_FirstRow;
  Vector3 m_RowStep{0.0f, -1.0f, 0.0f};

  // Shows period ievent's ranking; data holds four strings per row, row after row. Main thread.
  void SetTable(int ievent, const std::vector<std::string>& data);
  // The same when the data is absent: only the title changes.
  void SetTable(int ievent);

  // Event 6 as the lobby receives it, on whichever thread pumps the link: sub-code 4 is read
  // here (true), the others are left to the caller (false). A missing or mistyped key ends the
  // reading and nothing is shown; what is read applies on the main thread.
  bool doEvent(const ParameterTable& table);

  const std::vector<SceneObject*>& m_RowList() const { return rows_; }

 private:
  void SetTitle(int ievent);
  SceneObject* Row(std::size_t i);

  std::vector<SceneObject*> rows_;
  MainThreadGate gate_;
};

}  // namespace mj
