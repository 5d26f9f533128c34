// A counting turn in the Game scene drawn by the OpenGL renderer at 16:9, 4:3 and 19.5:9:
// every figure of the group is drawn inside the screen, in its own colour rather than the
// meadow's, and no figure covers the Tallo being counted.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "engine/particles/particle_system.h"
#include "engine/render/camera.h"
#include "engine/render/render_frame.h"
#include "engine/render/render_system.h"
#include "engine/ui/ui_system.h"
#include "tests/game_test_support.h"
#include "tests/render/gl_test_window.h"

namespace game_test {
namespace {

class GameScreenshot : public GameScene {
 protected:
  std::vector<uint8_t> Draw(glm::ivec2 size) {
    engine::RenderFrame frame;
    engine::BuildRenderFrame(world, size, frame);
    engine::AddParticleDraws(world, frame);
    engine::BuildUiOverlay(world, frame);
    renderer->Render(frame);
    return renderer->ReadPixels();
  }

  std::unique_ptr<platform::SdlWindow> window;
  std::unique_ptr<platform::GlRenderer> renderer;
};

// Green-yellow to green: the meadow and the hills.
bool IsMeadow(const uint8_t* p) {
  const int r = p[0], g = p[1], b = p[2];
  return g > r && g > b && g - std::min(r, b) > 20;
}

TEST_F(GameScreenshot, TheFiguresOfATurnAreDrawnOnScreenBesideTheTalloAtThreeAspects) {
  for (const glm::ivec2 size :
       {glm::ivec2(1280, 720), glm::ivec2(960, 720), glm::ivec2(1404, 648)}) {
    SCOPED_TRACE(std::to_string(size.x) + "x" + std::to_string(size.y));
    renderer.reset();
    window.reset();
    const std::string skip = render_test::OpenGlWindow("game", size.x, size.y, window, renderer);
    if (!skip.empty()) GTEST_SKIP() << skip;
    settings.DeleteAll();
    settings.SetInt("KEY_TALLO_NUMBER", 6);
    Start();
    engine::Screen::SetSize(size);
    Run(0.7f);
    ASSERT_TRUE(Tap("Row/Tallo 6"));
    ASSERT_TRUE(WaitForFigures(6));
    Run(0.5f);
    const std::vector<uint8_t> pixels = Draw(size);
    ASSERT_EQ(pixels.size(), static_cast<size_t>(size.x) * size.y * 4);

    // The check below tells figure from meadow: the ground along the bottom is meadow.
    EXPECT_TRUE(IsMeadow(&pixels[(4 * static_cast<size_t>(size.x) + size.x / 2) * 4]));
    const engine::Camera* camera = engine::Camera::Main(world);
    ASSERT_NE(camera, nullptr);
    const glm::vec3 tallo =
        camera->WorldToScreenPoint(world.Find("Row/Tallo 6")->GetTransform().Position());
    int drawn = 0;
    for (const auto& item : Group(6)->Items()) {
      ASSERT_TRUE(item->IsShown());
      const glm::vec3 p = camera->WorldToScreenPoint(item->GetTransform().Position());
      ASSERT_TRUE(p.x >= 0 && p.y >= 0 && p.x < size.x && p.y < size.y)
          << "a figure lies off the screen at " << p.x << ", " << p.y;
      EXPECT_GT(std::fabs(p.x - tallo.x), size.y * 0.08f) << "a figure stands on the Tallo";
      // Around the figure's centre some pixels show the figure, not the meadow.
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
    EXPECT_EQ(drawn, 6);
    world.UnloadAllScenes();
  }
}

}  // namespace
}  // namespace game_test
