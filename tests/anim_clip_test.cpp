// Animation clips: key interpolation, clip time, and poses written into bones by path.
#include <gtest/gtest.h>

#include <glm/gtc/epsilon.hpp>

#include "engine/anim/animation_clip.h"
#include "engine/anim/animator.h"
#include "engine/log.h"
#include "engine/render/sprite_renderer.h"
#include "engine/world.h"

namespace {

using engine::AnimationClip;
using engine::Animator;
using engine::AnimatorController;

constexpr float DT = 1.0f / 60.0f;

// The label "test clip" becomes part of the reported messages, and a test below looks for it.
std::shared_ptr<const AnimationClip> Clip(const std::string& json) {
  return AnimationClip::Parse(nlohmann::json::parse(json), "test clip");
}

float ZDegrees(const glm::quat& q) {
  return engine::QuatToEuler(q).z;
}

TEST(AnimationClipTest, InterpolatesKeysByMode) {
  struct Case {
    const char* interpolation;
    float time;
    float x;
  };
  // The keys take x from 0 to 2 over one second. Smooth eases with 3t^2 - 2t^3: at 0.25 that is
  // 0.15625, and times 2 gives 0.3125. Step keeps the earlier key until the next one's time is
  // reached, so 0.75 still gives 0 and 1.0 gives 2. Times outside the keys take the nearest end.
  for (const Case& c :
       {Case{"linear", 0.25f, 0.5f}, Case{"smooth", 0.25f, 0.3125f}, Case{"step", 0.75f, 0.0f},
        Case{"linear", -1.0f, 0.0f}, Case{"linear", 1.5f, 2.0f}, Case{"step", 1.0f, 2.0f}}) {
    SCOPED_TRACE(std::string(c.interpolation) + " at " + std::to_string(c.time));
    auto clip = Clip(std::string(R"({ "tracks": [{ "path": "a", "property": "position",
        "interpolation": ")") +
                     c.interpolation + R"(", "keys": [[0, [0, 0, 0]], [1, [2, 0, 0]]] }] })");
    ASSERT_EQ(clip->tracks.size(), 1u);
    EXPECT_NEAR(clip->tracks[0].SampleVector(c.time).x, c.x, 1e-5);
  }
}

TEST(AnimationClipTest, RotationKeysTurnByEulerAnglesOrAlongTheShortArc) {
  auto clip = Clip(R"({ "tracks": [
      { "path": "e", "property": "rotation", "keys": [[0, [0, 0, 0]], [1, [0, 0, 270]]] },
      { "path": "q", "property": "quaternion",
        "keys": [[0, [0, 0, 0, 1]], [1, [0, 0, 0.70710678, 0.70710678]]] } ] })");
  ASSERT_EQ(clip->tracks.size(), 2u);
  // Euler keys are blended as plain numbers, so 270 degrees turns the long way, through 135. The
  // quaternion pair is a 90 degree turn about z, stored x, y, z, w, and stands at 45 half way.
  EXPECT_NEAR(ZDegrees(clip->tracks[0].SampleRotation(0.5f)), 135.0f, 1e-3);
  EXPECT_NEAR(ZDegrees(clip->tracks[1].SampleRotation(0.5f)), 45.0f, 1e-3);
}

TEST(AnimationClipTest, LengthDefaultsToLastKeyAndTimeWrapsOrHolds) {
  auto clip = Clip(R"({ "loop": true, "tracks": [
      { "path": "", "property": "scale", "keys": [[0, [1, 1, 1]], [0.8, [2, 2, 2]]] }] })");
  EXPECT_FLOAT_EQ(clip->length, 0.8f);
  // A looping clip wraps, 1.0 - 0.8 = 0.2, while one that plays once is held between 0 and its
  // length.
  EXPECT_NEAR(clip->LocalTime(1.0f), 0.2f, 1e-6);
  auto once = Clip(R"({ "length": 2, "tracks": [] })");
  EXPECT_FLOAT_EQ(once->LocalTime(5.0f), 2.0f);
  EXPECT_FLOAT_EQ(once->LocalTime(-1.0f), 0.0f);
}

