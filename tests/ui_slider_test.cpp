// Sliders: clamping, whole-number rounding, change reports and dragging.
#include <gtest/gtest.h>

#include <vector>

#include "engine/input/input.h"
#include "engine/render/screen.h"
#include "engine/ui/canvas.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/slider.h"
#include "engine/ui/ui_system.h"
#include "engine/world.h"

namespace {

using engine::RectTransform;
using engine::Slider;

TEST(UiSliderTest, ClampsAndRoundsWholeNumbersHalfToEven) {
  struct Case {
    float min, max;
    bool whole;
    float set;
    float expected;
  };
  // Halves go to the even neighbour: 1.5 and 2.5 both become 2, and -1.5 becomes -2. Values
  // outside the range end at the nearer limit, and NaN ends at 0 here, which is the minimum.
  const Case cases[] = {
      {0, 1, false, 0.25f, 0.25f}, {0, 1, false, -3, 0},   {0, 1, false, 7, 1},
      {0, 1, true, 0.5f, 0},       {0, 1, true, 0.51f, 1}, {0, 4, true, 1.5f, 2},
      {0, 4, true, 2.5f, 2},       {0, 4, true, 3.49f, 3}, {-2, 2, true, -0.5f, 0},
      {-2, 2, true, -1.5f, -2},    {0, 10, true, 99, 10},  {0, 1, false, NAN, 0},
  };
  engine::World world;
  auto* slider = world.CreateObject("Slider")->AddComponent<Slider>();
  for (const Case& c : cases) {
    // One slider serves all the cases, so rounding is switched off while the range changes and the
    // last case's setting can't affect the new limits.
    slider->SetWholeNumbers(false);
    slider->SetMinValue(c.min);
    slider->SetMaxValue(c.max);
    slider->SetWholeNumbers(c.whole);
    slider->SetValue(c.set);
    EXPECT_FLOAT_EQ(slider->Value(), c.expected)
        << "[" << c.min << ", " << c.max << "] whole " << c.whole << " set " << c.set;
  }
}

// Listeners hear the value after rounding and clamping, and only when it differs from the one held
// before.
TEST(UiSliderTest, ReportsOnlyRealChanges) {
  engine::World world;
  auto* slider = world.CreateObject("Slider")->AddComponent<Slider>();
  slider->SetWholeNumbers(true);
  std::vector<float> heard;
  slider->OnValueChanged.Add([&](float v) { heard.push_back(v); });
  slider->SetValue(1);
  slider->SetValue(0.9f);  // rounds to 1 again: no change
  // Moves the value from 1 to 0 unheard, so the next call, which also rounds to 0, has nothing to
  // report.
  slider->SetValueWithoutNotify(0);
  slider->SetValue(0.2f);  // rounds to 0, already there
  slider->SetMinValue(-3);
  // Lowering the minimum to -3 left 0 inside the range, so it was silent. This maximum pushes the
  // value from 0 down to -1, which is reported although SetValue was not called.
  slider->SetMaxValue(-1);  // the range moves below the value
  EXPECT_EQ(heard, (std::vector<float>{1, -1}));
}

TEST(UiSliderTest, DraggingSetsTheValueAlongTheSlideArea) {
  const glm::ivec2 previous = engine::Screen::Size();
  engine::Screen::SetSize({800, 600});
  engine::World world;
  engine::InputSystem input(world);
  auto* canvas = world.CreateObject("Canvas")->AddComponent<engine::Canvas>();
  canvas->ScaleMode = engine::CanvasScaleMode::ConstantPixelSize;
  // A 400-pixel slider centred on the screen, with a fill and a handle in a slide area.
  engine::GameObject* go = world.CreateObject("Slider", &canvas->GetTransform());
  go->AddComponent<RectTransform>()->SizeDelta = {400, 40};
  go->AddComponent<engine::Image>();
  engine::GameObject* area = world.CreateObject("Area", &go->GetTransform());
  auto* areaRect = area->AddComponent<RectTransform>();
  // The area stretches over the whole slider, so it runs from x 200 to x 600 on the 800-pixel
  // screen.
  areaRect->SetAnchors({0, 0}, {1, 1});
  areaRect->SizeDelta = {0, 0};
  auto* fill = world.CreateObject("Fill", &go->GetTransform())->AddComponent<RectTransform>();
  fill->SizeDelta = {0, 0};
  auto* handle = world.CreateObject("Handle", &area->GetTransform())->AddComponent<RectTransform>();
  handle->SizeDelta = {20, 0};
  handle->GetGameObject().AddComponent<engine::Image>();
  auto* slider = go->AddComponent<Slider>();
  slider->FillRect = fill;
  slider->HandleRect = handle;
  slider->SetMaxValue(10);
  slider->SetWholeNumbers(true);

  // Each event gets a frame of its own, so its effect on the slider can be checked before the next
  // one. The height of 300 is the slider's middle.
  auto pointer = [&](engine::InputEventType type, float x) {
    engine::InputEvent e;
    e.type = type;
    e.button = 1;
    e.position = {x, 300};
    input.Feed(e);
    world.Step(1.0f / 60);
  };
  pointer(engine::InputEventType::PointerDown, 300);  // a quarter along: 2.5 rounds to 2
  EXPECT_FLOAT_EQ(slider->Value(), 2);
  pointer(engine::InputEventType::PointerMove, 580);  // 0.95 along
  // (580 - 200) / 400 is 0.95, or 9.5 on the range of 10, and that half goes to the even 10.
  EXPECT_FLOAT_EQ(slider->Value(), 10);
  // The fill follows the value through its anchor: 10 of 10 puts its right edge at the full width.
  EXPECT_FLOAT_EQ(fill->AnchorMax.x, 1.0f);
  pointer(engine::InputEventType::PointerMove, 0);  // off the end clamps
  EXPECT_FLOAT_EQ(slider->Value(), 0);
  pointer(engine::InputEventType::PointerUp, 0);
  pointer(engine::InputEventType::PointerMove, 500);  // no longer held
  // Were the slider still held, x 500 would give 7.5 and so 8; it stays at 0 because the release
  // ended the drag.
  EXPECT_FLOAT_EQ(slider->Value(), 0);

  // The handle sits at the value once laid out.
  slider->SetValue(5);
  // Setting the value alone is not enough to read the handle's place on screen; the layout has to
  // run first. Half of the range is 200 + 200 = 400.
  engine::LayoutUi(world);
  EXPECT_NEAR(RectTransform::ScreenCentreOf(handle->GetGameObject()).x, 400.0f, 1e-3f);
  engine::Screen::SetSize(previous);
}

}  // namespace
