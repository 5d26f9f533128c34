// Routines whose locals start or stop routines while the routine's frame is destroyed.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/routine.h"

namespace {

using engine::RoutineHandle;
using engine::RoutineScheduler;

struct OnExit {
  std::function<void()> action;
  ~OnExit() {
    if (action) action();
  }
};

// Waits `frames` frames (forever when negative), running `onExit` as its frame goes.
engine::Routine Guarded(int frames, std::function<void()> onExit) {
  OnExit guard{std::move(onExit)};
  for (int i = 0; frames < 0 || i < frames; ++i) co_await engine::NextFrame{};
}

engine::Routine Ticking(std::shared_ptr<int> ticks) {
  while (true) {
    ++*ticks;
    co_await engine::NextFrame{};
  }
}

TEST(RoutineReentry, DestructorsInAFrameMayStartAndStopRoutines) {
  enum class End { Stopped, Finished, SchedulerGone };
  struct Case {
    const char* name;
    End end;
    // What the ending routine's local does, given the scheduler and the other routine.
    std::function<void(RoutineScheduler&, RoutineHandle other, std::shared_ptr<int> ticks)> act;
    bool otherRuns;    // the other routine still runs afterwards
    int startedTicks;  // ticks of a routine started from the destructor, after two frames
  };
  auto start = [](RoutineScheduler& s, RoutineHandle, std::shared_ptr<int> t) {
    s.Start(Ticking(t), nullptr);
  };
  auto stopOther = [](RoutineScheduler& s, RoutineHandle other, std::shared_ptr<int>) {
    s.Stop(other);
  };
  auto stopAll = [](RoutineScheduler& s, RoutineHandle, std::shared_ptr<int>) {
    s.StopEverything(nullptr);
  };
  auto startThenStopAll = [](RoutineScheduler& s, RoutineHandle, std::shared_ptr<int> t) {
    s.Start(Ticking(t), nullptr);
    s.StopEverything(nullptr);
  };
  const std::vector<Case> cases = {
      {"stopped, starts one", End::Stopped, start, true, 3},
      {"finished, starts one", End::Finished, start, true, 3},
      {"stopped, stops the other", End::Stopped, stopOther, false, 0},
      {"finished, stops the other", End::Finished, stopOther, false, 0},
      {"stopped, stops everything", End::Stopped, stopAll, false, 0},
      {"finished, starts one and stops everything", End::Finished, startThenStopAll, false, 1},
      {"scheduler gone, starts one", End::SchedulerGone, start, false, 0},
      {"scheduler gone, stops the other", End::SchedulerGone, stopOther, false, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto ticks = std::make_shared<int>(0);
    auto scheduler = std::make_unique<RoutineScheduler>();
    RoutineScheduler& s = *scheduler;
    uint64_t frame = 1;
    auto step = [&] {
      ++frame;
      s.Step(static_cast<double>(frame), static_cast<double>(frame), frame);
    };
    s.SetClock(1.0, 1.0, frame);
    RoutineHandle other;
    // The other routine goes first in the list, so a stop from the ending one meets it
    // while the list is being collected.
    other = s.Start(Guarded(-1, {}), nullptr);
    RoutineHandle ending = s.Start(
        Guarded(c.end == End::Finished ? 1 : -1, [&, act = c.act] { act(s, other, ticks); }),
        nullptr);
    switch (c.end) {
      case End::Stopped:
        s.Stop(ending);
        break;
      case End::Finished:
        step();
        break;
      case End::SchedulerGone:
        scheduler.reset();
        break;
    }
    if (!scheduler) {
      EXPECT_EQ(*ticks, 0);
      continue;
    }
    EXPECT_FALSE(s.IsRunning(ending));
    step();
    step();
    EXPECT_EQ(s.IsRunning(other), c.otherRuns);
    EXPECT_EQ(*ticks, c.startedTicks);
  }
}

}  // namespace
