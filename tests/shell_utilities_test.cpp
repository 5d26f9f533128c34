// Shared utilities: shuffle, alpha, child removal, bounds text, the singleton base.
#include <gtest/gtest.h>

#include <algorithm>
#include <numeric>

#include "common/extensions.h"
#include "common/min_max.h"
#include "common/single_click.h"
#include "engine/anim/animator.h"
#include "engine/log.h"
#include "engine/random.h"
#include "engine/ui/button.h"
#include "engine/world.h"
#include "shell/singleton.h"

namespace {

using Quillon::Extensions;

// The number of draws is read right after seeding, so the cases rely on Seed starting the count
// again from zero. Ten elements then cost nine draws, and a list of none or one costs nothing.
TEST(Extensions, ShuffleDrawsOncePerPositionAndKeepsEveryElement) {
  struct Case {
    size_t size;
    uint64_t draws;
  };
  for (Case c : {Case{0, 0}, Case{1, 0}, Case{2, 1}, Case{10, 9}}) {
    std::vector<int> list(c.size);
    std::iota(list.begin(), list.end(), 0);
    engine::Random::Seed(3);
    Extensions::Shuffle(list);
    EXPECT_EQ(engine::Random::Draws(), c.draws) << c.size;
    // Sorting a copy must give back 0 to n-1 in order, which fails if the shuffle lost or doubled
    // an element.
    std::vector<int> sorted = list;
    std::sort(sorted.begin(), sorted.end());
    for (size_t i = 0; i < sorted.size(); ++i) EXPECT_EQ(sorted[i], static_cast<int>(i));
  }
  // Different seeds give different orders of a long list.
  std::vector<int> a(20), b(20);
  // Both lists start in the same order, so the seed alone can make them differ. The seeds are
  // fixed to keep the result repeatable.
  std::iota(a.begin(), a.end(), 0);
  std::iota(b.begin(), b.end(), 0);
  engine::Random::Seed(1);
  Extensions::Shuffle(a);
  engine::Random::Seed(2);
  Extensions::Shuffle(b);
  EXPECT_NE(a, b);
}

TEST(Extensions, AdjustAReplacesAlphaOnly) {
  const engine::Color c(0.2f, 0.4f, 0.6f, 0.5f);
  EXPECT_EQ(Extensions::AdjustA(c, 0.0f), engine::Color(0.2f, 0.4f, 0.6f, 0.0f));
  EXPECT_EQ(Extensions::AdjustA(c, 1.0f), engine::Color(0.2f, 0.4f, 0.6f, 1.0f));
}

TEST(Extensions, RemoveAllChildren) {
  engine::World world;
  engine::GameObject* parent = world.CreateObject("P");
  // The call is made on a parent without children too, and it must hand back the very transform it
  // was given, so that calls can be chained.
  EXPECT_EQ(&Extensions::RemoveAllChildren(parent->GetTransform(), true), &parent->GetTransform());
  for (int i = 0; i < 3; ++i) world.CreateObject("C", &parent->GetTransform());
  Extensions::RemoveAllChildren(parent->GetTransform(), false);
  EXPECT_EQ(parent->GetTransform().ChildCount(), 3u);  // until the frame ends
  world.Step(0.1f);
  EXPECT_EQ(parent->GetTransform().ChildCount(), 0u);
  for (int i = 0; i < 3; ++i) world.CreateObject("C", &parent->GetTransform());
  // With true the children are gone at once, without a Step in between.
  Extensions::RemoveAllChildren(parent->GetTransform(), true);
  EXPECT_EQ(parent->GetTransform().ChildCount(), 0u);
}

TEST(Extensions, ContainsParamMatchesWholeNamesExactly) {
  engine::World world;
  auto* animator = world.CreateObject("Body")->AddComponent<engine::Animator>();
  EXPECT_FALSE(Extensions::ContainsParam(*animator, "TriggerWave"));  // no controller yet
  animator->SetController("anim/tallo/body_short_controller.json");
  // The misses lie close to a real name: another case, one letter short, a trailing blank. A
  // prefix match or a comparison that ignores case would fail here.
  const struct {
    const char* name;
    bool found;
  } cases[] = {{"TriggerWave", true}, {"intCelebration", true}, {"triggerwave", false},
               {"TriggerWav", false}, {"TriggerWave ", false},  {"", false}};
  for (const auto& c : cases)
    EXPECT_EQ(Extensions::ContainsParam(*animator, c.name), c.found) << c.name;
}

TEST(MinMax, TextForm) {
  EXPECT_EQ(Quillon::MinMax(1, 5).ToString(), "(min=1, max=5)");
  // Min above Max is kept as given, neither swapped nor clamped.
  Quillon::MinMax m;
  m.Min = 0.5f;
  m.Max = -2.25f;
  EXPECT_EQ(m.ToString(), "(min=0.5, max=-2.25)");
}

class Jukebox : public Quillon::Singleton<Jukebox> {};
// The second string is the name expected below in the object's name and in the log messages.
const engine::RegisterComponent<Jukebox> REGISTER{"Jukebox", "Tests.Jukebox"};

// The singleton's state outlives a world, so it is reset at both ends: first to drop what an
// earlier test left, last so that a later one does not find it in the quitting state.
TEST(Singleton, CreatesFindsAndStopsAfterQuit) {
  engine::ScopedLogCapture log;
  Jukebox::ResetForTests();
  {
    engine::World world;
    world.Services().MakeRunCurrent();
    Jukebox* made = Jukebox::Instance();
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->GetGameObject().Name(), "(singleton) Tests.Jukebox");
    EXPECT_EQ(made->GetGameObject().SceneHandle(), engine::World::PERSISTENT_SCENE);
    EXPECT_EQ(Jukebox::Instance(), made);
    EXPECT_TRUE(log->Contains("[Singleton] An instance of Tests.Jukebox is needed in the scene"));

    // A second one destroys itself.
    engine::GameObject* extra = world.CreateObject("Extra");
    extra->AddComponent<Jukebox>();
    // The newer instance is gone after this step, while the first one stays in use.
    world.Step(0.1f);
    EXPECT_EQ(world.Find("Extra"), nullptr);
    EXPECT_TRUE(log->Contains("Destroying the newer one called 'Extra'"));
  }
  // Destroying any instance means the application is quitting.
  EXPECT_EQ(Jukebox::Instance(), nullptr);
  EXPECT_TRUE(
      log->Contains("[Singleton] Instance 'Tests.Jukebox' already destroyed on application quit."));
  Jukebox::ResetForTests();
}

}  // namespace

