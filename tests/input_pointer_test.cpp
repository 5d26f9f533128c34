// Pointer input in the world: collider rays, handlers up the hierarchy, injected taps
// and keys, and the screen centre that `tap PATH` aims at.
#include <gtest/gtest.h>

#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "engine/input/input.h"
#include "engine/input/screen_centre.h"
#include "engine/log.h"
#include "engine/physics/box_collider.h"
#include "engine/render/camera.h"
#include "engine/render/screen.h"
#include "engine/ui/canvas.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include "engine/world.h"

namespace {

using engine::BoxCollider;
using engine::GameObject;
using engine::Physics;
using engine::Ray;

// A function-local static gives the listeners of all tests one shared list that outlives any
// single world. The fixture clears it in SetUp; without that, lines from an earlier test in the
// same process would still be there.
std::vector<std::string>& Heard() {
  static std::vector<std::string> heard;
  return heard;
}

class Listener : public engine::Component,
                 public engine::PointerHandler,
                 public engine::KeyHandler {
 public:
  void OnPointerDown(const engine::PointerEventData&) override { Log("down"); }
  void OnPointerUp(const engine::PointerEventData&) override { Log("up"); }
  void OnPointerClick(const engine::PointerEventData&) override { Log("click"); }
  void OnKeyDown(const std::string& key) override { Log("key " + key); }

 private:
  void Log(const std::string& what) {
    // Each entry reads "<object> <event> @<frame>", such as "Tallo down @0". The expected lists
    // below therefore pin down which object heard the event, in what order and on which frame.
    // What is handled in the first Step is stamped 0.
    Heard().push_back(Name() + " " + what + " @" +
                      std::to_string(GetWorld().GetClock().frameCount));
  }
};

BoxCollider* AddBox(engine::World& world, const char* name, glm::vec3 at, glm::vec3 size) {
  GameObject* go = world.CreateObject(name);
  go->GetTransform().SetPosition(at);
  auto* box = go->AddComponent<BoxCollider>();
  box->Size = size;
  return box;
}

TEST(InputColliderTest, RayHitsTheNearestEnabledColliderInAnActiveObject) {
  engine::World world;
  BoxCollider* far = AddBox(world, "Far", {0, 0, 10}, {1, 1, 1});
  BoxCollider* nearBox = AddBox(world, "Near", {0, 0, 5}, {1, 1, 1});
  // Scaled: a local box of 1 centred at x = 1 covers world x 2 .. 6.
  BoxCollider* side = AddBox(world, "Side", {0, 0, 0}, {1, 1, 1});
  side->Center = {1, 0, 0};
  // The scale acts on the local centre as well as on the size: centre 1 * 4 = 4, half width 0.5 *
  // 4 = 2, hence 4 - 2 and 4 + 2.
  side->GetTransform().SetLocalScale({4, 1, 1});
  // Runs along x = 0, so it passes beside Side, which begins at x = 2, and meets Near and Far one
  // behind the other.
  const Ray forward{{0, 0, -10}, {0, 0, 1}};

  auto hit = Physics::Raycast(world, forward);
  ASSERT_TRUE(hit);
  EXPECT_EQ(hit->Collider, nearBox);
  // The front face of Near lies at z = 5 - 0.5 = 4.5, and the ray starts at z = -10, so the
  // distance is 14.5.
  EXPECT_NEAR(hit->Distance, 14.5f, 1e-4f);
  EXPECT_NEAR(hit->Point.z, 4.5f, 1e-4f);

  // A collider drops out of the raycast in two ways: by being disabled itself, which uncovers Far,
  // or by its object being inactive, which leaves nothing on this line.
  nearBox->SetEnabled(false);
  EXPECT_EQ(Physics::Raycast(world, forward)->Collider, far);
  far->GetGameObject().SetActive(false);
  EXPECT_FALSE(Physics::Raycast(world, forward));
  EXPECT_FALSE(Physics::Raycast(world, {{0, 0, 10}, {0, 0, 1}})) << "nothing ahead";

  // x = 5.5 hits and 6.5 misses the range 2 .. 6. With the scale ignored the box would span 0.5 ..
  // 1.5 and the first ray would miss too.
  auto sideHit = Physics::Raycast(world, {{5.5f, 0, -10}, {0, 0, 1}});
  ASSERT_TRUE(sideHit);
  EXPECT_EQ(sideHit->Collider, side);
  EXPECT_FALSE(Physics::Raycast(world, {{6.5f, 0, -10}, {0, 0, 1}}));
  EXPECT_FALSE(Physics::Raycast(world, {{5.5f, 0, 0}, {0, 0, 1}})) << "starts inside";
}

class InputPointerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    world.Services().MakeRunCurrent();
    Heard().clear();
    // The screen size is static state that outlasts the fixture, so it is saved here and put back
    // in TearDown.
    previous = engine::Screen::Size();
    // With this size and the camera below, the world origin lands at (400, 300), the point that
    // the taps in these tests aim at.
    engine::Screen::SetSize({800, 600});
    GameObject* cam = world.CreateObject("Camera");
    cam->GetTransform().SetPosition({0, 0, -10});
    cam->AddComponent<engine::Camera>();
  }
  void TearDown() override { engine::Screen::SetSize(previous); }

  glm::ivec2 previous{0};
  engine::World world;
  // Declared after the world it refers to, so it is built later and destroyed earlier than that
  // world.
  engine::InputSystem input{world};
};

