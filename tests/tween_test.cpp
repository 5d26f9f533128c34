/*
 * Checks the easing curves and the tween engine that drives values with them, with time stepped by
 * hand so that results are repeatable. The ease tests call the curve functions directly; the
 * others mostly share a fixture whose Run feeds fixed frames to one engine, while setters write
 * the eased value into test locals or a log. Order inside a step matters throughout: setter, then
 * update callback, then completion, with cancelling and the target's lifetime respected in
 * between. Callbacks hold references to test locals, so the engine must not be stepped once a test
 * body has returned.
 */
#include "engine/tween.h"

#include <gtest/gtest.h>

#include <climits>
#include <limits>

#include <memory>
#include <string>
#include <vector>

#include "engine/log.h"

namespace {

using engine::Ease;
using engine::LoopType;
using engine::TweenEngine;
using engine::TweenId;

// ---------------------------------------------------------------------------
// Eases

TEST(Ease, EveryEaseStartsAtZeroAndEndsAtOne) {
  // The ends are compared exactly, since a finished tween has to land on its end value without
  // rounding error. Progress outside 0 to 1 is clamped: -0.5 gives 0 and 2 gives 1. The name round
  // trip catches an ease that is listed but cannot be parsed.
  for (Ease ease : engine::ALL_EASES) {
    SCOPED_TRACE(std::string(engine::EaseName(ease)));
    EXPECT_EQ(engine::Evaluate(ease, 0.0f), 0.0f);
    EXPECT_EQ(engine::Evaluate(ease, 1.0f), 1.0f);
    EXPECT_EQ(engine::Evaluate(ease, -0.5f), 0.0f);
    EXPECT_EQ(engine::Evaluate(ease, 2.0f), 1.0f);
    EXPECT_EQ(engine::ParseEase(engine::EaseName(ease)), ease);
  }
}

TEST(Ease, MidValues) {
  struct Case {
    Ease ease;
    float t;
    float expected;
  };
  // The values follow from the curve formulas: OutCubic at 0.5 is 1 - 0.5^3 = 0.875, InOutQuart at
  // 0.75 is 1 - 8 * 0.25^4 = 0.96875, and OutSine at a third is the sine of 30 degrees, 0.5.
  const Case cases[] = {
      {Ease::Linear, 0.25f, 0.25f},       {Ease::OutQuad, 0.5f, 0.75f},
      {Ease::InQuad, 0.5f, 0.25f},        {Ease::InOutQuad, 0.25f, 0.125f},
      {Ease::OutCubic, 0.5f, 0.875f},     {Ease::InOutQuart, 0.75f, 0.96875f},
      {Ease::InOutSine, 0.5f, 0.5f},      {Ease::OutSine, 1.0f / 3.0f, 0.5f},
      {Ease::OutBounce, 0.5f, 0.765625f}, {Ease::InOutExpo, 0.5f, 0.5f},
      {Ease::InOutBack, 0.5f, 0.5f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(engine::EaseName(c.ease)) + " at " + std::to_string(c.t));
    EXPECT_NEAR(engine::Evaluate(c.ease, c.t), c.expected, 1e-5f);
  }
}

// Samples the curve at 101 points, both ends included, so an ease that ends at 1 without
// overshooting peaks at exactly 1.
float Peak(Ease ease, float overshoot) {
  float peak = 0.0f;
  for (int i = 0; i <= 100; ++i)
    peak = std::max(peak, engine::Evaluate(ease, static_cast<float>(i) / 100.0f, overshoot));
  return peak;
}

TEST(Ease, OvershootSetsHowFarBackSwingsPastTheEnd) {
  EXPECT_NEAR(Peak(Ease::OutBack, engine::DEFAULT_OVERSHOOT), 1.1f, 0.01f);
  EXPECT_LT(Peak(Ease::OutBack, 0.7f), Peak(Ease::OutBack, engine::DEFAULT_OVERSHOOT));
  EXPECT_GT(Peak(Ease::OutBack, 0.7f), 1.0f);
  // With no overshoot the back curve loses its swing and reduces to OutCubic, which the next check
  // confirms at 0.3.
  EXPECT_FLOAT_EQ(Peak(Ease::OutBack, 0.0f), 1.0f);
  EXPECT_NEAR(engine::Evaluate(Ease::OutBack, 0.3f, 0.0f), engine::Evaluate(Ease::OutCubic, 0.3f),
              1e-6f);
  EXPECT_LT(engine::Evaluate(Ease::InBack, 0.3f), 0.0f);
}

TEST(Ease, ParsesNamesIgnoringCase) {
  EXPECT_EQ(engine::ParseEase("outback"), Ease::OutBack);
  EXPECT_EQ(engine::ParseEase("INOUTQUART"), Ease::InOutQuart);
  // An unknown or empty name gives nullopt rather than some default ease, so the caller has to
  // choose the fallback.
  EXPECT_EQ(engine::ParseEase("OutBackk"), std::nullopt);
  EXPECT_EQ(engine::ParseEase(""), std::nullopt);
  EXPECT_EQ(engine::EaseName(Ease::InOutElastic), "InOutElastic");
}

// ---------------------------------------------------------------------------
// Tweens

class Tweens : public ::testing::Test {
 protected:
  // Steps in frames of `dt` seconds until `seconds` have passed.
  void Run(float seconds, float dt = 0.125f) {
    // Takes whole frames, so a time that is no multiple of dt is rounded up. The small slack stops
    // rounding in t from adding a frame. The default 0.125 is exact in binary, which lets tests
    // compare times such as 0.375 (three frames) without drift. Scaled and unscaled time advance
    // alike here.
    for (float t = 0.0f; t < seconds - 1e-4f; t += dt) tweens.Step(dt, dt);
  }
  auto Set(float& target) {
    return [&target](float v) { target = v; };
  }

