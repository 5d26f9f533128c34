// Whole turns of the Game scene through the real input path and the real services.
#include <algorithm>
#include <cstdio>
#include <numeric>

#include "engine/ui/image.h"
#include "engine/ui/ui_alpha.h"
#include "game_test_support.h"
#include "gameplay/ui_arrows.h"

namespace {

using Fennick::ManagerGame;

// A whole game in one language: every Tallo counted in a random order, each count
// narrated (plain, then the closing form for the last), each turn logged, the reward
// video only in English, then replay.
class GamePlay : public game_test::GameScene, public ::testing::WithParamInterface<const char*> {};

// Plays the row from Tallo 1 to 20 in a single run without clearing the recorder, so the checks
// inside the loop compare running totals: after Tallo n there are n completions and, in English, n
// clips.
TEST_P(GamePlay, CountsEveryTalloToTheEndThenReplaysFromOne) {
  const std::string code = GetParam();
  const bool english = code == "en";
  SelectLocale(code);
  settings.SetInt("KEY_TALLO_NUMBER", 1);
  Start();
  std::vector<std::pair<int, int>> counts;
  items->Event_Count.Add(this, [&](int32_t n, int32_t k) { counts.emplace_back(n, k); });
  // How many count lines the earlier Tallos have left in the recorder. On reaching Tallo 4 it is 1
  // + 2 + 3 = 6.
  size_t narrated = 0;
  for (int n = 1; n <= 20; ++n) {
    SCOPED_TRACE("Tallo " + std::to_string(n));
    Run(1.6f);  // the glide ends and the Tallo is greeted
    ASSERT_EQ(ManagerGame::TALLO_NUMBER(), n);
    ASSERT_TRUE(Tallo(n)->IsInteractive());
    // Together with the line before, this shows that the current Tallo is the one that takes taps
    // and that its neighbours do not.
    EXPECT_EQ(InteractiveTallos(), 1);
    // The hello in the voice of the language: lip-synced only for English.
    EXPECT_EQ(LipsyncLines(n, "hello").size(), english ? 1u : 0u);
    EXPECT_EQ(LocalisedLines(n, "hello").size(), english ? 0u : 1u);
    ASSERT_TRUE(Tap("Row/Tallo " + std::to_string(n)));
    ASSERT_EQ(manager->CurrentState(), ManagerGame::GameState::ItemCounting);
    // Figures can be tapped only once they are all out, so the counting must not start sooner.
    ASSERT_TRUE(WaitForFigures(n));

    std::vector<int> order(static_cast<size_t>(n));
    std::iota(order.begin(), order.end(), 0);
    // A Fisher-Yates shuffle from the back. The upper bound of the integer Range is exclusive, so
    // the partner index runs from 0 to i - 1 and a figure may stay where it is.
    for (size_t i = order.size(); i > 1; --i) {
      std::swap(order[i - 1],
                order[static_cast<size_t>(engine::Random::Range(0, static_cast<int>(i)))]);
    }
    // Only the pairs from this Tallo's taps are compared below.
    counts.clear();
    for (int k = 0; k < n; ++k) {
      Fennick::Item* figure =
          Group(n)->Items()[static_cast<size_t>(order[static_cast<size_t>(k)])].Get();
      ASSERT_TRUE(Tap(&figure->GetGameObject()));
      // Checked before any more time is run: the count event has to be raised by the tap itself,
      // not when the figure's movement ends.
      ASSERT_EQ(counts.size(), static_cast<size_t>(k + 1))
          << "figure " << order[static_cast<size_t>(k)];
      // The id follows the order of the taps, not the figure's place in the group. If figure 4 is
      // tapped first, its id is 1.
      EXPECT_EQ(figure->ClickCountId(), k + 1);
      EXPECT_EQ(Tallo(n)->LitCubes(), k + 1);
      Run(0.3f);
    }
    for (int k = 0; k < n; ++k) EXPECT_EQ(counts[static_cast<size_t>(k)], std::make_pair(n, k + 1));
    // The prefix matches the plain and the closing names alike, so the list holds every number
    // spoken so far.
    const auto narration = GroupPlays("vo_count_");
    ASSERT_EQ(narration.size(), narrated + static_cast<size_t>(n));
    for (int k = 1; k <= n; ++k) {
      char name[32];
      // For n = 3 the names are vo_count_01, vo_count_02 and vo_count_high_03. Tallo 1 has only
      // the closing form.
      std::snprintf(name, sizeof name, k == n ? "vo_count_high_%02d" : "vo_count_%02d", k);
      // Skips the lines of earlier Tallos. For n = 3 narrated is 3, so counts 1 to 3 are read from
      // indexes 3 to 5.
      const auto& play = narration[narrated + static_cast<size_t>(k - 1)];
      EXPECT_EQ(play["group"], name) << "count " << k;
      EXPECT_EQ(play["language"], code) << "count " << k;
    }
    narrated += static_cast<size_t>(n);
    // Celebration, the video (English: about five seconds), and the move on.
    ASSERT_TRUE(RunUntil(
        [&] {
          // The state alone is not enough to end the wait: the video, the camera and the figures
          // must all be finished too, or the next pass would tap into a running move.
          return !manager->IsVideoOpen() && !camera->IsMoving() && ShownFigures() == 0 &&
                 manager->CurrentState() == ManagerGame::GameState::TalloSelection;
        },
        12.0f));
    EXPECT_EQ(Tallo(n)->LitCubes(), 0);
    EXPECT_EQ(ShownFigures(), 0);
    // The event names the Tallo just finished, and the list grows by exactly one each turn in
    // either language.
    const auto completed = AnalyticsEvents("tl_complete");
    ASSERT_EQ(completed.size(), static_cast<size_t>(n));
    EXPECT_EQ(completed.back()["parameters"], nlohmann::json({{"tl", n}}));
    const auto clips = VideoClipsStarted();
    if (english) {
      char clip[32];
      std::snprintf(clip, sizeof clip, "video/tallo_%02d.webm", n);
      ASSERT_EQ(clips.size(), static_cast<size_t>(n));
      EXPECT_EQ(clips.back(), clip);
    } else {
      EXPECT_TRUE(clips.empty());
    }
    // After Tallo 20 there is no next number to store; the value is checked after the loop and
    // must still be 20.
    if (n < 20) {
      EXPECT_EQ(settings.GetInt("KEY_TALLO_NUMBER"), n + 1);
    }
  }
  // One of each sound per turn. The video sound is expected 20 times in both languages, although
  // clips start only in English.
  EXPECT_EQ(GroupPlays("sfx_tap").size(), 20u);
  EXPECT_EQ(GroupPlays("sfx_celebration").size(), 20u);
  EXPECT_EQ(GroupPlays("sfx_show_video").size(), 20u);
  const auto wellDone = GroupPlays("sfx_well_done");
  ASSERT_EQ(wellDone.size(), 1u);
  EXPECT_NEAR(wellDone[0]["delay"].get<double>(), 0.2, 1e-6);
  // The narrator's well done, in the language of the game, over the fanfare.
  const auto spoken = GroupPlays("vo_well_done");
  ASSERT_EQ(spoken.size(), 1u);
  EXPECT_EQ(spoken[0]["language"], code);
  // The spoken line has to start later than the fanfare, whose delay is 0.2.
  EXPECT_GT(spoken[0]["delay"].get<double>(), 0.2);
  // The replay button fades in from 0.4 s after the end, over half a second.
  engine::GameObject* replay = world.Find("Canvas/Replay");
  ASSERT_TRUE(replay->ActiveInHierarchy());
  // The button is already active while still nearly transparent, so its alpha and not its active
  // state shows how far the fade is.
  EXPECT_LT(engine::GetUiAlpha(*replay), 0.05f);
  EXPECT_EQ(AnalyticsEvents("app_open").size(), 1u);
  EXPECT_TRUE(audio.IsPlaylistPlaying("music_game"));
  EXPECT_EQ(settings.GetInt("KEY_TALLO_NUMBER"), 20);
  EXPECT_EQ(InteractiveTallos(), 0);

  // Longer than the 0.4 s wait and the half second of fading together, so the button is fully
  // shown before it is tapped.
  Run(1.0f);
  EXPECT_NEAR(engine::GetUiAlpha(*replay), 1.0f, 1e-3);
  ASSERT_TRUE(Tap("Canvas/Replay"));
  Run(2.0f);
  // Replay must reset the running number and the stored one together, or the next start would go
  // back to Tallo 20.
  EXPECT_EQ(ManagerGame::TALLO_NUMBER(), 1);
  EXPECT_EQ(settings.GetInt("KEY_TALLO_NUMBER"), 1);
  EXPECT_TRUE(Tallo(1)->IsInteractive());
  EXPECT_NEAR(world.Find("Main Camera")->GetTransform().Position().x,
              Tallo(1)->GetTransform().Position().x, 1e-3);
  EXPECT_EQ(log->CountLevel(engine::LogLevel::Error), 0u);
  // The count above fails without saying why; this prints the text of each error.
  for (const auto& line : log->Lines()) {
    if (line.level == engine::LogLevel::Error) ADD_FAILURE() << line.text;
  }
}

// The language code becomes the suffix of the test name, so each value here must also be legal in
// a GoogleTest name: letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Languages, GamePlay, ::testing::Values("en", "ko"),
                         [](const auto& instance) { return std::string(instance.param); });

}  // namespace

