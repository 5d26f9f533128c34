// Object model: lifecycle order, activation, destruction and weak references.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "engine/log.h"
#include "engine/world.h"

namespace {

using engine::Component;
using engine::GameObject;
using engine::Ref;
using engine::World;

// One function-local list is shared by every Recorder in the process, so entries from different
// objects and worlds interleave in the order they happened. That order is what the tests compare.
// It outlives each fixture, so a test must start from an empty list.
std::vector<std::string>& Calls() {
  static std::vector<std::string> calls;
  return calls;
}

// A mailbox for the next Recorder's label. It is read but not reset, so a Recorder added without
// setting it would reuse the previous label.
std::string& NextLabel() {
  static std::string label = "r";
  return label;
}

class Recorder : public Component {
 public:
  // Taken while the component is being constructed, because a label assigned after AddComponent
  // returns would come too late for the create and enable entries.
  std::string label = NextLabel();
  std::function<void(Recorder&)> onUpdate;
  std::function<void(Recorder&)> onStart;

 protected:
  void OnCreate() override { Calls().push_back(label + ":create"); }
  void OnEnable() override { Calls().push_back(label + ":enable"); }
  void OnStart() override {
    Calls().push_back(label + ":start");
    if (onStart) onStart(*this);
  }
  // The entry is logged before the hook runs, so whatever the hook causes, such as another
  // component's create, appears after this component's own update.
  void OnUpdate() override {
    Calls().push_back(label + ":update");
    if (onUpdate) onUpdate(*this);
  }
  void OnLateUpdate() override { Calls().push_back(label + ":late"); }
  void OnDisable() override { Calls().push_back(label + ":disable"); }
  void OnDestroy() override { Calls().push_back(label + ":destroy"); }
};

// The label is fixed before the component exists, since OnCreate already uses it.
Recorder* AddRecorder(GameObject* go, std::string label) {
  NextLabel() = std::move(label);
  return go->AddComponent<Recorder>();
}

class ObjectTest : public ::testing::Test {
 protected:
  // The World is new for each test but the call list is static; without this, tests that compare
  // the whole list would see the calls of earlier tests.
  void SetUp() override { Calls().clear(); }
  World world;
};

TEST_F(ObjectTest, LifecycleRunsInOrderAcrossFrames) {
  GameObject* go = world.CreateObject("A");
  world.BeginLoad();
  AddRecorder(go, "a");
  world.EndLoad();
  world.Step(1.0f / 60);
  world.Step(1.0f / 60);
  // Called between steps, so the third step still gives the object a full update and late update
  // before disabling and destroying it.
  world.Destroy(go);
  EXPECT_TRUE(go->ActiveSelf());  // deferred: still there until the frame ends
  world.Step(1.0f / 60);
  // Three steps give three update/late pairs but only one start, and create and enable come before
  // the first step.
  const std::vector<std::string> expected = {"a:create", "a:enable",  "a:start",  "a:update",
                                             "a:late",   "a:update",  "a:late",   "a:update",
                                             "a:late",   "a:disable", "a:destroy"};
  EXPECT_EQ(Calls(), expected);
}

TEST_F(ObjectTest, InactiveObjectIsCreatedOnFirstActivation) {
  GameObject* parent = world.CreateObject("P");
  parent->SetActive(false);
  GameObject* child = world.CreateObject("C", &parent->GetTransform());
  // The child is active itself but sits under an inactive parent, which is enough to hold back
  // OnCreate as well as OnEnable.
  Recorder* r = AddRecorder(child, "c");
  EXPECT_FALSE(r->IsCreated());
  world.Step(0.1f);
  EXPECT_TRUE(Calls().empty());
  parent->SetActive(true);
  // No step runs between SetActive and this check: activation reaches the child's components
  // inside the call itself, and so does the deactivation below.
  EXPECT_EQ(Calls(), (std::vector<std::string>{"c:create", "c:enable"}));
  parent->SetActive(false);
  EXPECT_EQ(Calls().back(), "c:disable");
  EXPECT_FALSE(child->ActiveInHierarchy());
  EXPECT_TRUE(child->ActiveSelf());
}

TEST_F(ObjectTest, ComponentsCreatedDuringAFrameStartOnTheNextFrame) {
  GameObject* go = world.CreateObject("A");
  Recorder* a = AddRecorder(go, "a");
  bool spawned = false;
  a->onUpdate = [&](Recorder& self) {
    // Without this guard the second frame would add yet another recorder and its create and enable
    // would spoil the second expectation.
    if (spawned) return;
    spawned = true;
    AddRecorder(&self.GetGameObject(), "b");
  };
  world.Step(0.1f);
  // The new component is created and enabled in the middle of a's update, but gets no start,
  // update or late update in this frame.
  EXPECT_EQ(Calls(), (std::vector<std::string>{"a:create", "a:enable", "a:start", "a:update",
                                               "b:create", "b:enable", "a:late"}));
  Calls().clear();
  world.Step(0.1f);
  // The pending start runs ahead of all updates, even that of a, which was added earlier.
  EXPECT_EQ(Calls(),
            (std::vector<std::string>{"b:start", "a:update", "b:update", "a:late", "b:late"}));
}

// A component that keeps the empty defaults; the world stops calling it.
class Quiet : public Component {};

TEST_F(ObjectTest, UpdatesKeepTheirOrderAsComponentsComeGoAndChange) {
  GameObject* go = world.CreateObject("A");
  Recorder* a = AddRecorder(go, "a");
  // Components without overrides sit between the recorders, so the recorders' relative order has
  // to hold even when these are dropped from the update calls.
  go->AddComponent<Quiet>();
  Recorder* b = AddRecorder(go, "b");
  go->AddComponent<Quiet>();
  Recorder* c = AddRecorder(go, "c");
  int frame = 0;
  // a updates first, so each change hits b or c before its turn in the same pass. The hook reads
  // the loop's frame variable by reference.
  a->onUpdate = [&](Recorder&) {
    if (frame == 1) b->SetEnabled(false);  // skipped from this frame on
    // b is back in the same frame and in its old place between a and c, not at the end.
    if (frame == 2) b->SetEnabled(true);
    if (frame == 3) world.DestroyImmediate(c);
    if (frame == 4) AddRecorder(go, "d");  // starts on the next frame
  };
  std::vector<std::vector<std::string>> frames;
  for (frame = 0; frame < 6; ++frame) {
    Calls().clear();
    world.Step(0.1f);
    std::vector<std::string> updates;
    for (const std::string& call : Calls()) {
      // Only update and late entries are kept; the create, enable, start, disable and destroy
      // entries caused by the changes would clutter the per-frame comparison.
      if (call.ends_with(":update") || call.ends_with(":late")) updates.push_back(call);
    }
    frames.push_back(updates);
  }
  using Frame = std::vector<std::string>;
  EXPECT_EQ(frames[0], (Frame{"a:update", "b:update", "c:update", "a:late", "b:late", "c:late"}));
  EXPECT_EQ(frames[1], (Frame{"a:update", "c:update", "a:late", "c:late"}));
  EXPECT_EQ(frames[2], (Frame{"a:update", "b:update", "c:update", "a:late", "b:late", "c:late"}));
  EXPECT_EQ(frames[3], (Frame{"a:update", "b:update", "a:late", "b:late"}));
  EXPECT_EQ(frames[4], (Frame{"a:update", "b:update", "a:late", "b:late"}));
  EXPECT_EQ(frames[5], (Frame{"a:update", "b:update", "d:update", "a:late", "b:late", "d:late"}));
}

TEST_F(ObjectTest, ImmediateDestructionEmptiesWeakReferencesAtOnce) {
  GameObject* parent = world.CreateObject("P");
  GameObject* child = world.CreateObject("C", &parent->GetTransform());
  Recorder* r = AddRecorder(child, "c");
  Ref<GameObject> parentRef(parent);
  Ref<GameObject> childRef(child);
  Ref<Recorder> compRef(r);
  // Deferred destruction leaves the references usable until the next step, which then takes the
  // child and its component along with the parent.
  world.Destroy(parent);
  EXPECT_TRUE(childRef);
  world.Step(0.1f);
  EXPECT_FALSE(parentRef);
  EXPECT_FALSE(childRef);
  EXPECT_FALSE(compRef);
  EXPECT_TRUE(compRef.IsDangling());

  GameObject* other = world.CreateObject("O");
  Ref<GameObject> otherRef(other);
  world.DestroyImmediate(other);
  EXPECT_FALSE(otherRef);
  EXPECT_EQ(world.Find("O"), nullptr);
}

TEST_F(ObjectTest, ComponentMayDestroyItsOwnObjectImmediatelyDuringUpdate) {
  GameObject* go = world.CreateObject("A");
  Recorder* r = AddRecorder(go, "a");
  AddRecorder(world.CreateObject("B"), "b");
  // Destroying itself is the last thing both this hook and OnUpdate do, so neither touches the
  // recorder afterwards.
  r->onUpdate = [&](Recorder& self) { self.GetWorld().DestroyImmediate(&self.GetGameObject()); };
  world.Step(0.1f);
  world.Step(0.1f);
  EXPECT_EQ(std::count(Calls().begin(), Calls().end(), "a:destroy"), 1);
  // b is updated in both steps, including the one where a removed itself while the update pass was
  // running.
  EXPECT_EQ(std::count(Calls().begin(), Calls().end(), "b:update"), 2);
}

TEST_F(ObjectTest, FindsByPathAndComponentsInChildren) {
  GameObject* root = world.CreateObject("Root");
  GameObject* holder = world.CreateObject("Cube Holder", &root->GetTransform());
  GameObject* hidden = world.CreateObject("Hidden", &holder->GetTransform());
  hidden->SetActive(false);
  AddRecorder(hidden, "h");
  // A path lookup also finds inactive objects, whereas the component searches below skip them
  // unless passed true.
  EXPECT_EQ(world.Find("Root/Cube Holder/Hidden"), hidden);
  EXPECT_EQ(root->GetTransform().Find("Cube Holder"), &holder->GetTransform());
  EXPECT_EQ(world.Find("Root/Nope"), nullptr);
  EXPECT_EQ(root->GetComponentInChildren<Recorder>(), nullptr);
  EXPECT_NE(root->GetComponentInChildren<Recorder>(true), nullptr);
  EXPECT_EQ(world.FindObjectsOfType<Recorder>().size(), 0u);
  EXPECT_EQ(world.FindObjectsOfType<Recorder>(true).size(), 1u);
}

TEST_F(ObjectTest, WorldTransformsFollowParents) {
  GameObject* parent = world.CreateObject("P");
  GameObject* child = world.CreateObject("C", &parent->GetTransform());
  parent->GetTransform().SetLocalPosition({1, 2, 3});
  parent->GetTransform().SetLocalScale({2, 2, 2});
  parent->GetTransform().SetLocalEulerAngles({0, 90, 0});
  child->GetTransform().SetLocalPosition({0, 0, 1});
  // Scale, then rotation, then translation: (0, 0, 1) doubles to (0, 0, 2), turns to (2, 0, 0),
  // and adding (1, 2, 3) gives (3, 2, 3).
  const glm::vec3 p = child->GetTransform().Position();
  // A quarter turn about y takes +z to +x; the parent's scale doubles the offset.
  EXPECT_NEAR(p.x, 3.0f, 1e-4);
  EXPECT_NEAR(p.y, 2.0f, 1e-4);
  EXPECT_NEAR(p.z, 3.0f, 1e-4);
  // Detaching with true keeps the world placement, so the parent's scale of 2 moves into the
  // child's own local scale.
  child->GetTransform().SetParent(nullptr, true);
  EXPECT_NEAR(child->GetTransform().Position().x, 3.0f, 1e-4);
  EXPECT_NEAR(child->GetTransform().LocalScale().x, 2.0f, 1e-4);
  const glm::vec3 e = engine::QuatToEuler(engine::EulerToQuat({10, 20, 30}));
  EXPECT_NEAR(e.x, 10, 1e-3);
  EXPECT_NEAR(e.y, 20, 1e-3);
  EXPECT_NEAR(e.z, 30, 1e-3);
}

// A value that is not finite is refused and the old one kept, with one warning for the
// transform however often it happens.
TEST_F(ObjectTest, TransformsRefuseValuesThatAreNotFinite) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const float inf = std::numeric_limits<float>::infinity();
  GameObject* parent = world.CreateObject("P");
  GameObject* eye = world.CreateObject("Eye", &parent->GetTransform());
  engine::Transform& t = eye->GetTransform();
  t.SetLocalPosition({1, 2, 3});
  t.SetLocalEulerAngles({0, 90, 0});
  t.SetLocalScale({2, 2, 2});
  const glm::mat4 before = t.LocalToWorld();