  TweenEngine tweens;
  std::vector<std::string> log;
};

TEST_F(Tweens, DelayThenEasedValueThenExactEnd) {
  // Starts outside the tweened range of 0 to 10, so a setter called too early, even with the start
  // value, would show.
  float value = -1.0f;
  tweens.To(Set(value), 0.0f, 10.0f, 1.0f).Ease(Ease::Linear).Delay(0.5f);
  Run(0.375f);
  EXPECT_EQ(value, -1.0f);  // untouched during the delay
  Run(0.625f);              // 0.5 s into the tween
  EXPECT_FLOAT_EQ(value, 5.0f);
  // Runs well past the end: the value must stop at exactly 10, and the finished tween must leave
  // the engine.
  Run(2.0f);
  EXPECT_EQ(value, 10.0f);
  EXPECT_EQ(tweens.ActiveCount(), 0u);
}

TEST_F(Tweens, DefaultEaseIsOutQuad) {
  float value = 0.0f;
  tweens.To(Set(value), 0.0f, 1.0f, 1.0f);
  Run(0.5f);
  EXPECT_FLOAT_EQ(value, 0.75f);
}

TEST_F(Tweens, CompletionFollowsTheLastSetAndRunsOnce) {
  TweenId first =
      tweens
          .To([&](float v) { log.push_back("set a " + std::to_string(int(v))); }, 0.0f, 1.0f, 0.25f)
          .OnUpdate([&](float) { log.push_back("update a"); })
          .OnComplete([&] { log.push_back("done a"); });
  tweens.To([](float) {}, 0.0f, 1.0f, 0.25f).OnComplete([&] { log.push_back("done b"); });
  // Halfway, the default ease gives 0.75, logged as "set a 0". Clearing the log leaves just the
  // entries of the finishing step, and the further frames of the next Run must add none.
  Run(0.125f);
  log.clear();
  EXPECT_TRUE(tweens.IsActive(first));
  Run(1.0f);
  EXPECT_EQ(log, (std::vector<std::string>{"set a 1", "update a", "done a", "done b"}));
  EXPECT_FALSE(tweens.IsActive(first));
}

TEST_F(Tweens, PingPongLoopGoesThereAndBack) {
  float value = 0.0f;
  int done = 0;
  // One ping-pong loop is a full trip there and back, so a 1 s tween takes 2 s and completes at
  // its start value.
  tweens.To(Set(value), 0.0f, 10.0f, 1.0f)
      .Ease(Ease::Linear)
      .Loops(1, LoopType::PingPong)
      .OnComplete([&] { ++done; });
  Run(0.5f);
  EXPECT_FLOAT_EQ(value, 5.0f);
  Run(0.75f);  // 0.25 s into the way back
  EXPECT_FLOAT_EQ(value, 7.5f);
  Run(0.75f);
  EXPECT_EQ(value, 0.0f);
  EXPECT_EQ(done, 1);
  EXPECT_EQ(tweens.ActiveCount(), 0u);
}

TEST_F(Tweens, LoopCountsAndLargeSteps) {
  struct Case {
    LoopType type;
    int count;
    float completesAt;
    float endValue;
  };
  // A restart count is the number of passes, so 3 takes 3 s. A ping-pong count is the number of
  // round trips, so 2 takes 4 s and ends back at 0.
  const Case cases[] = {
      {LoopType::Restart, 3, 3.0f, 10.0f},
      {LoopType::PingPong, 2, 4.0f, 0.0f},
      {LoopType::Restart, 0, 1.0f, 10.0f},  // no repeat
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.count);
    for (bool oneBigStep : {false, true}) {
      TweenEngine engine;
      float value = -1.0f;
      int done = 0;
      engine.To(Set(value), 0.0f, 10.0f, 1.0f)
          .Ease(Ease::Linear)
          .Loops(c.count, c.type)
          .OnComplete([&] { ++done; });
      if (oneBigStep) {
        // One step far beyond the end must give the same end value and single completion as many
        // small ones.
        engine.Step(100.0f, 100.0f);
      } else {
        // Stops one frame short of the end: for 3 s that is 11 steps of 0.25, and the twelfth must
        // complete the tween.
        for (float t = 0.25f; t < c.completesAt; t += 0.25f) engine.Step(0.25f, 0.25f);
        EXPECT_EQ(done, 0);
        engine.Step(0.25f, 0.25f);
      }
      EXPECT_EQ(done, 1);
      EXPECT_EQ(value, c.endValue);
    }
  }
}