namespace {

using Fennick::ManagerGame;

class GameStart : public game_test::GameScene {};

// Each case is a fresh start in the same fixture. Numbers below 1 become 1 and numbers above 20
// become 20, and the corrected number has to be written back to the settings, even when nothing
// was stored.
TEST_F(GameStart, GreetsTheStoredTalloAndClampsNumbersOutsideTheRoster) {
  struct Case {
    // False leaves the key out altogether, which is a different case from a stored 0 even though
    // both lead to Tallo 1.
    bool stored;
    int value;
    int greeted;
  };
  for (const Case c : {Case{false, 0, 1}, Case{true, 7, 7}, Case{true, 0, 1}, Case{true, -3, 1},
                       Case{true, 21, 20}, Case{true, 99, 20}}) {
    SCOPED_TRACE("stored " + std::to_string(c.value));
    // Start writes the number back, so without this the previous case's value would still be
    // stored when a case wants none.
    settings.DeleteAll();
    if (c.stored) settings.SetInt("KEY_TALLO_NUMBER", c.value);
    // Keeps the greeting counts below to this start alone.
    engine::EventRecorder::Clear();
    Start();
    EXPECT_EQ(ManagerGame::TALLO_NUMBER(), c.greeted);
    EXPECT_EQ(settings.GetInt("KEY_TALLO_NUMBER"), c.greeted);
    // Asserted, not just expected, because the next line goes through the pointer.
    ASSERT_NE(manager->CurrentBlock(), nullptr);
    EXPECT_EQ(manager->CurrentBlock()->TalloNum(), c.greeted);
    EXPECT_TRUE(Tallo(c.greeted)->IsInteractive());
    EXPECT_EQ(InteractiveTallos(), 1);
    EXPECT_NEAR(world.Find("Main Camera")->GetTransform().Position().x,
                Tallo(c.greeted)->GetTransform().Position().x, 1e-3);
    EXPECT_EQ(LipsyncLines(c.greeted, "hello").size(), 1u);
    // An empty prefix matches every clip, so this also counts lines from Tallos that should be
    // silent.
    EXPECT_EQ(ClipPlays("").size(), 1u) << "only the greeted Tallo speaks";
  }
}

// Follows both switches through two starts. An argument of 0 turns the sound off and 1 turns it
// on, so the test begins with music off and effects on.
TEST_F(GameStart, AppliesTheSoundSwitchesAgainWithMusicHavingTheLastWord) {
  ManagerGame::MuteMusic(0);
  ManagerGame::MuteSFX(1);
  // Drops the events of the two calls above, so that the list below holds only what Start does by
  // itself.
  engine::EventRecorder::Clear();
  Start();
  std::vector<std::string> switches;
  for (const auto& e : engine::EventRecorder::Section(engine::AudioManager::SECTION)) {
    const std::string event = e["event"];
    // Matches "unmute" and "mute-playlists" as well as "mute", and keeps them in the order they
    // were recorded.
    if (event.find("mute") != std::string::npos) switches.push_back(event);
  }
  // MuteSFX, then MuteMusic: the voice switch never brings the muted music back.
  EXPECT_EQ(switches, (std::vector<std::string>{"unmute", "mute-playlists", "mute-playlists"}));
  const engine::AudioMixer* mixer = audio.FindMixer("TLVOMixer");
  ASSERT_NE(mixer, nullptr);
  EXPECT_EQ(ManagerGame::TL_VO_AUDIOMIXER, "TLVOMixer");
  EXPECT_EQ(ManagerGame::TL_VO_AUDIOMIXER_GROUP, "TLVOMixer/TLVO");
  // The mixer's level is 0 while the voices are on and -80 once they are switched off.
  EXPECT_EQ(mixer->GetFloat("TLVOVolume"), 0.0f);
  // Muted music keeps playing silently, so playing and muted are both true here.
  EXPECT_TRUE(audio.IsPlaylistPlaying("music_game"));
  EXPECT_TRUE(audio.ArePlaylistsMuted());
  // The Tallos' voices play through the shared group.
  ASSERT_FALSE(ClipPlays("").empty());
  EXPECT_EQ(ClipPlays("").back()["output"], "TLVOMixer/TLVO");

  ManagerGame::MuteSFX(0);
  EXPECT_EQ(SoundEvents("mute").size(), 1u);
  // Turning the effects off must also end with the music switch, the same order as at the start.
  EXPECT_EQ(engine::EventRecorder::Section(engine::AudioManager::SECTION).back()["event"],
            "mute-playlists");
  EXPECT_EQ(mixer->GetFloat("TLVOVolume"), -80.0f);
  EXPECT_EQ(SoundEvents("level").back()["parameter"], "TLVOVolume");
  EXPECT_TRUE(audio.IsMuted());
  // A new scene applies the switches again, voice silenced before any Tallo speaks.
  Start();
  EXPECT_TRUE(audio.IsMuted());
  // Both switches were left off before this start, so the level has to be down again in the newly
  // started scene.
  EXPECT_EQ(audio.FindMixer("TLVOMixer")->GetFloat("TLVOVolume"), -80.0f);
  ManagerGame::MuteSFX(1);
  ManagerGame::MuteMusic(1);
  EXPECT_EQ(mixer->GetFloat("TLVOVolume"), 0.0f);
  EXPECT_FALSE(audio.ArePlaylistsMuted());
}

}  // namespace

