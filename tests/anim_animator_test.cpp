// Animator state machines: transitions on triggers, integers and exit times, sub-state
// machines and their behaviours, state timing.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/anim/animator.h"
#include "engine/fields.h"
#include "engine/log.h"
#include "engine/scene_io.h"
#include "engine/world.h"

namespace {

using engine::Animator;
using engine::AnimatorController;

// Each world step is one 60 Hz frame, and the waits below are counted in these: Run(0.55f) is 33
// steps.
constexpr float DT = 1.0f / 60.0f;

// Behaviours are created from the type name in the controller, so the tests hold no pointer to
// them and read this shared list instead. It outlives each test, which is why SetUp empties it.
std::vector<std::string>& Heard() {
  static std::vector<std::string> heard;
  return heard;
}

// Writes what it hears, tagged with its "label".
class RecordingBehaviour : public engine::StateMachineBehaviour {
 public:
  std::string label;
  void Fields(engine::FieldIO& io) override { io("label", label); }
  void OnStateEnter(Animator&, const engine::AnimatorStateInfo& s) override {
    Heard().push_back(label + ":enter " + StateName(s));
  }
  void OnStateExit(Animator&, const engine::AnimatorStateInfo& s) override {
    Heard().push_back(label + ":exit " + StateName(s));
  }
  void OnStateMachineEnter(Animator&, int hash) override {
    // The hash is that of the full path, layer name included. Another machine's hash is written as
    // "?", which makes the expected list fail to match.
    Heard().push_back(
        label + ":enter machine" +
        (hash == Animator::StringToHash("Base Layer.Celebrations") ? " Celebrations" : " ?"));
  }
  void OnStateMachineExit(Animator&, int) override { Heard().push_back(label + ":exit machine"); }

 private:
  // The state info is only asked whether it has a given name, so the known names are tried in
  // turn. A new state that should show up in Heard() must be added here, or it is recorded as "?".
  static std::string StateName(const engine::AnimatorStateInfo& s) {
    for (const char* name : {"Idle", "Wave", "Dance0", "Dance1", "Dance2", "Dance3", "Dance4",
                             "Dance5", "Hit", "Stunned"}) {
      if (s.IsName(name)) return name;
    }
    return "?";
  }
};
// The string is the "type" by which controller JSON asks for this class, so the two must stay
// equal.
const engine::RegisterStateMachineBehaviour<RecordingBehaviour> RECORDING{"RecordingBehaviour"};

// Sets an integer parameter when its machine is entered, as a random picker would.
class SetIntegerOnEnter : public engine::StateMachineBehaviour {
 public:
  std::string PropertyName;
  int Value = 0;
  void Fields(engine::FieldIO& io) override {
    io("PropertyName", PropertyName);
    io("Value", Value);
  }
  void OnStateMachineEnter(Animator& animator, int) override {
    animator.SetInteger(PropertyName, Value);
  }
};
const engine::RegisterStateMachineBehaviour<SetIntegerOnEnter> SET_INT{"SetIntegerOnEnter"};

// Builds the sub-state machine as JSON: six one-second states that leave through the exit, and
// entry transitions for 1 to 5. Zero has no entry transition and falls to defaultState, so
// intCelebration 3 picks Dance3 and 0 picks Dance0.
std::string Dances() {
  std::string states;
  for (int i = 0; i < 6; ++i) {
    const std::string n = std::to_string(i);
    states += std::string(i ? "," : "") + R"({ "name": "Dance)" + n +
              R"(", "clip": { "length": 1, "loop": false },
                  "transitions": [{ "exit": true, "exitTime": 1 }] })";
  }
  std::string entries;
  for (int i = 1; i < 6; ++i) {
    const std::string n = std::to_string(i);
    entries += std::string(i > 1 ? "," : "") + R"({ "to": "Dance)" + n +
               R"(", "conditions": [{ "param": "intCelebration", "mode": "equals", "value": )" + n +
               "}] }";
  }
  return R"({ "name": "Celebrations", "defaultState": "Dance0",
              "behaviours": [{ "type": "RecordingBehaviour", "label": "machine" }],
              "entryTransitions": [)" +
         entries + R"(], "states": [)" + states + "] }";
}

