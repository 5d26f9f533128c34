// Camera conversions between world, viewport and screen points.
#include "engine/render/camera.h"

#include <gtest/gtest.h>

#include <glm/gtc/matrix_transform.hpp>

#include "engine/render/screen.h"
#include "engine/world.h"

namespace {

using engine::Camera;
using engine::Screen;

// Checks the camera's conversions between world, viewport and screen points against values worked
// out by hand, against each other and against the projection and view matrices, for perspective
// and orthographic views. The aspect ratio, rays through screen points and the choice of main
// camera are covered too. Tests build their cameras in the fixture's world and rely on the shared
// screen size, which is set again before each one.
void ExpectNear(const glm::vec3& actual, const glm::vec3& expected, float tolerance = 1e-3f) {
  EXPECT_NEAR(actual.x, expected.x, tolerance);
  EXPECT_NEAR(actual.y, expected.y, tolerance);
  EXPECT_NEAR(actual.z, expected.z, tolerance);
}

class CameraTest : public ::testing::Test {
 protected:
  // Some tests change the static screen size, so each starts again from 1280 by 720.
  void SetUp() override { Screen::SetSize({1280, 720}); }

  Camera* MakeCamera(glm::vec3 position, bool orthographic = false) {
    engine::GameObject* go = world.CreateObject("Camera");
    go->GetTransform().SetPosition(position);
    auto* camera = go->AddComponent<Camera>();
    camera->Orthographic = orthographic;
    return camera;
  }