namespace {

using Fennick::ManagerGame;

class GameCancel : public game_test::GameScene {
 protected:
  // Plays of groups starting with the prefix recorded after the time.
  static size_t PlaysAfter(const std::string& prefix, double time) {
    // The margin of 1e-9 leaves out a play recorded at the very moment of the cut; only later ones
    // count.
    size_t count = 0;
    for (const auto& play : GroupPlays(prefix)) count += play["time"].get<double>() > time + 1e-9;
    return count;
  }
};

// Starts a turn on Tallo 3, breaks it off at a chosen moment with a chosen move, then runs on for
// three seconds. By then figures, lit cubes, late sounds, the video and the completion event must
// all be absent, and only the new Tallo may take taps.
TEST_F(GameCancel, AMoveAtAnyMomentOfATurnLeavesNothingBehind) {
  enum class Moment { Shifting, PoppingIn, Flying, BeforeCelebration, Celebrating };
  enum class Move { NextKey, SwipeNext, PreviousArrow };
  struct Case {
    Moment moment;
    Move move;
    const char* name;
  };
  // Five chosen pairs, not all fifteen combinations. Each moment comes up once and each move at
  // least once.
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
    // The checks for no video and no completion look at the whole recording, so each case has to
    // begin with an empty one.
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
        // No time is run after this tap, so the figure is still on its way when the move comes.
        ASSERT_TRUE(Tap(&Group(3)->Items()[2]->GetGameObject()));
        break;
      case Moment::BeforeCelebration:
      case Moment::Celebrating:
        ASSERT_TRUE(WaitForFigures(3));
        for (int k = 0; k < 3; ++k) {
          ASSERT_TRUE(Tap(&Group(3)->Items()[static_cast<size_t>(k)]->GetGameObject()));
          Run(0.3f);
        }
        // Both moments share the taps above. They differ in the wait after the last one: none for
        // the moment before the celebration, 1.5 s to be in the middle of it.
        Run(c.moment == Moment::Celebrating ? 1.5f : 0.0f);
        break;
    }
    // Read before the move is made, so that whatever the move lets slip through counts as late.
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
    // From Tallo 3 the previous arrow leads to 2 and the other two moves lead to 4.
    const int expected = c.move == Move::PreviousArrow ? 2 : 4;
    EXPECT_EQ(ManagerGame::TALLO_NUMBER(), expected);
    // The number changes at once, but no Tallo takes taps until the move is over; the new one is
    // checked after the run below.
    EXPECT_EQ(InteractiveTallos(), 0);
    Run(3.0f);
    EXPECT_EQ(ShownFigures(), 0);
    EXPECT_EQ(LitTallos(), 0);
    EXPECT_EQ(manager->CurrentState(), ManagerGame::GameState::TalloSelection);
    for (const auto& play : GroupPlays()) {
      // With a start position of 0, rfind tests whether the caller begins with "Items/", which
      // marks the plays that come from figures.
      EXPECT_FALSE(play["caller"].get<std::string>().rfind("Items/", 0) == 0 &&
                   play["time"].get<double>() > cancelledAt + 1e-9)
          << "a figure still sounded: " << play.dump();
    }
    EXPECT_EQ(PlaysAfter("vo_count_", cancelledAt), 0u);
    EXPECT_EQ(PlaysAfter("sfx_celebration", cancelledAt), 0u);
    EXPECT_TRUE(VideoClipsStarted().empty());
    EXPECT_FALSE(Video()->IsShowing());
    EXPECT_TRUE(AnalyticsEvents("tl_complete").empty());
    EXPECT_TRUE(Tallo(expected)->IsInteractive());
    EXPECT_EQ(InteractiveTallos(), 1);
  }
  for (const auto& line : log->Lines()) {
    if (line.level == engine::LogLevel::Error) ADD_FAILURE() << line.text;
  }
}

