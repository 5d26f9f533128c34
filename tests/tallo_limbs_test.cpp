/*
 * Checks where a Tallo's arms and legs are pinned for given shape grids. A test writes its grids
 * with WriteShapes, builds a Tallo with MakeTallo and then calls Init, in that order, because the
 * shapes are read from the file just written. LimbOffsets then lists left arm, right arm, left leg
 * and right leg, unless an arm's cube can't be found. Tallos of one test share the fixture's
 * world, so one is destroyed before the next is built.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "character/tallo.h"
#include "character/tallo_cube.h"
#include "engine/log.h"
#include "tests/tallo_test_support.h"

namespace {

using Quillon::Tallo::LimbOffset;
using Quillon::Tallo::Tallo;
using Quillon::Tallo::TalloCube;
using tallo_test::FixtureShape;
using tallo_test::Grid;

using TalloLimbs = tallo_test::TalloFixture;

using tallo_test::ExpectVec;

// Column and row of the cube a limb is pinned to; (-1, -1) for none.
glm::ivec2 CellOf(const LimbOffset& limb) {
  const TalloCube* cube = limb.Cube.Get();
  return cube ? glm::ivec2(cube->Data().Col(), cube->Data().Row()) : glm::ivec2(-1);
}

// Five columns; arms beside the middle row of three cubes; legs under columns 1 and 2.
const Grid ARMS_GRID = {{"...", "NNN", "...", "...", "..."},
                        {"...", "F01", "F01", "...", "..."},
                        {"<<<", "C01", "C01", "C01", ">>>"},
                        {"...", "[__", "__]", "...", "..."}};
// The 9 is a leg's y value and must have no effect: both legs are expected at -0.5.
const nlohmann::json OFFSETS = {
    {"Arm_L", {0.1, 0.2}}, {"Arm_R", {0.3, 0.4}}, {"Leg_L", {0.05, 9}}, {"Leg_R", {0.07, 9}}};

TEST_F(TalloLimbs, TextFormNamesLimbOffsetAndCubeAndReadsEmptyForWhatIsGone) {
  WriteShapes({{{ARMS_GRID, OFFSETS}}});
  Tallo* tallo = MakeTallo(1);
  tallo->Init(1.0f);
  LimbOffset limb = tallo->LimbOffsets().at(0);
  // `limb` is a copy, so neither this nor the resets below touch the Tallo itself.
  limb.Offset = {0.5f, -0.25f, 0.0f};
  const std::string limbName = limb.Limb.Get()->GetGameObject().Name();
  const std::string cubeName = limb.Cube.Get()->Name();
  EXPECT_EQ(limb.ToString(), "[LimbOffset] Limb=" + limbName + " (Transform), Offset=(0.5000, " +
                                 "-0.2500, 0.0000), Cube=" + cubeName +
                                 " (TalloCube), IsDirty=true");
  limb.Limb.Reset();
  limb.Cube.Reset();
  limb.IsDirty = false;
  EXPECT_EQ(limb.ToString(),
            "[LimbOffset] Limb=, Offset=(0.5000, -0.2500, 0.0000), Cube=, IsDirty=false");
}

TEST_F(TalloLimbs, ArmsAndLegsArePinnedBesideAndUnderTheirMarkers) {
  struct Case {
    int talloNum;
    float scale;
    float lift;
  };
  WriteShapes({{{ARMS_GRID, OFFSETS}}, {{ARMS_GRID, OFFSETS}}});
  for (const Case& c : {Case{1, 1.0f, 0.0f}, Case{2, 1.0f, 0.3f}, Case{2, 0.5f, 0.3f}}) {
    const std::string what =
        "Tallo " + std::to_string(c.talloNum) + " at " + std::to_string(c.scale);
    engine::ScopedLogCapture log;
    Tallo* tallo = MakeTallo(c.talloNum);
    tallo->Init(c.scale);
    EXPECT_EQ(log->CountLevel(engine::LogLevel::Error), 0u) << what;
    const std::vector<LimbOffset>& limbs = tallo->LimbOffsets();
    ASSERT_EQ(limbs.size(), 4u) << what;
    const glm::vec3 s(c.scale, c.scale, 1);
    EXPECT_EQ(CellOf(limbs[0]), glm::ivec2(3, 2)) << what;
    // The file's offset, half a cube outward and the lift are added before scaling. In the third
    // case the left arm gets x = (0.1 + 0.5) * 0.5 = 0.3 and y = (0.2 + 0.3) * 0.5 = 0.25.
    ExpectVec(limbs[0].Offset, glm::vec3(0.1f + 0.5f, 0.2f + c.lift, 0) * s, what + " left arm");
    EXPECT_EQ(CellOf(limbs[1]), glm::ivec2(1, 2)) << what;
    ExpectVec(limbs[1].Offset, glm::vec3(0.3f - 0.5f, 0.4f + c.lift, 0) * s, what + " right arm");
    EXPECT_EQ(CellOf(limbs[2]), glm::ivec2(1, 2)) << what;
    // Legs get no lift. The file's x is added on the left and subtracted on the right, giving -0.3
    // and 0.28 at scale 1, so positive values draw the legs together.
    ExpectVec(limbs[2].Offset, glm::vec3(-0.35f + 0.05f, -0.5f, 0) * s, what + " left leg");
    EXPECT_EQ(CellOf(limbs[3]), glm::ivec2(2, 2)) << what;
    ExpectVec(limbs[3].Offset, glm::vec3(0.35f - 0.07f, -0.5f, 0) * s, what + " right leg");
    for (const LimbOffset& limb : limbs) EXPECT_TRUE(limb.Limb) << what << " has its bone";

    // After a frame the block follows the hip and every limb sits on its cube.
    world.Step(1.0f / 60);
    for (const LimbOffset& limb : limbs) {
      ExpectVec(limb.Limb->Position(), limb.Cube->GetTransform().Position() + limb.Offset, what);
    }
    world.DestroyImmediate(&tallo->GetGameObject());
  }
}

TEST_F(TalloLimbs, MissingMarkersLeaveLimbsUnpinnedAndMissingCubesAreReported) {
  const Grid noArms = {{"NNN", "..."}, {"F01", "..."}, {"]-[", "..."}};
  const Grid oneRow = {{"F01", "NNN"}};
  const Grid armBesideNothing = {
      {"NNN", "...", "..."}, {"F01", "...", ">>>"}, {"]-[", "...", "..."}};
  WriteShapes({{{noArms}, {oneRow}, {armBesideNothing}}});

  Tallo* tallo = MakeTallo(1);
  tallo->Init(1.0f);
  ASSERT_EQ(tallo->LimbOffsets().size(), 4u);
  EXPECT_FALSE(tallo->LimbOffsets()[0].Cube);
  EXPECT_FALSE(tallo->LimbOffsets()[1].Cube);
  // The joined marker puts the left leg at +0.2 and the right at -0.2, the opposite sides from
  // separate markers.
  ExpectVec(tallo->LimbOffsets()[2].Offset, {0.2f, -0.5f, 0}, "joined legs");
  ExpectVec(tallo->LimbOffsets()[3].Offset, {-0.2f, -0.5f, 0}, "joined legs");
  world.DestroyImmediate(&tallo->GetGameObject());

  // A single row leaves the legs without a cube, yet their offset is still worked out.
  Tallo* flat = MakeTallo(1, 1);
  flat->Init(1.0f);
  ASSERT_EQ(flat->LimbOffsets().size(), 4u);
  EXPECT_FALSE(flat->LimbOffsets()[2].Cube);
  ExpectVec(flat->LimbOffsets()[2].Offset, {-0.35f, -0.5f, 0}, "one row");
  world.DestroyImmediate(&flat->GetGameObject());

  engine::ScopedLogCapture log;
  Tallo* lost = MakeTallo(1, 2);
  lost->Init(1.0f);
  // The arm marker in row 1 needs a cube in column 1, which is empty. Key 4 matches row 1 * 3
  // columns + column 1.
  EXPECT_TRUE(log->Contains("Can not find the arm. CubeDict does not contain key: 4"));
  // Both arms are left out here, so indices 0 and 1 no longer mean arms.
  EXPECT_EQ(lost->LimbOffsets().size(), 2u) << "only the legs";
}

TEST_F(TalloLimbs, ChangeShapeLiftsTheBodyForAMoment) {
  const Grid a = {{"NNN"}, {"F02"}, {"C02"}, {"]-["}};
  const Grid b = {{"NNN", "NNN"}, {"F02", "F02"}, {"[__", "__]"}};
  WriteShapes({{}, {{a}, {b}}});
  Tallo* tallo = MakeTallo(2);
  tallo->Init(1.0f);
  tallo->ChangeShape();
  EXPECT_NEAR(tallo->Body()->GetTransform().Position().y, 1000.0f, 1e-3f);
  // Six frames are 0.1 s, by which time the body must be back down from 1000.
  for (int i = 0; i < 6; ++i) world.Step(1.0f / 60);
  EXPECT_NEAR(tallo->Body()->GetTransform().Position().y, 0.0f, 1e-3f);
}

}  // namespace
