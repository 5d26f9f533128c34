/*
 * Checks what is put around a Tallo's body: the number badge, the shadow, the collider, the bounds
 * and the renderer settings. Most tests write small shape grids, make a Tallo through the shared
 * fixture, call Init and then read the resulting transforms and components. The grids must be
 * written before the Tallo is made. The badge fallbacks and the bounds are tested without a Tallo,
 * on a loaded prefab and on plain cubes.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "character/pipsy_sprite.h"
#include "character/tallo.h"
#include "engine/log.h"
#include "engine/physics/box_collider.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/sprite_renderer.h"
#include "tests/tallo_test_support.h"

namespace {

using Quillon::Tallo::PipsySprite;
using Quillon::Tallo::Tallo;
using tallo_test::FixtureShape;
using tallo_test::Grid;

using TalloDressing = tallo_test::TalloFixture;

using tallo_test::ExpectVec;

// The numeral is recognised by the path of its image. A badge without a renderer or sprite gives
// an empty text, so the comparison fails instead of crashing.
std::string ShownNumeral(const engine::GameObject& badge) {
  const auto* sprite = badge.GetComponent<engine::SpriteRenderer>();
  return sprite && sprite->Sprite() ? sprite->Sprite()->path : "";
}

// Six rows; "NNN" over columns 2 and 3; the stance under column 2 (centerX 2).
const Grid BADGE_GRID = {{"...", "...", "NNN", "NNN", "..."}, {"...", "...", "F01", "...", "..."},
                         {"...", "...", "C01", "...", "..."}, {"...", "...", "C01", "...", "..."},
                         {"...", "...", "C01", "...", "..."}, {"...", "...", "]-[", "...", "..."}};

TEST_F(TalloDressing, BadgeStandsOverItsMarkerAtTheTopOfTheGridAndShowsTheNumber) {
  // Entry n - 1 belongs to Tallo n, as numbers start at 1. The entries not filled in stay empty.
  std::vector<std::vector<FixtureShape>> entries(20);
  for (int n : {1, 3, 7, 12, 20}) entries[n - 1] = {{BADGE_GRID, {{"Pip", {0, 0.5}}}}};
  WriteShapes(entries);
  struct Case {
    int talloNum;
    float y;
  };
  // The same grid serves five Tallos, so a difference in height comes from the number: 3 and 7
  // carry their badge at 5.8, which is 0.3 above the others.
  for (const Case& c :
       {Case{1, 5.5f}, Case{3, 5.8f}, Case{7, 5.8f}, Case{12, 5.5f}, Case{20, 5.5f}}) {
    const std::string what = "Tallo " + std::to_string(c.talloNum);
    Tallo* tallo = MakeTallo(c.talloNum);
    tallo->Init(1.0f);
    ASSERT_NE(tallo->Pipsy(), nullptr) << what;
    EXPECT_EQ(tallo->Pipsy()->GetTransform().Parent()->GetGameObject().Name(),
              Tallo::ROOT_HOLDER_NAME);
    // The marker covers columns 2 and 3, so its middle is 2.5; less the centerX of 2, that puts
    // the badge at x = 0.5.
    ExpectVec(tallo->Pipsy()->GetTransform().LocalPosition(), {0.5f, c.y, -0.5f}, what);
    EXPECT_TRUE(tallo->Pipsy()->ActiveSelf()) << what;
    EXPECT_EQ(ShownNumeral(*tallo->Pipsy()), "art/badge/num_" + std::to_string(c.talloNum) + ".svg")
        << what;
  }
}

TEST_F(TalloDressing, BadgeNumeralsOutsideTheListFallBackOrAreRefused) {
  // The override shortens the list to ten numerals, so 11 and 12 lie outside it.
  std::vector<std::string> ten;
  for (int n = 1; n <= 10; ++n) ten.push_back("art/badge/num_" + std::to_string(n) + ".svg");
  const nlohmann::json scene = {{"objects",
                                 {{{"prefab", "prefabs/tallo/pipsy.json"},
                                   {"overrides", {{"", {{"PipsySprite", {{"numbers", ten}}}}}}}}}}};
  auto* badge = engine::SceneIO::LoadSceneJson(world, scene, "test").roots.front();
  auto* pipsy = badge->GetComponent<PipsySprite>();

  engine::ScopedLogCapture log;
  pipsy->Init(12, true);  // beyond the ten numerals: shows 1
  EXPECT_EQ(pipsy->TalloId(), 1);
  EXPECT_EQ(ShownNumeral(*badge), "art/badge/num_1.svg");
  pipsy->ChangeNumber(7);
  EXPECT_EQ(ShownNumeral(*badge), "art/badge/num_7.svg");
  // Falling back to 1 and a valid change are both silent, so the message expected next can come
  // from nothing but the refused number.
  EXPECT_TRUE(log->Lines().empty());

  // ChangeNumber treats a number beyond the list differently from Init: it logs and keeps the 7
  // already shown, where Init falls back to 1.
  pipsy->ChangeNumber(11);
  EXPECT_TRUE(log->Contains("[PipsySprite] talloId is larger than 10. Talo=11"));
  EXPECT_EQ(pipsy->TalloId(), 7);
  EXPECT_EQ(ShownNumeral(*badge), "art/badge/num_7.svg");

  // Number 0 hides the badge, and a later Init with a valid number must bring it back.
  pipsy->Init(0, true);
  EXPECT_FALSE(badge->ActiveSelf());
  pipsy->Init(3, false);
  EXPECT_TRUE(badge->ActiveSelf());
  EXPECT_EQ(ShownNumeral(*badge), "art/badge/num_3.svg");
}

TEST_F(TalloDressing, ShadowSpansTheCubeColumnsAndColliderTheGrid) {
  // Four columns, seven rows; cubes in columns 1 to 3.
  const Grid grid = {{"...", "...", "NNN", "..."}, {"...", "F03", "F03", "F03"},
                     {"...", "...", "C03", "..."}, {"...", "...", "C03", "..."},
                     {"...", "...", "C03", "..."}, {"...", "...", "C03", "..."},
                     {"...", "...", "]-[", "..."}};
  // The grid is the third entry because the test makes Tallo 3.
  WriteShapes({{}, {}, {{grid}}});
  struct Case {
    float scale;
    glm::vec3 position;
  };
  // The second case moves and shrinks the Tallo, which tells local values from world values; at
  // scale 1 and the origin they would look alike.
  for (const Case& c : {Case{1.0f, {0, 0, 0}}, Case{0.5f, {10, 2, 3}}}) {
    const std::string what = "scale " + std::to_string(c.scale);
    Tallo* tallo = MakeTallo(3);
    tallo->GetTransform().SetPosition(c.position);
    tallo->Init(c.scale);
    const engine::Bounds& bounds = tallo->BlockBounds();
    EXPECT_GT(bounds.size.x, 0.0f) << what;

    engine::Transform& shadow = tallo->Shadow()->GetTransform();
    EXPECT_EQ(shadow.Parent(), &tallo->GetTransform()) << what;
    ExpectVec(shadow.LocalScale(), {3 * c.scale, 1, 1}, what);
    // The shadow is a child of the scaled Tallo, so the scale counts twice in the world: at 0.5
    // the local width is 3 * 0.5 = 1.5 and the world width 0.75.
    EXPECT_NEAR(shadow.LossyScale().x, 3 * c.scale * c.scale, 1e-5f) << what;
    // The shadow is centred on the blocks in x, but takes y and z from the Tallo and lies 0.05
    // below it.
    ExpectVec(shadow.Position(), {bounds.center.x, c.position.y - 0.05f, c.position.z}, what);

    engine::Transform* holder = tallo->GetTransform().Find(Tallo::COLLIDER_HOLDER_NAME);
    ASSERT_NE(holder, nullptr) << what;
    auto* collider = holder->GetGameObject().GetComponent<engine::BoxCollider>();
    ASSERT_NE(collider, nullptr) << what;
    // The grid is 4 by 7 and the box 3 by 6, one less each way. The size is the same at both
    // scales, so it is in local units; its centre at half the height puts the bottom at the
    // holder.
    ExpectVec(collider->Size, {3, 6, 1}, what);
    ExpectVec(collider->Center, {0, 3, 0}, what);
    ExpectVec(holder->Position(), {bounds.center.x, c.position.y, c.position.z}, what);
    // Removed at once, so the next case starts without the first Tallo.
    world.DestroyImmediate(&tallo->GetGameObject());
  }
}

TEST_F(TalloDressing, BoundsEncloseEnabledRenderersOnly) {
  engine::GameObject* top = world.CreateObject("Root");
  engine::GameObject* a = world.CreateObject("A", &top->GetTransform());
  engine::GameObject* b = world.CreateObject("B", &top->GetTransform());
  a->AddComponent<engine::MeshRenderer>()->SetMesh(engine::Mesh::BuiltIn("Cube"));
  b->AddComponent<engine::MeshRenderer>()->SetMesh(engine::Mesh::BuiltIn("Cube"));
  a->GetTransform().SetPosition({-2, 0, 0});
  b->GetTransform().SetPosition({3, 1, 0});
  engine::Bounds box = Tallo::GetBounds(*top);
  // The cubes are one unit wide, so the centres at x = -2 and x = 3 give edges at -2.5 and 3.5,
  // and the one at y = 1 reaches up to 1.5.
  ExpectVec(box.Min(), {-2.5f, -0.5f, -0.5f}, "min");
  ExpectVec(box.Max(), {3.5f, 1.5f, 0.5f}, "max");

  b->SetActive(false);
  ExpectVec(Tallo::GetBounds(*top).Max(), {-1.5f, 0.5f, 0.5f}, "inactive left out");
  a->GetComponent<engine::MeshRenderer>()->SetEnabled(false);
  // With one object inactive and the other's renderer disabled nothing is left to enclose, and the
  // result is a default Bounds.
  EXPECT_EQ(Tallo::GetBounds(*top), engine::Bounds());
}

TEST_F(TalloDressing, BodyRenderersLoseShadowsAndProbes) {
  WriteShapes({{}, {}, {}});
  Tallo* tallo = MakeTallo(3);
  tallo->Init(1.0f);
  const auto renderers = tallo->Body()->GetComponentsInChildren<engine::Renderer>(true);
  // An empty list would let the loop below pass without checking anything.
  ASSERT_FALSE(renderers.empty());
  for (const engine::Renderer* r : renderers) {
    EXPECT_EQ(r->CastShadows, engine::ShadowCasting::Off);
    EXPECT_FALSE(r->ReceiveShadows);
    EXPECT_EQ(r->LightProbes, engine::ProbeUsage::Off);
    EXPECT_EQ(r->ReflectionProbes, engine::ProbeUsage::Off);
  }
  // The routine then waits half a second and ends; the Tallo lives on.
  for (int i = 0; i < 40; ++i) world.Step(1.0f / 60);
  EXPECT_TRUE(tallo->IsCreated());
}

}  // namespace
