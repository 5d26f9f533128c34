#pragma once
// Checks a screen as a child or a parent sees it, drawn by the OpenGL renderer: every
// control and every text lies inside the screen, no control covers another, no text
// runs over another text or over a control it does not belong to, every text fits its
// box (no word broken, no lines spilling out), controls are big enough for a finger,
// and every text puts ink on the screen in its own colour. The picture is kept in the
// test's output folder.
//
// Elements hidden under a modal layer (the dimmed backdrop of a dialog, a panel) are not
// on show and are left out; a control over a text or another control is a fault.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "engine/particles/particle_system.h"
#include "engine/render/bounds.h"
#include "engine/render/camera.h"
#include "engine/render/render_frame.h"
#include "engine/render/render_system.h"
#include "engine/render/renderer.h"
#include "engine/render/screen.h"
#include "engine/ui/canvas.h"
#include "engine/ui/canvas_group.h"
#include "engine/ui/graphic.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/selectable.h"
#include "engine/ui/text.h"
#include "engine/ui/ui_system.h"
#include "engine/world.h"
#include "platform/sdl/gl_renderer.h"
#include "platform/sdl/sdl_window.h"
#include "tests/render/gl_test_window.h"
#include "tests/render/png_file.h"

#ifndef TALLOS_SCREENS_DIR
#define TALLOS_SCREENS_DIR "screens"
#endif

namespace screen_test {

// The window shapes every screen is checked at.
inline const std::vector<glm::ivec2>& Shapes() {
  static const std::vector<glm::ivec2> SHAPES = {{1280, 720}, {960, 720}, {1560, 720},
                                                 {640, 360},  {480, 360}, {2560, 1440}};
  return SHAPES;
}

// 48 pixels at 1280 x 720 is about 9 mm on a phone; other windows scale it as the
// canvas does (half by width, half by height).
inline float MinControlSize(glm::ivec2 size) {
  return 48.0f *
         std::sqrt(static_cast<float>(size.x) / 1280.0f * (static_cast<float>(size.y) / 720.0f));
}

inline std::string ShapeName(glm::ivec2 size) {
  return std::to_string(size.x) + "x" + std::to_string(size.y);
}

inline float OverlapArea(const engine::Rect& a, const engine::Rect& b) {
  const float w = std::min(a.x + a.width, b.x + b.width) - std::max(a.x, b.x);
  const float h = std::min(a.y + a.height, b.y + b.height) - std::max(a.y, b.y);
  return w > 0.0f && h > 0.0f ? w * h : 0.0f;
}

inline engine::Rect Shrunk(const engine::Rect& r, float by) {
  return {r.x + by, r.y + by, std::max(0.0f, r.width - 2 * by), std::max(0.0f, r.height - 2 * by)};
}

inline bool Inside(const engine::Rect& r, glm::ivec2 size, float slack = 1.0f) {
  return r.x >= -slack && r.y >= -slack && r.x + r.width <= static_cast<float>(size.x) + slack &&
         r.y + r.height <= static_cast<float>(size.y) + slack;
}

inline std::string Describe(const engine::Rect& r) {
  std::ostringstream out;
  out << "(" << std::lround(r.x) << ", " << std::lround(r.y) << " " << std::lround(r.width) << " x "
      << std::lround(r.height) << ")";
  return out.str();
}

// `a` is `b` or one of its ancestors.
inline bool IsSelfOrAncestor(const engine::GameObject& a, const engine::GameObject& b) {
  for (const engine::Transform* t = &b.GetTransform(); t; t = t->Parent()) {
    if (&t->GetGameObject() == &a) return true;
  }
  return false;
}

// The screen rectangle (pixels, origin bottom-left) around a world box seen through the
// camera; empty when any corner lies behind it.
inline engine::Rect ScreenRectOfBounds(const engine::Camera& camera, const engine::Bounds& b) {
  glm::vec2 lo(1e9f);
  glm::vec2 hi(-1e9f);
  for (int i = 0; i < 8; ++i) {
    const glm::vec3 corner =
        b.center +
        b.size * 0.5f * glm::vec3(i & 1 ? 1.0f : -1.0f, i & 2 ? 1.0f : -1.0f, i & 4 ? 1.0f : -1.0f);
    const glm::vec3 p = camera.WorldToScreenPoint(corner);
    if (p.z <= 0.0f) return {};
    lo = glm::min(lo, glm::vec2(p));
    hi = glm::max(hi, glm::vec2(p));
  }
  return {lo.x, lo.y, hi.x - lo.x, hi.y - lo.y};
}

// The screen rectangle around everything the object's renderers draw, seen through the
// main camera; empty when nothing is drawn.
inline engine::Rect WorldRectOf(const engine::World& world, const engine::GameObject& object) {
  const engine::Camera* camera = engine::Camera::Main(world);
  std::optional<engine::Bounds> box;
  for (const engine::Renderer* r : object.GetComponentsInChildren<engine::Renderer>()) {
    if (!r->IsActiveAndEnabled()) continue;
    if (box) {
      box->Encapsulate(r->Bounds());
    } else {
      box = r->Bounds();
    }
  }
  return camera && box ? ScreenRectOfBounds(*camera, *box) : engine::Rect{};
}

// A visible UI element of the screen being checked.
struct Element {
  const engine::GameObject* object = nullptr;
  engine::Rect rect;  // a control's rectangle, or the ink a text takes
  std::string name;
};

// One window (and renderer) per shape, shared by the screens drawn at that shape.
class ScreenChecker {
 public:
  // Opens the window; false (with the reason in Skip()) where no window can be opened.
  bool Open(glm::ivec2 shape) {
    renderer.reset();
    window.reset();
    size = shape;
    skip = render_test::OpenGlWindow("screens", size.x, size.y, window, renderer);
    if (!skip.empty()) {
      renderer.reset();
      return false;
    }
    size = renderer->DrawableSize();
    engine::Screen::SetSize(size);
    return true;
  }
  const std::string& Skip() const { return skip; }
  glm::ivec2 Size() const { return size; }
  platform::GlRenderer& Renderer() { return *renderer; }

