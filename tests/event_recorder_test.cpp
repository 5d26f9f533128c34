/*
 * Fills one section past its limit and checks the cap, the order of the survivors and the drop
 * count, clearing the recorder before and after because its state is static and would outlive the
 * test.
 */
#include "engine/event_recorder.h"

#include <gtest/gtest.h>

namespace {

TEST(EventRecorder, ALongRunKeepsEachSectionBoundedAndSaysHowManyWentFirst) {
  engine::EventRecorder::Clear();
  const size_t limit = engine::EventRecorder::MAX_SECTION_ENTRIES;
  const size_t total = limit * 3 + 7;
  for (size_t i = 0; i < total; ++i) engine::EventRecorder::Record("sounds", {{"n", i}});
  engine::EventRecorder::Record("alerts", {{"n", 0}});

  const nlohmann::json& sounds = engine::EventRecorder::Section("sounds");
  ASSERT_LE(sounds.size(), limit);
  EXPECT_GT(sounds.size(), limit * 8 / 10);
  // The newest entries stay, in order, and the count of those let go adds up.
  EXPECT_EQ(sounds.back()["n"], total - 1);
  const size_t dropped = engine::EventRecorder::DroppedEntries("sounds");
  EXPECT_EQ(dropped + sounds.size(), total);
  // Entries are numbered from 0, so the first survivor's number equals the drop count: with
  // entries 0 to 4 gone, the front would hold 5.
  EXPECT_EQ(sounds.front()["n"], dropped);
  EXPECT_EQ(engine::EventRecorder::DroppedEntries("alerts"), 0u);
  EXPECT_EQ(engine::EventRecorder::All()["recorder_dropped"]["sounds"], dropped);

  engine::EventRecorder::Clear();
  EXPECT_TRUE(engine::EventRecorder::Section("sounds").empty());
  EXPECT_FALSE(engine::EventRecorder::All().contains("recorder_dropped"));
}

}  // namespace
