// The face and body helpers: blinking, eyes following the pointer, bone offsets, random
// sub-state selection, the steady spin and gesture triggers.
#include <gtest/gtest.h>

#include <cmath>
#include <nlohmann/json.hpp>
#include <set>
#include <string>
#include <vector>

#include "character/blink.h"
#include "character/body_animation_offsets.h"
#include "character/body_part_helper.h"
#include "character/eye_movement.h"
#include "character/gesture_instance.h"
#include "character/rotate.h"
#include "engine/anim/animator.h"
#include "engine/input/input.h"
#include "engine/log.h"
#include "engine/random.h"
#include "engine/render/camera.h"
#include "engine/render/screen.h"
#include "engine/scene_io.h"
#include "engine/world.h"

namespace {

using engine::GameObject;
using nlohmann::json;

// Wraps the object in a one-object scene, so a test writes just the part it cares about. A load
// error fails the test without stopping it, and the null returned for an empty scene is not
// checked by most callers, which dereference the result at once.
GameObject* Load(engine::World& world, const json& object) {
  auto result = engine::SceneIO::LoadSceneJson(world, {{"objects", json::array({object})}}, "test");
  EXPECT_EQ(result.errors, 0);
  return result.roots.empty() ? nullptr : result.roots.front();
}

// ---- Blink ------------------------------------------------------------------

// Times (seconds since the face's first frame) at which the left eyelid was seen shown.
std::vector<double> BlinkStarts(engine::World& world, GameObject& lid, float seconds, float dt) {
  std::vector<double> starts;
  // The first step runs before the clock is read, so the times returned count from the end of the
  // face's first frame and leave out the load.
  world.Step(dt);
  const double start = world.GetClock().time;
  bool wasShown = lid.ActiveSelf();
  EXPECT_FALSE(wasShown) << "the eyelids are hidden on the first frame";
  while (world.GetClock().time - start < seconds) {
    world.Step(dt);
    // Counts the change from hidden to shown, not the shown state: at 0.002 s a step, a blink of
    // 0.08 s stays visible for about 40 steps but must give one start.
    if (lid.ActiveSelf() && !wasShown) starts.push_back(world.GetClock().time - start);
    wasShown = lid.ActiveSelf();
  }
  return starts;
}

// Takes the blink fields by reference but adds the type to a copy, so the caller's object stays as
// it was. The children are called left and right because the tests that set no eyelid names rely
// on the component finding them under those names.
json Face(const json& blinkFields) {
  json blink = blinkFields;
  blink["type"] = "Blink";
  return {{"name", "Face"},
          {"components", {blink}},
          {"children", {{{"name", "left"}}, {{"name", "right"}}}}};
}

// A gap between two starts holds one whole blink and one hidden pause, so the blink duration is
// added to both interval bounds. For 4..4 the gap must lie between 4.076 and 4.086 s. The slack is
// there because a change can be seen only at the end of a step, and each of the two phases can
// overrun by a part of one.
TEST(TalloHelpersBlinkTest, FirstBlinkAfterAShortPauseThenEveryIntervalPlusTheBlink) {
  struct Case {
    float intervalMin, intervalMax;
  };
  const float dt = 0.002f;
  const float duration = 0.08f;
  for (const Case c : {Case{4, 4}, Case{3, 6}, Case{0.5f, 1.0f}}) {
    SCOPED_TRACE(std::to_string(c.intervalMin) + ".." + std::to_string(c.intervalMax));
    // A fixed seed makes the drawn pauses the same in each run, so a failure can be repeated.
    engine::Random::Seed(7);
    engine::World world;
    GameObject* face = Load(world, Face({{"intervalMin", c.intervalMin},
                                         {"intervalMax", c.intervalMax},
                                         {"blinkDuration", duration}}));
    GameObject& lid = face->GetTransform().Find("left")->GetGameObject();
    const auto starts = BlinkStarts(world, lid, 30.0f, dt);
    // This has to be an ASSERT, since starts[0] is read next. Thirty seconds are enough even for
    // the slowest case: gaps of about 6.08 s put the fourth start near 18 s after the first.
    ASSERT_GE(starts.size(), 4u);
    EXPECT_NEAR(starts[0], Quillon::Tallo::Blink::FIRST_OPEN_SECONDS, 2 * dt);
    for (size_t i = 1; i < starts.size(); ++i) {
      const double gap = starts[i] - starts[i - 1];
      EXPECT_GE(gap, c.intervalMin + duration - 2 * dt) << "blink " << i;
      EXPECT_LE(gap, c.intervalMax + duration + 3 * dt) << "blink " << i;
    }
  }
}

TEST(TalloHelpersBlinkTest, EyelidsShowForTheBlinkDurationTogether) {
  engine::World world;
  // The pause of one second keeps the second blink out of the measured time: it can start no
  // sooner than 1.08 s in, and the loop ends at 1 s. The duration is left out of the fields so
  // that the default is what gets measured.
  GameObject* face = Load(world, Face({{"intervalMin", 1}, {"intervalMax", 1}}));
  GameObject& left = face->GetTransform().Find("left")->GetGameObject();
  GameObject& right = face->GetTransform().Find("right")->GetGameObject();
  const float dt = 0.01f;
  double shownSeconds = 0.0;
  for (int i = 0; i < 100; ++i) {  // one second: only the first blink
    world.Step(dt);
    // Compared in every step, hidden ones too, so one lid running a single frame ahead of the
    // other fails here.
    EXPECT_EQ(left.ActiveSelf(), right.ActiveSelf());
    if (left.ActiveSelf()) shownSeconds += dt;
  }
  // Time is counted in whole steps of 0.01 s, so the tolerance accepts 7, 8 or 9 shown steps.
  EXPECT_NEAR(shownSeconds, 0.08, 0.015) << "the default blink duration";
}

TEST(TalloHelpersBlinkTest, MissingEyelidIsReportedAndTheOtherStillBlinks) {
  engine::ScopedLogCapture log;
  engine::World world;
  GameObject* face = Load(world, Face({{"leftName", "Eyes/LeftLid"}, {"rightName", ""}}));
  GameObject& right = face->GetTransform().Find("right")->GetGameObject();
  // Read before the first step, so both lids, the wrongly named one and the one with an empty
  // path, must already be reported by the load. The capture is opened ahead of Load for that
  // reason.
  EXPECT_EQ(log->CountLevel(engine::LogLevel::Warning), 2u);
  EXPECT_TRUE(log->Contains("\"Eyes/LeftLid\" below Face"));
  for (int i = 0; i < 60; ++i) world.Step(1.0f / 60);
  EXPECT_TRUE(face->ActiveSelf()) << "an empty path must not name the face itself";
  EXPECT_TRUE(right.ActiveSelf()) << "an eyelid found by no path is left alone";
}

// ---- EyeMovement ------------------------------------------------------------

class TalloHelpersEyeMovementTest : public ::testing::Test {
 protected:
  // The screen size is global to the process, not part of the world. It is saved here and put back
  // in TearDown so that later tests do not inherit 800 by 600.
  void SetUp() override {
    previousScreen = engine::Screen::Size();
    engine::Screen::SetSize({800, 600});
  }
  void TearDown() override { engine::Screen::SetSize(previousScreen); }

