// Swipes: distance and time thresholds, the screen-scaled delta, and injected swipes.
#include <gtest/gtest.h>

#include <vector>

#include "engine/input/input.h"
#include "engine/input/swipe_recognizer.h"
#include "engine/physics/box_collider.h"
#include "engine/render/camera.h"
#include "engine/render/screen.h"
#include "engine/world.h"

namespace {

TEST(InputSwipeTest, NeedsEnoughDistanceWithinTheTime) {
  struct Case {
    glm::vec2 delta;  // pixels on an 800 x 400 screen
    double seconds;
    bool swipe;
  };
  // Settings: at least 0.1 of the screen within 0.5 seconds.
  const Case cases[] = {
      {{80, 0}, 0.2, true},     // exactly the distance
      {{79, 0}, 0.2, false},    // too short
      {{0, 40}, 0.2, true},     // vertical distance scales by the height
      {{72, 24}, 0.2, true},    // (0.09, 0.06): each axis short, long enough together
      {{400, 0}, 0.5, true},    // exactly the time
      {{400, 0}, 0.51, false},  // too slow
  };
  engine::SwipeRecognizer swipes;
  swipes.Settings = {0.1f, 0.5f};
  for (const Case& c : cases) {
    swipes.Down(1, {100, 100}, 2.0);
    auto result = swipes.Up(1, glm::vec2(100, 100) + c.delta, 2.0 + c.seconds, {800, 400});
    EXPECT_EQ(result.has_value(), c.swipe) << c.delta.x << "," << c.delta.y << " in " << c.seconds;
    if (result) {
      EXPECT_EQ(*result, c.delta / glm::vec2(800, 400));
    }
  }
  EXPECT_FALSE(swipes.Up(1, {500, 100}, 3.0, {800, 400})) << "an up without a down";
}

// Counts clicks on the world object in the middle of the screen.
class Clicks : public engine::Component, public engine::PointerHandler {
 public:
  int count = 0;
  void OnPointerClick(const engine::PointerEventData&) override { ++count; }
};

TEST(InputSwipeTest, InjectedSwipeIsRaisedAndIsNoClick) {
  const glm::ivec2 previous = engine::Screen::Size();
  engine::Screen::SetSize({800, 600});
  engine::World world;
  engine::InputSystem input(world);
  world.Services().MakeRunCurrent();
  engine::GameObject* cam = world.CreateObject("Camera");
  cam->GetTransform().SetPosition({0, 0, -10});
  cam->AddComponent<engine::Camera>();
  engine::GameObject* wall = world.CreateObject("Wall");
  wall->AddComponent<engine::BoxCollider>()->Size = {100, 100, 1};
  auto* clicks = wall->AddComponent<Clicks>();

  std::vector<glm::vec2> swipes;
  engine::Input::Swiped().Add([&](glm::vec2 d) { swipes.push_back(d); });
  engine::Input::InjectSwipe({-400, 0});
  engine::Input::InjectTap({400, 300});
  for (int i = 0; i < 4; ++i) world.Step(1.0f / 60);

  ASSERT_EQ(swipes.size(), 1u);
  EXPECT_FLOAT_EQ(swipes[0].x, -0.5f);
  EXPECT_FLOAT_EQ(swipes[0].y, 0.0f);
  EXPECT_EQ(clicks->count, 1) << "the tap clicks; the swipe over the same object does not";
  engine::Screen::SetSize(previous);
}

}  // namespace
