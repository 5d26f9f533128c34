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

namespace {

using Fennick::ManagerGame;

class GameStart : public game_test::GameScene {};

TEST_F(GameStart, GreetsTheStoredTalloAndClampsNumbersOutsideTheRoster) {
  struct Case {
    bool stored;
    int value;
    int greeted;
  };
  for (const Case c : {Case{false, 0, 1}, Case{true, 7, 7}, Case{true, 0, 1}, Case{true, -3, 1},
                       Case{true, 21, 20}, Case{true, 99, 20}}) {
    SCOPED_TRACE("stored " + std::to_string(c.value));
    settings.DeleteAll();
    if (c.stored) settings.SetInt("KEY_TALLO_NUMBER", c.value);
    engine::EventRecorder::Clear();
    Start();
    EXPECT_EQ(ManagerGame::TALLO_NUMBER(), c.greeted);
    EXPECT_EQ(settings.GetInt("KEY_TALLO_NUMBER"), c.greeted);
    ASSERT_NE(manager->CurrentBlock(), nullptr);
    EXPECT_EQ(manager->CurrentBlock()->TalloNum(), c.greeted);
    EXPECT_TRUE(Tallo(c.greeted)->IsInteractive());
    EXPECT_EQ(InteractiveTallos(), 1);
    EXPECT_NEAR(world.Find("Main Camera")->GetTransform().Position().x,
                Tallo(c.greeted)->GetTransform().Position().x, 1e-3);
    const auto hello = Calls("TalloLipsyncAudio.PlayHelloVO");
    ASSERT_EQ(hello.size(), 1u);
    EXPECT_EQ(hello[0]["tallo"], c.greeted);
  }
}

TEST_F(GameStart, AppliesTheSoundSwitchesAgainWithMusicHavingTheLastWord) {
  ManagerGame::TL_VO_AUDIOMIXER = "TL_VO";
  ManagerGame::MuteMusic(0);
  ManagerGame::MuteSFX(1);
  engine::EventRecorder::Clear();
  Start();
  std::vector<std::string> calls;
  std::vector<double> levels;
  for (const auto& e : engine::EventRecorder::Section(Fennick::GAME_SECTION)) {
    const std::string call = e["call"];
    if (call.rfind("AudioManager.", 0) == 0) calls.push_back(call);
    if (call == "AudioMixer.SetFloat") levels.push_back(e["value"]);
  }
  // MuteSFX, then MuteMusic: the voice switch never brings the muted music back.
  EXPECT_EQ(calls, (std::vector<std::string>{"AudioManager.UnmuteEverything",
                                             "AudioManager.MuteAllPlaylists",
                                             "AudioManager.MuteAllPlaylists"}));
  EXPECT_EQ(levels, std::vector<double>{0.0});
  ManagerGame::MuteSFX(0);
  EXPECT_EQ(engine::EventRecorder::Section(Fennick::GAME_SECTION).back()["call"],
            "AudioManager.MuteAllPlaylists");
  bool silenced = false;
  for (const auto& e : engine::EventRecorder::Section(Fennick::GAME_SECTION)) {
    silenced |=
        e["call"] == "AudioMixer.SetFloat" && e["value"] == -80.0 && e["parameter"] == "TLVOVolume";
  }
  EXPECT_TRUE(silenced);
  ManagerGame::MuteSFX(1);
  ManagerGame::MuteMusic(1);
  ManagerGame::TL_VO_AUDIOMIXER.clear();
}

}  // namespace

