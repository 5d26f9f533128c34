// The body-part registry and the standalone helpers: face lookup, the once-per-instance
// copy into statics, arms pinned by BodyLimbsOffset, ghost outline sprites and the
// Eight's limb records.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "character/body_data.h"
#include "character/body_limbs_offset.h"
#include "character/body_part_helper.h"
#include "character/eight_body.h"
#include "character/ghost_sprite_helper.h"
#include "engine/log.h"
#include "engine/scene_io.h"
#include "engine/world.h"

namespace {

using engine::GameObject;
using nlohmann::json;
using HeadSize = BodyData::HEAD_SIZE;

// Runs the component's own Fields in Read mode. The json is taken by value, so the caller's object
// is not touched.
void ReadFields(engine::Component& component, json fields) {
  engine::FieldIO io(engine::FieldIO::Mode::Read, fields, nullptr);
  component.Fields(io);
}

// A helper whose fields are read before it is created, as a scene does.
BodyPartHelper* AddHelper(engine::World& world, const json& fields) {
  GameObject* go = world.CreateObject("Body Parts");
  // Kept inactive while the component is added and its fields are read. The helper copies its
  // fields into the statics once, when it is created, so on an active object it would copy the
  // defaults instead.
  go->SetActive(false);
  auto* helper = go->AddComponent<BodyPartHelper>();
  ReadFields(*helper, fields);
  // Activation creates the helper and so triggers the copy; the statics hold the new values when
  // this function returns.
  go->SetActive(true);
  return helper;
}

// ---- BodyPartHelper ---------------------------------------------------------

class TalloHelpersBodyPartHelperTest : public ::testing::Test {
 protected:
  // A helper with nothing set puts every static back to its default.
  void TearDown() override { AddHelper(world, {}); }