  // Each call carries one NaN or infinity, except the all-zero quaternion: that is finite but
  // describes no rotation, and must be refused too.
  const std::function<void()> bad[] = {
      [&] { t.SetLocalPosition(glm::vec3(nan, 0, 0)); },
      [&] { t.SetPosition(glm::vec3(0, inf, 0)); },
      [&] { t.Translate(glm::vec3(0, 0, -inf)); },
      [&] { t.SetLocalScale(glm::vec3(1, nan, 1)); },
      [&] { t.SetLocalRotation(glm::quat(nan, 0, 0, 0)); },
      [&] { t.SetLocalRotation(glm::quat(0, 0, 0, 0)); },
      [&] { t.SetRotation(glm::quat(1, inf, 0, 0)); },
      [&] { t.SetLocalEulerAngles(glm::vec3(nan, 0, 0)); },
      [&] { t.SetEulerAngles(glm::vec3(0, 0, inf)); },
      [&] { t.Rotate(glm::vec3(0, nan, 0)); },
  };
  engine::ScopedLogCapture log;
  for (const auto& set : bad) set();
  // An exact comparison is right here, since a refused call must leave the matrix untouched rather
  // than merely close.
  EXPECT_EQ(t.LocalToWorld(), before);
  EXPECT_EQ(log->CountLevel(engine::LogLevel::Warning), 1u);
  EXPECT_TRUE(log->Contains("P/Eye")) << "names the object";

