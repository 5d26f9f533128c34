// The row scene drawn by the OpenGL renderer on a real window (Xvfb and Mesa in the test
// runs): the camera glides to a Tallo as the arrow keys move it, and the pixels on its
// cubes' front faces must show the Tallo's colours. The points sampled are the cubes'
// own front faces projected through the scene camera, so framing, pose and lighting may
// change; the checks are strict in hue and loose in brightness and position.
#include <gtest/gtest.h>

#include "tests/audio_test_support.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "character/cube_ten_edges.h"
#include "character/tallo.h"
#include "character/tallo_cube.h"
#include "character/tallo_data_parser.h"
#include "character/tallo_row.h"
#include "engine/render/camera.h"
#include "engine/render/render_system.h"
#include "engine/render/renderer.h"
#include "engine/scene_io.h"
#include "engine/world.h"
#include "platform/sdl/gl_renderer.h"
#include "platform/sdl/sdl_window.h"
#include "tests/render/gl_test_window.h"
#include "tests/render/screen_check.h"

namespace {

using Quillon::Tallo::CubeTenEdges;
using Quillon::Tallo::Tallo;
using Quillon::Tallo::TalloCube;
using Quillon::Tallo::TalloDataParser;
using Quillon::Tallo::TalloRow;

// A pixel as hue (degrees), saturation and value (0 to 1).
struct Hsv {
  float h = 0.0f;
  float s = 0.0f;
  float v = 0.0f;
};

Hsv ToHsv(const uint8_t* p) {
  const float r = p[0] / 255.0f;
  const float g = p[1] / 255.0f;
  const float b = p[2] / 255.0f;
  const float max = std::max({r, g, b});
  const float min = std::min({r, g, b});
  const float range = max - min;
  Hsv out;
  out.v = max;
  out.s = max > 0.0f ? range / max : 0.0f;
  if (range <= 0.0f) return out;
  if (max == r) {
    out.h = 60.0f * std::fmod((g - b) / range + 6.0f, 6.0f);
  } else if (max == g) {
    out.h = 60.0f * ((b - r) / range + 2.0f);
  } else {
    out.h = 60.0f * ((r - g) / range + 4.0f);
  }
  return out;
}

float HueDistance(float a, float b) {
  const float d = std::fabs(a - b);
  return std::min(d, 360.0f - d);
}

// A saturated colour of the given hue; dark pixels have no reliable hue.
bool IsHue(const Hsv& c, float hue, float tolerance = 15.0f) {
  return c.s > 0.5f && c.v > 0.2f && HueDistance(c.h, hue) <= tolerance;
}
bool IsSaturated(const Hsv& c) {
  return c.s > 0.45f && c.v > 0.2f;
}
bool IsNearWhite(const Hsv& c) {
  return c.s < 0.2f && c.v > 0.6f;
}

constexpr float RED_HUE = 356.0f;
constexpr float YELLOW_HUE = 54.0f;

// The face covers its cells; the cubes outside them show the body colour best.
bool IsFaceCube(const TalloCube& cube) {
  return !cube.CellValue().empty() && cube.CellValue()[0] == 'F';
}

class RowScreenshotTest : public ::testing::Test {
 protected:
  static constexpr int WIDTH = 960;
  static constexpr int HEIGHT = 720;
  // Long enough for the camera's glide to settle whatever the distance.
  static constexpr int SETTLE_FRAMES = 240;

  void SetUp() override {
    const std::string skip =
        render_test::OpenGlWindow("row screenshot test", WIDTH, HEIGHT, window, renderer);
    if (!skip.empty()) GTEST_SKIP() << skip;
    ASSERT_TRUE(renderer->IsReady());
    size = renderer->DrawableSize();

    TalloDataParser::ResetCacheForTests();
    audio = std::make_unique<audio_test::AudioAssets>();
    world = std::make_unique<engine::World>();
    audio->Serve(*world);
    ASSERT_EQ(engine::SceneIO::LoadScene(*world, "scenes/row.json").errors, 0);
    world->Step(1.0f / 60);
    row = world->FindObjectOfType<TalloRow>();
    ASSERT_NE(row, nullptr);
  }