// Tallo 20 has no neighbour to move to. Swipes there must push the camera out and bring it back,
// leaving number, setting and tappable Tallo as they were.
TEST_F(GameCancel, ASwipePastTheLastTalloBouncesAndTheLastTalloStillCounts) {
  settings.SetInt("KEY_TALLO_NUMBER", 20);
  Start();
  Run(1.0f);
  const float restX = world.Find("Main Camera")->GetTransform().Position().x;
  float furthest = restX;
  for (int i = 0; i < 3; ++i) {
    input.InjectSwipe({-400.0f, 0.0f});
    // Steps one frame at a time because the camera returns within the swipe's 30 frames; looking
    // only at the end would miss the bounce.
    for (int f = 0; f < 30; ++f) {
      world.Step(STEP);
      furthest = std::max(furthest, world.Find("Main Camera")->GetTransform().Position().x);
    }
  }
  EXPECT_GT(furthest, restX + 0.2f) << "no bounce";
  EXPECT_NEAR(world.Find("Main Camera")->GetTransform().Position().x, restX, 1e-4);
  EXPECT_EQ(ManagerGame::TALLO_NUMBER(), 20);
  EXPECT_EQ(settings.GetInt("KEY_TALLO_NUMBER"), 20);
  // One line for each of the three swipes. The text has to match the logged spelling exactly.
  EXPECT_EQ(log->Count("Wants to meove to the bubble."), 3u);
  EXPECT_TRUE(Tallo(20)->IsInteractive());
  EXPECT_EQ(InteractiveTallos(), 1);

  // Tallo 20 answers taps, and a swipe in the middle of its turn keeps the count.
  ASSERT_TRUE(Tap("Row/Tallo 20"));
  ASSERT_TRUE(WaitForFigures(20));
  ASSERT_TRUE(Tap(&Group(20)->Items()[0]->GetGameObject()));
  EXPECT_EQ(Tallo(20)->LitCubes(), 1);
  // For other Tallos this key breaks off the turn. Here there is nowhere to go, so the state stays
  // at ItemCounting and the second figure counts on from the first.
  Key("Right");
  Run(0.5f);
  EXPECT_EQ(manager->CurrentState(), ManagerGame::GameState::ItemCounting);
  ASSERT_TRUE(Tap(&Group(20)->Items()[1]->GetGameObject()));
  EXPECT_EQ(Tallo(20)->LitCubes(), 2);
  // Back along the row as before.
  input.InjectSwipe({400.0f, 0.0f});
  Run(2.0f);
  EXPECT_EQ(ManagerGame::TALLO_NUMBER(), 19);
  EXPECT_TRUE(Tallo(19)->IsInteractive());
  Start();
  Run(0.1f);
  // However often the scene starts, the program logs its opening once.
  EXPECT_EQ(AnalyticsEvents("app_open").size(), 1u);
}

}  // namespace

