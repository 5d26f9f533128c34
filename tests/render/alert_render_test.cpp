// The alert dialog drawn by the OpenGL renderer: a white card over a dimmed screen, a
// green positive button, and its texts on the card.
#include <gtest/gtest.h>

#include <memory>

#include "engine/render/camera.h"
#include "engine/render/render_system.h"
#include "engine/render/screen.h"
#include "engine/ui/alert_dialog.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/ui_system.h"
#include "engine/world.h"
#include "platform/sdl/gl_renderer.h"
#include "platform/sdl/sdl_window.h"
#include "tests/render/gl_test_window.h"

namespace {

// Draws an alert dialog over a bare sky background and samples the read-back pixels to see that
// its parts really reach the screen. A world holding one camera and the dialog is stepped once,
// turned into a render frame with the UI overlay on top, and rendered in an OpenGL window. The
// checks use colour bounds rather than exact values, at points taken from the dialog's own layout.
struct Pixel {
  int r, g, b;
};

TEST(ServicesAlertRenderTest, CardButtonsAndScrimShow) {
  std::unique_ptr<platform::SdlWindow> window;
  std::unique_ptr<platform::GlRenderer> renderer;
  const std::string skip = render_test::OpenGlWindow("alert", 1280, 720, window, renderer);
  if (!skip.empty()) GTEST_SKIP() << skip;
  const glm::ivec2 size = renderer->DrawableSize();
  const glm::ivec2 previous = engine::Screen::Size();
  // The screen size is shared by the whole process, so the old one is kept above and put back at
  // the end for the tests that follow.
  engine::Screen::SetSize(size);

  engine::World world;
  // Show below is given no world, yet the dialog is later looked up in this one, so this has to
  // come first.
  world.Services().MakeRunCurrent();
  auto* camera = world.CreateObject("Camera")->AddComponent<engine::Camera>();
  camera->BackgroundColor = engine::Color::Bytes(189, 231, 255);
  engine::AlertContent content;
  content.Title = "Feedback";
  content.Message = "Your progress has been reset.\n\nAre you enjoying the game?";
  content.Positive = {"Yes", {}};
  content.Negative = {"No", {}};
  content.Neutral = {"Ask me later", {}};
  engine::AlertDialog::Show(content);
  world.Step(1.0f / 60);

  engine::RenderFrame frame;
  for (int i = 0; i < 2; ++i) {  // the second frame has every texture in place
    engine::BuildRenderFrame(world, size, frame);
    engine::BuildUiOverlay(world, frame);
    renderer->Render(frame);
  }
  const std::vector<uint8_t> pixels = renderer->ReadPixels();
  auto at = [&](glm::vec2 p) {
    // Four bytes a pixel, row after row, fractions cut off: in a drawable 1280 wide, point (5, 5)
    // starts at byte (5 * 1280 + 5) * 4 = 25620.
    const uint8_t* q = &pixels[(static_cast<size_t>(p.y) * size.x + static_cast<size_t>(p.x)) * 4];
    return Pixel{q[0], q[1], q[2]};
  };
  auto centreOf = [&](const char* path) {
    return engine::RectTransform::ScreenCentreOf(*world.Find(path));
  };

  const Pixel corner = at({5, 5});  // the sky, dimmed
  EXPECT_LT(corner.b, 200);
  EXPECT_GT(corner.b, 60);
  const glm::vec2 card = centreOf("AlertDialog/Panel");
  const Pixel cardEdge = at(card + glm::vec2(340, 0));  // inside the card, clear of text
  EXPECT_GT(cardEdge.r, 240);
  EXPECT_GT(cardEdge.g, 240);
  EXPECT_GT(cardEdge.b, 240);
  const Pixel positive = at(centreOf("AlertDialog/Panel/Positive") + glm::vec2(0, 40));
  EXPECT_GT(positive.g, positive.r + 60);
  EXPECT_GT(positive.g, positive.b + 40);
  // Dark type somewhere along the title's row.
  const glm::vec2 title = centreOf("AlertDialog/Panel/Title");
  int dark = 0;
  // One sample could fall between letters, so 301 are taken across the row and more than five must
  // be dark.
  for (int dx = -150; dx <= 150; ++dx) {
    const Pixel p = at(title + glm::vec2(dx, 0));
    dark += p.r < 120 && p.g < 120 ? 1 : 0;
  }
  EXPECT_GT(dark, 5);

  if (const char* out = std::getenv("TALLOS_ALERT_SHOT")) renderer->SaveScreenshot(out);
  engine::Screen::SetSize(previous);
}

}  // namespace
