#include "character/tallo_row.h"

#include <gtest/gtest.h>

#include "character/tallo.h"
#include "character/tallo_data_parser.h"
#include "engine/log.h"
#include "engine/scene_io.h"
#include "engine/world.h"

namespace {

using Quillon::Tallo::Tallo;
using Quillon::Tallo::TalloDataParser;
using Quillon::Tallo::TalloRow;

TEST(TalloRowScene, StandsTwentyTallosAndGlidesTheCameraAlongThem) {
  TalloDataParser::ResetCacheForTests();
  engine::ScopedLogCapture log;
  engine::World world;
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

}  // namespace
