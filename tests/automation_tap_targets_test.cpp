// The dump's tap targets: screen rectangles and whether a tap at the centre gets there.
#include <gtest/gtest.h>

#include <string>

#include "engine/app/tap_targets.h"
#include "engine/physics/box_collider.h"
#include "engine/render/camera.h"
#include "engine/render/screen.h"
#include "engine/ui/canvas.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include "engine/world.h"

namespace {

using engine::GameObject;

class TapTargets : public ::testing::Test {
 protected:
  void SetUp() override {
    previous = engine::Screen::Size();
    engine::Screen::SetSize({800, 600});
    auto* canvas = world.CreateObject("Canvas")->AddComponent<engine::Canvas>();
    canvas->ScaleMode = engine::CanvasScaleMode::ConstantPixelSize;
    // A camera looking along +z at a box in the middle of the screen.
    GameObject* cam = world.CreateObject("Camera");
    cam->SetTag("MainCamera");
    cam->GetTransform().SetPosition({0, 0, -10});
    cam->AddComponent<engine::Camera>();
    box = world.CreateObject("Box");
    box->AddComponent<engine::BoxCollider>()->Size = {2, 2, 2};
  }
  void TearDown() override { engine::Screen::SetSize(previous); }

  GameObject* AddPanel(const char* name, glm::vec4 rect) {
    GameObject* go = world.CreateObject(name, &world.Find("Canvas")->GetTransform());
    auto* rt = go->AddComponent<engine::RectTransform>();
    rt->SetAnchors({0, 0}, {0, 0});
    rt->Pivot = {0, 0};
    rt->SetAnchoredPosition({rect.x, rect.y});
    rt->SizeDelta = {rect.z, rect.w};
    go->AddComponent<engine::Image>();
    return go;
  }

  const nlohmann::json* Target(const nlohmann::json& targets, const std::string& path) {
    for (const auto& t : targets) {
      if (t["path"] == path) return &t;
    }
    return nullptr;
  }

  engine::World world;
  GameObject* box = nullptr;
  glm::ivec2 previous{0};
};

TEST_F(TapTargets, ACoveredColliderIsListedButNotReachable) {
  AddPanel("Corner", {10, 20, 100, 50});
  nlohmann::json targets = engine::TapTargets(world);
  ASSERT_EQ(targets.size(), 2u) << targets.dump();
  const nlohmann::json* corner = Target(targets, "Canvas/Corner");
  ASSERT_NE(corner, nullptr);
  EXPECT_EQ(corner->at("rect"), nlohmann::json({10.0, 20.0, 100.0, 50.0}));
  EXPECT_TRUE(corner->at("reachable").get<bool>());
  const nlohmann::json* seen = Target(targets, "Box");
  ASSERT_NE(seen, nullptr);
  const auto& rect = seen->at("rect");
  // The box's projection is centred on the screen.
  EXPECT_NEAR(rect[0].get<double>() + rect[2].get<double>() / 2, 400.0, 0.5);
  EXPECT_NEAR(rect[1].get<double>() + rect[3].get<double>() / 2, 300.0, 0.5);
  EXPECT_TRUE(seen->at("reachable").get<bool>());

  // A panel over the middle takes the tap first.
  AddPanel("Cover", {300, 200, 200, 200});
  targets = engine::TapTargets(world);
  EXPECT_FALSE(Target(targets, "Box")->at("reachable").get<bool>());
  EXPECT_TRUE(Target(targets, "Canvas/Cover")->at("reachable").get<bool>());
}

TEST_F(TapTargets, OffScreenBehindTheCameraOrInactiveIsNotReachable) {
  // Past the screen's right edge: listed, not reachable.
  box->GetTransform().SetPosition({40, 0, 0});
  nlohmann::json targets = engine::TapTargets(world);
  ASSERT_NE(Target(targets, "Box"), nullptr);
  EXPECT_FALSE(Target(targets, "Box")->at("reachable").get<bool>());
  // Behind the camera: no outline on the screen, so not listed.
  box->GetTransform().SetPosition({0, 0, -20});
  EXPECT_EQ(Target(engine::TapTargets(world), "Box"), nullptr);
  box->GetTransform().SetPosition({0, 0, 0});
  box->SetActive(false);
  EXPECT_EQ(Target(engine::TapTargets(world), "Box"), nullptr);
}

}  // namespace