TEST_F(InputPointerTest, TapOnAChildColliderReachesTheHandlerAboveOnConsecutiveFrames) {
  // Like a character whose collider sits on a child object.
  GameObject* tallo = world.CreateObject("Tallo");
  tallo->AddComponent<Listener>();
  // The collider and the handler sit on different objects: a hit on the holder has to climb to its
  // parent to be heard.
  GameObject* holder = world.CreateObject("Collider Holder", &tallo->GetTransform());
  holder->AddComponent<BoxCollider>()->Size = {2, 2, 1};

  // Tallo has no collider of its own, so the point must come from the box on its child.
  auto centre = engine::ScreenCentreOf(*tallo);
  ASSERT_TRUE(centre);
  EXPECT_NEAR(centre->x, 400.0f, 1e-3f);
  EXPECT_NEAR(centre->y, 300.0f, 1e-3f);

  // Both taps are queued before the first step. They must still arrive spread over frames, not
  // collapse into one press.
  input.InjectTap(*centre);
  input.InjectTap(*centre);
  // The two taps take frames 0 to 2; the fourth step shows that nothing more follows.
  for (int i = 0; i < 4; ++i) world.Step(1.0f / 60);
  // A tap is a down on one frame and an up on the next; the second follows the first.
  EXPECT_EQ(Heard(), (std::vector<std::string>{"Tallo down @0", "Tallo up @1", "Tallo click @1",
                                               "Tallo down @1", "Tallo up @2", "Tallo click @2"}));
}

TEST_F(InputPointerTest, UiIsHitBeforeTheWorld) {
  GameObject* tallo = world.CreateObject("Tallo");
  tallo->AddComponent<Listener>();
  tallo->AddComponent<BoxCollider>()->Size = {2, 2, 1};
  auto* canvas = world.CreateObject("Canvas")->AddComponent<engine::Canvas>();
  GameObject* panel = world.CreateObject("Panel", &canvas->GetTransform());
  // The panel and Tallo's box both cover (400, 300). Since the list below has no line from Tallo,
  // the UI hit takes the whole tap, not just its first event.
  panel->AddComponent<engine::RectTransform>();
  panel->AddComponent<engine::Image>();
  panel->AddComponent<Listener>();

  input.InjectTap({400, 300});
  world.Step(1.0f / 60);
  world.Step(1.0f / 60);
  EXPECT_EQ(Heard(), (std::vector<std::string>{"Panel down @0", "Panel up @1", "Panel click @1"}));

  // The panel still has its RectTransform, yet an inactive object has no screen centre to aim at.
  panel->SetActive(false);
  EXPECT_FALSE(engine::ScreenCentreOf(*panel));
  EXPECT_FALSE(engine::ScreenCentreOf(*world.Find("Camera"))) << "neither rect nor collider";
}

