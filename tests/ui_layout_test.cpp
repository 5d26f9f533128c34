// UI layout: canvas scaling, rect transform anchors and pivots, moves of the transform.
#include <gtest/gtest.h>

#include "engine/render/screen.h"
#include "engine/ui/canvas.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/ui_system.h"
#include "engine/world.h"

namespace {

using engine::Canvas;
using engine::CanvasScaleMode;
using engine::GameObject;
using engine::Rect;
using engine::RectTransform;
using engine::World;

void ExpectRect(const Rect& r, float x, float y, float w, float h) {
  EXPECT_NEAR(r.x, x, 1e-3f);
  EXPECT_NEAR(r.y, y, 1e-3f);
  EXPECT_NEAR(r.width, w, 1e-3f);
  EXPECT_NEAR(r.height, h, 1e-3f);
}

TEST(UiCanvasTest, ScalesFromTheReferenceResolution) {
  struct Case {
    glm::ivec2 screen;
    float match;
    float scale;
  };
  const Case cases[] = {
      {{1280, 720}, 0.0f, 1.0f},   // the reference itself
      {{2560, 1440}, 0.5f, 2.0f},  // both sides doubled
      {{2560, 720}, 0.0f, 2.0f},   // follows the width
      {{2560, 720}, 1.0f, 1.0f},   // follows the height
      {{2560, 360}, 0.5f, 1.0f},   // width x2, height x0.5 cancel out on the log scale
      {{0, 0}, 0.0f, 1.0f},        // no screen yet
  };
  World world;
  auto* canvas = world.CreateObject("Canvas")->AddComponent<Canvas>();
  canvas->ReferenceResolution = {1280, 720};
  for (const Case& c : cases) {
    canvas->MatchWidthOrHeight = c.match;
    EXPECT_NEAR(canvas->ScaleFor(c.screen), c.scale, 1e-4f)
        << c.screen.x << "x" << c.screen.y << " match " << c.match;
  }
  canvas->ScaleMode = CanvasScaleMode::ConstantPixelSize;
  canvas->ScaleFactor = 1.5f;
  EXPECT_FLOAT_EQ(canvas->ScaleFor({640, 480}), 1.5f);
}

class UiLayoutTest : public ::testing::Test {
 protected:
  void SetUp() override {
    previous = engine::Screen::Size();
    engine::Screen::SetSize({1600, 900});
    GameObject* go = world.CreateObject("Canvas");
    canvas = go->AddComponent<Canvas>();
    canvas->ReferenceResolution = {800, 450};  // two screen pixels per unit
  }
  void TearDown() override { engine::Screen::SetSize(previous); }

  RectTransform* Add(const char* name, engine::Transform* parent) {
    return world.CreateObject(name, parent)->AddComponent<RectTransform>();
  }

  glm::ivec2 previous{0};
  World world;
  Canvas* canvas = nullptr;
};

TEST_F(UiLayoutTest, AnchorsStretchAndPivotPlaces) {
  // A panel filling the canvas but for a 10-unit margin.
  RectTransform* panel = Add("Panel", &canvas->GetTransform());
  panel->SetAnchors({0, 0}, {1, 1});
  panel->SizeDelta = {-20, -20};
  // A 100 x 50 box pinned to the panel's top-right corner by its own top-right corner.
  RectTransform* box = Add("Box", &panel->GetTransform());
  box->SetAnchors({1, 1}, {1, 1});
  box->Pivot = {1, 1};
  box->SizeDelta = {100, 50};
  box->SetAnchoredPosition({-5, -5});

  engine::LayoutUi(world);
  ExpectRect(panel->LocalRect(), -390, -215, 780, 430);
  ExpectRect(RectTransform::ScreenRectOf(panel->GetGameObject()), 20, 20, 1560, 860);
  ExpectRect(RectTransform::ScreenRectOf(box->GetGameObject()), 1370, 770, 200, 100);

  // The same layout follows a new screen size.
  engine::Screen::SetSize({800, 450});
  engine::LayoutUi(world);
  ExpectRect(RectTransform::ScreenRectOf(box->GetGameObject()), 685, 385, 100, 50);
}

TEST_F(UiLayoutTest, MovingTheTransformBecomesTheAnchoredPosition) {
  RectTransform* cursor = Add("Cursor", &canvas->GetTransform());
  cursor->SetAnchors({0, 0}, {0, 0});
  cursor->SizeDelta = {10, 10};
  engine::LayoutUi(world);

  // Screen pixels in, as a move tween to a screen point would do.
  cursor->GetTransform().SetPosition({300, 200, 0});
  EXPECT_NEAR(cursor->AnchoredPosition().x, 150.0f, 1e-3f);
  engine::LayoutUi(world);
  EXPECT_NEAR(cursor->GetTransform().Position().x, 300.0f, 1e-3f);
  EXPECT_NEAR(cursor->GetTransform().Position().y, 200.0f, 1e-3f);

  // And the move is kept relative to its anchors when the screen changes.
  engine::Screen::SetSize({800, 450});
  engine::LayoutUi(world);
  EXPECT_NEAR(cursor->GetTransform().Position().x, 150.0f, 1e-3f);
  EXPECT_NEAR(cursor->GetTransform().Position().y, 100.0f, 1e-3f);
}

TEST_F(UiLayoutTest, ScaleAndRotationChangeTheScreenRectangle) {
  RectTransform* item = Add("Item", &canvas->GetTransform());
  item->SizeDelta = {100, 50};
  item->GetTransform().SetLocalScale({0.5f, 0.5f, 1.0f});
  engine::LayoutUi(world);
  ExpectRect(RectTransform::ScreenRectOf(item->GetGameObject()), 750, 425, 100, 50);

  item->GetTransform().SetLocalEulerAngles({0, 0, 90});
  EXPECT_TRUE(RectTransform::ContainsScreenPoint(item->GetGameObject(), {800, 470}));
  EXPECT_FALSE(RectTransform::ContainsScreenPoint(item->GetGameObject(), {840, 450}));

  item->GetTransform().SetLocalScale(glm::vec3(0.0f));
  EXPECT_FALSE(RectTransform::ContainsScreenPoint(item->GetGameObject(), {800, 450}));
}

}  // namespace