  // Lays the screen out and checks it, draws it, keeps the picture as
  // "<name>_<w>x<h>.png" and checks each text's ink. Returns the controls on show.
  std::vector<Element> Check(const engine::World& world, const std::string& name) {
    SCOPED_TRACE(name + " at " + ShapeName(size));
    engine::Screen::SetSize(size);
    engine::LayoutUi(world, size);
    controls = Controls(world);
    texts = Texts(world);
    const float minimum = MinControlSize(size) - 0.5f;
    for (size_t i = 0; i < controls.size(); ++i) {
      const Element& c = controls[i];
      EXPECT_TRUE(Inside(c.rect, size)) << c.name << " " << Describe(c.rect) << " is off screen";
      EXPECT_GE(std::min(c.rect.width, c.rect.height), minimum)
          << c.name << " " << Describe(c.rect) << " is too small to tap";
      for (size_t j = i + 1; j < controls.size(); ++j) {
        const Element& d = controls[j];
        if (IsSelfOrAncestor(*c.object, *d.object) || IsSelfOrAncestor(*d.object, *c.object)) {
          continue;
        }
        EXPECT_LE(OverlapArea(Shrunk(c.rect, 1.0f), Shrunk(d.rect, 1.0f)), 0.0f)
            << c.name << " " << Describe(c.rect) << " overlaps " << d.name << " "
            << Describe(d.rect);
      }
    }
    for (size_t i = 0; i < texts.size(); ++i) {
      const Element& t = texts[i];
      EXPECT_TRUE(Inside(t.rect, size)) << t.name << " " << Describe(t.rect) << " is off screen";
      for (const Element& c : controls) {
        if (IsSelfOrAncestor(*c.object, *t.object)) continue;
        EXPECT_LE(OverlapArea(Shrunk(t.rect, 1.0f), c.rect), 0.0f)
            << t.name << " " << Describe(t.rect) << " runs under " << c.name << " "
            << Describe(c.rect);
      }
      for (size_t j = i + 1; j < texts.size(); ++j) {
        EXPECT_LE(OverlapArea(Shrunk(t.rect, 1.0f), Shrunk(texts[j].rect, 1.0f)), 0.0f)
            << t.name << " " << Describe(t.rect) << " overlaps " << texts[j].name << " "
            << Describe(texts[j].rect);
      }
    }
    if (!renderer) return controls;

    engine::RenderFrame frame;
    engine::BuildRenderFrame(world, size, frame);
    engine::AddParticleDraws(world, frame);
    engine::BuildUiOverlay(world, frame);
    renderer->Render(frame);
    pixels = renderer->ReadPixels();
    std::filesystem::create_directories(TALLOS_SCREENS_DIR);
    const std::string file =
        std::string(TALLOS_SCREENS_DIR) + "/" + name + "_" + ShapeName(size) + ".png";
    EXPECT_TRUE(render_test::WritePng(file, pixels, size.x, size.y)) << file;
    for (const Element& t : texts) {
      const auto* text = t.object->GetComponent<engine::Text>();
      EXPECT_TRUE(HasInk(t.rect, text->GetColor()))
          << t.name << " \"" << text->GetText() << "\" puts no ink on the screen (see " << file
          << ")";
    }
    return controls;
  }

