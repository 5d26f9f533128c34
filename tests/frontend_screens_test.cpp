// Every front-end screen drawn by the OpenGL renderer at 16:9, 4:3 and 19.5:9: the
// controls and texts lie inside the screen, controls are big enough for a child's or a
// grown-up's finger, and every text puts ink on the screen (Korean too).
#include "frontend_test_support.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <map>

#include "engine/render/render_system.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/selectable.h"
#include "engine/ui/ui_system.h"
#include "frontend/parent_section.h"
#include "platform/sdl/gl_renderer.h"
#include "platform/sdl/sdl_window.h"
#include "tests/render/gl_test_window.h"

namespace frontend_test {
namespace {

// 48 pixels at 1280 x 720 is about 9 mm on a phone.
constexpr float MIN_CONTROL = 48.0f;

class Screens : public FrontEnd {
 protected:
  struct Shot {
    std::string name;
    std::vector<uint8_t> pixels;
  };

  // Checks the screen as laid out now, draws it and checks its texts' ink.
  void Check(const std::string& name, glm::ivec2 size) {
    SCOPED_TRACE(name + " at " + std::to_string(size.x) + "x" + std::to_string(size.y));
    engine::Screen::SetSize(size);
    engine::LayoutUi(world, size);
    auto inside = [&](const engine::Rect& r) {
      return r.x >= -1 && r.y >= -1 && r.x + r.width <= size.x + 1 && r.y + r.height <= size.y + 1;
    };
    for (engine::Selectable* s : world.FindObjectsOfType<engine::Selectable>()) {
      const engine::Rect r = engine::RectTransform::ScreenRectOf(s->GetGameObject());
      EXPECT_TRUE(inside(r)) << s->GetTransform().Path();
      if (size == glm::ivec2(1280, 720)) {
        EXPECT_GE(std::min(r.width, r.height), MIN_CONTROL - 0.5f) << s->GetTransform().Path();
      }
    }
    std::vector<const engine::Text*> texts;
    for (engine::Text* t : world.FindObjectsOfType<engine::Text>()) {
      if (t->GetText().empty() || t->GetColor().a <= 0.0f) continue;
      EXPECT_TRUE(inside(engine::RectTransform::ScreenRectOf(t->GetGameObject())))
          << t->GetTransform().Path();
      texts.push_back(t);
    }
    if (!renderer) return;
    engine::RenderFrame frame;
    engine::BuildRenderFrame(world, size, frame);
    engine::BuildUiOverlay(world, frame);
    renderer->Render(frame);
    const std::vector<uint8_t> pixels = renderer->ReadPixels();
    const std::string file = (std::filesystem::temp_directory_path() /
                              ("tallos_screen_" + name + "_" + std::to_string(size.x) + "x" +
                               std::to_string(size.y) + ".png"))
                                 .string();
    renderer->SaveScreenshot(file);
    for (const engine::Text* t : texts) {
      EXPECT_TRUE(HasInk(pixels, size, engine::RectTransform::ScreenRectOf(t->GetGameObject()),
                         t->GetColor()))
          << t->GetTransform().Path() << " \"" << t->GetText() << "\" (see " << file << ")";
    }
  }

  // Some pixels inside the rectangle are close to the text's colour.
  static bool HasInk(const std::vector<uint8_t>& pixels, glm::ivec2 size, const engine::Rect& r,
                     const engine::Color& colour) {
    int close = 0;
    for (int y = std::max(0, int(r.y)); y < std::min(size.y, int(r.y + r.height)); ++y) {
      for (int x = std::max(0, int(r.x)); x < std::min(size.x, int(r.x + r.width)); ++x) {
        const uint8_t* p = &pixels[(static_cast<size_t>(y) * size.x + x) * 4];
        const float d = std::abs(p[0] / 255.0f - colour.r) + std::abs(p[1] / 255.0f - colour.g) +
                        std::abs(p[2] / 255.0f - colour.b);
        close += d < 0.25f;
      }
    }
    return close >= 20;
  }

  void OpenWindow(glm::ivec2 size) {
    renderer.reset();
    window.reset();
    const std::string skip =
        render_test::OpenGlWindow("front-end screens", size.x, size.y, window, renderer);
    if (!skip.empty()) renderer.reset();
  }

  std::unique_ptr<platform::SdlWindow> window;
  std::unique_ptr<platform::GlRenderer> renderer;
};

TEST_F(Screens, EveryScreenFitsAndShowsItsTextsAtThreeAspects) {
  for (const glm::ivec2 size :
       {glm::ivec2(1280, 720), glm::ivec2(960, 720), glm::ivec2(1560, 720)}) {
    OpenWindow(size);
    engine::Screen::SetSize(size);
    Open("Title");
    Run(3.0f);
    Check("title", size);
    ASSERT_TRUE(Tap("Canvas/Grown-ups"));
    Run(0.5f);
    Check("gate", size);
    Open("Parents");
    Run(1.0f);
    auto* section = world.FindObjectOfType<ParentSection>();
    ASSERT_NE(section, nullptr);
    for (const std::string panel : {"About", "Languages", "Settings", "Privacy"}) {
      section->SelectPanel(panel);
      Run(0.1f);
      Check("parents_" + panel, size);
    }
    localization->SelectLocale("ko");
    Run(0.1f);
    section->SelectPanel("Privacy");
    Run(0.1f);
    Check("parents_ko_privacy", size);
    localization->SelectLocale("en");
    Open("Loading");
    Run(0.5f);
    Check("loading", size);
  }
}

}  // namespace
}  // namespace frontend_test
