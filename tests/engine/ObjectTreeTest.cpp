/*
 * These tests cover the object tree and what is built on it: transforms, lookup by name, path or
 * tag, templates and their copies, and the draw list. Each test builds a small scene in a
 * HeadlessRunner and reads results straight from the objects. A Step is needed only where a frame
 * must be drawn or a destroyed object removed.
 */
#include <gtest/gtest.h>

#include "engine/Camera.h"
#include "engine/SpriteRenderer.h"
#include "engine/TextLabel.h"
#include "engine/Toggle.h"
#include "engine/World.h"
#include "engine/headless/HeadlessRunner.h"

namespace mj {
namespace {

void ExpectNear(Vector3 a, Vector3 b) {
  EXPECT_NEAR(a.x, b.x, 1e-4f);
  EXPECT_NEAR(a.y, b.y, 1e-4f);
  EXPECT_NEAR(a.z, b.z, 1e-4f);
}

// A child's local position is scaled, then rotated, then moved by its parent. For the card, the
// turned (0, 2) plus the table's (1, 2) gives (1, 4).
TEST(EngineTransform, WorldPositionCombinesParentsScaleRotationAndPosition) {
  HeadlessRunner run;
  SceneObject& table = run.world().CreateObject("table");
  table.SetLocalPosition({1, 2, 0});
  table.SetLocalScale({2, 2, 1});
  table.SetLocalEulerAngles({0, 0, 90});
  SceneObject& card = table.CreateChild("card");
  card.SetLocalPosition({1, 0, -1});
  ExpectNear(card.position(), {1, 4, -1});  // (1,0) scaled to (2,0), turned to (0,2)
  EXPECT_NEAR(card.rotation().EulerAngles().z, 90.0f, 1e-3f);
  ExpectNear(card.lossyScale(), {2, 2, 1});

  // Moving the parent moves the child's cached world position too.
  table.SetLocalPosition({0, 0, 0});
  ExpectNear(card.position(), {0, 2, -1});
  // Setting a world position works backwards through the parent: with the table at the origin,
  // turned 90 degrees and scaled by 2, (3, 3, 0) becomes local (1.5, -1.5, 0).
  card.SetPosition({3, 3, 0});
  ExpectNear(card.position(), {3, 3, 0});
  ExpectNear(table.InverseTransformPoint(card.position()), card.localPosition());
}

TEST(EngineTransform, ReparentingKeepsLocalOrWorldPlacementAndRefusesCycles) {
  HeadlessRunner run;
  World& w = run.world();
  SceneObject& a = w.CreateObject("a");
  a.SetLocalPosition({5, 0, 0});
  SceneObject& b = w.CreateObject("b");
  b.SetLocalPosition({1, 1, 0});
  // Passing true keeps the world position, so the local one becomes 1 - 5 = -4 in x. The calls
  // below leave it out and keep the local position, so b moves in the world instead.
  b.SetParent(&a, true);
  ExpectNear(b.position(), {1, 1, 0});
  ExpectNear(b.localPosition(), {-4, 1, 0});
  b.SetParent(nullptr);
  ExpectNear(b.position(), {-4, 1, 0});
  b.SetParent(&a);
  ExpectNear(b.position(), {1, 1, 0});

  a.SetParent(&b);  // a cycle: refused
  // The refused call changes nothing: a stays a root and b stays its child.
  EXPECT_EQ(a.parent(), nullptr);
  EXPECT_EQ(b.parent(), &a);

  // Reparenting under an inactive object deactivates the subtree.
  SceneObject& hidden = w.CreateObject("hidden");
  hidden.SetActive(false);
  b.SetParent(&hidden);
  EXPECT_FALSE(b.activeInHierarchy());
  // Only the effective state follows the parent; b's own flag is kept.
  EXPECT_TRUE(b.activeSelf());
}

TEST(EngineFind, ByNameAndPathOnlyActiveUnlessAsked) {
  HeadlessRunner run;
  World& w = run.world();
  SceneObject& canvas = w.CreateObject("Canvas");
  SceneObject& dialog = canvas.CreateChild("Dialog");
  dialog.CreateChild("OK").SetTag("Confirm");
  dialog.SetActive(false);
  // The dump marks only an object's own inactive flag, so OK is unmarked although its parent hides
  // it.
  EXPECT_EQ(run.DumpTree(), "Canvas\n  Dialog (inactive)\n    OK\n");
  EXPECT_EQ(w.Find("Canvas"), &canvas);
  EXPECT_EQ(w.Find("OK"), nullptr);
  EXPECT_EQ(w.Find("Canvas/Dialog/OK"), nullptr);
  ASSERT_NE(w.FindIncludingInactive("Canvas/Dialog/OK"), nullptr);
  // FindChild takes a path relative to its object and sees inactive children, unlike Find on the
  // world.
  EXPECT_EQ(canvas.FindChild("Dialog/OK"), w.FindIncludingInactive("OK"));
  EXPECT_EQ(w.FindWithTag("Confirm"), nullptr);
  dialog.SetActive(true);
  EXPECT_EQ(w.Find("OK"), w.FindWithTag("Confirm"));
  EXPECT_EQ(w.FindObjectsWithTag("Confirm").size(), 1u);
  EXPECT_EQ(w.Find("Nope"), nullptr);
  // A trailing slash asks for a child with an empty name, so it does not fall back to Canvas.
  EXPECT_EQ(w.Find("Canvas/"), nullptr);
}

// A card picture template: a back and a tinted face named "color".
SceneObject& MakeCardTemplate(World& w) {
  SceneObject& t = w.resources().CreateTemplate("Prefabs/Card/WanStandCard5");
  t.CreateChild("back").AddComponent<SpriteRenderer>("card_back");
  auto& face = t.CreateChild("color").AddComponent<SpriteRenderer>("wan5");
  face.SetColor({0.81f, 0.45f, 0.25f, 1.0f});
  // The material colour is stored apart from the sprite colour, so the copy test has to check
  // both.
  face.SetMaterialColor("_Color", Color::Red());
  return t;
}

TEST(EngineInstantiate, CopyIsIndependentOfItsTemplate) {
  HeadlessRunner run;
  World& w = run.world();
  MakeCardTemplate(w);
  const SceneObject* t = w.resources().Load("Prefabs/Card/WanStandCard5");
  ASSERT_NE(t, nullptr);
  // The template is named after the last segment of its path.
  EXPECT_EQ(t->name(), "WanStandCard5");
  EXPECT_TRUE(t->isTemplate());

  SceneObject* a = w.Instantiate("Prefabs/Card/WanStandCard5");
  SceneObject* b = w.Instantiate("Prefabs/Card/WanStandCard5");
  ASSERT_NE(a, nullptr);
  ASSERT_NE(b, nullptr);
  auto* aFace = a->FindChild("color")->GetComponent<SpriteRenderer>();
  // One copy is changed in three places: sprite colour, material colour and a child's position.
  // None of these may reach the template or the other copy.
  aFace->SetColor(Color::Black());
  aFace->SetMaterialColor("_Color2", Color::White());
  a->FindChild("back")->SetLocalPosition({9, 9, 9});

  const auto* tFace = t->FindChild("color")->GetComponent<SpriteRenderer>();
  const auto* bFace = b->FindChild("color")->GetComponent<SpriteRenderer>();
  EXPECT_EQ(tFace->color(), (Color{0.81f, 0.45f, 0.25f, 1.0f}));
  EXPECT_EQ(bFace->color(), tFace->color());
  EXPECT_FALSE(bFace->GetMaterialColor("_Color2").has_value());
  EXPECT_EQ(bFace->GetMaterialColor("_Color"), Color::Red());
  EXPECT_EQ(t->FindChild("back")->localPosition(), Vector3());

  // The template itself never draws; the two copies do (two sprites each).
  run.Step();
  EXPECT_EQ(run.backend().Sprites().size(), 4u);
  w.Destroy(*a);
  run.Step();
  EXPECT_EQ(run.backend().Sprites().size(), 2u);
  EXPECT_NE(w.resources().Load("Prefabs/Card/WanStandCard5"), nullptr);
}

TEST(EngineInstantiate, ReferencesInsideTheCopyPointAtTheCopy) {
  HeadlessRunner run;
  World& w = run.world();
  SceneObject& t = w.resources().CreateTemplate("Prefabs/UI/Check");
  SceneObject& mark = t.CreateChild("mark");
  auto& toggle = t.AddComponent<Toggle>();
  // This pointer leads to a child of the template. Instantiate must redirect it to the matching
  // child of the copy, or switching the copy on would show the template's mark.
  toggle.SetGraphic(&mark);
  SceneObject* copy = w.Instantiate("Prefabs/UI/Check");
  ASSERT_NE(copy, nullptr);
  auto* ct = copy->GetComponent<Toggle>();
  EXPECT_EQ(ct->graphic(), copy->FindChild("mark"));
  ct->SetIsOn(true);
  EXPECT_TRUE(copy->FindChild("mark")->activeSelf());
  EXPECT_FALSE(toggle.isOn());
}

TEST(EngineResources, BuildersRunOnFirstLoadAndUnknownPathsGiveNothing) {
  HeadlessRunner run;
  World& w = run.world();
  int built = 0;
  // Registering only stores the builder. The first Instantiate runs it and later ones reuse the
  // result, so built stays at 1 after two copies.
  w.resources().RegisterTemplate("Prefabs/Text", [&](SceneObject& root) {
    ++built;
    root.AddComponent<TextLabel>("hi");
  });
  EXPECT_EQ(built, 0);
  EXPECT_TRUE(w.resources().HasTemplate("Prefabs/Text"));
  ASSERT_NE(w.Instantiate("Prefabs/Text"), nullptr);
  ASSERT_NE(w.Instantiate("Prefabs/Text"), nullptr);
  EXPECT_EQ(built, 1);
  // An unknown path gives null for copies, templates and clips alike, so callers must check before
  // use.
  EXPECT_EQ(w.Instantiate("Prefabs/Missing"), nullptr);
  EXPECT_EQ(w.resources().Load("Prefabs/Missing"), nullptr);
  EXPECT_EQ(w.resources().LoadClip("Sounds/none"), nullptr);
  w.resources().RegisterClip("Sounds/c_click", 0.2f);
  const AudioClip* clip = w.resources().LoadClip("Sounds/c_click");
  ASSERT_NE(clip, nullptr);
  w.resources().RegisterClip("Sounds/c_click", 0.3f);  // updated in place, pointer stays valid
  EXPECT_EQ(w.resources().LoadClip("Sounds/c_click"), clip);
  EXPECT_FLOAT_EQ(clip->length, 0.3f);
}

TEST(EngineDraw, ListIsInSortOrderThenFarToNearWithWorldTransforms) {
  HeadlessRunner run;
  World& w = run.world();
  w.CreateObject("camera").AddComponent<Camera>();
  // The draw order comes from the sorting order first and then from z, larger z first. Objects are
  // added out of that order on purpose, so creation order cannot pass the test.
  auto add = [&](const char* id, int order, float z) {
    SceneObject& o = w.CreateObject(id);
    o.SetLocalPosition({0, 0, z});
    o.AddComponent<SpriteRenderer>(id).SetSortingOrder(order);
    return &o;
  };
  add("top", 5, 0);
  add("near", 0, -1);
  add("far", 0, 1);
  SceneObject* hidden = add("hidden", 9, 0);
  // With order 9 it would be drawn last, so its absence from the sprites shows that inactive
  // objects are left out.
  hidden->SetActive(false);
  auto& label = w.CreateObject("label").AddComponent<TextLabel>("你好");
  label.SetSortingOrder(7);
  run.Step();
  EXPECT_EQ(run.backend().Sprites(), (std::vector<std::string>{"far", "near", "top"}));
  EXPECT_EQ(run.backend().Texts(), (std::vector<std::string>{"你好"}));
  const DrawList& list = run.backend().lastDrawList();
  EXPECT_TRUE(list.camera.present);
  // Sprites and texts share one list: three visible sprites and one label.
  EXPECT_EQ(list.items.size(), 4u);
  EXPECT_EQ(list.items[0].position.z, 1.0f);
}

}  // namespace
}  // namespace mj