namespace single_click {

// The lock lasts two seconds. The loops make 60 + 59 = 119 steps of 1/60 s, just short of that,
// and the single step after them is the 120th, which unlocks.
TEST(SingleClick, LocksForTheDelayThenUnlocks) {
  engine::World world;
  engine::GameObject* go = world.CreateObject("Button");
  auto* button = go->AddComponent<engine::Button>();
  auto* guard = go->AddComponent<Quillon::SingleClick>();
  guard->OnInteraction();
  EXPECT_FALSE(guard->IsInteractive());
  EXPECT_FALSE(button->Interactable);
  for (int i = 0; i < 60; ++i) {
    world.Step(1.0f / 60);
    guard->OnInteraction();  // ignored while locked: does not extend the lock
  }
  // Two seconds after the first press, not after the last ignored one.
  for (int i = 0; i < 59; ++i) world.Step(1.0f / 60);
  EXPECT_FALSE(guard->IsInteractive());
  world.Step(1.0f / 60);
  EXPECT_TRUE(guard->IsInteractive());
  EXPECT_TRUE(button->Interactable);
}

TEST(SingleClick, DestroyingWhileLockedLeavesNoDelayedCall) {
  engine::World world;
  // This object has no Button, so the guard must also cope without one.
  auto* guard = world.CreateObject("Plain")->AddComponent<Quillon::SingleClick>();
  guard->OnInteraction();
  EXPECT_EQ(world.Routines().Count(), 1u);
  world.DestroyImmediate(guard);
  EXPECT_EQ(world.Routines().Count(), 0u);
  // Three seconds run past the two-second delay, so a call left behind would have come due on the
  // destroyed component.
  for (int i = 0; i < 180; ++i) world.Step(1.0f / 60);
}

}  // namespace single_click