  void TearDown() override {
    world.reset();
    audio.reset();
    TalloDataParser::ResetCacheForTests();
  }

  // Moves the row to Tallo `number` with the arrow keys, lets the camera arrive, and
  // draws the frame; returns the Tallo.
  Tallo* ShowTallo(int number) {
    for (int i = 0; i < 30; ++i) row->OnKeyDown("Left");
    for (int i = 1; i < number; ++i) row->OnKeyDown("Right");
    Tallo* tallo = row->Current();
    if (!tallo || tallo->TalloNum() != number) return nullptr;
    for (int i = 0; i < SETTLE_FRAMES; ++i) world->Step(1.0f / 60);
    engine::BuildRenderFrame(*world, size, frame);
    renderer->Render(frame);
    pixels = renderer->ReadPixels();
    shot = "row_tallo_" + std::to_string(number);
    return tallo;
  }

  // The pixel under a world point, or nothing when it falls outside the picture.
  std::optional<Hsv> Sample(const glm::vec3& worldPoint) const {
    const engine::Camera* camera = engine::Camera::Main(*world);
    const glm::vec3 screen = camera->WorldToScreenPoint(worldPoint);
    const int x = static_cast<int>(std::floor(screen.x));
    const int y = static_cast<int>(std::floor(screen.y));
    if (screen.z <= 0.0f || x < 0 || y < 0 || x >= size.x || y >= size.y) return std::nullopt;
    return ToHsv(&pixels[(static_cast<size_t>(y) * size.x + x) * 4]);
  }

  // A 5 x 5 grid over the middle of an object's front face (its local -z side), clear
  // of the edge strips.
  std::vector<Hsv> FrontFace(const engine::Transform& t, float half = 0.3f) const {
    std::vector<Hsv> out;
    for (int i = 0; i < 5; ++i) {
      for (int j = 0; j < 5; ++j) {
        const glm::vec3 local{-half + half * 0.5f * static_cast<float>(i),
                              -half + half * 0.5f * static_cast<float>(j), -0.5f};
        if (auto c = Sample(t.TransformPoint(local))) out.push_back(*c);
      }
    }
    return out;
  }

  // The body cubes of a Tallo: those outside the face, or all when the face covers all.
  static std::vector<TalloCube*> BodyCubes(const Tallo& tallo) {
    std::vector<TalloCube*> all;
    std::vector<TalloCube*> body;
    for (const auto& ref : tallo.CubesList) {
      if (TalloCube* cube = ref.Get()) {
        all.push_back(cube);
        if (!IsFaceCube(*cube)) body.push_back(cube);
      }
    }
    return body.empty() ? all : body;
  }

  std::vector<Hsv> BodySamples(const Tallo& tallo) const {
    std::vector<Hsv> out;
    for (TalloCube* cube : BodyCubes(tallo)) {
      for (const Hsv& c : FrontFace(cube->GetGameObject().GetTransform())) out.push_back(c);
    }
    return out;
  }

  // Most of the cube face is the hue, and hardly any coloured pixel is another hue
  // (limbs, props and the face may cover some of it).
  void ExpectBodyHue(const Tallo& tallo, float hue, const char* name) {
    const std::vector<Hsv> samples = BodySamples(tallo);
    ASSERT_GE(samples.size(), 20u) << "cubes of Tallo " << tallo.TalloNum() << " not in view";
    size_t matching = 0;
    size_t saturated = 0;
    for (const Hsv& c : samples) {
      matching += IsHue(c, hue) ? 1 : 0;
      saturated += IsSaturated(c) ? 1 : 0;
    }
    EXPECT_GE(matching * 2, samples.size())
        << "Tallo " << tallo.TalloNum() << " is not " << name << ": " << matching << " of "
        << samples.size() << " samples" << Keep();
    EXPECT_GE(matching * 10, saturated * 8)
        << "Tallo " << tallo.TalloNum() << " shows other colours: " << matching << " " << name
        << " of " << saturated << " coloured samples" << Keep();
  }

