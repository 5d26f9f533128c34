// Whole turns of the Game scene through the real input path.
#include <algorithm>
#include <numeric>

#include "game_test_support.h"

namespace {

using Fennick::ManagerGame;

class GamePlay : public game_test::GameScene {};

TEST_F(GamePlay, CountsEveryTalloToTheEndThenReplaysFromOne) {
  settings.SetInt("KEY_TALLO_NUMBER", 1);
  Start();
  std::vector<std::pair<int, int>> counts;
  items->Event_Count.Add(this, [&](int32_t n, int32_t k) { counts.emplace_back(n, k); });
  int narrated = 0;
  for (int n = 1; n <= 20; ++n) {
    SCOPED_TRACE("Tallo " + std::to_string(n));
    Run(1.6f);  // the glide ends and the Tallo is greeted
    ASSERT_EQ(ManagerGame::TALLO_NUMBER(), n);
    ASSERT_TRUE(Tallo(n)->IsInteractive());
    EXPECT_EQ(InteractiveTallos(), 1);
    ASSERT_TRUE(Tap("Row/Tallo " + std::to_string(n)));
    ASSERT_EQ(manager->CurrentState(), ManagerGame::GameState::ItemCounting);
    ASSERT_TRUE(WaitForFigures(n));

    std::vector<int> order(static_cast<size_t>(n));
    std::iota(order.begin(), order.end(), 0);
    for (size_t i = order.size(); i > 1; --i) {
      std::swap(order[i - 1],
                order[static_cast<size_t>(engine::Random::Range(0, static_cast<int>(i)))]);
    }
    counts.clear();
    for (int k = 0; k < n; ++k) {
      Fennick::Item* figure =
          Group(n)->Items()[static_cast<size_t>(order[static_cast<size_t>(k)])].Get();
      ASSERT_TRUE(Tap(&figure->GetGameObject()));
      ASSERT_EQ(counts.size(), static_cast<size_t>(k + 1))
          << "figure " << order[static_cast<size_t>(k)];
      EXPECT_EQ(figure->ClickCountId(), k + 1);
      EXPECT_EQ(Tallo(n)->LitCubes(), k + 1);
      Run(0.3f);
    }
    for (int k = 0; k < n; ++k) EXPECT_EQ(counts[static_cast<size_t>(k)], std::make_pair(n, k + 1));
    const auto narration = Calls("ItemSoundManager.PlayNarratorCounting");
    ASSERT_EQ(narration.size(), static_cast<size_t>(narrated + n));
    for (int k = 0; k < n; ++k) {
      EXPECT_EQ(narration[static_cast<size_t>(narrated + k)]["count"], k + 1);
      EXPECT_EQ(narration[static_cast<size_t>(narrated + k)]["talloNum"], n);
    }
    narrated += n;
    Run(3.5f);  // celebration, video, and the move on
    EXPECT_EQ(Tallo(n)->LitCubes(), 0);
    EXPECT_EQ(ShownFigures(), 0);
    if (n < 20) {
      EXPECT_EQ(settings.GetInt("KEY_TALLO_NUMBER"), n + 1);
    }
  }
  EXPECT_EQ(Calls("AnalyticsHelper.LogEvent").size(), 20u);
  EXPECT_EQ(Calls("VideoPlayerManager.Show").size(), 20u);
  ASSERT_EQ(Calls("AudioManager.Play").empty(), false);
  bool wellDone = false;
  for (const auto& call : Calls("AudioManager.Play")) wellDone |= call["group"] == "sfx_well_done";
  EXPECT_TRUE(wellDone);
  EXPECT_EQ(settings.GetInt("KEY_TALLO_NUMBER"), 20);
  EXPECT_EQ(InteractiveTallos(), 0);

  Run(1.0f);
  ASSERT_TRUE(Tap("Canvas/Replay"));
  Run(2.0f);
  EXPECT_EQ(ManagerGame::TALLO_NUMBER(), 1);
  EXPECT_EQ(settings.GetInt("KEY_TALLO_NUMBER"), 1);
  EXPECT_TRUE(Tallo(1)->IsInteractive());
  EXPECT_NEAR(world.Find("Main Camera")->GetTransform().Position().x,
              Tallo(1)->GetTransform().Position().x, 1e-3);
  EXPECT_EQ(log->CountLevel(engine::LogLevel::Error), 0u);
  for (const auto& line : log->Lines()) {
    if (line.level == engine::LogLevel::Error) ADD_FAILURE() << line.text;
  }
}

}  // namespace