namespace {

using Fennick::ManagerGame;

class GameStorm : public game_test::GameScene {};

// Feeds 400 random inputs and checks limits after every frame instead of fixed results, since the
// course of the game is not known beforehand.
TEST_F(GameStorm, RandomTapsSwipesAndKeysKeepTheGameWhole) {
  settings.SetInt("KEY_TALLO_NUMBER", 2);
  Start(false);  // the tutorial runs too
  // Space is listed three times, so it comes up in half of the key presses.
  const char* keys[] = {"Left", "Right", "Space", "Return", "Space", "Space"};
  int frames = 0;
  for (int burst = 0; burst < 400; ++burst) {
    // Of the ten values, six give a tap, two a key and two a swipe.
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
    // Waits 1 to 39 frames, so inputs land both in the middle of movements and after them.
    const int wait = engine::Random::Range(1, 40);
    // The frame number runs on across bursts, so a failure message points to one moment in the
    // whole run.
    for (int f = 0; f < wait; ++f, ++frames) {
      world.Step(STEP);
      // Checked only while the camera stands still; during a move the limit is not asserted.
      if (!camera->IsMoving()) {
        ASSERT_LE(InteractiveTallos(), 1) << "frame " << frames;
      }
      const int number = ManagerGame::TALLO_NUMBER();
      // Guards the two lookups below, which go by Tallo number and are meant for 1 to 20.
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
  // Shows that the storm really got as far as counting; otherwise the limits above could hold
  // without a figure ever being tapped.
  EXPECT_GT(GroupPlays("vo_count_").size(), 0u);
}

}  // namespace

namespace {

using Fennick::ManagerGame;

class GameVideo : public game_test::GameScene {};

// Any reset while Tallo 2's clip plays closes the panel at once and drops its handlers:
// the clip never finishes later and the game moves only the once that was asked.
TEST_F(GameVideo, AResetDuringTheRewardVideoClosesItAndTheGameMovesOnOnlyOnce) {
  enum class Reset { NextKey, PreviousKey, Swipe, Replay, Home };
  struct Case {
    Reset reset;
    // A clip that still finished after the reset would move the game again, and the next key case,
    // for one, would not stay at 3.
    int number;  // the Tallo afterwards
    const char* name;
  };
  const Case cases[] = {{Reset::NextKey, 3, "next key"},
                        {Reset::PreviousKey, 1, "previous key"},
                        {Reset::Swipe, 3, "swipe"},
                        {Reset::Replay, 1, "replay"},
                        {Reset::Home, 2, "home"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    settings.DeleteAll();
    settings.SetInt("KEY_TALLO_NUMBER", 2);
    engine::EventRecorder::Clear();
    Start();
    Run(0.7f);
    ASSERT_TRUE(Tap("Row/Tallo 2"));
    ASSERT_TRUE(WaitForFigures(2));
    for (int k = 0; k < 2; ++k) {
      ASSERT_TRUE(Tap(&Group(2)->Items()[static_cast<size_t>(k)]->GetGameObject()));
      Run(0.3f);
    }
    Fennick::VideoPlayerManager* video = Video();
    auto* player =
        world.Find("Canvas/Video Panel/Panel/Screen")->GetComponent<engine::VideoPlayer>();
    // Waits for a frame number as well as for the playing state, so that the clip has really begun
    // before it is interrupted.
    ASSERT_TRUE(RunUntil([&] { return player->IsPlaying() && player->Frame() >= 0; }, 5.0f));
    ASSERT_TRUE(manager->IsVideoOpen());
    Run(1.0f);  // a second into the five-second clip
    ASSERT_TRUE(player->IsPlaying());
    // The panel's screen shows the pictures the player decodes.
    auto* screen = world.Find("Canvas/Video Panel/Panel/Screen")->GetComponent<engine::RawImage>();
    // Has to be present before its size is read. The comparison below is by identity: the screen
    // must show the player's own texture, not a copy.
    ASSERT_NE(player->TargetTexture(), nullptr);
    EXPECT_EQ(screen->GetRenderTexture(), player->TargetTexture());
    EXPECT_EQ(player->TargetTexture()->Width(), 854);
    EXPECT_EQ(player->TargetTexture()->Height(), 480);
    switch (c.reset) {
      case Reset::NextKey:
        Key("Right");
        break;
      case Reset::PreviousKey:
        Key("Left");
        break;
      case Reset::Swipe:
        input.InjectSwipe({-400.0f, 0.0f});
        Run(0.1f);
        break;
      case Reset::Replay:
        // Calls the handler directly, as the home case does, so neither depends on the button
        // taking a tap while the panel is open.
        world.FindObjectOfType<Fennick::UIArrows>()->OnClick_Replay();
        break;
      case Reset::Home:
        manager->OnClick_Home();
        break;
    }
    EXPECT_FALSE(manager->IsVideoOpen());
    EXPECT_FALSE(player->IsPlaying());
    // With no subscribers left, a late finish or close event has nobody to tell. For the home case
    // this is read before more time runs, while the scene's objects are still there.
    EXPECT_FALSE(video->Event_VideoFinished.HasSubscribers());
    EXPECT_FALSE(video->Event_VideoClosed.HasSubscribers());
    if (c.reset == Reset::Home) {
      // Home leaves for the title screen: the game scene goes, and the clip's end can
      // move nothing on.
      Run(7.0f);
      EXPECT_EQ(world.FindObjectOfType<ManagerGame>(), nullptr);
      // The number is static, so it can still be read after the manager has gone.
      EXPECT_EQ(ManagerGame::TALLO_NUMBER(), c.number);
      EXPECT_EQ(settings.GetInt("KEY_TALLO_NUMBER"), c.number);
      EXPECT_EQ(AnalyticsEvents("tl_complete").size(), 1u);
      // The remaining checks use the panel, the manager and the Tallos, which went with the scene.
      continue;
    }
    ASSERT_TRUE(RunUntil([&] { return !video->IsShowing(); }, 0.5f));
    EXPECT_FALSE(world.Find("Canvas/Video Panel")->ActiveSelf());
    Run(7.0f);  // well past where the clip would have ended
    EXPECT_EQ(ManagerGame::TALLO_NUMBER(), c.number);
    EXPECT_EQ(settings.GetInt("KEY_TALLO_NUMBER"), c.number);
    // The list covers the whole case, so it also shows that no second clip was started after the
    // reset.
    EXPECT_EQ(VideoClipsStarted(), std::vector<std::string>{"video/tallo_02.webm"});
    // The turn was completed before the clip was cut short, so its event stays and must not be
    // logged again.
    EXPECT_EQ(AnalyticsEvents("tl_complete").size(), 1u);
    EXPECT_EQ(manager->CurrentState(), ManagerGame::GameState::TalloSelection);
    EXPECT_EQ(LitTallos(), 0);
    if (c.reset != Reset::Home) {
      EXPECT_TRUE(Tallo(c.number)->IsInteractive());
      EXPECT_EQ(InteractiveTallos(), 1);
      EXPECT_NEAR(world.Find("Main Camera")->GetTransform().Position().x,
                  Tallo(c.number)->GetTransform().Position().x, 1e-3);
    }
  }
  for (const auto& line : log->Lines()) {
    // Errors that name 'Title' in quotes are let through, since the home case leaves for that
    // scene; any other error fails the test.
    if (line.level == engine::LogLevel::Error && line.text.find("'Title'") == std::string::npos) {
      ADD_FAILURE() << line.text;
    }
  }
}

}  // namespace