TEST(AnimationClipTest, BrokenTracksAndKeysAreReportedAndSkipped) {
  engine::ScopedLogCapture log;
  auto clip = Clip(R"({ "tracks": [
      { "path": "a", "property": "colour", "keys": [[0, 1]] },
      { "path": "b", "property": "position",
        "keys": [[0, [1, 2]], [1, [1, 2, 3]], [0.5, [0, 0, 0]]] },
      { "path": "c", "property": "active" } ] })");
  ASSERT_EQ(clip->tracks.size(), 1u);
  // Only the key at 1 is left in track b: the one at 0 has two numbers instead of three, and the
  // one at 0.5 comes after a later time. With the unknown property and the track without keys,
  // that makes the four errors.
  EXPECT_EQ(clip->tracks[0].times.size(), 1u);
  EXPECT_EQ(log->CountLevel(engine::LogLevel::Error), 4u);
  EXPECT_TRUE(log->Contains("test clip track 'b'"));
}

// A body with bones below it and an animator on its root.
class AnimatorPoseTest : public ::testing::Test {
 protected:
  void SetUp() override {
    body = world.CreateObject("Body");
    hips = world.CreateObject("hips", &body->GetTransform());
    spine = world.CreateObject("Spine", &hips->GetTransform());
    arm = world.CreateObject("LeftArm", &spine->GetTransform());
    // This rest position lies outside the 0 to 2 that the Move clip writes, so a return to rest
    // cannot be mistaken for an animated value.
    arm->GetTransform().SetLocalPosition({5, 5, 5});
    lid = world.CreateObject("lid", &body->GetTransform());
    lid->SetActive(false);
    mouth =
        world.CreateObject("mouth", &body->GetTransform())->AddComponent<engine::SpriteRenderer>();
    mouth->SetSprite("art/face/eyelid.svg");
    animator = body->AddComponent<Animator>();
  }

  void Use(const std::string& json) {
    animator->SetController(AnimatorController::ParseText(json, "pose"));
  }

  void Run(float seconds) {
    for (int i = 0, n = static_cast<int>(std::lround(seconds / DT)); i < n; ++i) world.Step(DT);
  }

  engine::World world;
  engine::GameObject* body = nullptr;
  engine::GameObject* hips = nullptr;
  engine::GameObject* spine = nullptr;
  engine::GameObject* arm = nullptr;
  engine::GameObject* lid = nullptr;
  engine::SpriteRenderer* mouth = nullptr;
  Animator* animator = nullptr;
};

// Move and Still animate different properties, so each switch shows what becomes of those the new
// state leaves alone. "go" switches at once, "back" fades over half a second. With no defaultState
// given, the first state, Move, is where it starts.
constexpr const char* POSE_CONTROLLER = R"({
  "parameters": [{ "name": "go", "type": "trigger" }, { "name": "back", "type": "trigger" }],
  "states": [
    { "name": "Move", "clip": { "length": 1, "tracks": [
        { "path": "hips/Spine/LeftArm", "property": "position",
          "keys": [[0, [0, 0, 0]], [1, [2, 0, 0]]] },
        { "path": "lid", "property": "active", "keys": [[0, false], [0.5, true]] },
        { "path": "mouth", "property": "sprite",
          "keys": [[0, "art/face/eyelid.svg"], [0.5, "art/face/eyebrow.svg"]] },
        { "path": "mouth", "property": "color",
          "keys": [[0, [1, 1, 1, 1]], [1, [1, 0, 0, 0]]] } ] },
      "transitions": [{ "to": "Still", "conditions": [{ "param": "go" }] },
                      { "to": "Still", "conditions": [{ "param": "back" }], "duration": 0.5 }] },
    { "name": "Still", "clip": { "length": 1, "loop": true, "tracks": [
        { "path": "hips", "property": "scale", "keys": [[0, [2, 2, 2]]] } ] } } ] })";

TEST_F(AnimatorPoseTest, WritesInterpolatedKeysIntoBonesByPath) {
  Use(POSE_CONTROLLER);
  Run(0.25f);
  // A quarter into the clip x is 2 * 0.25 = 0.5 and green is 1 - 0.25 = 0.75. The active flag and
  // the sprite are not blended and keep their first key until 0.5.
  EXPECT_NEAR(arm->GetTransform().LocalPosition().x, 0.5f, 1e-3);
  EXPECT_FALSE(lid->ActiveSelf());
  EXPECT_EQ(mouth->Sprite()->path, "art/face/eyelid.svg");
  EXPECT_NEAR(mouth->GetColor().g, 0.75f, 1e-3);
  Run(0.5f);
  EXPECT_NEAR(arm->GetTransform().LocalPosition().x, 1.5f, 1e-3);
  EXPECT_TRUE(lid->ActiveSelf());
  EXPECT_EQ(mouth->Sprite()->path, "art/face/eyebrow.svg");
}