  void AddCamera() {
    GameObject* cam = world.CreateObject("Camera");
    cam->GetTransform().SetPosition({0, 0, -10});
    cam->SetTag(engine::Camera::MAIN_CAMERA_TAG);
    cam->AddComponent<engine::Camera>();
  }
  // The eye paths begin with the face's own name, while Facing looks the eyes up below the face
  // without it. Two faces alive at once would share the same paths, so a test that makes several
  // must destroy each before adding the next.
  GameObject* AddFace(glm::vec3 leftEye, glm::vec3 rightEye) {
    GameObject* face = Load(
        world, {{"name", "Face"},
                {"components",
                 {{{"type", "EyeMovement"}, {"eyeLeft", "Face/EyeL"}, {"eyeRight", "Face/EyeR"}}}},
                {"children",
                 {{{"name", "EyeL"}, {"position", {leftEye.x, leftEye.y, 0}}},
                  {{"name", "EyeR"}, {"position", {rightEye.x, rightEye.y, 0}}}}}});
    return face;
  }
  // The event is fed before the step so that this very frame sees the new pointer position. Screen
  // y grows upwards here: 500 is above the centre at 300.
  void MovePointer(glm::vec2 screen) {
    engine::InputEvent move;
    move.type = engine::InputEventType::PointerMove;
    move.position = screen;
    input.Feed(move);
    world.Step(1.0f / 60);
  }
  // The direction the eye's x axis points to, as an angle in degrees.
  static float Facing(GameObject& face, const char* eye) {
    // Turning the unit x vector and measuring it with atan2 gives an angle in -180..180, whatever
    // way the rotation was reached. Half a turn may come out with either sign, so callers compare
    // through std::remainder.
    const glm::vec3 x = face.GetTransform().Find(eye)->Rotation() * glm::vec3(1, 0, 0);
    return glm::degrees(std::atan2(x.y, x.x));
  }