// Idle <-> Wave on a trigger, six celebrations picked by an integer, and two any-state
// transitions.
std::string BodyController() {
  // The parameter order matters to the tests: index 0 has to be TriggerWave and index 3 the
  // integer. Conditions without a mode wait for a set trigger or a true bool. Wave and Hit go back
  // on exit time alone, while Stunned holds until its bool is false.
  return R"({
    "parameters": [
      { "name": "TriggerWave", "type": "trigger" },
      { "name": "TriggerCelebration", "type": "trigger" },
      { "name": "TriggerHit", "type": "trigger" },
      { "name": "intCelebration", "type": "int" },
      { "name": "stunned", "type": "bool" } ],
    "defaultState": "Idle",
    "states": [
      { "name": "Idle", "clip": { "length": 2, "loop": true },
        "transitions": [
          { "to": "Wave", "conditions": [{ "param": "TriggerWave" }] },
          { "to": "Celebrations", "conditions": [{ "param": "TriggerCelebration" }] } ] },
      { "name": "Wave", "clip": { "length": 0.5 },
        "transitions": [{ "to": "Idle", "exitTime": 1 }] },
      { "name": "Hit", "clip": { "length": 0.25 },
        "transitions": [{ "to": "Idle", "exitTime": 1 }] },
      { "name": "Stunned",
        "behaviours": [{ "type": "RecordingBehaviour", "label": "stunned" }],
        "transitions": [{ "to": "Idle",
                          "conditions": [{ "param": "stunned", "mode": "ifNot" }] }] } ],
    "stateMachines": [)" +
         Dances() + R"(],
    "anyState": [
      { "to": "Hit", "conditions": [{ "param": "TriggerHit" }] },
      { "to": "Stunned", "conditions": [{ "param": "stunned" }] } ] })";
}

class AnimatorTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Heard().clear();
    body = world.CreateObject("Body");
    animator = body->AddComponent<Animator>();
    animator->SetController(AnimatorController::ParseText(BodyController(), "body"));
    ASSERT_TRUE(animator->Controller());
  }

  void Run(float seconds) {
    // The division may land just under a whole number, and a plain cast would then drop a frame,
    // hence the rounding.
    for (int i = 0, n = static_cast<int>(std::lround(seconds / DT)); i < n; ++i) world.Step(DT);
  }

  // Members are built in this order and destroyed in reverse, so the log capture is in place
  // before the world exists and until after it is gone.
  engine::ScopedLogCapture log;
  engine::World world;
  engine::GameObject* body = nullptr;
  Animator* animator = nullptr;
};

TEST_F(AnimatorTest, StartsInTheDefaultStateAndListsItsParameters) {
  EXPECT_TRUE(animator->GetCurrentStateInfo(0).IsName("Idle"));
  EXPECT_TRUE(animator->GetCurrentStateInfo(0).IsName("Base Layer.Idle"));
  const auto& params = animator->Parameters();
  ASSERT_EQ(params.size(), 5u);
  EXPECT_EQ(params[0].name, "TriggerWave");
  EXPECT_EQ(params[0].nameHash, Animator::StringToHash("TriggerWave"));
  EXPECT_EQ(params[3].type, engine::AnimatorParameterType::Int);
  EXPECT_EQ(log->CountLevel(engine::LogLevel::Error), 0u);
}

