// The OpenGL renderer on a real window (Xvfb and Mesa in the test runs): pixels of a known
// scene, screenshots, text in every language, and skipping unchanged frames.
#include "platform/sdl/gl_renderer.h"

#include <SDL_image.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <functional>
#include <iterator>
#include <memory>

#include "engine/log.h"
#include "engine/render/camera.h"
#include "engine/render/light.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/render_system.h"
#include "engine/render/render_texture.h"
#include "engine/render/sprite_renderer.h"
#include "engine/resources.h"
#include "engine/world.h"
#include "platform/sdl/gl_program.h"
#include "platform/sdl/gl_shaders.h"
#include "platform/sdl/gl_texture.h"
#include "platform/sdl/sdl_window.h"
#include "platform/sdl/text_rasterizer.h"
#include "tests/render/gl_test_window.h"
#include "tests/render/test_assets.h"

namespace {

using engine::Color;

// Holds channels as int, not uint8_t, so tests can subtract and compare them with a tolerance
// without wrapping. Alpha is dropped.
struct Pixel {
  int r, g, b;
};

// An overlay rectangle in drawable pixels, measured from the bottom left; the fields not set here
// keep their defaults.
engine::OverlayQuad Quad(engine::Rect rect, Color color) {
  engine::OverlayQuad quad;
  quad.rect = rect;
  quad.color = color;
  return quad;
}

// Gives each test its own window, renderer and log capture. The member order matters: the log is
// declared first, so it already listens when SetUp opens the window, and the renderer is declared
// after the window it was built on, so it is destroyed before it.
class GlRendererTest : public ::testing::Test {
 protected:
  static constexpr int WIDTH = 320;
  static constexpr int HEIGHT = 240;

  // A skip here keeps the test body from running, but GoogleTest still calls TearDown, so even a
  // skipped test has its log checked for errors.
  void SetUp() override {
    const std::string skip =
        render_test::OpenGlWindow("render test", WIDTH, HEIGHT, window, renderer);
    if (!skip.empty()) GTEST_SKIP() << skip;
    ASSERT_TRUE(renderer->IsReady());
    // The drawable can differ in pixels from the window size asked for, so the tests place and
    // sample things by this size rather than by WIDTH and HEIGHT.
    size = renderer->DrawableSize();
  }

  // Any OpenGL error or failed load shows up as an error line.
  void TearDown() override {
    for (const auto& line : log->Lines()) {
      EXPECT_NE(line.level, engine::LogLevel::Error) << line.text;
    }
  }

  // Reads one pixel of a ReadPixels buffer: four bytes each, row by row, with row 0 at the bottom
  // of the picture. At a width of 320, (2, 2) starts at byte (2 * 320 + 2) * 4 = 2568. There is no
  // bounds check, so the buffer must match `size` and x and y must lie inside it.
  Pixel At(const std::vector<uint8_t>& pixels, int x, int y) const {
    const uint8_t* p = &pixels[(static_cast<size_t>(y) * size.x + x) * 4];
    return {p[0], p[1], p[2]};
  }