  engine::World world;
};

TEST_F(TalloHelpersBodyPartHelperTest, GetFacePicksBySizeForTallosOneToTen) {
  // The list for 1 has a single element and the one for 5 is not set, which the last two cases
  // need.
  AddHelper(world, {{"faces01", {"f/1s"}},
                    {"faces03", {"f/3s", "f/3m", "f/3l"}},
                    {"faces10", {"f/10s", "f/10m", "f/10l"}}});
  struct Case {
    int talloId;
    HeadSize size;
    std::string face;   // empty: none
    std::string error;  // the error line, if any
  };
  // The size acts as an index, with Small 0, Medium 1 and Large 2. Ids outside 1 to 10 get one
  // message, while a valid id whose list is too short gets another that names the missing index:
  // Medium for Tallo 1 asks for element 1 of a one-element list.
  const Case cases[] = {
      {3, HeadSize::Medium, "f/3m", ""},
      {3, HeadSize::Small, "f/3s", ""},
      {10, HeadSize::Large, "f/10l", ""},
      {11, HeadSize::Small, "", "Did not find a face, talloId=11"},
      {0, HeadSize::Large, "", "Did not find a face, talloId=0"},
      {-2, HeadSize::Large, "", "Did not find a face, talloId=-2"},
      {1, HeadSize::Medium, "",
       "[BodyPartHelper] GetFace: the faces of talloId=1 have no element 1."},
      {5, HeadSize::Small, "",
       "[BodyPartHelper] GetFace: the faces of talloId=5 have no element 0."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.talloId);
    engine::ScopedLogCapture log;
    // A failed lookup still returns a value, whose path is empty.
    EXPECT_EQ(BodyPartHelper::GetFace(c.talloId, c.size).path, c.face);
    if (c.error.empty()) {
      EXPECT_TRUE(log->Lines().empty());
    } else {
      // The count must be right before the first line is read.
      ASSERT_EQ(log->Lines().size(), 1u);
      EXPECT_EQ(log->Lines()[0].level, engine::LogLevel::Error);
      EXPECT_EQ(log->Lines()[0].text, c.error);
    }
  }
}

TEST_F(TalloHelpersBodyPartHelperTest, EachInstanceCopiesItsFieldsOnce) {
  BodyPartHelper* first = AddHelper(
      world, {{"hipsPath", "rig/hips"}, {"bodyYOffset", 0.25}, {"legUpLeftPath", "rig/up"}});
  EXPECT_EQ(BodyPartHelper::HIPS_PATH, "rig/hips");
  EXPECT_FLOAT_EQ(BodyPartHelper::BODY_Y_OFFSET, 0.25f);

  // Changes the field on the living helper, so a second copy during the toggles below would bring
  // "changed" into the static.
  ReadFields(*first, {{"hipsPath", "changed"}});
  // Both ways of being enabled again are tried, first the component and then its object.
  first->SetEnabled(false);
  first->SetEnabled(true);
  first->GetGameObject().SetActive(false);
  first->GetGameObject().SetActive(true);
  EXPECT_EQ(BodyPartHelper::HIPS_PATH, "rig/hips") << "enabled again: no second copy";

  AddHelper(world, {{"hipsPath", "second/hips"}});
  EXPECT_EQ(BodyPartHelper::HIPS_PATH, "second/hips") << "a new instance copies its own";
  // The second helper sets no offset, and its default of 0 replaces the 0.25 of the first.
  // TearDown depends on this to reset the statics.
  EXPECT_FLOAT_EQ(BodyPartHelper::BODY_Y_OFFSET, 0.0f);
}

// ---- BodyLimbsOffset --------------------------------------------------------

TEST(TalloHelpersBodyLimbsOffsetTest, WithoutArmsItSwitchesOffOnItsFirstFrameOnce) {
  engine::ScopedLogCapture log;
  engine::World world;
  auto* limbs = world.CreateObject("Body")->AddComponent<BodyLimbsOffset>();
  // Five frames, yet one message: the component turns itself off on the first and is not run on
  // the others.
  for (int i = 0; i < 5; ++i) world.Step(1.0f / 60);
  EXPECT_FALSE(limbs->Enabled());
  EXPECT_EQ(log->Count("Body Limbs Offsets NOT set."), 1u);
  EXPECT_EQ(log->CountLevel(engine::LogLevel::Info), 1u);
}

// Arm and spine hang below the hips, while the cube stands apart from the body. Moving the cube
// therefore does not move the arm by itself; that takes a repin by BodyLimbsOffset.
class TalloHelpersBodyLimbsOffsetArmTest : public ::testing::Test {
 protected:
  void SetUp() override {
    limbs = world.CreateObject("Body")->AddComponent<BodyLimbsOffset>();
    hip = &world.CreateObject("hips", &limbs->GetTransform())->GetTransform();
    arm = &world.CreateObject("arm", hip)->GetTransform();
    spine = &world.CreateObject("spine", hip)->GetTransform();
    cube = &world.CreateObject("Cube")->GetTransform();
    hip->SetPosition({0, 1, 0});
    cube->SetPosition({3, 2, 0});
    // Starts away from zero so that the zeroing of spines can be seen.
    spine->SetLocalPosition({0, 0.5f, 0});
  }