TEST_F(AnimatorTest, TriggerIsConsumedByTheTransitionAndExitTimeReturns) {
  animator->SetTrigger(Animator::StringToHash("TriggerWave"));
  animator->SetTrigger("TriggerWave");  // setting twice still plays one wave
  // Nothing changes until the animator runs in the frame.
  EXPECT_TRUE(animator->GetCurrentStateInfo(0).IsName("Idle"));
  world.Step(DT);
  EXPECT_TRUE(animator->GetCurrentStateInfo(0).IsName("Wave"));
  EXPECT_FALSE(animator->GetBool("TriggerWave"));

  Run(0.55f);  // the wave's exit time 1 passes
  // The wave lasts 30 frames and 33 have run, so a second wave left over from the repeated
  // SetTrigger would be playing by now. The trigger is a flag, not a counter.
  EXPECT_TRUE(animator->GetCurrentStateInfo(0).IsName("Idle"));
  Run(1.0f);
  EXPECT_TRUE(animator->GetCurrentStateInfo(0).IsName("Idle"));
}

TEST_F(AnimatorTest, ATriggerWithoutAMatchingTransitionWaitsUntilOneUsesIt) {
  animator->SetTrigger("TriggerWave");
  world.Step(DT);
  animator->SetTrigger("TriggerWave");  // Wave has no transition on it
  world.Step(DT);
  EXPECT_TRUE(animator->GetBool("TriggerWave"));
  // These 36 frames outlast the rest of the 30-frame wave but end long before another could
  // finish, so the Wave seen next is the one started by the waiting trigger.
  Run(0.6f);  // back in Idle, which takes it at once
  EXPECT_TRUE(animator->GetCurrentStateInfo(0).IsName("Wave"));
  EXPECT_FALSE(animator->GetBool("TriggerWave"));
  animator->ResetTrigger("TriggerWave");
}

TEST_F(AnimatorTest, IntegerChoosesAmongSixCelebrationsAndExitReturnsToIdle) {
  for (int value = 0; value < 6; ++value) {
    SCOPED_TRACE(value);
    Heard().clear();
    animator->SetInteger("intCelebration", value);
    animator->SetTrigger("TriggerCelebration");
    world.Step(DT);
    const std::string dance = "Dance" + std::to_string(value);
    EXPECT_TRUE(animator->GetCurrentStateInfo(0).IsName(dance));
    EXPECT_TRUE(animator->GetCurrentStateInfo(0).IsName("Base Layer.Celebrations." + dance));
    // 66 frames outlast the one-second dance, whose exit transition leaves the machine. The
    // machine has no transition of its own, so control passes to Idle, the default state one level
    // up.
    Run(1.1f);
    EXPECT_TRUE(animator->GetCurrentStateInfo(0).IsName("Idle"));
    // The machine's behaviour hears the machine and every state inside it.
    EXPECT_EQ(Heard(), (std::vector<std::string>{"machine:enter machine Celebrations",
                                                 "machine:enter " + dance, "machine:exit " + dance,
                                                 "machine:exit machine"}));
  }
}

TEST_F(AnimatorTest, MachineEnterRunsBeforeItsEntryTransitionsChoose) {
  std::string json = BodyController();
  const std::string marker =
      R"("behaviours": [{ "type": "RecordingBehaviour", "label": "machine" }])";
  // The marker must match the text in Dances() character for character. If it is not found, find
  // returns npos and replace throws std::out_of_range.
  json.replace(json.find(marker), marker.size(),
               R"("behaviours": [{ "type": "SetIntegerOnEnter", "PropertyName": "intCelebration",
                                   "Value": 4 }])");
  animator->SetController(AnimatorController::ParseText(json, "picker"));
  animator->SetTrigger("TriggerCelebration");
  world.Step(DT);
  // The test never sets the integer itself, so Dance4 is reached only if the behaviour wrote 4
  // before the entry conditions were read.
  EXPECT_TRUE(animator->GetCurrentStateInfo(0).IsName("Dance4"));
  EXPECT_EQ(animator->GetInteger("intCelebration"), 4);
}

