// The world's per-type component lists and the culling of animators outside the view.
#include <gtest/gtest.h>

#include <glm/glm.hpp>

#include "engine/anim/animator.h"
#include "engine/log.h"
#include "engine/render/camera.h"
#include "engine/render/mesh.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/screen.h"
#include "engine/world.h"

namespace {

using engine::Animator;
using engine::AnimatorController;
using engine::Camera;

constexpr float DT = 1.0f / 60;

TEST(ComponentTypeListTest, FollowsComponentsAddedDisabledAndDestroyed) {
  engine::ScopedLogCapture log;
  engine::World world;
  auto* a = world.CreateObject("A")->AddComponent<Camera>();
  EXPECT_EQ(world.FindObjectsOfType<Camera>().size(), 1u);  // builds the list
  auto* b = world.CreateObject("B")->AddComponent<Camera>();
  auto* mesh = world.CreateObject("M")->AddComponent<engine::MeshRenderer>();
  EXPECT_EQ(world.FindObjectsOfType<Camera>(), (std::vector<Camera*>{a, b}));
  EXPECT_EQ(world.FindObjectsOfType<engine::Renderer>(), (std::vector<engine::Renderer*>{mesh}));

  // Inactive objects are left out unless asked for; disabled components stay listed.
  b->GetGameObject().SetActive(false);
  EXPECT_EQ(world.FindObjectsOfType<Camera>(), (std::vector<Camera*>{a}));
  EXPECT_EQ(world.FindObjectsOfType<Camera>(true).size(), 2u);
  b->GetGameObject().SetActive(true);

  // Added and destroyed during a visit: the new one waits, the destroyed one is skipped.
  std::vector<Camera*> seen;
  world.ForEachOfType<Camera>([&](Camera* c) {
    seen.push_back(c);
    if (c == a) {
      world.CreateObject("C")->AddComponent<Camera>();
      world.DestroyImmediate(b);
    }
  });
  EXPECT_EQ(seen, (std::vector<Camera*>{a}));
  EXPECT_EQ(world.FindObjectsOfType<Camera>().size(), 2u);
  world.Destroy(&a->GetGameObject());
  world.Step(DT);
  ASSERT_EQ(world.FindObjectsOfType<Camera>().size(), 1u);
  EXPECT_EQ(world.FindObjectOfType<Camera>()->Name(), "C");
}

// A camera at the origin looking along +z and an animated arm with a cube under it.
class AnimatorCullingTest : public ::testing::Test {
 protected:
  void SetUp() override {
    engine::Screen::SetSize({1280, 720});
    auto* cameraObject = world.CreateObject("Camera");
    cameraObject->SetTag(Camera::MAIN_CAMERA_TAG);
    cameraObject->AddComponent<Camera>();
    body = world.CreateObject("Body");
    auto* arm = world.CreateObject("Arm", &body->GetTransform());
    arm->AddComponent<engine::MeshRenderer>()->SetMesh(engine::Mesh::BuiltIn("Cube"));
    animator = body->AddComponent<Animator>();
    animator->SetController(AnimatorController::ParseText(R"({
      "defaultState": "Move",
      "states": [{ "name": "Move", "clip": { "length": 2, "loop": true, "tracks": [
        { "path": "Arm", "property": "position", "interpolation": "linear",
          "keys": [[0, [0, 0, 0]], [2, [0, 2, 0]]] }] } }] })",
                                                          "move"));
    ASSERT_TRUE(animator->Controller());
  }
  glm::vec3 Arm() { return world.Find("Body/Arm")->GetTransform().LocalPosition(); }
  void Run(int frames) {
    for (int i = 0; i < frames; ++i) world.Step(DT);
  }

  engine::ScopedLogCapture log;
  engine::World world;
  engine::GameObject* body = nullptr;
  Animator* animator = nullptr;
};

TEST_F(AnimatorCullingTest, OutOfViewKeepsTimeButNotPoseAndResumesAtTheRightPose) {
  body->GetTransform().SetPosition({0, 0, 10});
  Run(30);  // half a second: a quarter of the way up
  EXPECT_FALSE(animator->IsCulled());
  EXPECT_NEAR(Arm().y, 0.5f, 0.05f);

  body->GetTransform().SetPosition({200, 0, 10});  // far to the right of the view
  Run(30);
  EXPECT_TRUE(animator->IsCulled());
  EXPECT_NEAR(Arm().y, 0.5f, 0.05f);  // not posed
  EXPECT_NEAR(animator->GetCurrentStateInfo(0).normalizedTime, 0.5f, 0.02f);

  body->GetTransform().SetPosition({0, 0, 10});
  Run(1);
  EXPECT_FALSE(animator->IsCulled());
  EXPECT_NEAR(Arm().y, 1.0f, 0.05f);  // where its time says
}

TEST_F(AnimatorCullingTest, JustOutsideTheEdgeStillPosesAndNoCameraCullsNothing) {
  // The cube's box reaches 0.5 beyond the arm; the margin keeps it posing slightly past
  // the edge of the view (at z 10 the view's half width is about 10.3).
  body->GetTransform().SetPosition({11.5f, 0, 10});
  Run(30);
  EXPECT_FALSE(animator->IsCulled());
  EXPECT_NEAR(Arm().y, 0.5f, 0.05f);

  world.DestroyImmediate(world.Find("Camera"));
  body->GetTransform().SetPosition({500, 0, 10});
  Run(30);
  EXPECT_FALSE(animator->IsCulled());
  EXPECT_NEAR(Arm().y, 1.0f, 0.05f);
}

}  // namespace