  glm::ivec2 previousScreen{0};
  engine::World world;
  engine::InputSystem input{world};
};

TEST_F(TalloHelpersEyeMovementTest, BothEyesTakeTheAngleFromTheLeftEyeToThePointer) {
  AddCamera();
  struct Case {
    glm::vec3 leftEye;
    glm::vec2 pointer;  // screen pixels; the screen centre (400, 300) is the world origin
    float degrees;
  };
  // The expected angles do not depend on the camera's scale. An eye at the origin gets pointers
  // lying straight along an axis, and an eye elsewhere gets the screen centre. For the eye at (1,
  // 1) the direction is (-1, -1), and atan2(-1, -1) is -135 degrees.
  const Case cases[] = {
      {{0, 0, 0}, {400, 500}, 90},    // straight above the left eye
      {{0, 0, 0}, {700, 300}, 0},     // to the right
      {{0, 0, 0}, {400, 100}, -90},   // below
      {{0, 0, 0}, {100, 300}, 180},   // to the left
      {{0, -1, 0}, {400, 300}, 90},   // the eye below the touched point
      {{1, 1, 0}, {400, 300}, -135},  // the origin lies down and to the left of the eye
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "eye " << c.leftEye.x << "," << c.leftEye.y << " pointer "
                                    << c.pointer.x << "," << c.pointer.y);
    // The right eye stands well away from the left so that an angle of its own would show. With
    // the left eye at (0, -1) the right is at (3, 1), from where the origin lies at about -162
    // degrees, not the 90 both eyes must take.
    GameObject* face = AddFace(c.leftEye, c.leftEye + glm::vec3(3, 2, 0));
    MovePointer(c.pointer);
    const float left = Facing(*face, "EyeL");
    // Remainder folds the difference into -180..180: a reading of -180 against an expected 180
    // differs by -360, which becomes 0.
    EXPECT_NEAR(std::remainder(left - c.degrees, 360.0f), 0.0f, 0.05f) << left;
    EXPECT_NEAR(std::remainder(Facing(*face, "EyeR") - left, 360.0f), 0.0f, 1e-3f);
    world.DestroyImmediate(face);
  }
}

TEST_F(TalloHelpersEyeMovementTest, WithoutCameraOrEyesNothingMovesAndNothingFails) {
  engine::ScopedLogCapture log;
  GameObject* face = AddFace({0, 0, 0}, {1, 0, 0});
  GameObject* blind = Load(world, {{"name", "Blind"}, {"components", {{{"type", "EyeMovement"}}}}});
  // With a camera this pointer would turn the left eye to 90 degrees, so an angle still at 0 shows
  // that the missing camera stopped the movement.
  MovePointer({400, 500});
  EXPECT_NEAR(Facing(*face, "EyeL"), 0.0f, 1e-4f) << "no camera: the eyes stay";
  EXPECT_TRUE(log->Contains("No main camera for Face"));
  EXPECT_TRUE(log->Contains("No eyeLeft on Blind"));
  EXPECT_NE(blind, nullptr);
}

// ---- BodyAnimationOffsets ---------------------------------------------------

class TalloHelpersBodyOffsetsTest : public ::testing::Test {
 protected:
  void SetUp() override { SetPaths(); }
  void TearDown() override { ClearPaths(); }

