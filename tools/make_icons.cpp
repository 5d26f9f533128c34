// make_icons [out-dir]: the game's icon at the usual sizes (16 to 512 pixels), drawn by the
// game's OpenGL renderer: Tallo 1, the single red cube, built from the real prefab and lit
// by the row scene's camera and light. Each size is drawn large, once on black and once
// on white, so that the difference gives the coverage of every pixel (a transparent
// background), then scaled down by area and given a dark outline around the figure. The
// small sizes (48 pixels and less) frame only the cube and its face, which stay readable
// where the arms and legs would not. Writes packaging/icons/<N>x<N>/org.tallos.Tallos.png
// of the source tree unless given a folder. Needs a display; from the source tree, after
// a build:
//
//   ninja -C build/<name> make_icons
//   xvfb-run -a -s "-screen 0 1280x1280x24" build/<name>/make_icons
//
// Exits 0 when every icon is written, 1 when one could not be, 2 without a display or data.

#include <SDL.h>
#include <SDL_image.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "character/tallo.h"
#include "engine/log.h"
#include "engine/random.h"
#include "engine/render/camera.h"
#include "engine/render/render_system.h"
#include "engine/resources.h"
#include "engine/scene_io.h"
#include "engine/world.h"
#include "platform/sdl/gl_renderer.h"
#include "platform/sdl/sdl_window.h"
#include "tools/support/offscreen.h"