  // A zero scale cannot be inverted, so turning a world position into a local one could divide by
  // zero; the result must still be finite.
  parent->GetTransform().SetLocalScale({0, 0, 0});  // singular, yet finite
  t.SetPosition({1, 1, 1});
  const glm::vec3 p = t.LocalPosition();
  EXPECT_TRUE(std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z));
}

// ---- Routines --------------------------------------------------------------

class RoutineOwner : public Component {
 public:
  std::vector<uint64_t> frames;
  // The body does not run when Waits is called, only once StartRoutine takes the routine; it then
  // records one frame number at once and one after each wait.
  engine::Routine Waits(float seconds) {
    frames.push_back(GetWorld().GetClock().frameCount);
    co_await engine::WaitForSeconds{seconds};
    frames.push_back(GetWorld().GetClock().frameCount);
    co_await engine::NextFrame{};
    frames.push_back(GetWorld().GetClock().frameCount);
  }
};

TEST_F(ObjectTest, RoutineWaitsAreCountedInFrames) {
  struct Case {
    float seconds;
    uint64_t resumeFrame;
  };
  // At 1/60 s a frame, started before frame 0 (time 0): frame k ends at time
  // (k + 1) / 60, so one second resumes on frame 59 and zero seconds on frame 0.
  for (Case c : {Case{1.0f, 59}, Case{0.0f, 0}, Case{0.5f, 29}}) {
    // A fresh world per case restarts the frame count and the clock at zero, which the expected
    // frame numbers rely on.
    World w;
    auto* owner = w.CreateObject("R")->AddComponent<RoutineOwner>();
    owner->StartRoutine(owner->Waits(c.seconds));
    for (int i = 0; i < 100; ++i) w.Step(1.0f / 60);
    ASSERT_EQ(owner->frames.size(), 3u) << c.seconds;
    EXPECT_EQ(owner->frames[0], 0u);
    EXPECT_EQ(owner->frames[1], c.resumeFrame) << c.seconds;
    EXPECT_EQ(owner->frames[2], c.resumeFrame + 1) << c.seconds;
  }
}

