/*
 * Drives a rank table built in a headless world and reads back its title and cells as text. A
 * ranking arrives as one flat list of strings, four to a row, either straight through SetTable or
 * inside an event's parameter table given to doEvent. The first test is one long sequence in which
 * each SetTable call starts from the rows and the notice left by the call before, so its steps
 * can't be reordered.
 */
#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "engine/Debug.h"
#include "engine/SceneObject.h"
#include "engine/World.h"
#include "engine/headless/HeadlessRunner.h"
#include "net/NetService.h"
#include "scenes/CompetitionContent.h"
#include "scenes/RankTable.h"
#include "scenes/SceneText.h"
#include "support/LogCapture.h"

namespace mj {
namespace {

class RankTableTest : public ::testing::Test {
 protected:
  RankTableTest() {
    SceneObject& dialog = world.CreateObject("CompetitionDialog");
    table = CompetitionContent::Build(world, dialog, service).rankTable;
  }

  // Reads one row's four cells from left to right. A row that was never made throws from at(), so
  // check the list's size first.
  std::vector<std::string> Cells(std::size_t row) const {
    std::vector<std::string> cells;
    for (const char* name : {"Cell0", "Cell1", "Cell2", "Cell3"}) {
      cells.push_back(SceneText::Get(table->m_RowList().at(row)->FindChild(name)));
    }
    return cells;
  }
  std::string Title() const { return SceneText::Get(table->Cell0); }

  static std::vector<std::string> Strings(std::size_t n) {
    std::vector<std::string> s;
    for (std::size_t i = 0; i < n; ++i) {
      std::string one = "s";
      one += std::to_string(i);
      s.push_back(std::move(one));
    }
    return s;
  }

  // Members are destroyed in reverse order, so the service outlives the world whose content was
  // built on it. world refers into run and has to be declared after it.
  NetService service;
  HeadlessRunner run;
  World& world = run.world();
  RankTable* table = nullptr;
};

TEST_F(RankTableTest, RowsAreMadeOnceAndAShorterRankingBlanksTheRest) {
  using Row = std::vector<std::string>;
  // A ranking nobody has entered yet says so.
  table->SetTable(6, {});
  EXPECT_TRUE(table->m_Empty->activeSelf());
  EXPECT_EQ(SceneText::Get(table->m_Empty), "目前尚無排名");
  table->SetTable(7, Strings(10));  // the last two strings make no row
  EXPECT_FALSE(table->m_Empty->activeSelf());
  EXPECT_EQ(Title(), "第7期排名");
  // 10 strings / 4 cells gives 2 whole rows: s0 to s3 and s4 to s7.
  ASSERT_EQ(table->m_RowList().size(), 2u);
  SceneObject* second = table->m_RowList()[1];
  EXPECT_EQ(table->m_RowList()[0]->name(), "row1");
  EXPECT_EQ(second->name(), "row2");
  EXPECT_EQ(second->parent(), &table->object());
  EXPECT_EQ(second->localScale(), Vector3::One());
  EXPECT_NE(second->localPosition(), table->m_RowList()[0]->localPosition());
  EXPECT_EQ(Cells(0), (Row{"s0", "s1", "s2", "s3"}));
  EXPECT_EQ(Cells(1), (Row{"s4", "s5", "s6", "s7"}));
  run.Step();
  EXPECT_TRUE(run.backend().ShowsText("s5"));

  table->SetTable(8, {"a", "b", "c", "d"});
  EXPECT_EQ(Title(), "第8期排名");
  ASSERT_EQ(table->m_RowList().size(), 2u);
  // The same object as before: a shorter ranking keeps the surplus row and empties its cells
  // instead of destroying it.
  EXPECT_EQ(table->m_RowList()[1], second);
  EXPECT_EQ(Cells(0), (Row{"a", "b", "c", "d"}));
  EXPECT_EQ(Cells(1), (Row{"", "", "", ""}));

  table->SetTable(9, {});  // no rows sent: only the title changes
  EXPECT_EQ(Title(), "第9期排名");
  EXPECT_EQ(Cells(0), (Row{"a", "b", "c", "d"}));
  table->SetTable(10);
  EXPECT_EQ(Title(), "第10期排名");
  EXPECT_EQ(Cells(0), (Row{"a", "b", "c", "d"}));

  EXPECT_FALSE(table->m_Empty->activeSelf());  // the rows shown before stay
  // 3 / 4 gives no row, yet the list isn't empty, so unlike the two calls above it clears the old
  // cells and brings the notice back.
  table->SetTable(11, {"x", "y", "z"});        // too few for a row: every row is blanked
  EXPECT_EQ(Title(), "第11期排名");
  EXPECT_EQ(table->m_RowList().size(), 2u);
  EXPECT_EQ(Cells(0), (Row{"", "", "", ""}));
  EXPECT_TRUE(table->m_Empty->activeSelf());
}

TEST_F(RankTableTest, ARankingOfMoreRowsThanTheLimitIsRefusedAsAWhole) {
  test::LogCapture capture;
  // Key 1 carries the flat strings and key 2 the number that appears in the title.
  auto event = [](std::size_t strings) {
    return ParameterTable{{0, std::uint8_t{4}}, {1, Strings(strings)}, {2, 5}};
  };
  // Exactly one whole row over the limit. The event still counts as handled, but neither rows nor
  // title change and one line is logged.
  EXPECT_TRUE(table->doEvent(event(4 * (RankTable::kMaxRows + 1))));
  EXPECT_TRUE(table->m_RowList().empty());
  EXPECT_EQ(Title(), "");
  const std::vector<std::string> log = capture.Lines();
  ASSERT_EQ(log.size(), 1u);
  EXPECT_NE(log[0].find("refused"), std::string::npos);

  // The limit counts whole rows: the 3 strings left over make none, so this is exactly kMaxRows
  // and is accepted.
  EXPECT_TRUE(table->doEvent(event(4 * RankTable::kMaxRows + 3)));
  EXPECT_EQ(table->m_RowList().size(), RankTable::kMaxRows);
  EXPECT_EQ(Title(), "第5期排名");
}

}  // namespace
}  // namespace mj
