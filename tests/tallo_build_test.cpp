/*
 * Builds Tallos from small text grids and from the game's own shape file, and checks what Init
 * makes of them: cube order and place, centring, the choice of face and body, changes of shape,
 * and the reports on bad data. A shape file must be in place before a Tallo is made, and Init then
 * does the building. Parsed shape data is cached between builds, so tests that write the file by
 * hand or switch to a missing one reset that cache first. Loops that build many Tallos destroy
 * each one before making the next.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "character/blink.h"
#include "character/eye_movement.h"
#include "character/tallo.h"
#include "engine/audio/lipsync_player.h"
#include "media/tallo_lipsync_audio.h"
#include "character/tallo_cube.h"
#include "engine/log.h"
#include "engine/random.h"
#include "engine/render/camera.h"
#include "tests/tallo_test_support.h"

namespace {

using Quillon::Tallo::Tallo;
using Quillon::Tallo::TalloCube;
using tallo_test::FixtureShape;
using tallo_test::Grid;

using TalloBuild = tallo_test::TalloFixture;

// Position relative to the parent. The pointer must not be null, so tests assert on it first.
glm::vec3 LocalPos(const engine::GameObject* go) {
  return go->GetTransform().LocalPosition();
}

// Fixes the tolerance at 1e-5 for all position checks here.
void ExpectVec(const glm::vec3& actual, const glm::vec3& expected, const std::string& what) {
  tallo_test::ExpectVec(actual, expected, what, 1e-5f);
}

TEST_F(TalloBuild, CubesRunInCountingOrderUnderTheirKeysAtTheirCells) {
  // Two cubes in row 1, three in row 2, of a five-column grid.
  const Grid five = {{"...", "NNN", "...", "...", "..."},
                     {"<<<", "F05", "C05", ">>>", "..."},
                     {"...", "C05", "C05", "C05", "..."},
                     {"...", "[__", "...", "__]", "..."}};
  // The fifth entry belongs to Tallo 5, so the four before it are left empty.
  WriteShapes({{}, {}, {}, {}, {{five}}});
  // Opened before the Tallo is made, so errors from the whole build are caught.
  engine::ScopedLogCapture log;
  Tallo* tallo = MakeTallo(5);
  ASSERT_NE(tallo, nullptr);
  tallo->Init(1.0f);
  EXPECT_EQ(log->CountLevel(engine::LogLevel::Error), 0u);
  ASSERT_TRUE(tallo->IsCreated());

  struct Expected {
    int col, row;
  };
  // Counting starts in the lowest row of cubes and runs left to right, then moves one row up:
  // first the three cubes of row 2, then the two of row 1.
  const Expected order[] = {{1, 2}, {2, 2}, {3, 2}, {1, 1}, {2, 1}};
  ASSERT_EQ(tallo->CubesList.size(), std::size(order));
  ASSERT_EQ(tallo->CubesDict.size(), std::size(order));
  for (size_t k = 0; k < std::size(order); ++k) {
    const std::string what = "cube " + std::to_string(k);
    TalloCube* cube = tallo->CubesList[k].Get();
    ASSERT_NE(cube, nullptr) << what;
    EXPECT_EQ(cube->CubeIndex(), static_cast<int>(k)) << what;
    EXPECT_EQ(cube->Data().Col(), order[k].col) << what;
    EXPECT_EQ(cube->Data().Row(), order[k].row) << what;
    // The key is column plus row times the number of columns: row 2, column 1 gives 11, and row 1,
    // column 2 gives 7. Distinct cells get distinct keys as long as the column stays below 5.
    const int key = Tallo::GetCubeIndex(order[k].row, order[k].col, 5);
    EXPECT_EQ(key, order[k].col + order[k].row * 5);
    EXPECT_EQ(tallo->CubesDict.at(key).Get(), cube) << what;
    // Grid rows count downwards while y points up, and the ground row, here 3, lies at height 0.
    // Row 2 is therefore at y = 1 and row 1 at y = 2.
    ExpectVec(LocalPos(&cube->GetGameObject()),
              {static_cast<float>(order[k].col), static_cast<float>(3 - order[k].row), 0}, what);
  }
  // Hierarchy: cubes under the cube holder under the root holder, centred over the stance.
  engine::Transform* holder = tallo->GetTransform().Find(std::string(Tallo::ROOT_HOLDER_NAME) +
                                                         "/" + Tallo::CUBE_HOLDER_NAME);
  ASSERT_NE(holder, nullptr);
  EXPECT_EQ(holder->ChildCount(), 5u);
  // The leg markers stand in columns 1 and 3, and their middle is 2.
  EXPECT_EQ(tallo->CenterX(), 2.0f);
  // The cubes keep their column as x, and the holder is shifted back by the centre, so x = 0 of
  // the Tallo lies between its legs.
  ExpectVec(holder->LocalPosition(), {-2, 0, 0}, "cube holder");
}

TEST_F(TalloBuild, CentresOverTheStanceMarkersOfTheGroundRow) {
  // `ground` is the last row of the grid, the one with the leg markers, and `centerX` is the
  // column expected as the middle.
  struct Case {
    std::vector<std::string> ground;
    float centerX;
  };
  // The middle is the mean of the left and right marker columns: (1 + 4) / 2 = 2.5 in the first
  // case, (1 + 2) / 2 = 1.5 in the third. Joined legs in column 2 give 2 at once, whatever
  // follows, and a row without markers gives 0.
  const Case cases[] = {
      {{"...", "[__", "...", "...", "__]"}, 2.5f},
      {{"[__", "...", "]-[", "...", "__]"}, 2.0f},  // joined legs end the scan
      {{"[__", "[__", "__]", "...", "..."}, 1.5f},  // a later marker wins
      {{"...", "...", "...", "...", "..."}, 0.0f},
  };
  for (const Case& c : cases) {
    const Grid rows = {
        {"NNN", "...", "...", "...", "..."}, {"F01", "...", "...", "...", "..."}, c.ground};
    WriteShapes({{{rows}}});
    Tallo* tallo = MakeTallo(1);
    ASSERT_NE(tallo, nullptr);
    tallo->Init(1.0f);
    EXPECT_EQ(tallo->CenterX(), c.centerX) << c.ground[0] << c.ground[1] << c.ground[2];
    engine::Transform* holder = tallo->GetTransform().Find(std::string(Tallo::ROOT_HOLDER_NAME) +
                                                           "/" + Tallo::CUBE_HOLDER_NAME);
    EXPECT_EQ(holder->LocalPosition().x, -c.centerX);
    // The next pass writes another shape file and makes its own Tallo, so this one is removed
    // first.
    world.DestroyImmediate(&tallo->GetGameObject());
  }
}

TEST_F(TalloBuild, FaceTemplateBySizeOfTheFaceAreaPlacedOverIt) {
  struct Case {
    const char* what;
    Grid rows;
    const char* face;  // name of the face template's root
    // Middle of the face cells, moved by the stance and the face offset, half a unit in front. For
    // the 2 x 2 face in columns 1-2 and rows 1-2, with the ground in row 4, x is 1.5 - 2 + 0.25 =
    // -0.25 and y is 4 - 1.5 - 0.1 = 2.4.
    glm::vec3 position;
  };
  const Grid stance = {{"...", "...", "]-[", "...", "..."}};
  // Adds the ground row below the given rows, so its index, from which heights are measured,
  // equals the number of rows passed in.
  auto grid = [&](Grid top) {
    top.push_back(stance[0]);
    return top;
  };
  // Face offset (0.25, -0.1) and the stance under column 2 (centerX 2) in every case.
  const Case cases[] = {
      {"one cell",
       grid({{"NNN", "...", "...", "...", "..."}, {"...", "...", "F01", "...", "..."}}),
       "Face 1x1",
       {0.25f, 2 - 1 - 0.1f, -0.5f}},
      {"2 x 2 in columns 1-2 of rows 1-2 of 5 rows",
       grid({{"NNN", "...", "...", "...", "..."},
             {"...", "F01", "F01", "...", "..."},
             {"...", "F01", "F01", "...", "..."},
             {"...", "...", "C01", "...", "..."}}),
       "Face 2x2",
       {1.5f - 2 + 0.25f, 4 - 1.5f - 0.1f, -0.5f}},
      {"three cells in an L measure 2 x 2",
       grid({{"NNN", "...", "...", "...", "..."},
             {"...", "F01", "...", "...", "..."},
             {"...", "F01", "F01", "...", "..."}}),
       "Face 2x2",
       {1.5f - 2 + 0.25f, 3 - 1.5f - 0.1f, -0.5f}},
      {"3 x 3",
       grid({{"NNN", "...", "...", "...", "..."},
             {"F01", "F01", "F01", "...", "..."},
             {"F01", "F01", "F01", "...", "..."},
             {"F01", "F01", "F01", "...", "..."}}),
       "Face 3x3",
       {1 - 2 + 0.25f, 4 - 2 - 0.1f, -0.5f}},
      {"1 x 2 is another size",
       grid({{"NNN", "...", "...", "...", "..."}, {"...", "...", "F01", "F01", "..."}}),
       "Face Other",
       {2.5f - 2 + 0.25f, 2 - 1 - 0.1f, -0.5f}},
  };
  for (const Case& c : cases) {
    // The offset is written into the shape itself, so the positions above include it.
    WriteShapes({{{c.rows, {{"Face", {0.25, -0.1}}}}}});
    engine::ScopedLogCapture log;
    Tallo* tallo = MakeTallo(1);
    ASSERT_NE(tallo, nullptr);
    tallo->Init(1.0f);
    EXPECT_EQ(log->CountLevel(engine::LogLevel::Error), 0u) << c.what;
    // Stops here when no face was built, since the lines below read through the pointer.
    ASSERT_NE(tallo->Face(), nullptr) << c.what;
    EXPECT_EQ(tallo->Face()->Name(), c.face) << c.what;
    EXPECT_EQ(tallo->Face()->GetTransform().Parent()->GetGameObject().Name(),
              Tallo::ROOT_HOLDER_NAME);
    ExpectVec(LocalPos(tallo->Face()), c.position, c.what);
    world.DestroyImmediate(&tallo->GetGameObject());
  }

  // With two templates, a 3 x 3 face takes the last one.
  WriteShapes({{{cases[3].rows}}});
  // Replaces the template list with a single set of two faces, fewer than the sizes a face can
  // have.
  const nlohmann::json two = {
      {"faceTemplates",
       {{{"Name", "two"},
         {"Templates", {"prefabs/tallo/face_1x1.json", "prefabs/tallo/face_2x2.json"}}}}}};
  Tallo* tallo = MakeTallo(1, 0, two);
  tallo->Init(1.0f);
  ASSERT_NE(tallo->Face(), nullptr);
  EXPECT_EQ(tallo->Face()->Name(), "Face 2x2");
}

TEST_F(TalloBuild, NumbersAndShapeIndicesOutsideTheDataAreReportedWithTheTrueRange) {
  const Grid single = {{"NNN"}, {"F01"}, {"]-["}};
  // Five entries, so numbers 1 to 5 exist. Tallo 5 has three shapes, with indices 0 to 2.
  std::vector<std::vector<FixtureShape>> entries(5);
  entries[4] = {{single}, {single}, {single}};
  WriteShapes(entries);
  struct Case {
    int talloNum;
    int shapeIndex;
    bool built;
    // The index in force after Init. One that is out of range moves to the nearest end: 7 becomes
    // 2 and -1 becomes 0. It is checked for Tallos that were built.
    int shapeUsed;
    const char* message;  // "" for none
  };
  // A bad number builds nothing, as there is no data to use, while a bad shape index still builds.
  // Both are reported.
  const Case cases[] = {
      {5, 2, true, 2, ""},
      {6, 0, false, 0, "[Tallo] Init: no shape entry for Tallo 6 (Tallo 6)"},
      {999, 0, false, 0, "[Tallo] Init: no shape entry for Tallo 999 (Tallo 999)"},
      {0, 0, false, 0, "[Tallo] Init: no shape entry for Tallo 0 (Tallo 0)"},
      {-3, 0, false, 0, "[Tallo] Init: no shape entry for Tallo -3 (Tallo -3)"},
      {5, 7, true, 2, "[Tallo] Init: shape index 7 is outside the shapes of Tallo 5 (Tallo 5)"},
      {5, -1, true, 0, "[Tallo] Init: shape index -1 is outside the shapes of Tallo 5"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.talloNum) + " shape " + std::to_string(c.shapeIndex));
    engine::ScopedLogCapture log;
    Tallo* tallo = MakeTallo(c.talloNum, c.shapeIndex);
    tallo->Init(0.5f);
    EXPECT_EQ(tallo->IsCreated(), c.built);
    EXPECT_EQ(tallo->TalloNum(), c.talloNum);  // never replaced by another number
    // One error per faulty request and none for a valid one, so a fault reported twice fails as
    // well.
    EXPECT_EQ(log->CountLevel(engine::LogLevel::Error), std::string(c.message).empty() ? 0u : 1u);
    if (!std::string(c.message).empty()) {
      EXPECT_TRUE(log->Contains(c.message));
      EXPECT_TRUE(log->Contains(std::string("Path=") + FIXTURE_PATH));
      // The range in the message matches the fault: shape indices count from 0, Tallo numbers from
      // 1.
      EXPECT_TRUE(log->Contains(c.built ? "shapes 0 to 2" : "entries 1 to 5"));
    }
    if (c.built) {
      EXPECT_EQ(tallo->ShapeIndex(), c.shapeUsed);
      // ShapeTotal is the highest index, not the number of shapes: three shapes give 2.
      EXPECT_EQ(tallo->ShapeTotal(), 2);
      // The scale applies to x and y; depth stays at 1.
      EXPECT_EQ(tallo->GetTransform().LocalScale(), glm::vec3(0.5f, 0.5f, 1));
    } else {
      // A refused build must leave no half-made children under the Tallo.
      EXPECT_EQ(tallo->GetTransform().ChildCount(), 0u);
    }
    world.DestroyImmediate(&tallo->GetGameObject());
  }

  // Data is read once per process; a failed first read builds nothing.
  Quillon::Tallo::TalloDataParser::ResetCacheForTests();
  Tallo* missing = MakeTallo(1, 0, {}, "data/none.json");
  missing->Init(1.0f);
  EXPECT_FALSE(missing->IsCreated());
}

TEST_F(TalloBuild, ABrokenOrOversizedShapeFileIsReportedOnceForTheWholeRow) {
  // Writes raw text, so broken files are possible, and drops the cached data so that the next
  // Tallo reads the new file.
  auto write = [&](const std::string& text) {
    std::ofstream(root / FIXTURE_PATH, std::ios::binary) << text;
    Quillon::Tallo::TalloDataParser::ResetCacheForTests();
  };
  // Wraps a grid with a full set of zero offsets, leaving the grid as the one thing that can be
  // wrong with the shape.
  auto withGrid = [](const nlohmann::json& grid) {
    return nlohmann::json{{"Shape", grid},
                          {"Offsets",
                           {{"Face", {0, 0}},
                            {"Arm_L", {0, 0}},
                            {"Arm_R", {0, 0}},
                            {"Leg_L", {0, 0}},
                            {"Leg_R", {0, 0}},
                            {"Pip", {0, 0}}}}};
  };
  // A grid of any size filled with face cells, used to go past the limits on rows and on cells per
  // row.
  auto shape = [&](size_t rows, size_t cols) {
    nlohmann::json grid = nlohmann::json::array();
    for (size_t r = 0; r < rows; ++r) grid.push_back(std::vector<std::string>(cols, "F01"));
    return withGrid(grid);
  };
  const nlohmann::json good = withGrid({{"NNN"}, {"F01"}, {"]-["}});
  // Gives each Tallo one good shape and puts `firstShape` ahead of it for Tallo 1. The message for
  // a bad one therefore speaks of Tallo index 0, shape index 0, and a good shape remains behind
  // it.
  auto file = [&](size_t entries, const nlohmann::json& firstShape) {
    nlohmann::json tallos = nlohmann::json::array();
    for (size_t i = 0; i < entries; ++i) {
      nlohmann::json regular = {good};
      if (i == 0) regular.insert(regular.begin(), firstShape);
      tallos.push_back({{"TalloNum", i + 1}, {"Regular", regular}});
    }
    return nlohmann::json{{"Tallos", tallos}}.dump();
  };
  struct Case {
    const char* name;
    std::string text;
    // Unreadable files build none. An oversized shape or surplus entries leave all 20 Tallos
    // buildable.
    int built;  // of Tallos 1 to 20
    const char* message;
  };
  const Case cases[] = {
      {"not JSON", "{\"Tallos\": [", 0, "the file is not valid JSON"},
      {"nested 10,000 deep", std::string(10000, '[') + std::string(10000, ']'), 0,
       "nest deeper than"},
      {"a shape of 300 x 300 cells", file(20, shape(300, 300)), 20,
       "Tallo index 0, shape index 0: \"Shape\" has 300 rows, at most 32"},
      {"a row of 300 cells", file(20, shape(1, 300)), 20, "row 0 has 300 cells, at most 32"},
      {"25 entries", file(25, good), 20, "\"Tallos\" holds 25 entries"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    write(c.text);
    // One capture spans all twenty builds, so the count of 1 below shows that the file is reported
    // once and not again for each Tallo.
    engine::ScopedLogCapture log;
    int built = 0;
    for (int n = 1; n <= 20; ++n) {
      Tallo* tallo = MakeTallo(n);
      tallo->Init(1.0f);
      built += tallo->IsCreated() ? 1 : 0;
      world.DestroyImmediate(&tallo->GetGameObject());
    }
    EXPECT_EQ(built, c.built);
    EXPECT_EQ(log->Count("[TalloDataParser]"), 1u);
    EXPECT_TRUE(log->Contains(c.message));
  }
}

TEST_F(TalloBuild, BodyByNumberTurnedToFaceTheCamera) {
  // Fifteen entries are enough, as the highest number tested is 15. Eight and Three need grids of
  // their own.
  std::vector<std::vector<FixtureShape>> entries(15);
  // The Eight carries three arm markers on each side.
  entries[7] = {{{{"...", "NNN", "..."},
                  {"<<<", "F08", ">>>"},
                  {"<<<", "C08", ">>>"},
                  {"<<<", "C08", ">>>"},
                  {"...", "]-[", "..."}}}};
  // Three wears its buttons on a "B" cube.
  entries[2] = {{{{"...", "NNN", "..."},
                  {"<<<", "F03", ">>>"},
                  {"...", "B03", "..."},
                  {"...", "]-[", "..."}}}};
  WriteShapes(entries);
  struct Case {
    int talloNum;
    const char* body;
  };
  // One has the short body, Eight its own, and Two, Eleven and Fifteen share the lower long one.
  // Three and Fourteen stand for the ordinary long body.
  const Case cases[] = {{1, "Body Short"},        {2, "Body Long Less Y"}, {11, "Body Long Less Y"},
                        {15, "Body Long Less Y"}, {8, "Body Eight"},       {3, "Body Long"},
                        {14, "Body Long"}};
  for (const Case& c : cases) {
    engine::ScopedLogCapture log;
    Tallo* tallo = MakeTallo(c.talloNum);
    tallo->Init(1.0f);
    const std::string what = "Tallo " + std::to_string(c.talloNum);
    EXPECT_EQ(log->CountLevel(engine::LogLevel::Error), 0u) << what;
    ASSERT_NE(tallo->Body(), nullptr) << what;
    EXPECT_EQ(tallo->Body()->Name(), c.body) << what;
    // The body hangs directly on the Tallo, not on the root holder that carries the cubes and the
    // face.
    EXPECT_EQ(tallo->Body()->GetTransform().Parent(), &tallo->GetTransform()) << what;
    ExpectVec(LocalPos(tallo->Body()), {0, 0, 0}, what);
    // Forward is +z without a turn, so -z shows that the body was turned to face the viewer.
    ExpectVec(tallo->Body()->GetTransform().Forward(), {0, 0, -1}, what + " faces -z");
    EXPECT_EQ(tallo->GetBodyAnimator().BodyRoot(), tallo->Body()) << what;
  }

  engine::ScopedLogCapture log;
  // A path that matches no bone costs one message, but the Tallo still counts as created.
  Tallo* noHip = MakeTallo(3, 0, {{"pathHips", "nowhere"}});
  noHip->Init(1.0f);
  EXPECT_EQ(log->Count("[Tallo] Could not find bone hip."), 1u);
  EXPECT_TRUE(noHip->IsCreated());
}

TEST_F(TalloBuild, ChangeShapeNeverRepeatsTheShapeUnlessItMust) {
  // The three shapes differ in their number of columns, 1, 2 and 3, so the test can tell from the
  // data which one was built.
  const Grid a = {{"NNN"}, {"F01"}, {"]-["}};
  const Grid b = {{"NNN", "..."}, {"F01", "..."}, {"]-[", "..."}};
  const Grid c = {{"NNN", "...", "..."}, {"F01", "...", "..."}, {"]-[", "...", "..."}};
  WriteShapes({{{a}}, {}, {}, {}, {{a}, {b}, {c}}});
  // A fixed seed makes the run of random shapes the same each time.
  engine::Random::Seed(7);

  engine::ScopedLogCapture log;
  Tallo* five = MakeTallo(5);
  // A change before Init has no shape to start from: it logs a message and builds nothing.
  five->ChangeShape();
  EXPECT_TRUE(log->Contains(
      "[Tallo] SetRandomShapeIndex is being called before the shape has been initialized."));
  EXPECT_FALSE(five->IsCreated());

  five->Init(1.0f);
  std::set<int> seen;
  for (int i = 0; i < 60; ++i) {
    const int before = five->ShapeIndex();
    // Keeps a reference to a cube of the current build, to see below that the rebuild destroyed
    // it.
    engine::Ref<TalloCube> oldCube = five->CubesList.front();
    five->ChangeShape();
    EXPECT_NE(five->ShapeIndex(), before);
    // Index 0 has one column, 1 has two and 2 has three, so this ties the reported index to the
    // shape data in use.
    EXPECT_EQ(five->ShapeData().Cols, five->ShapeIndex() + 1);
    EXPECT_FALSE(oldCube) << "the previous build's cubes are gone";
    seen.insert(five->ShapeIndex());
  }
  // Sixty changes without a repeat must reach each of the three shapes, not just swap between two
  // of them.
  EXPECT_EQ(seen.size(), 3u);

  // One shape: the rebuild keeps it.
  Tallo* one = MakeTallo(1);
  one->Init(1.0f);
  // With a single shape there is nothing else to pick. The rebuild must still finish, and with one
  // cube rather than a second set.
  one->ChangeShape();
  EXPECT_EQ(one->ShapeIndex(), 0);
  EXPECT_TRUE(one->IsCreated());
  EXPECT_EQ(one->CubesList.size(), 1u);
}

TEST_F(TalloBuild, EveryTalloInEveryShapeOfTheShapeFileBuildsCleanly) {
  // Loads the real shape file to learn which numbers and shapes exist. Each Tallo below is given
  // the same path.
  const Quillon::Tallo::TalloAllData& data =
      Quillon::Tallo::TalloDataParser::LoadAndParseData("data/tallo_shapes.json");
  ASSERT_TRUE(data.IsValid);
  ASSERT_EQ(data.Tallos.size(), 20u);
  // The faces look for the main camera to turn their eyes towards the pointer.
  world.CreateObject("Main Camera")->AddComponent<engine::Camera>();
  // Opened ahead of the loop and read after it, so it gathers the messages of all builds and
  // frames.
  engine::ScopedLogCapture log;
  for (const auto& entry : data.Tallos) {
    for (size_t s = 0; s < entry.Shapes.size(); ++s) {
      Tallo* tallo = MakeTallo(entry.TalloNum, static_cast<int>(s), {}, "data/tallo_shapes.json");
      ASSERT_NE(tallo, nullptr);
      tallo->Init(0.8f);
      const std::string what =
          "Tallo " + std::to_string(entry.TalloNum) + " shape " + std::to_string(s);
      EXPECT_TRUE(tallo->IsCreated()) << what;
      // A Tallo has as many cubes as its number, in each of its shapes.
      EXPECT_EQ(static_cast<int>(tallo->CubesList.size()), entry.TalloNum) << what;
      ASSERT_NE(tallo->Face(), nullptr) << what;
      // Every face blinks and follows the pointer with its eyes.
      EXPECT_NE(tallo->Face()->GetComponent<Quillon::Tallo::Blink>(), nullptr) << what;
      EXPECT_NE(tallo->Face()->GetComponent<Quillon::Tallo::EyeMovement>(), nullptr) << what;
      // ... and speaks through its lip-sync player, which swaps its mouth sprites.
      const auto* player = tallo->Face()->GetComponent<engine::LipsyncPlayer>();
      ASSERT_NE(player, nullptr) << what;
      EXPECT_NE(player->GetBlendSystem(), nullptr) << what;
      // The Tallo's audio must drive the player on the face that was just built, so the two are
      // compared by address.
      EXPECT_EQ(tallo->AudioLipsync()->Lipsync(), player) << what;
      EXPECT_NE(tallo->Pipsy(), nullptr) << what;
      EXPECT_NE(tallo->Shadow(), nullptr) << what;
      // Runs one frame of a sixtieth of a second, so faults that show up in the first update reach
      // the log too.
      world.Step(1.0f / 60);
      world.DestroyImmediate(&tallo->GetGameObject());
    }
  }
  // Nothing above plain information may be logged, so a warning fails the test as well as an
  // error.
  for (const auto& line : log->Lines()) {
    EXPECT_EQ(line.level, engine::LogLevel::Info) << line.text;
  }
}

}  // namespace