TEST_F(InputPointerTest, KeysReachHandlersAndPollingForOneFrame) {
  world.CreateObject("Keys")->AddComponent<Listener>();
  // One injected key lasts three steps for polling: down and held after the first, up after the
  // second, and nothing left after the third.
  input.InjectKey("Left");
  world.Step(1.0f / 60);
  EXPECT_TRUE(engine::Input::GetKeyDown("Left"));
  // Polling ignores case: the key was injected as "Left".
  EXPECT_TRUE(engine::Input::GetKey("left"));
  EXPECT_FALSE(engine::Input::GetKeyDown("Right"));
  world.Step(1.0f / 60);
  EXPECT_FALSE(engine::Input::GetKeyDown("Left"));
  EXPECT_TRUE(engine::Input::GetKeyUp("Left"));
  EXPECT_FALSE(engine::Input::GetKey("Left"));
  world.Step(1.0f / 60);
  EXPECT_FALSE(engine::Input::GetKeyUp("Left"));

  // A key-down marked as a repeat reaches no handler, so the list still holds just the first
  // press.
  engine::InputEvent repeat;
  repeat.type = engine::InputEventType::KeyDown;
  repeat.key = "Left";
  repeat.repeat = true;
  input.Feed(repeat);
  world.Step(1.0f / 60);
  EXPECT_EQ(Heard(), (std::vector<std::string>{"Keys key Left @0"}));
}

TEST_F(InputPointerTest, KeyNamesInAnyCaseArriveAsTheKnownSpelling) {
  world.CreateObject("Keys")->AddComponent<Listener>();
  input.InjectKey("right");
  engine::InputEvent fed;
  fed.type = engine::InputEventType::KeyDown;
  fed.key = "RETURN";
  input.Feed(fed);
  fed.key = "Left Shift";  // not in the list: passed on as it is
  input.Feed(fed);
  world.Step(1.0f / 60);
  EXPECT_TRUE(engine::Input::GetKeyDown("Right"));
  EXPECT_EQ(Heard(), (std::vector<std::string>{"Keys key Right @0", "Keys key Return @0",
                                               "Keys key Left Shift @0"}));
}

// A point that is not finite never reaches the pointer, a handler or a swipe.
TEST_F(InputPointerTest, NonFinitePointsAreDroppedAtTheDoor) {
  GameObject* tallo = world.CreateObject("Tallo");
  tallo->AddComponent<Listener>();
  // The box is large enough to lie under the middle of the screen, so a bad tap that got through
  // there would be heard.
  tallo->AddComponent<BoxCollider>()->Size = {20, 20, 1};
  int swipes = 0;
  input.Swiped.Add([&](glm::vec2) { ++swipes; });

  const float nan = std::numeric_limits<float>::quiet_NaN();
  const float inf = std::numeric_limits<float>::infinity();
  // Builds a sender that runs later, from the loop below. It copies `type` and `at`, because these
  // parameters are gone once `fed` returns, and refers to the fixture's `input`.
  auto fed = [&](engine::InputEventType type, glm::vec2 at) {
    return [&input = input, type, at] {
      engine::InputEvent e;
      e.type = type;
      e.button = 1;
      e.position = at;
      input.Feed(e);
    };
  };
  // 1e30 is a finite float, but the list expects it to be refused like NaN and infinity, for
  // swipes as well as for fed pointer events.
  const std::function<void()> bad[] = {
      [&] { input.InjectTap(glm::vec2(nan, nan)); },
      [&] { input.InjectTap(glm::vec2(400, inf)); },
      [&] { input.InjectSwipe(glm::vec2(nan, 0)); },
      [&] { input.InjectSwipe(glm::vec2(-inf, 0)); },
      [&] { input.InjectSwipe(glm::vec2(1e30f, 0)); },
      fed(engine::InputEventType::PointerDown, {nan, 300}),
      fed(engine::InputEventType::PointerMove, {400, -inf}),
      fed(engine::InputEventType::PointerUp, {1e30f, 300}),
  };
  engine::ScopedLogCapture log;
  for (const auto& send : bad) {
    send();
    for (int i = 0; i < 3; ++i) world.Step(1.0f / 60);
  }
  // Eight bad inputs must give eight warnings: a drop is reported, and it is not reported again on
  // the steps that follow.
  EXPECT_EQ(log->CountLevel(engine::LogLevel::Warning), std::size(bad));
  EXPECT_TRUE(Heard().empty());
  EXPECT_EQ(swipes, 0);
  // Still the starting value, so not even the finite half of a bad point, such as x = 400, was
  // taken over.
  EXPECT_EQ(input.PointerPosition(), glm::vec2(0.0f));

  input.InjectTap({400, 300});
  for (int i = 0; i < 2; ++i) world.Step(1.0f / 60);
  // One tap is heard as three lines: down, up and click.
  EXPECT_EQ(Heard().size(), 3u) << "input still works afterwards";
}

}  // namespace
