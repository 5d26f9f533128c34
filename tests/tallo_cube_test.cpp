/*
 * Checks how a cube built from the real template colours itself, lights up, draws block edges,
 * shows its overlay sprite and records its grid cell. The fixture turns rows of cell texts into a
 * shape, instantiates the prefab in its own world and runs Init on one cell. The tests then read
 * the result back through the cube's components and named child objects. Most tests walk a table
 * of cases, and messages are checked through a log capture that has to exist before the cube is
 * initialised.
 */
#include "character/tallo_cube.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "character/cube_ten_edges.h"
#include "character/tallo_globals.h"
#include "engine/log.h"
#include "engine/render/renderer.h"
#include "engine/render/sprite_renderer.h"
#include "engine/scene_io.h"
#include "engine/world.h"

namespace {

using engine::Color;
using Quillon::Tallo::CubeTenEdges;
using Quillon::Tallo::TalloCube;
using Quillon::Tallo::TalloGlobals;
using Quillon::Tallo::TalloShapeData;

constexpr const char* CUBE_PREFAB = "prefabs/tallo/cube.json";

// Compares channel by channel within 1e-5, because the colours are floats. The label names the
// table case, which a failure inside a loop would not otherwise show.
void ExpectColor(const Color& actual, const Color& expected, const std::string& what) {
  EXPECT_NEAR(actual.r, expected.r, 1e-5f) << what;
  EXPECT_NEAR(actual.g, expected.g, 1e-5f) << what;
  EXPECT_NEAR(actual.b, expected.b, 1e-5f) << what;
  EXPECT_NEAR(actual.a, expected.a, 1e-5f) << what;
}

// Clones the real cube template and initialises it on one cell of a small grid.
class TalloCubeTest : public ::testing::Test {
 protected:
  // Callers give the column first, as Cell does, while Init takes row before column, so swapping
  // either pair picks another cell. The text must hold at least one character, since substr(1)
  // throws on an empty string. "F093" reaches Init both whole and as "093".
  TalloCube* MakeCube(int talloNum, const std::vector<std::vector<std::string>>& rows, int col,
                      int row, int cubeIndex = 0) {
    // The shape is a local that ends with this call, so whatever a cube needs from it later must
    // be copied during Init.
    const TalloShapeData shape = TalloShapeData::FromRows(talloNum, rows);
    engine::GameObject* go = engine::SceneIO::Instantiate(world, CUBE_PREFAB);
    // ASSERT macros cannot be used in a function that returns a value, so a failed load is
    // recorded here and null is returned for the caller to test.
    EXPECT_NE(go, nullptr);
    if (!go) return nullptr;
    auto* cube = go->AddComponent<TalloCube>();
    const std::string& raw = shape.Cell(col, row);
    cube->Init(talloNum, raw, raw.substr(1), cubeIndex, shape, row, col, dice, paint);
    return cube;
  }
  // Reads the colour from the material the renderer currently uses, so the same helper sees the
  // plain, lit and reset states.
  static Color BodyColor(const TalloCube& cube) {
    return cube.GetGameObject().GetComponent<engine::Renderer>()->SharedMaterial()->GetColor();
  }
  // The result of Find is dereferenced unchecked, so the path must name a child that the prefab
  // really has.
  static engine::GameObject& Child(const TalloCube& cube, const char* path) {
    return cube.GetTransform().Find(path)->GetGameObject();
  }