TEST_F(AnimatorTest, AnyStateTransitionsLeaveEvenASubStateMachine) {
  animator->SetTrigger("TriggerCelebration");
  world.Step(DT);
  Heard().clear();
  animator->SetTrigger("TriggerHit");
  world.Step(DT);
  EXPECT_TRUE(animator->GetCurrentStateInfo(0).IsName("Hit"));
  // Leaving goes from the inside out: first the state, then the machine around it. Hit lies
  // outside the machine, so this behaviour does not hear it being entered.
  EXPECT_EQ(Heard(), (std::vector<std::string>{"machine:exit Dance0", "machine:exit machine"}));
  Run(0.3f);
  EXPECT_TRUE(animator->GetCurrentStateInfo(0).IsName("Idle"));
}

TEST_F(AnimatorTest, AnyStateDoesNotReenterTheCurrentStateUnlessAllowed) {
  animator->SetBool("stunned", true);
  Run(0.5f);
  EXPECT_TRUE(animator->GetCurrentStateInfo(0).IsName("Stunned"));
  // The bool stays true for all 30 frames, so the any-state condition holds on each of them; a
  // single enter shows that it does not restart the state it is already in.
  EXPECT_EQ(Heard(), std::vector<std::string>{"stunned:enter Stunned"});
  animator->SetBool("stunned", false);
  world.Step(DT);
  EXPECT_TRUE(animator->GetCurrentStateInfo(0).IsName("Idle"));
}

TEST_F(AnimatorTest, NormalizedTimeAndLengthFollowClipAndSpeeds) {
  struct Case {
    float stateSpeed;
    float animatorSpeed;
    float seconds;
    float length;
    float normalized;
  };
  // normalizedTime is seconds * stateSpeed * animatorSpeed / clip length and goes on past 1 in a
  // loop: 3 * 1 * 0.5 / 2 = 0.75 in the last case. The reported length is divided by the state
  // speed only, so it is 2 / 2 = 1 in the second case but still 2 in the last.
  for (const Case& c : {Case{1, 1, 3, 2, 1.5f}, Case{2, 1, 3, 1, 3}, Case{1, 0.5f, 3, 2, 0.75f}}) {
    SCOPED_TRACE(c.stateSpeed);
    auto controller = AnimatorController::ParseText(
        R"({ "states": [{ "name": "Loop", "speed": )" + std::to_string(c.stateSpeed) +
            R"(, "clip": { "length": 2, "loop": true } }] })",
        "timing");
    animator->SetController(controller);
    animator->Speed = c.animatorSpeed;
    Run(c.seconds);
    const engine::AnimatorStateInfo info = animator->GetCurrentStateInfo(0);
    EXPECT_FLOAT_EQ(info.length, c.length);
    EXPECT_NEAR(info.normalizedTime, c.normalized, 1e-3);
    EXPECT_TRUE(info.loop);
  }
}

TEST_F(AnimatorTest, ExitTimeBelowOnePassesOncePerLoop) {
  auto controller = AnimatorController::ParseText(R"({
    "parameters": [{ "name": "go", "type": "bool" }],
    "states": [
      { "name": "Loop", "clip": { "length": 1, "loop": true },
        "transitions": [{ "to": "Next", "exitTime": 0.5, "conditions": [{ "param": "go" }] }] },
      { "name": "Next" } ] })",
                                                  "loops");
  animator->SetController(controller);
  // Exit time 0.5 comes round at 0.5, 1.5 and so on, and the condition must hold at that moment.
  // At 0.75 the first chance is gone.
  Run(0.75f);
  animator->SetBool("go", true);  // too late for this loop's 0.5
  Run(0.5f);
  EXPECT_TRUE(animator->GetCurrentStateInfo(0).IsName("Loop"));
  Run(0.3f);  // crosses 1.5
  EXPECT_TRUE(animator->GetCurrentStateInfo(0).IsName("Next"));
}