  // Whether some pixels of the last picture inside the rectangle are close to the colour.
  bool HasInk(const engine::Rect& area, const engine::Color& colour) const {
    const engine::Rect r = Shrunk(area, -2.0f);
    int close = 0;
    for (int y = std::max(0, int(r.y)); y < std::min(size.y, int(r.y + r.height)); ++y) {
      for (int x = std::max(0, int(r.x)); x < std::min(size.x, int(r.x + r.width)); ++x) {
        const uint8_t* p = &pixels[(static_cast<size_t>(y) * size.x + x) * 4];
        const float d = std::abs(p[0] / 255.0f - colour.r) + std::abs(p[1] / 255.0f - colour.g) +
                        std::abs(p[2] / 255.0f - colour.b);
        close += d < 0.25f;
      }
    }
    // Small type has fewer solid pixels; a few percent of its box always are.
    const float needed = std::clamp(area.width * area.height * 0.02f, 4.0f, 20.0f);
    return static_cast<float>(close) >= needed;
  }

  const std::vector<uint8_t>& Pixels() const { return pixels; }
  const std::vector<Element>& TextsShown() const { return texts; }

 private:
  // Not on show: faded out, scaled to nothing, or under a layer that is no control.
  static bool Hidden(const engine::World& world, const engine::GameObject& object,
                     const engine::Rect& r) {
    if (engine::CanvasGroup::AlphaOf(object) < 0.05f || r.width < 1.0f || r.height < 1.0f) {
      return true;
    }
    const engine::Graphic* top =
        engine::RaycastUi(world, {r.x + r.width * 0.5f, r.y + r.height * 0.5f});
    if (!top) return false;
    const engine::GameObject& hit = top->GetGameObject();
    if (IsSelfOrAncestor(object, hit) || IsSelfOrAncestor(hit, object)) return false;
    // Whatever a layer above (a dialog's own canvas) puts over it is out of play.
    if (RootCanvasOf(hit) != RootCanvasOf(object)) return true;
    for (const engine::Transform* t = &hit.GetTransform(); t; t = t->Parent()) {
      if (t->GetGameObject().GetComponent<engine::Selectable>()) {
        return IsBackdrop(engine::RectTransform::ScreenRectOf(t->GetGameObject()));
      }
    }
    return true;
  }

  static const engine::GameObject* RootCanvasOf(const engine::GameObject& object) {
    const engine::GameObject* root = nullptr;
    for (const engine::Transform* t = &object.GetTransform(); t; t = t->Parent()) {
      if (t->GetGameObject().GetComponent<engine::Canvas>()) root = &t->GetGameObject();
    }
    return root;
  }