  engine::World world;
  std::vector<engine::AssetRef> dice{{"art/props/dice.svg"}};
  // The order matters: the overlay test expects particular cube indices to pick particular entries
  // of this list.
  std::vector<engine::AssetRef> paint{{"art/props/paint_1.svg"}, {"art/props/paint_2.svg"},
                                      {"art/props/paint_3.svg"}, {"art/props/paint_4.svg"},
                                      {"art/props/paint_5.svg"}, {"art/props/paint_6.svg"},
                                      {"art/props/paint_7.svg"}};
};

// Each case goes through plain, lit and reset, so a reset that returned to some fixed colour
// instead of the cube's own would show up. The last three cells have no usable colour and must
// stay black even when lit.
TEST_F(TalloCubeTest, ColourCodesGiveBodyAndGlowColoursOrTheirMessages) {
  struct Case {
    int talloNum;
    const char* cell;
    Color body;
    Color glow;
    // Expected messages in the order they are logged; an empty list means that none may appear.
    std::vector<std::string> errors;
  };
  const std::string INDEX_ZERO =
      "[BlockCube3D] SetColour() colorIndex is 0. It needs to be at least 1.";
  const Case cases[] = {
      {7, "C07", {0.68257f, 0.40948f, 0.81132f}, {0.8382946f, 0.495283f, 1}, {}},
      {9, "F093", {0.4637772f, 0.4942151f, 0.509434f}, {0.5873531f, 0.6171679f, 0.6320754f}, {}},
      {10, "C10", {1, 1, 1}, {1, 0, 0}, {}},
      {20, "C20", TalloGlobals::GetColor(20, 0), TalloGlobals::GetColorGlow(20, 0), {}},
      {3, "B03", TalloGlobals::GetColor(3, 0), TalloGlobals::GetColorGlow(3, 0), {}},
      {1,
       "C00",
       Color::Black(),
       Color::Black(),
       {"[TalloCube] Cell Value is 00. It sould be a number. Tallo=1", INDEX_ZERO}},
      {1,
       "C11",
       Color::Black(),
       Color::Black(),
       {"[TalloCube] color not set because it could not find a value.", INDEX_ZERO}},
      {1, "C30", Color::Black(), Color::Black(), {INDEX_ZERO}},
  };
  for (const Case& c : cases) {
    // A fresh capture per case, opened before the cube is made, records what Init logs and keeps
    // messages of earlier cases out.
    engine::ScopedLogCapture log;
    TalloCube* cube = MakeCube(c.talloNum, {{c.cell}}, 0, 0);
    ASSERT_NE(cube, nullptr);
    ExpectColor(BodyColor(*cube), c.body, c.cell);
    std::vector<std::string> errors;
    for (const auto& line : log->Lines()) {
      // The colour tables' own fallback messages follow ours; only ours are checked here.
      if (line.text.rfind("[Globals", 0) != 0) errors.push_back(line.text);
    }
    EXPECT_EQ(errors, c.errors) << c.cell;

    cube->Glow(3, 12, true);
    ExpectColor(BodyColor(*cube), c.glow, std::string(c.cell) + " lit");
    EXPECT_TRUE(Child(*cube, "Glow").ActiveSelf());
    cube->ResetGlow();
    ExpectColor(BodyColor(*cube), c.body, std::string(c.cell) + " reset");
    EXPECT_FALSE(Child(*cube, "Glow").ActiveSelf());
  }
}

// Both cubes come from one template, so lighting a and finding b still plain proves that they do
// not recolour a shared material. The two Glow calls differ in all three arguments yet must give
// the same colour.
TEST_F(TalloCubeTest, EveryCubeOwnsItsMaterialAndGlowLooksTheSameForAnyArguments) {
  TalloCube* a = MakeCube(4, {{"C04", "C04"}}, 0, 0);
  TalloCube* b = MakeCube(4, {{"C04", "C04"}}, 1, 0);
  ASSERT_TRUE(a && b);
  a->Glow(0, 1, false);
  ExpectColor(BodyColor(*a), TalloGlobals::GetColorGlow(4, 0), "lit cube");
  ExpectColor(BodyColor(*b), TalloGlobals::GetColor(4, 0), "neighbour stays plain");
  b->Glow(3, 12, true);
  ExpectColor(BodyColor(*b), BodyColor(*a), "same look");
  // The glow's parts are all switched on, so showing the holder shows them all.
  for (auto* part : a->GetTransform().Find("Glow")->Children()) {
    EXPECT_TRUE(part->GetGameObject().ActiveInHierarchy());
  }
  // A reset without a glow changes nothing visible.
  TalloCube* c = MakeCube(4, {{"C04"}}, 0, 0);
  c->ResetGlow();
  ExpectColor(BodyColor(*c), TalloGlobals::GetColor(4, 0), "reset only");
  EXPECT_FALSE(Child(*c, "Glow").ActiveInHierarchy());
  // Every count lights and resets the cubes: they keep recolouring the one copy they
  // made, whose name does not grow.
  auto* renderer = a->GetGameObject().GetComponent<engine::Renderer>();
  // Taken after the first glow, so this is the cube's own copy already. The name is stored as a
  // separate string to have something to compare with once the rounds are over.
  const engine::MaterialPtr own = renderer->SharedMaterial();
  const std::string name = own->Name();
  for (int i = 0; i < 3; ++i) {
    a->Glow(0, 1, false);
    a->ResetGlow();
  }
  // A fresh copy made on each glow would change this pointer even though the colours still
  // matched.
  EXPECT_EQ(renderer->SharedMaterial(), own);
  EXPECT_EQ(own->Name(), name);
  ExpectColor(BodyColor(*a), TalloGlobals::GetColor(4, 0), "reset after glows");
}

// A ten shows an edge only where its block ends. In the twelve grid, cell (1, 0) has another ten
// to its left and below, so it shows up and right. Cell (1, 1) has a marker below and a two to its
// right, so it shows down and right.
TEST_F(TalloCubeTest, TenAndTwentyEdgesOutlineTheirBlock) {
  struct Case {
    int talloNum;
    std::vector<std::vector<std::string>> rows;
    int col, row;
    bool edgesShown;
    bool up, down, left, right;
    Color color;
  };
  // The edge colour follows the number of tens: a ten takes the colour of Tallo 1 and a twenty
  // that of Tallo 2.
  const Color ONE = TalloGlobals::GetColor(1, 1);
  const Color TWO = TalloGlobals::GetColor(2, 1);
  // A ten of four cubes beside a two, above a ground row of markers.
  const std::vector<std::vector<std::string>> twelve = {
      {"C10", "C10", "C02"}, {"C10", "C10", "C02"}, {"[__", "...", "__]"}};
  const std::vector<std::vector<std::string>> twenty = {{"C20", "C20"}, {"C20", "C20"}};
  const Case cases[] = {
      {12, twelve, 0, 0, true, true, false, true, false, ONE},
      {12, twelve, 1, 0, true, true, false, false, true, ONE},
      {12, twelve, 1, 1, true, false, true, false, true, ONE},
      // Twenties always show their sides, so they read as columns.
      {20, twenty, 0, 0, true, true, false, true, true, TWO},
      {20, twenty, 1, 1, true, false, true, true, true, TWO},
      // No edges below Ten, nor on a ones cube.
      {9, {{"C10", "C10"}}, 0, 0, false, false, false, false, false, ONE},
      {12, twelve, 2, 0, false, false, false, false, false, ONE},
  };
  for (const Case& c : cases) {
    TalloCube* cube = MakeCube(c.talloNum, c.rows, c.col, c.row);
    ASSERT_NE(cube, nullptr);
    const std::string what = "Tallo " + std::to_string(c.talloNum) + " cell (" +
                             std::to_string(c.col) + ", " + std::to_string(c.row) + ")";
    // The lookup has to find the edges on an inactive object too, because the cases without edges
    // still expect a component and then test that it is switched off.
    auto* edges = cube->GetGameObject().GetComponentInChildren<CubeTenEdges>(true);
    ASSERT_NE(edges, nullptr);
    EXPECT_EQ(edges->GetGameObject().ActiveSelf(), c.edgesShown) << what;
    // For hidden edges the side flags and the colour in the table are fillers and are not
    // compared.
    if (!c.edgesShown) continue;
    EXPECT_EQ(edges->up->ActiveSelf(), c.up) << what;
    EXPECT_EQ(edges->down->ActiveSelf(), c.down) << what;
    EXPECT_EQ(edges->left->ActiveSelf(), c.left) << what;
    EXPECT_EQ(edges->right->ActiveSelf(), c.right) << what;
    // The colour is read from the upper strip even where that strip is hidden, as for cell (1, 1),
    // so it must be set whether or not the strip shows.
    auto* strip = edges->up->GetComponent<engine::Renderer>();
    ExpectColor(strip->SharedMaterial()->GetColor(), c.color, what + " edge colour");
  }
}

// The dice overlay appears on a six at both indices tried. Paint needs Tallo 17, a ten cell and a
// matching index: index 4 gives paint_3 on "C10" but nothing on "C07", and index 3 gives nothing
// even on "C10".
TEST_F(TalloCubeTest, DiceOnSixAndPaintOnSeventeensTen) {
  struct Case {
    int talloNum;
    const char* cell;
    int cubeIndex;
    const char* sprite;  // nullptr: the overlay stays hidden
    float alpha;
  };
  const Case cases[] = {
      {6, "C06", 0, "art/props/dice.svg", 0.4f},
      {6, "C06", 5, "art/props/dice.svg", 0.4f},
      {17, "C10", 1, "art/props/paint_1.svg", 1},
      {17, "C10", 4, "art/props/paint_3.svg", 1},
      {17, "C10", 9, "art/props/paint_7.svg", 1},
      {17, "C10", 3, nullptr, 0},
      {17, "C07", 4, nullptr, 0},
      {5, "C05", 1, nullptr, 0},
  };
  for (const Case& c : cases) {
    TalloCube* cube = MakeCube(c.talloNum, {{c.cell}}, 0, 0, c.cubeIndex);
    ASSERT_NE(cube, nullptr);
    const std::string what =
        "Tallo " + std::to_string(c.talloNum) + " cube " + std::to_string(c.cubeIndex);
    engine::GameObject& overlay = Child(*cube, "Sprite - Six Dots");
    EXPECT_EQ(overlay.ActiveSelf(), c.sprite != nullptr) << what;
    // A hidden overlay has a null path in the table, which must not reach the comparison below.
    if (!c.sprite) continue;
    auto* sprite = overlay.GetComponent<engine::SpriteRenderer>();
    EXPECT_EQ(sprite->Sprite()->path, c.sprite) << what;
    EXPECT_FLOAT_EQ(sprite->GetColor().a, c.alpha) << what;
  }
}

// Row 1, column 2, two rows and three columns are all told apart by the checks within each pair,
// so exchanging row and column anywhere on the way fails.
TEST_F(TalloCubeTest, RecordsItsGridCellAndReportsAMissingTemplatePartByName) {
  TalloCube* cube = MakeCube(5, {{"...", "...", "..."}, {"C05", "C05", "F05"}}, 2, 1, 3);
  ASSERT_NE(cube, nullptr);
  EXPECT_EQ(cube->Data().Row(), 1);
  EXPECT_EQ(cube->Data().Col(), 2);
  EXPECT_EQ(cube->Data().TotalRows(), 2);
  EXPECT_EQ(cube->Data().TotalCols(), 3);
  EXPECT_EQ(cube->Data().Position(), glm::vec3(0.0f));
  EXPECT_EQ(cube->CellValue(), "F05");
  EXPECT_EQ(cube->CubeIndex(), 3);

  engine::ScopedLogCapture log;
  // This object is built by hand without the template's children. Its own SpriteRenderer does not
  // stand in for the missing overlay, whose message is still expected.
  engine::GameObject* bare = world.CreateObject("Bare");
  bare->AddComponent<engine::SpriteRenderer>();
  auto* broken = bare->AddComponent<TalloCube>();
  broken->Init(5, "C05", "05", 0, TalloShapeData::FromRows(5, {{"C05"}}), 0, 0, dice, paint);
  EXPECT_TRUE(log->Contains("[BlockCube3D] Could not find spriteRenderer.Bare"));
  EXPECT_TRUE(log->Contains("[BlockCube3D] Could not find CubeTenEdges.Bare"));
  EXPECT_TRUE(log->Contains(
      "[BlockCube3D] Could not find cubeGlow. Child should be named: 'Glow'. Gameobject=Bare"));
  // The cube carries on without them: glowing and resetting are safe.
  broken->Glow(1, 5, false);
  // Nothing is asserted after these calls; reaching the end of the test without a crash is the
  // check.
  broken->ResetGlow();
}

}  // namespace