namespace {

using Fennick::ManagerGame;

class GameCancel : public game_test::GameScene {
 protected:
  // Calls of the name recorded after the time.
  size_t CallsAfter(const std::string& name, double time) const {
    size_t count = 0;
    for (const auto& call : Calls(name)) count += call["time"].get<double>() > time + 1e-9;
    return count;
  }
};

TEST_F(GameCancel, AMoveAtAnyMomentOfATurnLeavesNothingBehind) {
  enum class Moment { Shifting, PoppingIn, Flying, BeforeCelebration, Celebrating };
  enum class Move { NextKey, SwipeNext, PreviousArrow };
  struct Case {
    Moment moment;
    Move move;
    const char* name;
  };
  const Case cases[] = {
      {Moment::Shifting, Move::NextKey, "shifting, next key"},
      {Moment::PoppingIn, Move::SwipeNext, "popping in, swipe"},
      {Moment::Flying, Move::PreviousArrow, "flying, previous arrow"},
      {Moment::BeforeCelebration, Move::NextKey, "before the celebration, next key"},
      {Moment::Celebrating, Move::SwipeNext, "celebrating, swipe"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    settings.DeleteAll();
    settings.SetInt("KEY_TALLO_NUMBER", 3);
    engine::EventRecorder::Clear();
    Start();
    Run(0.7f);  // the fade-in
    ASSERT_TRUE(Tap("Row/Tallo 3"));
    switch (c.moment) {
      case Moment::Shifting:
        Run(0.2f);
        break;
      case Moment::PoppingIn:
        Run(0.75f);
        break;
      case Moment::Flying:
        ASSERT_TRUE(WaitForFigures(3));
        ASSERT_TRUE(Tap(&Group(3)->Items()[2]->GetGameObject()));
        break;
      case Moment::BeforeCelebration:
      case Moment::Celebrating:
        ASSERT_TRUE(WaitForFigures(3));
        for (int k = 0; k < 3; ++k) {
          ASSERT_TRUE(Tap(&Group(3)->Items()[static_cast<size_t>(k)]->GetGameObject()));
          Run(0.3f);
        }
        Run(c.moment == Moment::Celebrating ? 1.5f : 0.0f);
        break;
    }
    const double cancelledAt = world.GetClock().time;
    switch (c.move) {
      case Move::NextKey:
        Key("Right");
        break;
      case Move::SwipeNext:
        input.InjectSwipe({-400.0f, 0.0f});
        Run(0.1f);
        break;
      case Move::PreviousArrow:
        ASSERT_TRUE(Tap("Canvas/Arrow Previous"));
        break;
    }
    const int expected = c.move == Move::PreviousArrow ? 2 : 4;
    EXPECT_EQ(ManagerGame::TALLO_NUMBER(), expected);
    EXPECT_EQ(InteractiveTallos(), 0);
    Run(3.0f);
    EXPECT_EQ(ShownFigures(), 0);
    EXPECT_EQ(LitTallos(), 0);
    EXPECT_EQ(manager->CurrentState(), ManagerGame::GameState::TalloSelection);
    for (const auto& call : Calls("AudioManager.Play")) {
      EXPECT_FALSE(call.contains("item") && call["time"].get<double>() > cancelledAt + 1e-9)
          << "a figure still sounded: " << call.dump();
    }
    EXPECT_EQ(CallsAfter("ItemSoundManager.PlayNarratorCounting", cancelledAt), 0u);
    EXPECT_EQ(Calls("VideoPlayerManager.Show").size(), 0u);
    EXPECT_EQ(Calls("AnalyticsHelper.LogEvent").size(), 0u);
    EXPECT_TRUE(Tallo(expected)->IsInteractive());
    EXPECT_EQ(InteractiveTallos(), 1);
  }
  for (const auto& line : log->Lines()) {
    if (line.level == engine::LogLevel::Error) ADD_FAILURE() << line.text;
  }
}

TEST_F(GameCancel, ASwipePastTheLastTalloStoresOneAboveTheRosterOnce) {
  settings.SetInt("KEY_TALLO_NUMBER", 20);
  Start();
  Run(1.0f);
  for (int i = 0; i < 3; ++i) {
    input.InjectSwipe({-400.0f, 0.0f});
    Run(0.3f);
  }
  EXPECT_EQ(ManagerGame::TALLO_NUMBER(), 21);
  EXPECT_EQ(settings.GetInt("KEY_TALLO_NUMBER"), 21);
  EXPECT_EQ(log->Count("Wants to meove to the bubble."), 3u);
  EXPECT_EQ(InteractiveTallos(), 0);
  input.InjectSwipe({400.0f, 0.0f});
  Run(2.0f);
  EXPECT_EQ(ManagerGame::TALLO_NUMBER(), 20);
  EXPECT_TRUE(Tallo(20)->IsInteractive());
  // The next start brings an out-of-range number back into the roster.
  input.InjectSwipe({-400.0f, 0.0f});
  Run(0.3f);
  Start();
  EXPECT_EQ(ManagerGame::TALLO_NUMBER(), 20);
}

}  // namespace

namespace {

using Fennick::ManagerGame;

class GameStorm : public game_test::GameScene {};

TEST_F(GameStorm, RandomTapsSwipesAndKeysKeepTheGameWhole) {
  settings.SetInt("KEY_TALLO_NUMBER", 2);
  Start(false);  // the tutorial runs too
  const char* keys[] = {"Left", "Right", "Space", "Return", "Space", "Space"};
  int frames = 0;
  for (int burst = 0; burst < 400; ++burst) {
    const int what = engine::Random::Range(0, 10);
    if (what < 6) {
      // Anywhere but the home button, which leaves the scene.
      input.InjectTap(
          {engine::Random::Range(140.0f, 1280.0f), engine::Random::Range(0.0f, 720.0f)});
    } else if (what < 8) {
      input.InjectKey(keys[engine::Random::Range(0, 6)]);
    } else {
      input.InjectSwipe(
          {engine::Random::Range(-500.0f, 500.0f), engine::Random::Range(-80.0f, 80.0f)});
    }
    const int wait = engine::Random::Range(1, 40);
    for (int f = 0; f < wait; ++f, ++frames) {
      world.Step(STEP);
      if (!camera->IsMoving()) {
        ASSERT_LE(InteractiveTallos(), 1) << "frame " << frames;
      }
      const int number = ManagerGame::TALLO_NUMBER();
      if (number >= 1 && number <= 20) {
        ASSERT_LE(Group(number)->Count(), number) << "frame " << frames;
        ASSERT_LE(Tallo(number)->GlowCount(), number) << "frame " << frames;
      }
    }
  }
  Run(6.0f);
  EXPECT_LE(InteractiveTallos(), 1);
  for (const auto& line : log->Lines()) {
    if (line.level == engine::LogLevel::Error) ADD_FAILURE() << line.text;
  }
  EXPECT_GT(Calls("ItemSoundManager.PlayNarratorCounting").size(), 0u);
}

}  // namespace
