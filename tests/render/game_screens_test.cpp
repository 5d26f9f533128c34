// The Game scene drawn by the OpenGL renderer at every window shape: at rest, in a
// counting turn (figures out, two counted, the count caption up) and with the reward
// video playing. Beyond the checks every screen passes (tests/render/screen_check.h),
// the Tallo in view, its figures and their targets lie inside the screen and under no
// button, every figure is drawn in its own colour rather than the meadow's, and no
// figure stands on the Tallo.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <set>
#include <string>
#include <vector>

#include "engine/render/renderer.h"
#include "tests/game_test_support.h"
#include "tests/render/screen_check.h"

namespace game_test {
namespace {

using screen_test::Describe;
using screen_test::Element;
using screen_test::OverlapArea;

// Green-yellow to green: the meadow and the hills.
bool IsMeadow(const uint8_t* p) {
  const int r = p[0], g = p[1], b = p[2];
  return g > r && g > b && g - std::min(r, b) > 20;
}

class GameScreens : public GameScene {
 protected:
  engine::Rect ScreenRectOf(const engine::GameObject& object) const {
    return screen_test::WorldRectOf(world, object);
  }

  // The world object lies inside the screen and under none of the controls on show.
  void ExpectInViewAndUncovered(const engine::GameObject& object,
                                const std::vector<Element>& controls) {
    const engine::Rect r = ScreenRectOf(object);
    const std::string name = object.GetTransform().Path();
    EXPECT_GT(r.width, 1.0f) << name << " is not drawn";
    EXPECT_TRUE(screen_test::Inside(r, checker.Size(), 2.0f))
        << name << " " << Describe(r) << " is off screen";
    for (const Element& c : controls) {
      EXPECT_LE(OverlapArea(r, c.rect), 0.0f)
          << name << " " << Describe(r) << " lies under " << c.name << " " << Describe(c.rect);
    }
  }

  // Around each shown figure's centre some pixels show the figure, not the meadow.
  int FiguresDrawn(int number) const {
    const engine::Camera* mainCamera = engine::Camera::Main(world);
    const glm::ivec2 size = checker.Size();
    const std::vector<uint8_t>& pixels = checker.Pixels();
    int drawn = 0;
    for (const auto& item : Group(number)->Items()) {
      const glm::vec3 p = mainCamera->WorldToScreenPoint(item->GetTransform().Position());
      int figure = 0;
      for (int dy = -6; dy <= 6; dy += 3) {
        for (int dx = -6; dx <= 6; dx += 3) {
          const int x = std::clamp(static_cast<int>(p.x) + dx, 0, size.x - 1);
          const int y = std::clamp(static_cast<int>(p.y) + dy, 0, size.y - 1);
          figure += !IsMeadow(&pixels[(static_cast<size_t>(y) * size.x + x) * 4]);
        }
      }
      drawn += figure > 5;
    }
    return drawn;
  }

  // Starts the scene on Tallo `number`, checks it at rest, taps it and counts up to two
  // of its figures, and checks the turn: the Tallo, every figure and every target in view
  // and clear of the buttons, the figures drawn and off the Tallo, the count on show.
  void CheckTurn(int number) {
    SCOPED_TRACE("Tallo " + std::to_string(number));
    const std::string suffix = "_" + std::to_string(number);
    const glm::ivec2 size = checker.Size();
    settings.DeleteAll();
    settings.SetInt("KEY_TALLO_NUMBER", number);
    Start();
    Run(1.5f);
    const std::string path = "Row/Tallo " + std::to_string(number);
    const engine::GameObject& tallo = *world.Find(path);
    std::vector<Element> controls = checker.Check(world, "game_rest" + suffix);
    // The arrows and the home button; the row has no Tallo before the first or after the last.
    EXPECT_EQ(controls.size(), 3u - (number == 1) - (number == 20)) << "the arrows and home";
    ExpectInViewAndUncovered(tallo, controls);

    ASSERT_TRUE(Tap(path));
    ASSERT_TRUE(WaitForFigures(number));
    const auto& figures = Group(number)->Items();
    const int counted = std::min(2, number - 1);
    for (int i = 0; i < counted; ++i) {
      ASSERT_TRUE(Tap(&figures[static_cast<size_t>(i)]->GetGameObject()));
      Run(0.7f);
    }
    Run(0.2f);
    controls = checker.Check(world, "game_count" + suffix);
    EXPECT_EQ(FiguresDrawn(number), number);
    // The ground along the bottom is meadow, which the figure check tells apart.
    EXPECT_TRUE(IsMeadow(&checker.Pixels()[(4 * static_cast<size_t>(size.x) + size.x / 2) * 4]));
    bool caption = false;
    for (const Element& t : checker.TextsShown()) {
      caption |= t.name == "Canvas/Count Caption/Numeral";
    }
    EXPECT_EQ(caption, counted > 0) << "the count caption";
    ExpectInViewAndUncovered(tallo, controls);
    const engine::Rect talloRect = ScreenRectOf(tallo);
    for (const auto& item : figures) {
      ExpectInViewAndUncovered(item->GetGameObject(), controls);
      const engine::Rect r = ScreenRectOf(item->GetGameObject());
      EXPECT_LE(OverlapArea(r, talloRect), r.width * r.height * 0.25f)
          << item->GetTransform().Path() << " stands on the Tallo";
    }
    const std::string targets = "Items/Group " + std::to_string(number) + "/Targets";
    for (const engine::Transform* target : world.Find(targets)->GetTransform().Children()) {
      ExpectInViewAndUncovered(target->GetGameObject(), controls);
    }
  }

  screen_test::ScreenChecker checker;
};

TEST_F(GameScreens, RestCountingAndVideoFitEveryShape) {
  for (const glm::ivec2 shape : screen_test::Shapes()) {
    SCOPED_TRACE(screen_test::ShapeName(shape));
    if (!checker.Open(shape)) GTEST_SKIP() << checker.Skip();
    const glm::ivec2 size = checker.Size();
    // The tallest Tallo with one figure, the largest group, and one in between whose
    // turn goes on to its reward video.
    for (const int number : {1, 20, 6}) {
      CheckTurn(number);
      if (HasFatalFailure()) return;
    }
    const auto& figures = Group(6)->Items();
    for (size_t i = 2; i < figures.size(); ++i) {
      ASSERT_TRUE(Tap(&figures[i]->GetGameObject()));
      Run(0.7f);
    }
    ASSERT_TRUE(RunUntil([&] { return videoPlayer.Get() && videoPlayer->IsPlaying(); }, 10.0f));
    Run(1.0f);
    const std::vector<Element> controls = checker.Check(world, "game_video");
    ASSERT_EQ(controls.size(), 1u) << "only the close button is on show over the video";
    // The clip is on the screen: many colours inside the video's rectangle.
    const engine::Rect screen =
        engine::RectTransform::ScreenRectOf(*world.Find("Canvas/Video Panel/Panel/Screen"));
    std::set<uint32_t> colours;
    const std::vector<uint8_t>& pixels = checker.Pixels();
    for (int y = int(screen.y) + 4; y < int(screen.y + screen.height) - 4; y += 5) {
      for (int x = int(screen.x) + 4; x < int(screen.x + screen.width) - 4; x += 5) {
        const uint8_t* p = &pixels[(static_cast<size_t>(y) * size.x + x) * 4];
        colours.insert((p[0] >> 3) << 10 | (p[1] >> 3) << 5 | (p[2] >> 3));
      }
    }
    EXPECT_GT(colours.size(), 20u) << "no clip on the video panel";
    world.UnloadAllScenes();
  }
}

}  // namespace
}  // namespace game_test
