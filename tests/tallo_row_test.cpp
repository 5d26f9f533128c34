/*
 * Checks how scene fields are read into the Tallo components and how a whole row behaves under
 * keys and taps. The field tests load a small scene built in place with one field set, then
 * compare the error count, the logged field name and the value dumped back from the object. The
 * row tests load scenes/row.json with the audio served beforehand, run a frame, and then call the
 * key and click handlers directly. The parsed shape data outlives a world, so they reset its cache
 * at both ends.
 */
#include "character/tallo_row.h"

#include <gtest/gtest.h>

#include "audio_test_support.h"
#include "character/tallo.h"
#include "character/tallo_data_parser.h"
#include "engine/log.h"
#include "engine/random.h"
#include "engine/scene_io.h"
#include "engine/world.h"

namespace {

using Quillon::Tallo::Tallo;
using Quillon::Tallo::TalloDataParser;
using Quillon::Tallo::TalloRow;

// Lists whose length the game bounds (one per Tallo) are cut when read, before a single
// item costs anything, with one line naming the field.
TEST(TalloRowScene, ListsLongerThanTheRowAllowsAreCutWithOneLine) {
  struct Case {
    const char* type;
    const char* field;
    nlohmann::json item;
    size_t count;
  };
  const Case cases[] = {
      {"TalloRow", "tallos", "Tallo", 100000},
      {"TalloRow", "scales", 1.0, 100000},
      {"Tallo", "faceTemplates", {{"Name", "x"}, {"Templates", nlohmann::json::array()}}, 25},
      {"TalloRow", "tallos", "Tallo", 20},  // at the limit: read whole, no line
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.field) + " x " + std::to_string(c.count));
    engine::World world;
    // The round brackets matter: they select the constructor that makes an array of count copies,
    // where braces would make a two-element array.
    const nlohmann::json list(c.count, c.item);
    // The object named Tallo is there for the items of the tallos list to refer to, so that the
    // cut stays the one possible error.
    const nlohmann::json scene = {
        {"objects",
         {{{"name", "Tallo"}, {"components", {{{"type", "Tallo"}}}}},
          {{"name", "Holder"}, {"components", {{{"type", c.type}, {c.field, list}}}}}}}};
    engine::ScopedLogCapture log;
    const engine::LoadResult loaded = engine::SceneIO::LoadSceneJson(world, scene, "test");
    const bool cut = c.count > 20;
    // One error for the whole list, not one for each dropped item: 25 entries lose five and 100000
    // lose 99980, and both report once.
    EXPECT_EQ(loaded.errors, cut ? 1 : 0);
    EXPECT_EQ(log->CountLevel(engine::LogLevel::Error), cut ? 1u : 0u);
    EXPECT_EQ(log->Contains(std::string("field '") + c.field + "'"), cut);
    const nlohmann::json dump = engine::SceneIO::DumpObject(*world.Find("Holder"));
    EXPECT_EQ(dump["components"][0][c.field].size(), std::min<size_t>(c.count, 20));
  }
}

// Numbers beyond what a field's type holds are reported, and the field keeps its value;
// converting them would be undefined.
TEST(TalloRowScene, NumbersOutsideAFieldsTypeAreReportedAndLeaveTheField) {
  struct Case {
    const char* type;
    const char* field;
    nlohmann::json value;
    nlohmann::json expected;  // the field afterwards
    bool error;
  };
  // The integer cases sit at the edges of 32 bits. 4294967296 would wrap to 0, which is also the
  // untouched value, so there the error is what shows the refusal. -2147483648.0 is exactly the
  // smallest int and is taken. 7.0 is whole and passes, while 7.5 is refused and not truncated. In
  // cameraOffset one bad component keeps the whole vector, so the two good ones are not written
  // either.
  const Case cases[] = {
      {"Tallo", "talloNum", 1e30, 0, true},
      {"Tallo", "talloNum", -1e30, 0, true},
      {"Tallo", "talloNum", 4294967296LL, 0, true},
      {"Tallo", "talloNum", 18446744073709551615ULL, 0, true},
      {"Tallo", "talloNum", 2147483648.0, 0, true},
      {"Tallo", "talloNum", -2147483648.0, -2147483647 - 1, false},
      {"Tallo", "talloNum", 7.0, 7, false},
      {"Tallo", "talloNum", 7.5, 0, true},
      {"TalloRow", "glideSharpness", 1e300, 6.0, true},
      {"TalloRow", "cameraOffset", {1, 1e300, 1}, {0, 3, -14}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.field) + " = " + c.value.dump());
    engine::World world;
    const nlohmann::json scene = {
        {"objects",
         {{{"name", "Holder"}, {"components", {{{"type", c.type}, {c.field, c.value}}}}}}}};
    engine::ScopedLogCapture log;
    const engine::LoadResult loaded = engine::SceneIO::LoadSceneJson(world, scene, "test");
    EXPECT_EQ(loaded.errors, c.error ? 1 : 0);
    EXPECT_EQ(log->Contains(std::string("field '") + c.field + "'"), c.error);
    const nlohmann::json dump = engine::SceneIO::DumpObject(*world.Find("Holder"));
    EXPECT_EQ(dump["components"][0][c.field], c.expected);
  }
}