  // The paths are static strings shared by the whole process and are relative to the body. They
  // are nested like the bones, so a rig without a chest loses both arms as well.
  static void SetPaths() {
    BodyPartHelper::HIPS_PATH = "rig/hips";
    BodyPartHelper::SPINE_PATH = "rig/hips/spine";
    BodyPartHelper::CHEST_PATH = "rig/hips/spine/chest";
    BodyPartHelper::ARM_LEFT_PATH = "rig/hips/spine/chest/armL";
    BodyPartHelper::ARM_RIGHT_PATH = "rig/hips/spine/chest/armR";
    BodyPartHelper::LEG_LEFT_PATH = "rig/hips/legL";
    BodyPartHelper::LEG_RIGHT_PATH = "rig/hips/legR";
  }
  static void ClearPaths() {
    for (std::string* path :
         {&BodyPartHelper::HIPS_PATH, &BodyPartHelper::SPINE_PATH, &BodyPartHelper::CHEST_PATH,
          &BodyPartHelper::ARM_LEFT_PATH, &BodyPartHelper::ARM_RIGHT_PATH,
          &BodyPartHelper::LEG_LEFT_PATH, &BodyPartHelper::LEG_RIGHT_PATH}) {
      path->clear();
    }
  }
  static json Bone(const char* name, std::vector<json> children = {}) {
    // The bones start at (1, 1, 1) and not at zero, which tells an added offset from an assigned
    // one: y of 1 plus 1 gives 2, while assigning would leave 1.
    json bone = {{"name", name}, {"position", {1, 1, 1}}};
    if (!children.empty()) bone["children"] = children;
    return bone;
  }
  // Keeps the order of logging, which the missing-bone cases compare, and drops other levels so
  // that a stray warning does not upset the lists.
  static std::vector<std::string> Errors(const engine::CaptureLogSink& log) {
    std::vector<std::string> errors;
    for (const auto& line : log.Lines()) {
      if (line.level == engine::LogLevel::Error) errors.push_back(line.text);
    }
    return errors;
  }
  glm::vec3 Local(GameObject& body, const std::string& path) {
    // Local positions keep a parent's offset out of its children's readings: moving the hips by 1
    // leaves the spine's value alone. The path must exist, as the result of Find is used
    // unchecked.
    return body.GetTransform().Find(path)->LocalPosition();
  }

  engine::World world;
};

TEST_F(TalloHelpersBodyOffsetsTest, EachOffsetIsAddedOnceToItsBone) {
  GameObject* body = Load(
      world,
      {{"name", "Body"},
       {"components",
        {{{"type", "BodyAnimationOffsets"},
          {"hipsOffset", {0, 1, 0}},
          {"spineOffset", {0, 2, 0}},
          {"chestOffset", {0, 3, 0}},
          {"LegLeftOffset", {4, 0, 0}},
          {"LegRightOffset", {5, 0, 0}},
          {"ArmLeftOffset", {0, 0, 6}},
          {"ArmRightOffset", {0, 0, 7}}}}},
       {"children",
        {Bone("rig", {Bone("hips", {Bone("spine", {Bone("chest", {Bone("armL"), Bone("armR")})}),
                                    Bone("legL"), Bone("legR")})})}}});
  engine::ScopedLogCapture log;
  // Three frames separate adding once from adding per frame: the hips' y must be 1 + 1 = 2, where
  // a repeated offset would reach 4. The offsets differ from bone to bone, so a swapped pair fails
  // too.
  for (int i = 0; i < 3; ++i) world.Step(1.0f / 60);
  EXPECT_TRUE(Errors(*log).empty());
  EXPECT_EQ(Local(*body, BodyPartHelper::HIPS_PATH), glm::vec3(1, 2, 1));
  EXPECT_EQ(Local(*body, BodyPartHelper::SPINE_PATH), glm::vec3(1, 3, 1));
  EXPECT_EQ(Local(*body, BodyPartHelper::CHEST_PATH), glm::vec3(1, 4, 1));
  EXPECT_EQ(Local(*body, BodyPartHelper::LEG_LEFT_PATH), glm::vec3(5, 1, 1));
  EXPECT_EQ(Local(*body, BodyPartHelper::LEG_RIGHT_PATH), glm::vec3(6, 1, 1));
  EXPECT_EQ(Local(*body, BodyPartHelper::ARM_LEFT_PATH), glm::vec3(1, 1, 7));
  EXPECT_EQ(Local(*body, BodyPartHelper::ARM_RIGHT_PATH), glm::vec3(1, 1, 8));
  EXPECT_EQ(Local(*body, "rig"), glm::vec3(1, 1, 1));
}