  // A control over (nearly) the whole screen: the dimmed backdrop of a dialog, which
  // a tap beside the dialog presses.
  static bool IsBackdrop(const engine::Rect& r) {
    const glm::vec2 screen(engine::Screen::Size());
    return r.width * r.height >= 0.9f * screen.x * screen.y;
  }

  static std::vector<Element> Controls(const engine::World& world) {
    std::vector<Element> out;
    for (engine::Selectable* s : world.FindObjectsOfType<engine::Selectable>()) {
      if (!s->IsActiveAndEnabled()) continue;
      const engine::GameObject& go = s->GetGameObject();
      const engine::Rect r = engine::RectTransform::ScreenRectOf(go);
      if (IsBackdrop(r) || Hidden(world, go, r)) continue;
      out.push_back({&go, r, go.GetTransform().Path()});
    }
    return out;
  }

  // Texts on show with the rectangle their ink takes; each is checked to fit its box.
  std::vector<Element> Texts(const engine::World& world) {
    std::vector<Element> out;
    for (engine::Text* t : world.FindObjectsOfType<engine::Text>()) {
      const engine::GameObject& go = t->GetGameObject();
      // A drop shadow lies under its own text on purpose.
      if (!t->IsActiveAndEnabled() || t->GetText().empty() || t->GetColor().a < 0.05f ||
          go.Name().find("Shadow") != std::string::npos) {
        continue;
      }
      const engine::Rect box = engine::RectTransform::ScreenRectOf(go);
      if (Hidden(world, go, box)) continue;
      const std::string name = go.GetTransform().Path();
      engine::Rect ink = box;
      if (renderer) ink = InkRect(*t, box, name);
      out.push_back({&go, ink, name});
    }
    return out;
  }

  // Where the renderer puts the text's glyphs inside its box, and whether they fit it.
  // Each line is as tall as the font's line skip; the glyphs take about the font size
  // of it, the rest is leading shared above and below.
  engine::Rect InkRect(const engine::Text& t, const engine::Rect& box, const std::string& name) {
    const float px = t.FontSize * t.GetTransform().LossyScale().y;
    const float wrap = t.Wrap ? box.width : 0.0f;
    const glm::vec2 block = renderer->MeasureText(t.Font, px, t.GetText(), wrap);
    const float lineHeight = std::max(1.0f, renderer->MeasureText(t.Font, px, "X").y);
    const float lines = std::max(1.0f, std::round(block.y / lineHeight));
    const float leading = std::max(0.0f, lineHeight - px) * 0.5f;
    const float glyphs = block.y - 2.0f * leading;
    EXPECT_LE(glyphs, box.height + 2.0f)
        << name << " \"" << t.GetText() << "\" needs " << std::lround(glyphs)
        << " px of height for " << lines << " lines, has " << std::lround(box.height);
    EXPECT_LE(block.x, box.width + 1.0f)
        << name << " \"" << t.GetText() << "\" needs " << std::lround(block.x)
        << " px of width, has " << std::lround(box.width);
    if (t.Wrap) {
      std::istringstream words(t.GetText());
      for (std::string word; words >> word;) {
        EXPECT_LE(renderer->MeasureText(t.Font, px, word).x, box.width + 1.0f)
            << name << ": the word \"" << word << "\" is broken across lines";
      }
    }
    const int anchor = static_cast<int>(t.Alignment);
    float x = box.x;
    if (anchor % 3 == 1) x = box.x + (box.width - block.x) * 0.5f;
    if (anchor % 3 == 2) x = box.x + box.width - block.x;
    float top = box.y + box.height;
    if (anchor / 3 == 1) top = box.y + (box.height + block.y) * 0.5f;
    if (anchor / 3 == 2) top = box.y + block.y;
    return {x, top - block.y + leading, block.x, glyphs};
  }

  std::unique_ptr<platform::SdlWindow> window;
  std::unique_ptr<platform::GlRenderer> renderer;
  glm::ivec2 size{0};
  std::string skip;
  std::vector<Element> controls;
  std::vector<Element> texts;
  std::vector<uint8_t> pixels;
};

}  // namespace screen_test