TEST_F(ObjectTest, StoppingRoutines) {
  auto* owner = world.CreateObject("R")->AddComponent<RoutineOwner>();
  auto handle = owner->StartRoutine(owner->Waits(0.1f));
  EXPECT_TRUE(world.Routines().IsRunning(handle));
  owner->StopRoutine(handle);
  owner->StopRoutine(handle);  // stopping a stopped routine does nothing
  // The wait of 0.1 s would end after about 6 frames, so 20 frames prove that the routine is gone
  // and not just late.
  for (int i = 0; i < 20; ++i) world.Step(1.0f / 60);
  EXPECT_EQ(owner->frames.size(), 1u);

  // Deactivating the object stops its routines; starting one on an inactive object
  // does nothing.
  owner->frames.clear();
  owner->StartRoutine(owner->Waits(0.1f));
  owner->GetGameObject().SetActive(false);
  EXPECT_FALSE(owner->StartRoutine(owner->Waits(0.1f)).IsSet());
  for (int i = 0; i < 20; ++i) world.Step(1.0f / 60);
  // The single entry comes from the first start; the routine refused on the inactive object never
  // ran its first line.
  EXPECT_EQ(owner->frames.size(), 1u);
  EXPECT_EQ(world.Routines().Count(), 0u);
}

TEST_F(ObjectTest, RoutineWaitUntilAndDelayedCalls) {
  auto* owner = world.CreateObject("R")->AddComponent<RoutineOwner>();
  bool flag = false;
  int reached = 0;
  // The captures live in this lambda object and not in the coroutine's frame, so it has to stay a
  // named local that outlives the routine; a temporary would leave the references dangling.
  auto waiter = [&]() -> engine::Routine {
    co_await engine::WaitUntil{[&] { return flag; }};
    ++reached;
  };
  owner->StartRoutine(waiter());
  int calls = 0;
  owner->Invoke(0.5f, [&] { ++calls; });
  for (int i = 0; i < 10; ++i) world.Step(1.0f / 60);
  EXPECT_EQ(reached, 0);
  flag = true;
  // The condition is checked again as frames pass, so one step after the flag changes is enough to
  // resume.
  world.Step(1.0f / 60);
  EXPECT_EQ(reached, 1);
  // With the 11 steps before, this makes 51 frames, well past the 30 that 0.5 s takes, so a call
  // that repeated or never fired would have a chance to show.
  for (int i = 0; i < 40; ++i) world.Step(1.0f / 60);
  EXPECT_EQ(calls, 1);
  owner->Invoke(0.5f, [&] { ++calls; });
  world.DestroyImmediate(owner);  // destruction cancels pending delayed calls
  for (int i = 0; i < 60; ++i) world.Step(1.0f / 60);
  EXPECT_EQ(calls, 1);
}

}  // namespace