  // On failure the frame is kept as a PNG beside the screen tests' pictures.
  std::string Keep() {
    std::filesystem::create_directories(TALLOS_SCREENS_DIR);
    const std::string path = std::string(TALLOS_SCREENS_DIR) + "/" + shot + "_failed.png";
    renderer->SaveScreenshot(path);
    return "; frame kept at " + path;
  }

  std::unique_ptr<platform::SdlWindow> window;
  std::unique_ptr<platform::GlRenderer> renderer;
  glm::ivec2 size{0};
  // The Tallos' voice clips come from the fixture audio folder.
  std::unique_ptr<audio_test::AudioAssets> audio;
  std::unique_ptr<engine::World> world;
  TalloRow* row = nullptr;
  engine::RenderFrame frame;
  std::vector<uint8_t> pixels;
  std::string shot;
};

TEST_F(RowScreenshotTest, OneIsRedAndThreeIsYellow) {
  const Tallo* one = ShowTallo(1);
  ASSERT_NE(one, nullptr);
  ExpectBodyHue(*one, RED_HUE, "red");

  const Tallo* three = ShowTallo(3);
  ASSERT_NE(three, nullptr);
  ExpectBodyHue(*three, YELLOW_HUE, "yellow");
}

// Nine's rows are three greys, brightest at the top: the median brightness of each row's
// cube faces must step down clearly from row to row.
TEST_F(RowScreenshotTest, NineShowsThreeShadesByRow) {
  const Tallo* nine = ShowTallo(9);
  ASSERT_NE(nine, nullptr);
  std::vector<float> rowValues[3];
  for (TalloCube* cube : BodyCubes(*nine)) {
    const std::string& cell = cube->CellValue();
    ASSERT_GE(cell.size(), 4u) << cell;
    const int nineRow = cell[3] - '0';
    ASSERT_TRUE(nineRow >= 1 && nineRow <= 3) << cell;
    for (const Hsv& c : FrontFace(cube->GetGameObject().GetTransform())) {
      // Grey: a tint of blue at most; face and props in colour do not count.
      if (c.s < 0.3f) rowValues[nineRow - 1].push_back(c.v);
    }
  }
  float medians[3];
  for (int r = 0; r < 3; ++r) {
    ASSERT_GE(rowValues[r].size(), 10u) << "too few grey pixels on row " << r + 1 << Keep();
    auto mid = rowValues[r].begin() + static_cast<long>(rowValues[r].size() / 2);
    std::nth_element(rowValues[r].begin(), mid, rowValues[r].end());
    medians[r] = *mid;
  }
  // The table's shades step by about a sixth; a twentieth of the brightest is a clear
  // step on any lighting that still lets the rows be told apart.
  const float step = medians[0] * 0.05f;
  EXPECT_GT(medians[0] - medians[1], step)
      << "rows 1 and 2: " << medians[0] << " " << medians[1] << Keep();
  EXPECT_GT(medians[1] - medians[2], step)
      << "rows 2 and 3: " << medians[1] << " " << medians[2] << Keep();
  EXPECT_LT(medians[0], 0.98f) << "the top row is burnt out to white" << Keep();
}

// Ten is a white block outlined in red: its cubes' faces are near white, and the edge
// strips that are switched on show red.
TEST_F(RowScreenshotTest, TenIsWhiteWithRedEdges) {
  const Tallo* ten = ShowTallo(10);
  ASSERT_NE(ten, nullptr);
  const std::vector<Hsv> body = BodySamples(*ten);
  ASSERT_GE(body.size(), 20u) << "Ten's cubes are not in view";
  size_t white = 0;
  for (const Hsv& c : body) white += IsNearWhite(c) ? 1 : 0;
  EXPECT_GE(white * 2, body.size()) << white << " of " << body.size() << " near white" << Keep();

  size_t strips = 0;
  size_t edgeSamples = 0;
  size_t red = 0;
  for (TalloCube* cube : BodyCubes(*ten)) {
    const auto* edges = cube->GetGameObject().GetComponentInChildren<CubeTenEdges>(true);
    ASSERT_NE(edges, nullptr);
    for (const engine::Ref<engine::GameObject>& strip :
         {edges->up, edges->down, edges->left, edges->right}) {
      const engine::GameObject* go = strip.Get();
      if (!go || !go->ActiveInHierarchy()) continue;
      ++strips;
      // A 3 x 3 grid on the strip's front face lies within the thin strip whichever way
      // it runs.
      for (const glm::vec3 local :
           {glm::vec3{-0.3f, -0.2f, -0.5f}, glm::vec3{0, -0.2f, -0.5f},
            glm::vec3{0.3f, -0.2f, -0.5f}, glm::vec3{-0.3f, 0, -0.5f}, glm::vec3{0, 0, -0.5f},
            glm::vec3{0.3f, 0, -0.5f}, glm::vec3{-0.3f, 0.2f, -0.5f}, glm::vec3{0, 0.2f, -0.5f},
            glm::vec3{0.3f, 0.2f, -0.5f}}) {
        if (auto c = Sample(go->GetTransform().TransformPoint(local))) {
          ++edgeSamples;
          red += IsHue(*c, RED_HUE, 20.0f) ? 1 : 0;
        }
      }
    }
  }
  // A column of ten has its two long sides and both ends outlined.
  EXPECT_GE(strips, 12u);
  ASSERT_GT(edgeSamples, 0u);
  EXPECT_GE(red * 2, edgeSamples) << red << " of " << edgeSamples << " edge samples red" << Keep();
}

// At every window shape the Tallo the row rests on stands wholly inside the screen, the
// smallest, the tallest and the last one alike.
TEST(RowScreens, TheCurrentTalloStandsInsideEveryShape) {
  screen_test::ScreenChecker checker;
  TalloDataParser::ResetCacheForTests();
  audio_test::AudioAssets audio;
  for (const glm::ivec2 shape : screen_test::Shapes()) {
    SCOPED_TRACE(screen_test::ShapeName(shape));
    if (!checker.Open(shape)) GTEST_SKIP() << checker.Skip();
    engine::World world;
    audio.Serve(world);
    ASSERT_EQ(engine::SceneIO::LoadScene(world, "scenes/row.json").errors, 0);
    world.Step(1.0f / 60);
    auto* row = world.FindObjectOfType<TalloRow>();
    ASSERT_NE(row, nullptr);
    int at = 1;
    for (const int number : {1, 10, 20}) {
      while (at < number) {
        row->OnKeyDown("Right");
        ++at;
      }
      for (int i = 0; i < 150; ++i) world.Step(1.0f / 60);
      const Tallo* tallo = row->Current();
      ASSERT_NE(tallo, nullptr);
      ASSERT_EQ(tallo->TalloNum(), number);
      checker.Check(world, "row_tallo_" + std::to_string(number));
      const engine::Camera* camera = engine::Camera::Main(world);
      ASSERT_NE(camera, nullptr);
      for (const auto& ref : tallo->CubesList) {
        const TalloCube* cube = ref.Get();
        if (!cube) continue;
        const auto* r = cube->GetGameObject().GetComponentInChildren<engine::Renderer>();
        if (!r) continue;
        const engine::Rect box = screen_test::ScreenRectOfBounds(*camera, r->Bounds());
        EXPECT_TRUE(screen_test::Inside(box, checker.Size(), 2.0f))
            << "a cube of Tallo " << number << " lies off screen at " << screen_test::Describe(box);
      }
    }
  }
  TalloDataParser::ResetCacheForTests();
}

}  // namespace