TEST_F(AnimatorPoseTest, PropertiesTheNewStateDoesNotAnimateReturnToTheirBoundValues) {
  Use(POSE_CONTROLLER);
  // Past 0.5 the lid is active and the mouth has its second sprite, so both have something to
  // return from.
  Run(0.75f);
  animator->SetTrigger("go");
  world.Step(DT);
  EXPECT_EQ(arm->GetTransform().LocalPosition(), glm::vec3(5, 5, 5));
  EXPECT_FALSE(lid->ActiveSelf());
  EXPECT_EQ(mouth->Sprite()->path, "art/face/eyelid.svg");
  EXPECT_EQ(hips->GetTransform().LocalScale(), glm::vec3(2, 2, 2));
}

TEST_F(AnimatorPoseTest, TransitionDurationCrossFadesFromTheShownPose) {
  Use(POSE_CONTROLLER);
  Run(0.5f);
  const float shown = arm->GetTransform().LocalPosition().x;  // about 1
  animator->SetTrigger("back");
  world.Step(DT);
  EXPECT_TRUE(animator->IsInTransition(0));
  // The target counts as the current state from the first frame of the fade.
  EXPECT_TRUE(animator->GetCurrentStateInfo(0).IsName("Still"));
  Run(0.25f);  // half way from the shown pose to the rest value 5
  // With shown at 1 the middle is (1 + 5) / 2 = 3; the hips go from scale 1 to 2, hence 1.5.
  EXPECT_NEAR(arm->GetTransform().LocalPosition().x, (shown + 5.0f) / 2.0f, 0.1f);
  EXPECT_NEAR(hips->GetTransform().LocalScale().x, 1.5f, 0.1f);
  Run(0.3f);
  EXPECT_FALSE(animator->IsInTransition(0));
  EXPECT_EQ(arm->GetTransform().LocalPosition(), glm::vec3(5, 5, 5));
}

TEST_F(AnimatorPoseTest, MissingPathsAreReportedOnceAndTheRestStillAnimates) {
  engine::ScopedLogCapture log;
  Use(R"({ "states": [{ "name": "A", "clip": { "length": 1, "tracks": [
      { "path": "hips/Nope", "property": "position", "keys": [[0, [1, 1, 1]]] },
      { "path": "hips", "property": "sprite", "keys": [[0, ""]] },
      { "path": "hips", "property": "position", "keys": [[0, [0, 3, 0]]] } ] } }] })");
  Run(0.1f);
  // The second is the sprite track on hips: the object exists but has no SpriteRenderer. Both go
  // into one message, which is not repeated over the six frames.
  EXPECT_EQ(log->Count("2 animated path(s) of pose not found (first: 'hips/Nope')"), 1u);
  EXPECT_EQ(hips->GetTransform().LocalPosition(), glm::vec3(0, 3, 0));
}

TEST_F(AnimatorPoseTest, AnimatorsRunBeforeLateUpdateAndOnlyWhenEnabled) {
  // Reads the bone in its late step, as limb pinning does.
  struct Reader : engine::Component {
    engine::Transform* bone = nullptr;
    float seen = -1.0f;
    void OnLateUpdate() override { seen = bone->LocalPosition().x; }
  };
  auto* reader = world.CreateObject("Reader")->AddComponent<Reader>();
  reader->bone = &arm->GetTransform();
  Use(POSE_CONTROLLER);
  Run(0.5f);
  // Had the reader run before the animator, it would hold the previous frame's x, 2 / 60 or about
  // 0.03 behind.
  EXPECT_FLOAT_EQ(reader->seen, arm->GetTransform().LocalPosition().x);
  animator->SetEnabled(false);
  const glm::vec3 held = arm->GetTransform().LocalPosition();
  Run(0.25f);
  // Disabling freezes the last pose; it does not put the bound values back.
  EXPECT_EQ(arm->GetTransform().LocalPosition(), held);
}

}  // namespace