TEST_F(Tweens, ExtremeLoopCountsDurationsAndStepsStayInRange) {
  const float inf = std::numeric_limits<float>::infinity();
  const float huge = std::numeric_limits<float>::max();
  struct Case {
    const char* name;
    float duration;
    int count;
    LoopType type;
    float delay;
    std::vector<float> steps;
    bool completes;
    float endValue;  // checked when it completes
  };
  // These sizes break careless arithmetic: the largest float divided by 1e-30 overflows a float,
  // twice INT_MAX passes overflow an int, and infinity minus infinity is NaN.
  const Case cases[] = {
      {"endless, tiny duration, huge step",
       1e-30f,
       -1,
       LoopType::PingPong,
       0,
       {huge, huge},
       false,
       0},
      {"endless, infinite step", 0.5f, -1, LoopType::Restart, 0, {inf, 0.1f}, false, 0},
      {"largest ping-pong count, infinite step",
       1.0f,
       INT_MAX,
       LoopType::PingPong,
       0,
       {inf},
       true,
       0.0f},
      {"largest restart count, huge steps",
       1e-20f,
       INT_MAX,
       LoopType::Restart,
       0,
       {huge, huge, huge},
       true,
       10.0f},
      {"huge delay, infinite step", 1.0f, 3, LoopType::PingPong, huge, {inf}, true, 0.0f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TweenEngine engine;
    float value = -1.0f;
    int done = 0;
    engine.To(Set(value), 0.0f, 10.0f, c.duration)
        .Ease(Ease::Linear)
        .Delay(c.delay)
        .Loops(c.count, c.type)
        .OnComplete([&] { ++done; });
    for (float dt : c.steps) {
      engine.Step(dt, dt);
      // NaN fails both comparisons, so these two lines also catch an undefined position. As value
      // begins at -1, the first step must already have called the setter.
      EXPECT_GE(value, 0.0f);
      EXPECT_LE(value, 10.0f);
    }
    // The largest restart count at 1e-20 s a pass lasts about 2e-11 s in all, so the first huge
    // step finishes it and the later ones must not complete it again.
    EXPECT_EQ(done, c.completes ? 1 : 0);
    if (c.completes) {
      EXPECT_EQ(value, c.endValue);
    }
  }
}

TEST_F(Tweens, RestartLoopBeginsAgainFromTheStart) {
  float value = 0.0f;
  tweens.To(Set(value), 0.0f, 10.0f, 1.0f).Ease(Ease::Linear).Loops(3);
  Run(1.25f);
  // 1.25 s is a quarter into the second pass, hence 2.5; a ping-pong would be on its way back at
  // 7.5. Loops without a type therefore restarts.
  EXPECT_FLOAT_EQ(value, 2.5f);
}

TEST_F(Tweens, InfiniteLoopsNeverComplete) {
  bool done = false;
  float value = 0.0f;
  TweenId id =
      tweens.To(Set(value), 0.0f, 1.0f, 0.1f).Loops(-1, LoopType::PingPong).OnComplete([&] {
        done = true;
      });
  tweens.To(Set(value), 0.0f, 1.0f, 0.0f).Loops(-1);  // zero length: one pass per step
  Run(50.0f);
  // A billion seconds is ten billion passes of 0.1 s, more than an int can count.
  tweens.Step(1e9f, 1e9f);
  EXPECT_TRUE(tweens.IsActive(id));
  EXPECT_FALSE(done);
  EXPECT_EQ(tweens.ActiveCount(), 2u);
}

TEST_F(Tweens, FromCurrentReadsTheValueWhenTheDelayEnds) {
  float value = 4.0f;
  tweens.To([&] { return value; }, Set(value), 8.0f, 1.0f).Ease(Ease::Linear).Delay(0.5f);
  Run(0.25f);
  // The change comes during the delay, so the tween starts from 6 and is at 7 halfway to 8.
  // Reading the start at creation would give 6 instead.
  value = 6.0f;
  Run(0.75f);
  EXPECT_FLOAT_EQ(value, 7.0f);
}

TEST_F(Tweens, CancelByTargetSkipsCompletion) {
  int mine = 0;
  int other = 0;
  float value = 0.0f;
  int owner = 0;
  int stranger = 0;
  tweens.To(Set(value), 0.0f, 1.0f, 1.0f).Target(&owner).OnComplete([&] { ++mine; });
  tweens.DelayedCall(
      0.5f, [&] { ++mine; }, &owner);
  tweens.To([](float) {}, 0.0f, 1.0f, 1.0f).Target(&stranger).OnComplete([&] { ++other; });
  Run(0.25f);
  const float frozen = value;
  // The count covers both kinds of work tied to the owner, the tween and the delayed call. A null
  // target matches nothing.
  EXPECT_EQ(tweens.CancelAll(&owner), 2u);
  EXPECT_EQ(tweens.CancelAll(nullptr), 0u);
  Run(2.0f);
  EXPECT_EQ(mine, 0);
  EXPECT_EQ(other, 1);
  // Cancelling leaves the value where it was instead of jumping to the end.
  EXPECT_EQ(value, frozen);
}

TEST_F(Tweens, CancelSingleTween) {
  int done = 0;
  TweenId id = tweens.DelayedCall(0.5f, [&] { ++done; });
  EXPECT_TRUE(tweens.Cancel(id));
  EXPECT_FALSE(tweens.Cancel(id));
  EXPECT_FALSE(tweens.IsActive(id));
  // The freed slot is reused; the old id must not reach the new tween.
  TweenId next = tweens.DelayedCall(0.5f, [&] { done += 10; });
  EXPECT_FALSE(tweens.Cancel(id));
  EXPECT_TRUE(tweens.IsActive(next));
  Run(1.0f);
  EXPECT_EQ(done, 10);
}

TEST_F(Tweens, DestroyedTargetStopsSilently) {
  auto alive = std::make_shared<engine::Alive>();
  int owner = 0;
  int setCalls = 0;
  int done = 0;
  tweens.To([&](float) { ++setCalls; }, 0.0f, 1.0f, 1.0f).Target(&owner, alive).OnComplete([&] {
    ++done;
  });
  tweens.DelayedCall(
      0.5f, [&] { ++done; }, &owner, alive);
  Run(0.25f);
  const int before = setCalls;
  // Clearing the shared flag stands for the owner's destruction. The engine has to notice it by
  // itself, with no cancel call, and drop both the tween and the delayed call.
  alive->alive = false;
  Run(2.0f);
  EXPECT_EQ(setCalls, before);
  EXPECT_EQ(done, 0);
  EXPECT_EQ(tweens.ActiveCount(), 0u);
}

TEST_F(Tweens, TargetDestroyedByItsOwnUpdateGetsNoCompletion) {
  auto alive = std::make_shared<engine::Alive>();
  bool done = false;
  // The 0.1 s tween ends within the first 0.125 s frame, so setter and completion fall in the same
  // step. The flag must therefore be looked at again after the setter, not just when the step
  // begins.
  tweens.To([&](float) { alive->alive = false; }, 0.0f, 1.0f, 0.1f)
      .Target(&alive, alive)
      .OnComplete([&] { done = true; });
  Run(1.0f);
  EXPECT_FALSE(done);
}

TEST_F(Tweens, CompletionMayChainANewTweenForTheNextStep) {
  float value = 0.0f;
  TweenId second;
  tweens.To(Set(value), 0.0f, 1.0f, 0.25f).OnComplete([&] {
    // The new tween is active at once but first moves in the next step; moving in the same one
    // would leave 1.5 instead of 1 after the first Run.
    second = tweens.To(Set(value), 1.0f, 2.0f, 0.25f).Ease(Ease::Linear);
    EXPECT_TRUE(tweens.IsActive(second));
  });
  Run(0.25f);
  EXPECT_EQ(value, 1.0f);  // the chained tween has not stepped yet
  Run(0.125f);
  EXPECT_FLOAT_EQ(value, 1.5f);
  Run(0.125f);
  EXPECT_EQ(value, 2.0f);
  EXPECT_FALSE(tweens.IsActive(second));
}

TEST_F(Tweens, CallbacksMayCancelThemselvesAndOthers) {
  int setCalls = 0;
  int done = 0;
  TweenId self;
  // The setter reads self by reference, which works because the id is assigned before the first
  // step calls it.
  self = tweens
             .To(
                 [&](float) {
                   ++setCalls;
                   EXPECT_TRUE(tweens.Cancel(self));
                   EXPECT_FALSE(tweens.IsActive(self));
                 },
                 0.0f, 1.0f, 1.0f)
             .OnUpdate([&](float) { ++setCalls; })  // not reached once cancelled
             .OnComplete([&] { ++done; });

  int victimCalls = 0;
  int owner = 0;
  // This tween cancels its own group before the next one has had its turn, so the victim must be
  // skipped within the same step.
  tweens.To([&](float) { tweens.CancelAll(&owner); }, 0.0f, 1.0f, 1.0f).Target(&owner);
  tweens.To([&](float) { ++victimCalls; }, 0.0f, 1.0f, 1.0f).Target(&owner);

  // A completion that clears the engine, itself included, and adds a tween after.
  tweens.DelayedCall(0.0f, [&] {
    EXPECT_FALSE(tweens.IsActive(self));
    tweens.Clear();
    // Added after the clear, so it must survive and run in a later step.
    tweens.DelayedCall(0.0f, [&] { ++done; });
  });
  Run(2.0f);
  EXPECT_EQ(setCalls, 1);
  EXPECT_EQ(victimCalls, 0);
  EXPECT_EQ(done, 1);  // only the delayed call added after the clear
  EXPECT_EQ(tweens.ActiveCount(), 0u);
}

TEST_F(Tweens, ManyTweensAddedFromACallbackDoNotDisturbTheRunningOne) {
  int added = 0;
  float value = 0.0f;
  tweens.To(
      [&](float v) {
        value = v;
        // Adding 500 calls can make the engine's storage grow while this very setter is running,
        // and the setter must stay intact. It runs once, as the tween lasts a single frame, so the
        // second frame brings the total to exactly 500.
        for (int i = 0; i < 500; ++i) tweens.DelayedCall(0.0f, [&] { ++added; });
      },
      0.0f, 1.0f, 0.125f);
  Run(0.25f);
  EXPECT_EQ(value, 1.0f);
  EXPECT_EQ(added, 500);
}

TEST_F(Tweens, OverflowWarnsOncePerBurst) {
  engine::ScopedLogCapture capture;
  tweens.SetCapacity(3, engine::TweenOverflow::Grow);
  // Growing past the capacity keeps all ten calls, but the seven extra ones share a single
  // warning.
  for (int i = 0; i < 10; ++i) tweens.DelayedCall(0.1f, [] {});
  EXPECT_EQ(tweens.ActiveCount(), 10u);
  EXPECT_EQ(capture->CountLevel(engine::LogLevel::Warning), 1u);

  tweens.Clear();
  tweens.Step(0.0f, 0.0f);  // the burst is over
  tweens.SetCapacity(3, engine::TweenOverflow::Drop);
  int done = 0;
  for (int i = 0; i < 5; ++i) {
    // The fourth and fifth calls are dropped and give an invalid id, yet chaining settings on them
    // must still work. Looping does not repeat the callback: three calls kept means done is 3.
    TweenId id = tweens.DelayedCall(0.1f, [&] { ++done; }).Ease(Ease::OutBack).Loops(2);
    EXPECT_EQ(id.Valid(), i < 3);
  }
  EXPECT_EQ(tweens.ActiveCount(), 3u);
  // The capture spans the whole test, so this is one warning for the growing burst and one for the
  // dropping burst.
  EXPECT_EQ(capture->CountLevel(engine::LogLevel::Warning), 2u);
  EXPECT_TRUE(capture->Contains("[TweenEngine]"));
  Run(1.0f);
  EXPECT_EQ(done, 3);
}

TEST_F(Tweens, UnscaledTweensIgnoreTheTimeScale) {
  float scaled = 0.0f;
  float unscaled = 0.0f;
  tweens.To(Set(scaled), 0.0f, 1.0f, 1.0f).Ease(Ease::Linear);
  tweens.To(Set(unscaled), 0.0f, 1.0f, 1.0f).Ease(Ease::Linear).Unscaled();
  // The first argument is scaled time and the second real time; a zero scale freezes just the
  // tweens not marked Unscaled.
  tweens.Step(0.0f, 0.5f);  // paused game
  EXPECT_EQ(scaled, 0.0f);
  EXPECT_FLOAT_EQ(unscaled, 0.5f);
}

TEST_F(Tweens, DelayedCallRunsOnceAfterItsTime) {
  std::vector<float> at;
  float now = 0.0f;
  tweens.DelayedCall(0.5f, [&] { at.push_back(now); });
  for (int i = 0; i < 10; ++i) {
    // The clock moves before the step, so the callback records the time at the step's end: the
    // fourth frame, 0.5. The remaining six frames would reveal a second call.
    now += 0.125f;
    tweens.Step(0.125f, 0.125f);
  }
  EXPECT_EQ(at, (std::vector<float>{0.5f}));
}

TEST_F(Tweens, VectorAndAlphaTweens) {
  glm::vec3 position{1.0f, 2.0f, 3.0f};
  tweens
      .To([&] { return position; }, [&](glm::vec3 p) { position = p; }, glm::vec3(3.0f, 2.0f, 1.0f),
          1.0f)
      .Ease(Ease::Linear);
  engine::Color color{0.2f, 0.4f, 0.6f, 1.0f};
  // The getter and setter carry the whole colour, so the tween must read it afresh at each step
  // and replace just alpha, or the red set below would be overwritten.
  tweens.Alpha([&] { return color; }, [&](engine::Color c) { color = c; }, 0.0f, 1.0f)
      .Ease(Ease::Linear);
  Run(0.5f);
  EXPECT_FLOAT_EQ(position.x, 2.0f);
  EXPECT_FLOAT_EQ(position.z, 2.0f);
  EXPECT_FLOAT_EQ(color.a, 0.5f);
  color.r = 0.9f;  // someone else changes the colour; only alpha is tweened
  Run(1.0f);
  EXPECT_EQ(position, glm::vec3(3.0f, 2.0f, 1.0f));
  EXPECT_EQ(color, engine::Color(0.9f, 0.4f, 0.6f, 0.0f));
}

}  // namespace
