/*
 * These tests run TextGradient over small hand-made meshes and compare exact vertex colours. Each
 * vertex's height, taken as a fraction of the mesh's lowest-to-highest span, picks a blend between
 * the bottom and top colours. The cases also cover other vertex fields, negative heights, and
 * meshes with no span or no vertices.
 */
#include <gtest/gtest.h>

#include <vector>

#include "components/TextGradient.h"

namespace mj {
namespace {

// Vertices get x = 0, 1, 2 and so on, and u = x / 10. The starting colour of 9s matches no
// expected result, so an untouched vertex shows up.
std::vector<UIVertex> Mesh(std::initializer_list<float> heights) {
  std::vector<UIVertex> v;
  float x = 0.0f;
  for (float y : heights) {
    v.push_back({{x, y, 0.5f}, {9, 9, 9, 9}, {x / 10.0f, 0.25f}});
    x += 1.0f;
  }
  return v;
}

TEST(TextGradientTest, BlendsFromBottomToTopByHeight) {
  TextGradient gradient;  // white top, black bottom
  std::vector<UIVertex> mesh = Mesh({5.0f, 0.0f, 10.0f, 2.5f});
  gradient.ModifyMesh(mesh);
  // Height 5 of 0 to 10 gives 0.5 * 255 = 127.5, cut to 127 rather than rounded.
  EXPECT_EQ(mesh[0].color, (Color32{127, 127, 127, 255}));
  EXPECT_EQ(mesh[1].color, (Color32{0, 0, 0, 255}));
  EXPECT_EQ(mesh[2].color, (Color32{255, 255, 255, 255}));
  EXPECT_EQ(mesh[3].color, (Color32{63, 63, 63, 255}));
  // Nothing but the colour changes.
  EXPECT_EQ(mesh[3].position, Vector3(3.0f, 2.5f, 0.5f));
  EXPECT_FLOAT_EQ(mesh[3].uv0.x, 0.3f);
  EXPECT_FLOAT_EQ(mesh[3].uv0.y, 0.25f);
}

TEST(TextGradientTest, BlendsEachChannelOfTheSetColours) {
  const TextGradient gradient({200, 0, 100, 255}, {0, 200, 100, 55});
  std::vector<UIVertex> mesh = Mesh({-4.0f, 4.0f, 0.0f});
  gradient.ModifyMesh(mesh);
  EXPECT_EQ(mesh[0].color, (Color32{0, 200, 100, 55}));
  EXPECT_EQ(mesh[1].color, (Color32{200, 0, 100, 255}));
  EXPECT_EQ(mesh[2].color, (Color32{100, 100, 100, 155}));
}

TEST(TextGradientTest, AHeightOfMinusOneIsARealHeight) {
  TextGradient gradient;
  // The lowest vertex sits at -1 and the first highest at -1 too.
  std::vector<UIVertex> low = Mesh({-1.0f, 3.0f, 1.0f});
  gradient.ModifyMesh(low);
  EXPECT_EQ(low[0].color, (Color32{0, 0, 0, 255}));
  EXPECT_EQ(low[2].color, (Color32{127, 127, 127, 255}));

  std::vector<UIVertex> high = Mesh({-3.0f, -1.0f, -2.0f});
  gradient.ModifyMesh(high);
  EXPECT_EQ(high[1].color, (Color32{255, 255, 255, 255}));
  EXPECT_EQ(high[2].color, (Color32{127, 127, 127, 255}));
}

TEST(TextGradientTest, FlatOrEmptyMeshesAreSafe) {
  TextGradient gradient;
  std::vector<UIVertex> flat = Mesh({2.0f, 2.0f, 2.0f});
  gradient.ModifyMesh(flat);
  for (const UIVertex& v : flat) {
    // With zero height span there is no fraction to compute, and every vertex takes the top
    // colour.
    EXPECT_EQ(v.color, gradient.topColor);
  }
  std::vector<UIVertex> none;
  gradient.ModifyMesh(none);
  EXPECT_TRUE(none.empty());
}

}  // namespace
}  // namespace mj
