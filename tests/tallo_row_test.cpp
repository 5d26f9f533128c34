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

TEST(TalloRowScene, StandsTwentyTallosAndGlidesTheCameraAlongThem) {
  TalloDataParser::ResetCacheForTests();
  // The Tallos' voices read their clips from the fixture's audio folder.
  audio_test::AudioAssets audio;
  engine::ScopedLogCapture log;
  engine::World world;
  audio.manager->Attach(world);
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
  row->OnKeyDown("Right");
  row->OnKeyDown("Right");
  EXPECT_EQ(row->Current()->TalloNum(), 3);
  row->OnKeyDown("Left");
  EXPECT_EQ(row->Current()->TalloNum(), 2);
  for (int i = 0; i < 120; ++i) world.Step(1.0f / 60);
  const float cameraX = world.Find("Main Camera")->GetTransform().Position().x;
  EXPECT_NEAR(cameraX, row->Current()->GetTransform().Position().x, 0.05f);

  // A tap on a Tallo changes its shape.
  Tallo* two = row->Current();
  const int shape = two->ShapeIndex();
  two->OnPointerClick({});
  EXPECT_NE(two->ShapeIndex(), shape);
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
  audio.manager->Attach(world);
  ASSERT_EQ(engine::SceneIO::LoadScene(world, "scenes/row.json").errors, 0);
  world.Step(1.0f / 60);
  auto* row = world.FindObjectOfType<TalloRow>();
  ASSERT_NE(row, nullptr);
  const char* keys[] = {"Right", "W", "C", "Left", "Right", "Right"};
  // A child hammering the screen: a tap on some Tallo every other frame, keys between,
  // shape changes landing in the middle of waves, celebrations and the limb glitch cover.
  for (int frame = 0; frame < 600; ++frame) {
    if (frame % 2 == 0) {
      const auto tallos = world.FindObjectsOfType<Tallo>();
      tallos[static_cast<size_t>(engine::Random::Range(0, static_cast<int>(tallos.size())))]
          ->OnPointerClick({});
    }
    if (frame % 7 == 0) row->OnKeyDown(keys[(frame / 7) % 6]);
    world.Step(1.0f / 60);
  }
  for (int i = 0; i < 120; ++i) world.Step(1.0f / 60);
  for (const Tallo* tallo : world.FindObjectsOfType<Tallo>()) {
    EXPECT_TRUE(tallo->IsCreated()) << tallo->Name();
    EXPECT_EQ(static_cast<int>(tallo->CubesList.size()), tallo->TalloNum()) << tallo->Name();
    for (const auto& cube : tallo->CubesList) EXPECT_TRUE(cube.Get() != nullptr) << tallo->Name();
  }
  for (const auto& line : log->Lines()) EXPECT_NE(line.level, engine::LogLevel::Error) << line.text;
  TalloDataParser::ResetCacheForTests();
}

}  // namespace