namespace {

using Quillon::Tallo::Tallo;

constexpr const char* TALLO_PREFAB = "prefabs/tallo/tallo.json";
constexpr const char* ICON_NAME = "org.tallos.Tallos.png";
constexpr int SIZES[] = {16, 24, 32, 48, 64, 128, 256, 512};
constexpr int DRAWN = 1024;                    // every icon is scaled down from this size
constexpr int SMALL_ICON = 48;                 // and smaller: the cube and its face only
constexpr float WHOLE_MARGIN = 1.04f;          // room around the whole Tallo
constexpr float FACE_MARGIN = 1.12f;           // room around the cube, for its outline
constexpr float OUTLINE_SHARE = 1.0f / 40.0f;  // outline width, as a share of the icon
constexpr int SETTLE_FRAMES = 30;              // half a second: eyes open after the first blink
constexpr uint64_t SEED = 7;
const engine::Color OUTLINE = engine::Color::Bytes(46, 42, 64);

// RGBA pixels, rows from the top, straight (not premultiplied) alpha in 0..1.
struct Image {
  int size = 0;
  std::vector<float> rgba;
  float* At(int x, int y) { return &rgba[(static_cast<size_t>(y) * size + x) * 4]; }
};

// The row scene's camera and light: no ground, no row.
nlohmann::json StageObjects(const nlohmann::json& rowScene) {
  nlohmann::json stage = nlohmann::json::array();
  for (const auto& object : rowScene["objects"]) {
    const std::string name = tools::ObjectName(object);
    if (name == "Main Camera" || name == "Sun") stage.push_back(object);
  }
  return stage;
}

// Backs the camera along its view until the bounds fit the square picture, centred.
void FitCamera(engine::Camera& camera, const engine::Bounds& bounds, float margin) {
  engine::Transform& t = camera.GetGameObject().GetTransform();
  const float tanHalf = std::tan(glm::radians(camera.FieldOfView) * 0.5f);
  const glm::vec3 extents = bounds.Extents();
  const float distance = std::max(extents.x, extents.y) / tanHalf * margin + extents.z;
  t.SetPosition(bounds.center - t.Forward() * distance);
}

// Hides everything under `from` but the kept objects (and what they hold).
void KeepOnly(engine::Transform& from, const std::vector<const engine::Transform*>& kept) {
  for (engine::Transform* child : from.Children()) {
    bool holdsKept = false;
    bool isKept = false;
    for (const engine::Transform* k : kept) {
      isKept = isKept || child->IsChildOf(k) || child == k;
      holdsKept = holdsKept || k->IsChildOf(child);
    }
    if (isKept) continue;
    if (holdsKept) {
      KeepOnly(*child, kept);
    } else {
      child->GetGameObject().SetActive(false);
    }
  }
}

// One picture of the Tallo on a plain background; rows from the bottom, opaque.
std::vector<uint8_t> Draw(platform::GlRenderer& renderer, engine::World& world,
                          engine::Camera& camera, engine::Color background) {
  camera.BackgroundColor = background;
  camera.ClearFlags = engine::ClearMode::SolidColor;
  engine::RenderFrame frame = engine::BuildRenderFrame(world, renderer.DrawableSize());
  renderer.Render(frame);
  return renderer.ReadPixels();
}

// What was drawn, with its coverage: over black a pixel shows alpha * colour, over white
// alpha * colour + (1 - alpha).
Image Matte(const std::vector<uint8_t>& onBlack, const std::vector<uint8_t>& onWhite, int size) {
  Image image{size, std::vector<float>(static_cast<size_t>(size) * size * 4)};
  for (int y = 0; y < size; ++y) {
    for (int x = 0; x < size; ++x) {
      const size_t from = (static_cast<size_t>(size - 1 - y) * size + x) * 4;
      float* to = image.At(x, y);
      float alpha = 0.0f;
      for (int c = 0; c < 3; ++c) {
        alpha += 1.0f - (onWhite[from + c] - onBlack[from + c]) / 255.0f;
      }
      alpha = std::clamp(alpha / 3.0f, 0.0f, 1.0f);
      for (int c = 0; c < 3; ++c) {
        to[c] = alpha > 0.0f ? std::min(1.0f, onBlack[from + c] / 255.0f / alpha) : 0.0f;
      }
      to[3] = alpha;
    }
  }
  return image;
}

// Scales down by area: each new pixel averages the old pixels it covers, weighted by how
// much of each it covers, in premultiplied colour so that edges keep their colour.
Image ScaleDown(Image& from, int size) {
  Image to{size, std::vector<float>(static_cast<size_t>(size) * size * 4, 0.0f)};
  const double scale = static_cast<double>(from.size) / size;
  for (int y = 0; y < size; ++y) {
    for (int x = 0; x < size; ++x) {
      double sum[4] = {0, 0, 0, 0};
      double area = 0.0;
      const double x0 = x * scale, x1 = (x + 1) * scale, y0 = y * scale, y1 = (y + 1) * scale;
      for (int sy = static_cast<int>(y0); sy < std::min<double>(std::ceil(y1), from.size); ++sy) {
        const double wy = std::min<double>(sy + 1, y1) - std::max<double>(sy, y0);
        for (int sx = static_cast<int>(x0); sx < std::min<double>(std::ceil(x1), from.size); ++sx) {
          const double w = wy * (std::min<double>(sx + 1, x1) - std::max<double>(sx, x0));
          const float* p = from.At(sx, sy);
          for (int c = 0; c < 3; ++c) sum[c] += w * p[c] * p[3];
          sum[3] += w * p[3];
          area += w;
        }
      }
      float* out = to.At(x, y);
      out[3] = static_cast<float>(sum[3] / area);
      for (int c = 0; c < 3; ++c) {
        out[c] = sum[3] > 0.0 ? static_cast<float>(sum[c] / sum[3]) : 0.0f;
      }
    }
  }
  return to;
}

// Lays the figure over a dark outline: its coverage spread by `width` pixels.
void Outline(Image& image, float width) {
  const int reach = static_cast<int>(std::ceil(width));
  std::vector<float> spread(static_cast<size_t>(image.size) * image.size, 0.0f);
  for (int y = 0; y < image.size; ++y) {
    for (int x = 0; x < image.size; ++x) {
      float most = 0.0f;
      for (int dy = -reach; dy <= reach; ++dy) {
        for (int dx = -reach; dx <= reach; ++dx) {
          const int sx = x + dx, sy = y + dy;
          if (sx < 0 || sy < 0 || sx >= image.size || sy >= image.size) continue;
          // A soft disc: full inside the width, fading over the last pixel.
          const float reachHere =
              std::clamp(width + 0.5f - std::sqrt(float(dx * dx + dy * dy)), 0.0f, 1.0f);
          most = std::max(most, image.At(sx, sy)[3] * reachHere);
        }
      }
      spread[static_cast<size_t>(y) * image.size + x] = most;
    }
  }
  const float line[3] = {OUTLINE.r, OUTLINE.g, OUTLINE.b};
  for (int y = 0; y < image.size; ++y) {
    for (int x = 0; x < image.size; ++x) {
      float* p = image.At(x, y);
      const float under = spread[static_cast<size_t>(y) * image.size + x];
      const float alpha = p[3] + under * (1.0f - p[3]);
      for (int c = 0; c < 3; ++c) {
        p[c] = alpha > 0.0f ? (p[c] * p[3] + line[c] * under * (1.0f - p[3])) / alpha : 0.0f;
      }
      p[3] = alpha;
    }
  }
}

bool SavePng(Image& image, const std::filesystem::path& path) {
  std::vector<uint8_t> bytes(image.rgba.size());
  for (size_t i = 0; i < bytes.size(); ++i) {
    bytes[i] = static_cast<uint8_t>(std::lround(std::clamp(image.rgba[i], 0.0f, 1.0f) * 255.0f));
  }
  std::error_code ec;
  std::filesystem::create_directories(path.parent_path(), ec);
  SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormatFrom(
      bytes.data(), image.size, image.size, 32, image.size * 4, SDL_PIXELFORMAT_RGBA32);
  if (!surface) return false;
  const bool saved = IMG_SavePNG(surface, path.c_str()) == 0;
  SDL_FreeSurface(surface);
  return saved;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc > 2) {
    std::fprintf(stderr, "usage: make_icons [out-dir]\n");
    return 2;
  }
  const std::filesystem::path out =
      argc == 2 ? std::filesystem::path(argv[1])
                : std::filesystem::path(TALLOS_SOURCE_DIR) / "packaging" / "icons";
  engine::Log::AddSink(std::make_shared<engine::TerminalLogSink>());