TEST_F(TalloHelpersBodyOffsetsTest, MissingBonesAreReportedInOrderAndGetNoOffset) {
  struct Case {
    const char* what;
    bool clearPaths;
    json rig;
    std::vector<std::string> errors;
  };
  // The errors follow one fixed order: hips, left leg, right leg, spine, chest, left arm, right
  // arm. In the first case the hips, right leg and spine are found, which leaves the other four in
  // that same order.
  const std::vector<Case> cases = {
      {"no chest, so no arms either",
       false,
       Bone("rig", {Bone("hips", {Bone("spine"), Bone("legR")})}),
       {"No leftLeg", "No chest", "No leftArm", "No rightArm"}},
      {"no rig",
       false,
       Bone("other"),
       {"No Hips", "No leftLeg", "No rightLeg", "No spine", "No chest", "No leftArm",
        "No rightArm"}},
      {"no body-part paths in the scene",
       true,
       Bone("rig", {Bone("hips", {Bone("legL"), Bone("legR")})}),
       {"No Hips", "No leftLeg", "No rightLeg", "No spine", "No chest", "No leftArm",
        "No rightArm"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Cleared before the load, so the component meets empty paths from the start. SetPaths at the
    // end of the loop body restores them for whichever case follows.
    if (c.clearPaths) ClearPaths();
    engine::ScopedLogCapture log;
    GameObject* body = Load(
        world, {{"name", "Body"},
                {"components", {{{"type", "BodyAnimationOffsets"}, {"hipsOffset", {0, 1, 0}}}}},
                {"children", {c.rig}}});
    world.Step(1.0f / 60);
    EXPECT_EQ(Errors(*log), c.errors);
    // An empty hips path must not resolve to the body itself, or the offset of (0, 1, 0) would
    // move the whole character.
    EXPECT_EQ(body->GetTransform().LocalPosition(), glm::vec3(0)) << "the root is no bone";
    world.DestroyImmediate(body);
    SetPaths();
  }
}

// ---- StateMachineRandomAnimation and GestureInstance -------------------------

constexpr const char* CONTROLLER = R"({
  "parameters": [
    { "name": "TriggerCelebration", "type": "trigger" },
    { "name": "TriggerNext", "type": "trigger" },
    { "name": "TriggerDone", "type": "trigger" },
    { "name": "intCelebration", "type": "int", "value": -1 } ],
  "defaultState": "Idle",
  "states": [
    { "name": "Idle",
      "transitions": [{ "to": "Celebrations", "conditions": [{ "param": "TriggerCelebration" }] }] } ],
  "stateMachines": [
    { "name": "Celebrations", "defaultState": "Dance0",
      "behaviours": [{ "type": "StateMachineRandomAnimation", "PropertyName": "intCelebration",
                       "RangeMin": 0, "RangeMax": 3 }],
      "states": [
        { "name": "Dance0",
          "transitions": [{ "to": "Dance1", "conditions": [{ "param": "TriggerNext" }] }] },
        { "name": "Dance1",
          "transitions": [{ "exit": true, "conditions": [{ "param": "TriggerDone" }] }] } ] } ]
})";

class TalloHelpersAnimatorTest : public ::testing::Test {
 protected:
  void SetUp() override {
    animator = world.CreateObject("Body")->AddComponent<engine::Animator>();
    animator->SetController(engine::AnimatorController::ParseText(CONTROLLER, "test controller"));
  }
  // A trigger takes effect when the animator next runs, so one frame follows it and callers can
  // check the new state straight away.
  void Trigger(const char* name) {
    animator->SetTrigger(name);
    world.Step(1.0f / 60);
  }

  engine::World world;
  engine::Animator* animator = nullptr;
};