TEST_F(AnimatorTest, BadParametersAndDataAreReportedOnceAndIgnored) {
  animator->SetTrigger("NoSuchTrigger");
  animator->SetTrigger("NoSuchTrigger");
  animator->SetInteger("TriggerWave", 3);
  EXPECT_EQ(log->Count("no parameter 'NoSuchTrigger'"), 1u);
  EXPECT_EQ(log->Count("parameter 'TriggerWave' is of type trigger, not int"), 1u);
  EXPECT_EQ(animator->GetCurrentStateInfo(1).fullPathHash, 0);

  log->Clear();
  auto broken = AnimatorController::ParseText(R"({
    "parameters": [{ "name": "x", "type": "colour" }],
    "states": [
      { "name": "A", "transitions": [
          { "to": "Nowhere", "exitTime": 1 },
          { "to": "A", "conditions": [{ "param": "missing" }] },
          { "to": "A" } ] } ],
    "behaviours": [{ "type": "NoSuchBehaviour" }] })",
                                              "broken.json");
  ASSERT_TRUE(broken);
  // All three are dropped: one has an unknown target, one an unknown parameter, and one neither a
  // condition nor an exit time.
  EXPECT_TRUE(broken->states[0].transitions.empty());
  // The parameter type, the three transitions and the behaviour type make five; state A itself
  // survives.
  EXPECT_EQ(log->CountLevel(engine::LogLevel::Error), 5u);
  EXPECT_TRUE(log->Contains("broken.json"));
  // Single bad entries still leave a usable controller, but text that is not JSON, or a file that
  // is not there, gives null.
  EXPECT_FALSE(AnimatorController::ParseText("{ not json", "bad.json"));
  EXPECT_FALSE(AnimatorController::Load("anim/samples/missing.json"));
}

TEST(AnimatorAssetTest, ControllersAreReadOncePerPathAndShared) {
  engine::World world;
  auto* a = world.CreateObject("A")->AddComponent<Animator>();
  auto* b = world.CreateObject("B")->AddComponent<Animator>();
  a->SetController("anim/samples/wave_controller.json");
  b->SetController("anim/samples/wave_controller.json");
  ASSERT_TRUE(a->Controller());
  // Comparing the pointers, not the contents, is what shows that one loaded controller serves both
  // animators.
  EXPECT_EQ(a->Controller(), b->Controller());
  EXPECT_TRUE(a->GetCurrentStateInfo(0).IsName("Idle"));
}

TEST(AnimatorAssetTest, SceneFilesGiveTheControllerAndPlayItsClips) {
  engine::ScopedLogCapture log;
  engine::World world;
  auto loaded = engine::SceneIO::LoadSceneJson(world, nlohmann::json::parse(R"({ "objects": [
      { "name": "Body",
        "components": [{ "type": "Animator", "controller": "anim/samples/wave_controller.json",
                         "speed": 2 }],
        "children": [{ "name": "hips", "children": [{ "name": "Spine",
                       "children": [{ "name": "LeftArm" }] }] }] } ] })"),
                                               "scene");
  EXPECT_EQ(loaded.errors, 0);
  auto* animator = world.Find("Body")->GetComponent<Animator>();
  ASSERT_TRUE(animator);
  EXPECT_FLOAT_EQ(animator->Speed, 2.0f);
  animator->SetTrigger("TriggerWave");
  for (int i = 0; i < 8; ++i) world.Step(1.0f / 60);  // a quarter into the wave at speed 2
  EXPECT_TRUE(animator->GetCurrentStateInfo(0).IsName("Wave"));
  // Eight frames at speed 2 play 8 / 60 * 2, about 0.27 seconds, of the clip. The arm is three
  // levels below the animator's object, so this also shows that the clip reaches nested bones.
  EXPECT_GT(world.Find("Body/hips/Spine/LeftArm")->GetTransform().LocalEulerAngles().z, 60.0f);
  const auto dump = engine::SceneIO::DumpObject(*world.Find("Body"));
  EXPECT_NE(dump.dump().find("Base Layer.Wave"), std::string::npos) << dump.dump();
  EXPECT_EQ(log->CountLevel(engine::LogLevel::Error), 0u);
}

}  // namespace
