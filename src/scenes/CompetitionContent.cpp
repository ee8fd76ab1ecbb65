/*
 * Builds the scene objects for a tournament panel and its ranking table and hands their addresses
 * to the Competition and RankTable components. Build makes the two halves independently under the
 * same parent and returns pointers to both. Each half is scaled by kPixel, so child positions are
 * given in design pixels. The clock, its label, the button and the empty-table text start hidden,
 * and the components decide later when they show.
 */
#include "scenes/CompetitionContent.h"

#include <string>

#include "engine/BoxCollider2D.h"
#include "engine/Button.h"
#include "engine/Image.h"
#include "engine/Resources.h"
#include "engine/SceneObject.h"
#include "engine/World.h"
#include "scenes/Competition.h"
#include "scenes/RankTable.h"
#include "scenes/SceneText.h"
#include "table/overlays/UiCanvas.h"
#include "table/overlays/UiLook.h"

namespace mj {
namespace {

// As the scale of a root object, this turns one design pixel into the matching fraction of a world
// unit for everything below it.
constexpr float kPixel = 1.0f / UiCanvas::kPixelsPerUnit;
constexpr int kOrder = 70;
// Columns are 200 pixels apart and centred on 0. Raising kCells above four without adding values
// here would put the extra cells at x = 0, over the middle of the row.
constexpr float kCellX[RankTable::kCells] = {-300.0f, -100.0f, 100.0f, 300.0f};

// Starts empty and draws one order above kOrder, so a caption stays in front of the button face it
// sits on.
SceneObject& Text(SceneObject& parent, const char* name, Vector3 place, int fontSize) {
  SceneObject& text = parent.CreateChild(name);
  text.SetLocalPosition(place);
  UiCanvas::AddText(text, std::string(), fontSize, kOrder + 1);
  return text;
}

// A template already found under the path is used as it is; cells are created only when there is
// none. The table keeps the address of the returned object, so the template must outlive the
// table.
const SceneObject& RowTemplate(World& world) {
  if (const SceneObject* row = world.resources().Load(CompetitionContent::kRowTemplatePath)) {
    return *row;
  }
  SceneObject& row = world.resources().CreateTemplate(CompetitionContent::kRowTemplatePath);
  for (int c = 0; c < RankTable::kCells; ++c) {
    std::string name = "Cell";
    name += std::to_string(c);
    SceneObject& cell = row.CreateChild(std::move(name));
    cell.SetLocalPosition({kCellX[c], 0.0f, 0.0f});
    UiCanvas::AddText(cell, std::string(), 24, kOrder + 1);
  }
  return row;
}

// The parts are assigned after the component is added. That works because Competition::Awake only
// switches updating on and reads none of these pointers.
Competition& Panel(World& world, SceneObject& parent, NetService& ps) {
  SceneObject& panel = world.CreateObject("Competition", &parent);
  panel.SetLocalPosition(CompetitionContent::kPanelPlace);
  panel.SetLocalScale({kPixel, kPixel, 1.0f});
  auto& competition = panel.AddComponent<Competition>(ps);
  competition.m_CMessage = &Text(panel, "CMessage", {-140.0f, 20.0f, -0.1f}, 28);
  competition.m_CTime = &Text(panel, "CTime", {-100.0f, -24.0f, -0.1f}, 26);
  competition.m_CTimeLabel = &Text(panel, "CTimeLabel", {-250.0f, -24.0f, -0.1f}, 24);
  competition.m_CTimeLabel->SetActive(false);

  SceneObject& button = panel.CreateChild("CBtn");
  button.SetLocalPosition({280.0f, 0.0f, -0.1f});
  UiLook::ButtonFace(button, {170.0f, 60.0f}, kOrder, UiLook::kPrimary);
  button.AddComponent<BoxCollider2D>(Vector2{170.0f, 60.0f});
  // The listener holds a reference to the component, which sits on the button's parent object, so
  // the two belong to the same panel.
  button.AddComponent<Button>().onClick().AddListener([&competition] { competition.CBtnClick(); });
  competition.m_CBtnText = &Text(button, "CBtnText", {0.0f, 0.0f, -0.1f}, 28);
  competition.m_CBtn = &button;

  // Nothing is known before the server's first status.
  competition.m_CTime->SetActive(false);
  button.SetActive(false);
  return competition;
}

// The empty text and the first row share the place at y = -44, directly below the title cell.
RankTable& Table(World& world, SceneObject& parent) {
  SceneObject& table = world.CreateObject("RankTable", &parent);
  table.SetLocalPosition(CompetitionContent::kTablePlace);
  table.SetLocalScale({kPixel, kPixel, 1.0f});
  auto& rank = table.AddComponent<RankTable>();
  rank.Cell0 = &Text(table, "Cell0", {0.0f, 0.0f, -0.1f}, 28);
  rank.m_Empty = &Text(table, "Empty", {0.0f, -44.0f, -0.1f}, 24);
  SceneText::Set(rank.m_Empty, RankTable::kEmptyText);
  rank.m_Empty->SetActive(false);
  rank.RankRaw_Prefeb = &RowTemplate(world);
  rank.m_FirstRow = {0.0f, -44.0f, -0.1f};
  rank.m_RowStep = {0.0f, -34.0f, 0.0f};
  return rank;
}

}  // namespace

CompetitionContent::Parts CompetitionContent::Build(World& world, SceneObject& parent,
                                                    NetService& ps) {
  Parts parts;
  parts.competition = &Panel(world, parent, ps);
  parts.rankTable = &Table(world, parent);
  return parts;
}

}  // namespace mj