TEST_F(TalloHelpersAnimatorTest, EnteringTheSubMachinePicksFromMinToBelowMax) {
  engine::Random::Seed(3);
  std::set<int> seen;
  // One round goes Idle, Dance0, Dance1 and through the exit back to Idle, which must be reached
  // before the sub-machine can be entered again. The parameter starts at -1, so an entry that
  // picked nothing would put -1 into the set.
  for (int i = 0; i < 120; ++i) {
    Trigger("TriggerCelebration");
    ASSERT_TRUE(animator->GetCurrentStateInfo(0).IsName("Dance0"));
    seen.insert(animator->GetInteger("intCelebration"));
    Trigger("TriggerNext");
    Trigger("TriggerDone");
    ASSERT_TRUE(animator->GetCurrentStateInfo(0).IsName("Idle"));
  }
  EXPECT_EQ(seen, (std::set<int>{0, 1, 2}));
}

TEST_F(TalloHelpersAnimatorTest, StatesInsideTheSubMachineDrawNothing) {
  Trigger("TriggerCelebration");
  const int picked = animator->GetInteger("intCelebration");
  const uint64_t draws = engine::Random::Draws();
  Trigger("TriggerNext");
  EXPECT_TRUE(animator->GetCurrentStateInfo(0).IsName("Dance1"));
  // The picked number alone would not prove this, since a fresh draw from three values can give
  // the same one again. The draw counter catches that.
  EXPECT_EQ(engine::Random::Draws(), draws);
  EXPECT_EQ(animator->GetInteger("intCelebration"), picked);
}

TEST_F(TalloHelpersAnimatorTest, GestureIsValidOnlyForAParameterOfExactlyThatName) {
  struct Case {
    const char* triggerName;
    bool valid;
  };
  // The kind of parameter does not matter: intCelebration is an int and still counts. Case does
  // matter, and an empty name matches nothing.
  for (const Case c :
       {Case{"TriggerCelebration", true}, Case{"intCelebration", true},
        Case{"triggercelebration", false}, Case{"TriggerWave", false}, Case{"", false}}) {
    Quillon::Tallo::GestureInstance gesture{"celebrate", {}, c.triggerName};
    EXPECT_EQ(gesture.IsValid(*animator), c.valid) << c.triggerName;
  }
  // This animator never gets a controller, so it has no parameters to match and the check must
  // return false instead of failing.
  auto* bare = world.CreateObject("Bare")->AddComponent<engine::Animator>();
  EXPECT_FALSE((Quillon::Tallo::GestureInstance{"wave", {}, "TriggerWave"}.IsValid(*bare)));
}

// ---- Rotate -----------------------------------------------------------------

TEST(TalloHelpersRotateTest, TurnsAFixedStepPerFrameAboutItsOwnZ) {
  struct Case {
    float speed;
    int framesPerSecond;
    float seconds;
    float degrees;
  };
  // The speed is degrees per frame, not per second: 2 over 60 frames gives 120, while the same
  // second at 30 fps gives 60.
  for (const Case c : {Case{2, 60, 1, 120}, Case{2, 30, 1, 60}, Case{-1.5f, 60, 0.5f, -45}}) {
    SCOPED_TRACE(testing::Message() << c.speed << " deg/frame at " << c.framesPerSecond << " fps");
    engine::World world;
    // Tilted a quarter turn about y: the spin axis is the object's own z, not the world's.
    GameObject* spinner = Load(world, {{"name", "Spinner"},
                                       {"rotation", {0, 90, 0}},
                                       {"components", {{{"type", "Rotate"}, {"speed", c.speed}}}}});
    const int frames =
        static_cast<int>(std::lround(c.seconds * static_cast<float>(c.framesPerSecond)));
    for (int i = 0; i < frames; ++i) world.Step(1.0f / static_cast<float>(c.framesPerSecond));
    const engine::Transform& t = spinner->GetTransform();
    const glm::vec3 forward = t.Forward();
    EXPECT_NEAR(forward.x, 1.0f, 1e-4f) << "the local z axis stays put";
    // Local x, seen in the object's own frame before the spin (x -> world -z, y -> world y).
    const glm::vec3 right = t.Right();
    // After a turn by angle a the right vector is (0, sin a, -cos a), so negating z recovers a.
    // For 120 degrees that is atan2(0.866, -0.5).
    const float turned = glm::degrees(std::atan2(right.y, -right.z));
    EXPECT_NEAR(std::remainder(turned - c.degrees, 360.0f), 0.0f, 0.05f) << turned;
  }
}

}  // namespace