  // Builds a world with a red cube in the middle, lit straight from the front, a green
  // sprite on the left, over a blue clear colour.
  void BuildScene(engine::World& world, const render_test::TempAssets& assets) {
    // A plain square in a colour that neither the cube nor the background has, so a sampled pixel
    // tells which of the three was drawn there.
    assets.Write("sprites/green.svg",
                 R"(<svg xmlns="http://www.w3.org/2000/svg" width="100" height="100">)"
                 R"(<rect x="0" y="0" width="100" height="100" fill="#00FF00"/></svg>)");
    engine::GameObject* cam = world.CreateObject("Camera");
    cam->GetTransform().SetPosition({0, 0, -5});
    auto* camera = cam->AddComponent<engine::Camera>();
    // In bytes this is about 26, 51, 204, the values the screenshot test expects in the corner and
    // underneath its blended square.
    camera->BackgroundColor = Color(0.1f, 0.2f, 0.8f);
    world.CreateObject("Light")->AddComponent<engine::Light>();  // along +z, at the cube's face

    engine::GameObject* cube = world.CreateObject("Cube");
    auto* r = cube->AddComponent<engine::MeshRenderer>();
    r->SetMesh(engine::Mesh::BuiltIn("Cube"));
    auto red = std::make_shared<engine::Material>("Red");
    red->SetColor(Color(1, 0, 0));
    r->SetSharedMaterial(red);

    engine::GameObject* sprite = world.CreateObject("Sprite");
    sprite->GetTransform().SetPosition({-2, 0, 0});
    sprite->AddComponent<engine::SpriteRenderer>()->SetSprite("sprites/green.svg");
  }

  engine::ScopedLogCapture log;
  std::unique_ptr<platform::SdlWindow> window;
  std::unique_ptr<platform::GlRenderer> renderer;
  glm::ivec2 size{0};
};

TEST_F(GlRendererTest, DrawsAKnownSceneAndWritesItAsAScreenshot) {
  render_test::TempAssets assets;
  engine::World world;
  BuildScene(world, assets);
  engine::RenderFrame frame = engine::BuildRenderFrame(world, size);
  // Overlay: an opaque yellow square at the top right, half-transparent white at the
  // bottom right.
  const float right = static_cast<float>(size.x) - 40;
  // At 320 x 240 this covers x 280 to 310 and y 200 to 230, so the sample taken 25 pixels in from
  // both edges, (295, 215), falls in its middle.
  frame.AddQuad(Quad({right, static_cast<float>(size.y) - 40, 30, 30}, Color(1, 1, 0)));
  frame.AddQuad(Quad({right, 10, 30, 30}, Color(1, 1, 1, 0.5f)));
  renderer->Render(frame);
  std::vector<uint8_t> pixels = renderer->ReadPixels();
  // Has to stop the test on a mismatch, because At indexes the buffer unchecked.
  ASSERT_EQ(pixels.size(), static_cast<size_t>(size.x) * size.y * 4);

  Pixel centre = At(pixels, size.x / 2, size.y / 2);
  EXPECT_GT(centre.r, 230);
  EXPECT_LT(centre.g, 30);
  EXPECT_LT(centre.b, 30);

  Pixel corner = At(pixels, 2, 2);
  EXPECT_NEAR(corner.r, 26, 3);
  EXPECT_NEAR(corner.g, 51, 3);
  EXPECT_NEAR(corner.b, 204, 3);

  // Projected through the camera, so the sample follows the sprite whatever size the drawable has.
  glm::vec3 spriteAt = engine::Camera::Main(world)->WorldToScreenPoint({-2, 0, 0});
  Pixel sprite = At(pixels, static_cast<int>(spriteAt.x), static_cast<int>(spriteAt.y));
  EXPECT_LT(sprite.r, 30);
  EXPECT_GT(sprite.g, 230);
  EXPECT_LT(sprite.b, 30);

  Pixel yellow = At(pixels, size.x - 25, size.y - 25);
  EXPECT_GT(yellow.r, 240);
  EXPECT_GT(yellow.g, 240);
  EXPECT_LT(yellow.b, 15);

  Pixel blended = At(pixels, size.x - 25, 25);
  // Half white over the clear colour: (255 + 25.5) / 2 = 140, (255 + 51) / 2 = 153 and (255 + 204)
  // / 2 = 230, within rounding.
  EXPECT_NEAR(blended.r, 140, 4);
  EXPECT_NEAR(blended.g, 153, 4);
  EXPECT_NEAR(blended.b, 230, 4);

  std::string path = (assets.Root() / "shot.png").string();
  ASSERT_TRUE(renderer->SaveScreenshot(path));
  SDL_Surface* loaded = IMG_Load(path.c_str());
  ASSERT_NE(loaded, nullptr) << IMG_GetError();
  // Converted to a fixed byte order, so that p[0] to p[3] are red, green, blue and alpha whatever
  // format the PNG loader chose.
  SDL_Surface* rgba = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_RGBA32, 0);
  // Freed before the check on the converted copy, so a failed conversion does not leak it.
  SDL_FreeSurface(loaded);
  ASSERT_NE(rgba, nullptr);
  EXPECT_EQ(rgba->w, size.x);
  EXPECT_EQ(rgba->h, size.y);
  // PNG rows run from the top: the yellow square is near the first rows.
  const auto* p = static_cast<const uint8_t*>(rgba->pixels) + 25 * rgba->pitch + (size.x - 25) * 4;
  EXPECT_GT(p[0], 240);
  EXPECT_GT(p[1], 240);
  EXPECT_LT(p[2], 15);
  EXPECT_EQ(p[3], 255);
  SDL_FreeSurface(rgba);
}

TEST_F(GlRendererTest, UnchangedFramesAreNotDrawnAgain) {
  render_test::TempAssets assets;
  engine::World world;
  BuildScene(world, assets);
  engine::RenderFrame frame;
  // The frame is built anew before the second Render, so the renderer has to recognise equal
  // content, not merely the same untouched object.
  engine::BuildRenderFrame(world, size, frame);
  renderer->Render(frame);
  engine::BuildRenderFrame(world, size, frame);
  renderer->Render(frame);
  EXPECT_EQ(renderer->FramesDrawn(), 1u);

  // The counterpart: a change of colour alone, with nothing moved, must count as a new frame and
  // reach the screen.
  world.Find("Cube")->GetComponent<engine::MeshRenderer>()->Material()->SetColor(Color(0, 0, 1));
  engine::BuildRenderFrame(world, size, frame);
  renderer->Render(frame);
  EXPECT_EQ(renderer->FramesDrawn(), 2u);
  Pixel centre = At(renderer->ReadPixels(), size.x / 2, size.y / 2);
  EXPECT_LT(centre.r, 30);
  EXPECT_GT(centre.b, 230);
}

// Only the changed part of the picture is drawn again; each step of moving, recolouring,
// adding and removing meshes, sprites, panels and texts must leave exactly the pixels of
// the frame drawn whole by a fresh renderer.
TEST_F(GlRendererTest, FramesDrawnInPartsMatchFramesDrawnWhole) {
  render_test::TempAssets assets;
  engine::World world;
  BuildScene(world, assets);
  engine::GameObject* cube = world.Find("Cube");
  engine::GameObject* sprite = world.Find("Sprite");
  // Builds the frame for a step with an overlay that changes too. The yellow panel moves 7 pixels
  // a step, so its old and new places overlap (10 to 50, then 17 to 57); being translucent, it
  // would come out too strong if blended again over its own old pixels. The white panel is there
  // on even steps and gone on odd ones, and the text grows longer at step 3.
  auto withOverlay = [&](int step) {
    engine::RenderFrame frame = engine::BuildRenderFrame(world, size);
    frame.AddQuad(
        Quad({10.0f + 7.0f * static_cast<float>(step), 10, 40, 30}, Color(1, 1, 0, 0.6f)));
    if (step % 2 == 0) frame.AddQuad(Quad({200, 150, 50, 50}, Color(1, 1, 1)));
    engine::OverlayText& text = frame.AddText({});
    text.text = step < 3 ? "Count" : "Count with me";
    text.color = Color::White();
    text.rect = {20, 180, 200, 40};
    return frame;
  };
  // One scene change per step, applied in order and building on the ones before: the cube turned
  // in step 5 is already moved and recoloured. The step number passed in goes unused.
  const std::function<void(int)> changes[] = {
      [&](int) {
        cube->GetTransform().SetPosition({0.4f, 0.1f, 0});
      },
      [&](int) {
        sprite->GetTransform().SetPosition({-1.5f, 0.5f, 0});
      },
      [&](int) {
        cube->GetComponent<engine::MeshRenderer>()->Material()->SetColor(Color(0, 1, 1));
      },
      [&](int) { sprite->SetActive(false); },
      [&](int) {
        cube->GetTransform().SetEulerAngles({20, 30, 0});
      },
      [&](int) { sprite->SetActive(true); },
  };
  // Step 0 is the starting picture, drawn before any change, so changes[0] belongs to step 1.
  renderer->Render(withOverlay(0));
  for (int step = 1; step <= static_cast<int>(std::size(changes)); ++step) {
    SCOPED_TRACE(step);
    changes[step - 1](step);
    engine::RenderFrame frame = withOverlay(step);
    renderer->Render(frame);
    // Read back before the second renderer is created on the same window, so nothing that one
    // draws can be in this copy.
    const std::vector<uint8_t> parts = renderer->ReadPixels();
    platform::GlRenderer whole(*window);
    whole.Render(frame);
    const std::vector<uint8_t> expected = whole.ReadPixels();
    ASSERT_EQ(parts.size(), expected.size());
    // Counts differing bytes instead of comparing the vectors, so a failure prints one number
    // rather than two whole pictures.
    size_t differing = 0;
    for (size_t i = 0; i < parts.size(); ++i) differing += parts[i] != expected[i];
    EXPECT_EQ(differing, 0u);
  }
  // The first frame plus six steps makes 7: no step was passed over as unchanged. The fresh
  // renderers keep their own counts.
  EXPECT_EQ(renderer->FramesDrawn(), 1u + std::size(changes));
}

TEST_F(GlRendererTest, WarmingUpShowsNothingAndLeavesLaterFramesRight) {
  render_test::TempAssets assets;
  engine::World world;
  BuildScene(world, assets);
  engine::RenderFrame frame = engine::BuildRenderFrame(world, size);
  frame.AddQuad(Quad({200, 150, 50, 50}, Color(1, 1, 0, 0.6f)));
  renderer->Render(frame);
  const std::vector<uint8_t> before = renderer->ReadPixels();
  // WarmUpStep returns true while work is left, so this counts the steps that reported more to
  // come. The cap of 1000 turns an endless warm-up into a failure instead of a hang.
  int steps = 0;
  while (renderer->WarmUpStep() && steps < 1000) ++steps;
  EXPECT_GT(steps, 0);
  EXPECT_LT(steps, 1000) << "the warm-up never ends";
  EXPECT_FALSE(renderer->WarmUpStep());
  EXPECT_EQ(renderer->ReadPixels(), before) << "the warm-up drew into the picture";

  world.Find("Cube")->GetComponent<engine::MeshRenderer>()->Material()->SetColor(Color(0, 1, 1));
  // Rebuilt without the yellow panel, so the warmed-up renderer must both recolour the cube and
  // clear the panel away to match one that has drawn nothing before.
  frame = engine::BuildRenderFrame(world, size);
  renderer->Render(frame);
  platform::GlRenderer fresh(*window);
  fresh.Render(frame);
  EXPECT_EQ(renderer->ReadPixels(), fresh.ReadPixels()) << "a frame after the warm-up differs";
}

TEST_F(GlRendererTest, TextInEveryLanguageDrawsPixels) {
  // Each sample but the English one has characters outside ASCII, so accented Latin letters and
  // Hangul are covered as well.
  const std::pair<const char*, const char*> samples[] = {
      {"en", "Count with me!"},    {"es", "¡Cuenta conmigo! ñ"},  {"fr", "Compte avec moi ! Ça"},
      {"pt", "Conte comigo! São"}, {"de", "Zähl mit mir! Größe"}, {"ko", "나와 함께 세어요!"},
  };
  for (const auto& [language, text] : samples) {
    SCOPED_TRACE(language);
    engine::RenderFrame frame;
    frame.size = size;
    engine::OverlayText& item = frame.AddText({});
    item.text = text;
    item.size = 28;
    item.color = Color::White();
    item.rect = {0, 0, static_cast<float>(size.x), static_cast<float>(size.y)};
    item.align = engine::TextAlign::Center;
    item.verticalAlign = engine::TextVerticalAlign::Middle;
    renderer->Render(frame);
    std::vector<uint8_t> pixels = renderer->ReadPixels();
    int lit = 0;
    // Both start outside the picture, so the first lit pixel sets them. Rows count upwards, which
    // makes the top the largest lit y. With nothing lit their mean would still land near the
    // middle, so it is the lit count that catches an empty picture.
    int top = -1;
    int bottom = size.y;
    for (int y = 0; y < size.y; ++y) {
      for (int x = 0; x < size.x; ++x) {
        if (At(pixels, x, y).r > 128) {
          ++lit;
          top = std::max(top, y);
          bottom = std::min(bottom, y);
        }
      }
    }
    EXPECT_GT(lit, 150);
    // Centred vertically: the ink sits around the middle row.
    EXPECT_LT(std::abs((top + bottom) / 2 - size.y / 2), 12);
    glm::vec2 measured = renderer->MeasureText("", 28, text);
    // A loose lower bound, four times the text size or 112 pixels, which holds for each sample
    // without depending on exact glyph widths.
    EXPECT_GT(measured.x, 28.0f * 4);
    EXPECT_GE(measured.y, 28.0f);
  }
}

TEST_F(GlRendererTest, RenderTexturesShowTheirPixelsAndTheirUpdates) {
  // One flat colour stretched over the whole window, so scaling cannot alter the centre pixel and
  // exact values can be expected.
  auto target = std::make_shared<engine::RenderTexture>(4, 4);
  target->Clear(Color::Black());
  auto frameShowing = [&] {
    engine::RenderFrame frame;
    frame.size = size;
    engine::OverlayQuad& quad = frame.AddQuad({});
    quad.rect = {0, 0, static_cast<float>(size.x), static_cast<float>(size.y)};
    quad.texture = engine::TextureRef::Of(target);
    return frame;
  };
  renderer->Render(frameShowing());
  Pixel before = At(renderer->ReadPixels(), size.x / 2, size.y / 2);
  EXPECT_EQ(before.g, 0);

  // The second frame has the same quad and the same texture object; the texture's contents are all
  // that changed. The renderer must notice that, or it would skip the frame as unchanged and the
  // count would stay at 1.
  target->Clear(Color(0, 1, 0));
  renderer->Render(frameShowing());
  EXPECT_EQ(renderer->FramesDrawn(), 2u);
  Pixel after = At(renderer->ReadPixels(), size.x / 2, size.y / 2);
  EXPECT_EQ(after.r, 0);
  EXPECT_EQ(after.g, 255);
}

TEST_F(GlRendererTest, AHiddenWindowIsNotVisibleUntilShownAgain) {
  // Waits, for at most 100 rounds, until the window has the wanted visibility, then tells whether
  // an event of the given type came in. If the window is already in that state it does not wait,
  // has no events and returns false.
  auto waitFor = [&](bool visible, engine::InputEventType type) {
    std::vector<engine::InputEvent> events;
    for (int i = 0; i < 100 && window->IsVisible() != visible; ++i) {
      window->WaitEvents(events, 10);
    }
    bool reported = false;
    for (const auto& e : events) reported = reported || e.type == type;
    return reported;
  };
  std::vector<engine::InputEvent> events;
  // Takes in the events queued by opening the window, so they are not mistaken for the hiding and
  // showing below.
  window->PollEvents(events);
  ASSERT_TRUE(window->IsVisible());
  // Goes to SDL directly, so the window object has to learn of the change from its events.
  SDL_HideWindow(window->Handle());
  EXPECT_TRUE(waitFor(false, engine::InputEventType::WindowHidden));
  EXPECT_FALSE(window->IsVisible());
  SDL_ShowWindow(window->Handle());
  EXPECT_TRUE(waitFor(true, engine::InputEventType::WindowShown));
  EXPECT_TRUE(window->IsVisible());
}

// The window carries the game's icon; an icon file that cannot be read is one warning.
TEST_F(GlRendererTest, TheWindowShowsTheGameIconAndCarriesOnWithoutOne) {
  window->SetIcon(std::string(TALLOS_SOURCE_DIR) + "/assets/art/app/icon_64.png");
  window->SetIcon("/nonexistent/icon.png");
  // Each SetIcon line must name the missing file, so a complaint about the real icon fails the
  // test too. TearDown also requires that the missing file was not logged as an error.
  int warnings = 0;
  for (const auto& line : log->Lines()) {
    if (line.text.find("[Window] SetIcon") == std::string::npos) continue;
    ++warnings;
    EXPECT_NE(line.text.find("/nonexistent/icon.png"), std::string::npos) << line.text;
  }
  EXPECT_EQ(warnings, 1);
}

// The same shader text must build as GLSL ES 3.00 (phones, WebGL2); desktop Mesa accepts
// ES shaders, so the subset is checked here.
TEST_F(GlRendererTest, ShadersAlsoBuildAsGlslEs) {
  GLint major = 0;
  GLint minor = 0;
  glGetIntegerv(GL_MAJOR_VERSION, &major);
  glGetIntegerv(GL_MINOR_VERSION, &minor);
  // Version 4.3 gives 43, the first desktop version that must accept ES 3.00 shaders. If the
  // queries fail, both numbers stay 0 and the test is skipped.
  if (major * 10 + minor < 43) GTEST_SKIP() << "no ES 3.0 shaders on OpenGL below 4.3";
  EXPECT_EQ(platform::ShaderVersionLine(true), "#version 300 es");
  EXPECT_TRUE(platform::GlProgram("mesh", platform::MESH_VERTEX_SHADER,
                                  platform::MESH_FRAGMENT_SHADER, true)
                  .IsValid());
  EXPECT_TRUE(platform::GlProgram("quad", platform::QUAD_VERTEX_SHADER,
                                  platform::QUAD_FRAGMENT_SHADER, true)
                  .IsValid());
}

// Uses no fixture, since rasterising text needs neither a window nor OpenGL; it runs where the
// renderer tests are skipped.
TEST(TextRasterizerTest, PicksTheFontThatHasEachCharacter) {
  platform::TextRasterizer text;
  ASSERT_TRUE(text.IsReady());
  using platform::TextRasterizer;
  // FontFileFor answers with a full path, so the asset names are resolved the same way before
  // comparing.
  auto file = [](const char* asset) { return engine::Resources::FullPath(asset).string(); };
  EXPECT_EQ(text.FontFileFor("", 24, U'A'), file(TextRasterizer::ANDIKA));
  EXPECT_EQ(text.FontFileFor("", 24, U'ß'), file(TextRasterizer::ANDIKA));
  EXPECT_EQ(text.FontFileFor("", 24, U'ã'), file(TextRasterizer::ANDIKA));
  // Hangul falls to the CJK font, and the bold request must survive that switch: it leads to the
  // bold CJK file, not the regular one.
  EXPECT_EQ(text.FontFileFor("", 24, U'세'), file(TextRasterizer::NOTO_CJK));
  EXPECT_EQ(text.FontFileFor("bold", 24, U'세'), file(TextRasterizer::NOTO_CJK_BOLD));
  EXPECT_EQ(text.FontFileFor("bold", 24, U'ç'), file(TextRasterizer::ANDIKA_BOLD));

  // Mixes both scripts in one line, so a single surface has to join glyphs from two fonts.
  platform::SurfacePtr line = text.RenderLine("", 24, "세 cubes");
  ASSERT_NE(line, nullptr);
  EXPECT_GT(line->w, 24 * 3);

  // A width of 90 pixels forces wrapping. Each line must fit within it, and the total height is
  // the line height times the number of lines, with no extra space at either end.
  TextRasterizer::Layout layout = text.LayOut("", 24, "one two three four", 90);
  EXPECT_GT(layout.lines.size(), 1u);
  for (float w : layout.widths) EXPECT_LE(w, 90.0f);
  EXPECT_FLOAT_EQ(layout.size.y, layout.lineHeight * static_cast<float>(layout.lines.size()));
}

}  // namespace