  engine::World world;
  BodyLimbsOffset* limbs = nullptr;
  engine::Transform* hip = nullptr;
  engine::Transform* arm = nullptr;
  engine::Transform* spine = nullptr;
  engine::Transform* cube = nullptr;
};

TEST_F(TalloHelpersBodyLimbsOffsetArmTest, AddArmPinsAtOnceAndRepinsOnlyWhenTheLimbMoved) {
  // The arm goes to the cube's position plus the offset: (3 + 0.5, 2 - 0.25) = (3.5, 1.75),
  // without waiting for a frame.
  limbs->AddArm(arm, cube, hip, {0.5f, -0.25f});
  EXPECT_EQ(arm->Position(), glm::vec3(3.5f, 1.75f, 0)) << "pinned by AddArm";
  // Neither list may be used before it has been set up. Adding an arm sets up both, and the legs
  // list is then empty.
  ASSERT_TRUE(limbs->itemArms && limbs->itemLegs);
  EXPECT_TRUE(limbs->itemLegs->empty());

  // The cube moves, but what triggers a repin is a change of the arm itself, so the arm stays
  // behind for now.
  cube->SetPosition({5, 2, 0});
  world.Step(1.0f / 60);
  EXPECT_EQ(arm->Position(), glm::vec3(3.5f, 1.75f, 0)) << "the limb did not move: no repin";
  EXPECT_TRUE(limbs->Enabled());

  // The nudge makes the next frame repin. The arm lands at 5 + 0.5 = 5.5, and its height is 1.75
  // again, so nothing of the 0.1 remains.
  arm->SetLocalPosition(arm->LocalPosition() + glm::vec3(0, 0.1f, 0));  // as an animation would
  world.Step(1.0f / 60);
  EXPECT_EQ(arm->Position(), glm::vec3(5.5f, 1.75f, 0));

  cube->SetPosition({6, 2, 0});
  // Passing true repins although the arm has not moved since the last pin.
  limbs->UpdateArmPositions(true);
  EXPECT_EQ(arm->Position(), glm::vec3(6.5f, 1.75f, 0)) << "forced";
}

TEST_F(TalloHelpersBodyLimbsOffsetArmTest, SpinesAreZeroedEveryFrameOnceArmsExist) {
  // Without arms the component switches itself off on its first frame, before it touches any
  // spine.
  limbs->AddSpines({spine});
  world.Step(1.0f / 60);
  EXPECT_FALSE(limbs->Enabled()) << "spines alone are no arms";
  EXPECT_EQ(spine->LocalPosition(), glm::vec3(0, 0.5f, 0));

  // Needed because the frame above turned the component off; adding an arm comes after that.
  limbs->SetEnabled(true);
  limbs->AddArm(arm, cube, hip, {0, 0});
  world.Step(1.0f / 60);
  EXPECT_EQ(spine->LocalPosition(), glm::vec3(0));
  EXPECT_EQ(arm->Position(), cube->Position());

  // Moving the arm afterwards would normally cause a repin. With the cube gone the arm must keep
  // the position it was given.
  world.DestroyImmediate(&cube->GetGameObject());
  arm->SetLocalPosition({9, 9, 9});
  world.Step(1.0f / 60);
  EXPECT_EQ(arm->LocalPosition(), glm::vec3(9, 9, 9)) << "a destroyed cube pins nothing";
}

// ---- GhostSpriteHelper ------------------------------------------------------

TEST(TalloHelpersGhostSpriteTest, SpriteNamesTheSidesWithoutNeighbours) {
  engine::World world;
  auto* ghost = world.CreateObject("Ghost")->AddComponent<GhostSpriteHelper>();
  json sprites;
  // Each of the sixteen sprite fields, one per combination of four sides, gets its own name as its
  // value, so the returned path tells which field was chosen.
  for (const char* name : {"squareTBLR", "squareNone", "squareTBL", "squareTBR", "squareTRL",
                           "squareBRL", "squareTR", "squareTL", "squareBR", "squareBL", "squareTB",
                           "squareRL", "squareT", "squareB", "squareR", "squareL"}) {
    sprites[name] = name;
  }
  ReadFields(*ghost, sprites);

  struct Case {
    std::vector<std::string> grid;  // '#' filled; the cell looked at is (row, col)
    int row, col;
    const char* sprite;
  };
  // The letters T, B, R and L name the open sides, and row 0 is the top. In "##" over "#." the
  // cell (0, 0) has neighbours to the right and below, which leaves top and left open: squareTL.
  const Case cases[] = {
      {{"##", ".."}, 0, 0, "squareTBL"},  // top-left corner, right neighbour only
      {{"##", "#."}, 0, 0, "squareTL"},   // right and lower neighbours
      {{"#.", ".."}, 0, 0, "squareTBLR"},       {{"###", "###", "###"}, 1, 1, "squareNone"},
      {{".##", "..."}, 0, 2, "squareTBR"},  // only left
      {{"#", "#"}, 0, 0, "squareTRL"},      // only below
      {{"#", "#"}, 1, 0, "squareBRL"},      // only above
      {{"#", "#", "#"}, 1, 0, "squareRL"},      {{"###"}, 0, 1, "squareTB"},
      {{".#.", "##.", ".#."}, 1, 1, "squareR"}, {{".#.", ".##", ".#."}, 1, 1, "squareL"},
      {{".#.", "###"}, 1, 1, "squareB"},        {{"###", ".#."}, 0, 1, "squareT"},
      {{"#.", "##"}, 1, 0, "squareBL"},  // above and right
      {{".#", "##"}, 1, 1, "squareBR"},  // above and left
      {{"##", ".#"}, 0, 1, "squareTR"},  // below and left
  };
  for (const Case& c : cases) {
    std::vector<std::vector<bool>> data;
    for (const std::string& line : c.grid) {
      data.emplace_back();
      for (char ch : line) data.back().push_back(ch == '#');
    }
    const int rows = static_cast<int>(data.size());
    const int cols = static_cast<int>(data[0].size());
    EXPECT_EQ(ghost->GetSprite(data, c.row, c.col, rows, cols).path, c.sprite)
        << c.grid[0] << " cell " << c.row << "," << c.col;
  }

  // Sizes that disagree with the data: cells outside either are no neighbours.
  const std::vector<std::vector<bool>> ragged{{true, true}, {true}};
  // Row 1 holds a single cell although two columns are claimed, so the right side counts as open;
  // just the cell above is filled, which gives squareBRL.
  EXPECT_EQ(ghost->GetSprite(ragged, 1, 0, 2, 2).path, "squareBRL");
  // The data has filled cells to the right and below, but they lie outside the stated size of 1 by
  // 1 and are ignored.
  EXPECT_EQ(ghost->GetSprite(ragged, 0, 0, 1, 1).path, "squareTBLR");
  // Data without any rows must not be indexed, whatever size is claimed.
  EXPECT_EQ(ghost->GetSprite({}, 0, 0, 3, 3).path, "squareTBLR");
}

// ---- EightBody --------------------------------------------------------------

TEST(TalloHelpersEightBodyTest, LimbRecordsBindInTheTemplateAndFollowAClone) {
  engine::ScopedLogCapture log;
  engine::World world;
  // The paths begin with the name of the loaded object itself, as in a scene file.
  const json limb = {{"Mesh", "Eight/LegMeshL"}, {"Bone", "Eight/hips/LegL"}};
  json eight = {
      {"name", "Eight"},
      {"components",
       {{{"type", "EightBody"},
         {"LegsLefts", {limb}},
         {"ArmsRights",
          {{{"Mesh", "Eight/ArmMesh1"}, {"Bone", "Eight/hips/spine01"}},
           {{"Mesh", "Eight/ArmMesh3"}, {"Bone", "Eight/hips/spine03"}}}},
         {"Spines", {"Eight/hips/spine01", "Eight/hips/spine03"}}}}},
      {"children",
       {{{"name", "LegMeshL"}},
        {{"name", "ArmMesh1"}},
        {{"name", "ArmMesh3"}},
        {{"name", "hips"},
         {"children", {{{"name", "LegL"}}, {{"name", "spine01"}}, {{"name", "spine03"}}}}}}}};
  auto loaded = engine::SceneIO::LoadSceneJson(world, {{"objects", {eight}}}, "eight");
  ASSERT_EQ(loaded.errors, 0);
  GameObject* original = loaded.roots.at(0);
  // Cloned after loading, when the original's records are already bound to its own objects.
  GameObject* clone = engine::SceneIO::Clone(world, *original);

  // Expected objects are looked up below the body being checked. A clone whose records still
  // pointed into the original would therefore fail.
  for (GameObject* body : {original, clone}) {
    const EightBody* data = body->GetComponent<EightBody>();
    ASSERT_NE(data, nullptr);
    const engine::Transform& root = body->GetTransform();
    ASSERT_EQ(data->LegsLefts.size(), 1u);
    EXPECT_EQ(data->LegsLefts[0].Bone.Get(), &root.Find("hips/LegL")->GetGameObject());
    EXPECT_EQ(data->LegsLefts[0].Mesh.Get(), &root.Find("LegMeshL")->GetGameObject());
    // This list is absent from the json and must come out empty, not filled from the left legs.
    EXPECT_TRUE(data->LegsRights.empty());
    ASSERT_EQ(data->ArmsRights.size(), 2u);
    // Reads the second record, which also shows that the order of the json list is kept.
    EXPECT_EQ(data->ArmsRights[1].Bone.Get(), &root.Find("hips/spine03")->GetGameObject());
    ASSERT_EQ(data->Spines.size(), 2u);
    // Spines refer to transforms, whereas the limb records refer to game objects.
    EXPECT_EQ(data->Spines[0].Get(), root.Find("hips/spine01"));
  }
  EXPECT_EQ(log->CountLevel(engine::LogLevel::Error), 0u);
}

}  // namespace