TEST(TalloRowScene, StandsTwentyTallosAndGlidesTheCameraAlongThem) {
  TalloDataParser::ResetCacheForTests();
  // The Tallos' voices read their clips from the fixture's audio folder.
  audio_test::AudioAssets audio;
  engine::ScopedLogCapture log;
  engine::World world;
  audio.Serve(world);
  const engine::LoadResult loaded = engine::SceneIO::LoadScene(world, "scenes/row.json");
  EXPECT_EQ(loaded.errors, 0);
  world.Step(1.0f / 60);

  const auto tallos = world.FindObjectsOfType<Tallo>();
  ASSERT_EQ(tallos.size(), 20u);
  for (const Tallo* tallo : tallos) {
    EXPECT_TRUE(tallo->IsCreated()) << tallo->Name();
    EXPECT_EQ(static_cast<int>(tallo->CubesList.size()), tallo->TalloNum()) << tallo->Name();
  }
  auto* row = world.FindObjectOfType<TalloRow>();
  ASSERT_NE(row, nullptr);
  EXPECT_EQ(row->Current()->TalloNum(), 1);
  // The selection moves at once, without a frame in between: from 1 two steps right give 3, and
  // one left gives 2.
  row->OnKeyDown("Right");
  row->OnKeyDown("Right");
  EXPECT_EQ(row->Current()->TalloNum(), 3);
  row->OnKeyDown("Left");
  EXPECT_EQ(row->Current()->TalloNum(), 2);
  // The camera glides over several frames, so it gets two seconds to come within 0.05 of the
  // selected Tallo.
  for (int i = 0; i < 120; ++i) world.Step(1.0f / 60);
  const float cameraX = world.Find("Main Camera")->GetTransform().Position().x;
  EXPECT_NEAR(cameraX, row->Current()->GetTransform().Position().x, 0.05f);

  // A tap on a Tallo changes its shape.
  Tallo* two = row->Current();
  const int shape = two->ShapeIndex();
  two->OnPointerClick({});
  EXPECT_NE(two->ShapeIndex(), shape);
  // The key acts on the current Tallo, which is still the one held in two.
  row->OnKeyDown("W");
  EXPECT_EQ(two->GetBodyAnimator().LastTrigger(), TalloRow::TRIGGER_WAVE);

  for (const auto& line : log->Lines()) EXPECT_NE(line.level, engine::LogLevel::Error) << line.text;
  TalloDataParser::ResetCacheForTests();
}

TEST(TalloRowScene, RapidTapsAndKeysNeverBreakATallo) {
  TalloDataParser::ResetCacheForTests();
  engine::Random::Seed(11);
  audio_test::AudioAssets audio;
  engine::ScopedLogCapture log;
  engine::World world;
  audio.Serve(world);
  ASSERT_EQ(engine::SceneIO::LoadScene(world, "scenes/row.json").errors, 0);
  world.Step(1.0f / 60);
  auto* row = world.FindObjectOfType<TalloRow>();
  ASSERT_NE(row, nullptr);
  // Three Rights against one Left move the selection on by two in each round of six keys. Some 14
  // rounds fit into 600 frames, enough to meet the end of a row of 20.
  const char* keys[] = {"Right", "W", "C", "Left", "Right", "Right"};
  // A child hammering the screen: a tap on some Tallo every other frame, keys between,
  // shape changes landing in the middle of waves, celebrations and the limb glitch cover.
  for (int frame = 0; frame < 600; ++frame) {
    if (frame % 2 == 0) {
      const auto tallos = world.FindObjectsOfType<Tallo>();
      // With 20 Tallos the index must fall in 0..19, so this counts on Range leaving out its upper
      // bound.
      tallos[static_cast<size_t>(engine::Random::Range(0, static_cast<int>(tallos.size())))]
          ->OnPointerClick({});
    }
    // Seven is odd, so keys land in turn on frames with a tap and frames without: frame 7 has a
    // key alone, frame 14 has both, with the tap first.
    if (frame % 7 == 0) row->OnKeyDown(keys[(frame / 7) % 6]);
    world.Step(1.0f / 60);
  }
  // Two quiet seconds let running animations and shape changes settle before the Tallos are
  // checked.
  for (int i = 0; i < 120; ++i) world.Step(1.0f / 60);
  for (const Tallo* tallo : world.FindObjectsOfType<Tallo>()) {
    EXPECT_TRUE(tallo->IsCreated()) << tallo->Name();
    EXPECT_EQ(static_cast<int>(tallo->CubesList.size()), tallo->TalloNum()) << tallo->Name();
    // The right number of entries is not enough, as a handle may outlive its cube; each must still
    // lead to a live object.
    for (const auto& cube : tallo->CubesList) EXPECT_TRUE(cube.Get() != nullptr) << tallo->Name();
  }
  for (const auto& line : log->Lines()) EXPECT_NE(line.level, engine::LogLevel::Error) << line.text;
  TalloDataParser::ResetCacheForTests();
}

}  // namespace