  // The test framework builds a new fixture for each test, so no camera carries over; the main
  // camera test counts on starting with none.
  engine::World world;
};

TEST_F(CameraTest, ViewportPointAtDepthOfRowGivesQuarterOfVisibleWidth) {
  Camera* camera = MakeCamera({0, 0, -10});
  float visibleHeight = 2.0f * 10.0f * std::tan(glm::radians(camera->FieldOfView) * 0.5f);
  float visibleWidth = visibleHeight * 1280.0f / 720.0f;

  // Viewport x runs from 0 to 1, so 0.75 lies halfway from the centre to the right edge, a quarter
  // of the visible width. Viewport y 0 is the bottom edge, and depth 10 from a camera at z -10
  // lands on z 0.
  glm::vec3 p = camera->ViewportToWorldPoint({0.75f, 0.0f, 10.0f});

  EXPECT_NEAR(p.x, visibleWidth / 4.0f, 1e-4f);
  EXPECT_NEAR(p.y, -visibleHeight / 2.0f, 1e-4f);
  EXPECT_NEAR(p.z, 0.0f, 1e-4f);
}

TEST_F(CameraTest, WorldToScreenPutsLookedAtPointInTheCentreAtItsDistance) {
  Camera* camera = MakeCamera({3, 1, -10});
  ExpectNear(camera->WorldToScreenPoint({3, 1, 0}), {640, 360, 10});
  // Screen y grows upwards: a point above the camera's axis is in the upper half.
  EXPECT_GT(camera->WorldToScreenPoint({3, 2, 0}).y, 360.0f);
  EXPECT_GT(camera->WorldToScreenPoint({4, 1, 0}).x, 640.0f);
}

TEST_F(CameraTest, ScreenAndWorldPointsRoundTrip) {
  struct Case {
    bool orthographic;
    glm::vec3 cameraEuler;
    glm::vec3 world;
  };
  const Case cases[] = {
      {false, {0, 0, 0}, {1.5f, -2, 4}},    {false, {10, 30, 5}, {2, 3, 8}},
      {false, {0, 0, 0}, {-6, 3.3f, 0.5f}}, {true, {0, 0, 0}, {4, -3, 2}},
      {true, {20, -40, 0}, {-1, 2, 6}},     {true, {0, 0, 90}, {0.25f, 0.5f, 1}},
  };
  for (const auto& c : cases) {
    Camera* camera = MakeCamera({0, 0, -10}, c.orthographic);
    camera->GetTransform().SetEulerAngles(c.cameraEuler);
    glm::vec3 screen = camera->WorldToScreenPoint(c.world);
    // The z of a screen or viewport point carries the depth, without which the way back to the
    // world point would be ambiguous.
    ExpectNear(camera->ScreenToWorldPoint(screen), c.world);
    glm::vec3 viewport = camera->WorldToViewportPoint(c.world);
    ExpectNear(camera->ViewportToWorldPoint(viewport), c.world);
    ExpectNear(camera->ViewportToScreenPoint(viewport), screen);
  }
}

TEST_F(CameraTest, OrthographicViewSpansSizeTimesAspectAtAnyDepth) {
  Screen::SetSize({1000, 500});
  Camera* camera = MakeCamera({0, 0, -10}, true);
  camera->OrthographicSize = 5.0f;
  for (float depth : {1.0f, 10.0f, 50.0f}) {
    // OrthographicSize is half the view's height: 5 with an aspect of 1000 / 500 = 2 gives a half
    // width of 10, whatever the depth.
    ExpectNear(camera->ScreenToWorldPoint({0, 0, depth}), {-10, -5, depth - 10});
    ExpectNear(camera->ScreenToWorldPoint({1000, 500, depth}), {10, 5, depth - 10});
  }
  // x is (5 + 10) / 20 of 1000 pixels = 750, y 0 is mid-height at 250, and the depth is 30 + 10 =
  // 40.
  ExpectNear(camera->WorldToScreenPoint({5, 0, 30}), {750, 250, 40});
}

TEST_F(CameraTest, AspectFollowsTheScreenUnlessSet) {
  Camera* camera = MakeCamera({0, 0, -10});
  EXPECT_FLOAT_EQ(camera->Aspect(), 1280.0f / 720.0f);
  Screen::SetSize({600, 800});
  EXPECT_FLOAT_EQ(camera->Aspect(), 0.75f);
  // A set aspect overrides the screen's 600 / 800 = 0.75 until ResetAspect lets it follow the
  // screen again.
  camera->SetAspect(2.0f);
  EXPECT_FLOAT_EQ(camera->Aspect(), 2.0f);
  camera->ResetAspect();
  EXPECT_FLOAT_EQ(camera->Aspect(), 0.75f);
}

// The conversions must agree with the matrices the renderer draws with.
TEST_F(CameraTest, ConversionsMatchTheDrawingMatrices) {
  for (bool orthographic : {false, true}) {
    Camera* camera = MakeCamera({2, 1, -8}, orthographic);
    camera->GetTransform().SetEulerAngles({15, -20, 0});
    glm::vec3 point(1, 2, 3);
    glm::vec4 clip =
        camera->ProjectionMatrix() * camera->WorldToCameraMatrix() * glm::vec4(point, 1.0f);
    // Dividing by w gives coordinates from -1 to 1, which the checks below halve and shift by 0.5
    // into the viewport's 0 to 1.
    glm::vec2 ndc = glm::vec2(clip) / clip.w;
    glm::vec3 viewport = camera->WorldToViewportPoint(point);
    EXPECT_NEAR(viewport.x, ndc.x * 0.5f + 0.5f, 1e-4f);
    EXPECT_NEAR(viewport.y, ndc.y * 0.5f + 0.5f, 1e-4f);
    EXPECT_GT(clip.z / clip.w, -1.0f);  // inside the depth range, in front of the camera
    EXPECT_LT(clip.z / clip.w, 1.0f);
  }
}

TEST_F(CameraTest, RayThroughAScreenPointPassesThroughTheWorldPointShownThere) {
  for (bool orthographic : {false, true}) {
    Camera* camera = MakeCamera({0, 2, -10}, orthographic);
    glm::vec3 target(2.5f, -1.0f, 0.0f);
    glm::vec3 screen = camera->WorldToScreenPoint(target);
    engine::Ray ray = camera->ScreenPointToRay(screen);
    EXPECT_NEAR(glm::length(ray.direction), 1.0f, 1e-5f);
    // Solves for the distance at which the ray crosses the target's plane z = 0; x and y must then
    // match the target as well.
    float t = (target.z - ray.origin.z) / ray.direction.z;
    ExpectNear(ray.GetPoint(t), target);
    // The ray starts on the near plane, not at the camera itself; as this camera looks straight
    // along z, that is its own z plus the near distance.
    EXPECT_NEAR(ray.origin.z, -10.0f + camera->NearClipPlane, 1e-4f);
  }
}

TEST_F(CameraTest, MainCameraIsTheTaggedOneElseTheLowestDepth) {
  EXPECT_EQ(Camera::Main(world), nullptr);
  Camera* a = MakeCamera({0, 0, 0});
  Camera* b = MakeCamera({0, 0, 0});
  a->Depth = 1.0f;
  b->Depth = -1.0f;
  EXPECT_EQ(Camera::Main(world), b);
  // The tag wins although this camera's depth of 1 is above the other's -1.
  a->GetGameObject().SetTag(Camera::MAIN_CAMERA_TAG);
  EXPECT_EQ(Camera::Main(world), a);
  // A disabled camera is passed over even when tagged, and so, below, is one whose object is
  // inactive, which leaves no main camera.
  a->SetEnabled(false);
  EXPECT_EQ(Camera::Main(world), b);
  b->GetGameObject().SetActive(false);
  EXPECT_EQ(Camera::Main(world), nullptr);
}

}  // namespace