  const std::optional<nlohmann::json> scene = tools::LoadRowScene("make_icons");
  if (!scene) return 2;
  const nlohmann::json& rowScene = *scene;

  std::unique_ptr<platform::SdlWindow> window;
  std::unique_ptr<platform::GlRenderer> drawing;
  if (!tools::OpenDrawingWindow("make_icons", {DRAWN, DRAWN}, window, drawing)) return 2;
  platform::GlRenderer& renderer = *drawing;
  const int drawn = renderer.DrawableSize().x;

  engine::Random::Seed(SEED);
  tools::StageServices services;
  engine::World world;
  services.Serve(world);
  nlohmann::json objects = StageObjects(rowScene);
  objects.push_back({{"prefab", TALLO_PREFAB},
                     {"name", "Tallo 1"},
                     {"overrides", {{"", {{"Tallo", {{"talloNum", 1}, {"shapeIndex", 0}}}}}}}});
  const engine::LoadResult loaded =
      engine::SceneIO::LoadSceneJson(world, nlohmann::json{{"objects", objects}}, "icon");
  Tallo* tallo = world.FindObjectOfType<Tallo>();
  engine::Camera* camera = engine::Camera::Main(world);
  if (loaded.errors > 0 || !tallo || !camera) return 2;
  tallo->Init(1.0f);
  if (!tallo->IsCreated()) return 2;
  for (int i = 0; i < SETTLE_FRAMES; ++i) world.Step(1.0f / 60);
  // The shadow belongs to the ground, which an icon has not.
  if (engine::GameObject* shadow = tallo->Shadow()) shadow->SetActive(false);

  // The whole Tallo for the big icons; for the small ones, the cube and its face alone.
  engine::Color black(0, 0, 0);
  engine::Color white(1, 1, 1);
  FitCamera(*camera, Tallo::GetBounds(tallo->GetGameObject()), WHOLE_MARGIN);
  Image whole =
      Matte(Draw(renderer, world, *camera, black), Draw(renderer, world, *camera, white), drawn);
  const engine::Transform* cube = tallo->GetTransform().Find(std::string(Tallo::ROOT_HOLDER_NAME) +
                                                             "/" + Tallo::CUBE_HOLDER_NAME);
  engine::GameObject* faceObject = tallo->Face();
  if (!cube || !faceObject) return 2;
  KeepOnly(tallo->GetTransform(), {cube, &faceObject->GetTransform()});
  FitCamera(*camera, Tallo::GetBounds(tallo->GetGameObject()), FACE_MARGIN);
  Image face =
      Matte(Draw(renderer, world, *camera, black), Draw(renderer, world, *camera, white), drawn);

  int failed = 0;
  for (int size : SIZES) {
    Image icon = ScaleDown(size <= SMALL_ICON ? face : whole, size);
    Outline(icon, std::max(1.0f, static_cast<float>(size) * OUTLINE_SHARE));
    const std::filesystem::path path =
        out / (std::to_string(size) + "x" + std::to_string(size)) / ICON_NAME;
    if (!SavePng(icon, path)) {
      std::fprintf(stderr, "make_icons: cannot write %s: %s\n", path.c_str(), IMG_GetError());
      ++failed;
      continue;
    }
    std::printf("%s\n", path.c_str());
  }
  return failed > 0 ? 1 : 0;
}
