// Rendering cost of a busy scene: 500 lit cubes, 200 sprites and an overlay of 100 panels
// and 30 texts at 1280x720. BM_BuildRenderFrame is the CPU time of collecting the frame;
// BM_GlRenderFrame draws and presents it through OpenGL (Mesa's software renderer under
// Xvfb in our runs) and is skipped without a display.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>

#include "bench/bench_window.h"
#include "engine/render/camera.h"
#include "engine/render/light.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/render_system.h"
#include "engine/render/sprite_renderer.h"
#include "engine/resources.h"
#include "engine/world.h"
#include "platform/sdl/gl_renderer.h"
#include "platform/sdl/sdl_window.h"

namespace {

constexpr glm::ivec2 SIZE{1280, 720};

// A world of 500 cubes in a 25 x 20 wall and 200 sprites in front of it, all in view.
class BusyScene {
 public:
  BusyScene() : previousRoot(engine::Resources::Root()) {
    folder = std::filesystem::temp_directory_path() / ("tallos_bench_" + std::to_string(getpid()));
    std::filesystem::create_directories(folder);
    std::ofstream(folder / "dot.svg")
        << R"(<svg xmlns="http://www.w3.org/2000/svg" width="50" height="50">)"
           R"(<circle cx="25" cy="25" r="22" fill="#FFCC00" stroke="#AA6600" stroke-width="4"/></svg>)";
    engine::Resources::SetRoot(folder);

    engine::GameObject* cam = world.CreateObject("Camera");
    cam->GetTransform().SetPosition({0, 0, -30});
    cam->AddComponent<engine::Camera>();
    world.CreateObject("Light")->AddComponent<engine::Light>();
    auto cube = engine::Mesh::BuiltIn("Cube");
    for (int i = 0; i < 500; ++i) {
      engine::GameObject* go = world.CreateObject("Cube");
      go->GetTransform().SetPosition(
          {static_cast<float>(i % 25 - 12) * 1.2f, static_cast<float>(i / 25 - 10) * 1.2f, 0});
      go->GetTransform().SetEulerAngles(
          {10.0f * static_cast<float>(i % 7), 15.0f * static_cast<float>(i % 5), 0});
      auto* r = go->AddComponent<engine::MeshRenderer>();
      r->SetMesh(cube);
      r->Material()->SetColor(engine::Color(static_cast<float>(i % 3) / 2.0f,
                                            static_cast<float>(i % 5) / 4.0f,
                                            static_cast<float>(i % 7) / 6.0f));
    }
    for (int i = 0; i < 200; ++i) {
      engine::GameObject* go = world.CreateObject("Sprite");
      go->GetTransform().SetPosition({static_cast<float>(i % 20 - 10) * 1.4f,
                                      static_cast<float>(i / 20 - 5) * 1.6f,
                                      -2.0f - 0.01f * static_cast<float>(i)});
      auto* s = go->AddComponent<engine::SpriteRenderer>();
      s->SetSprite("dot.svg");
      s->SortingOrder = i % 4;
    }
  }
  ~BusyScene() {
    engine::Resources::SetRoot(previousRoot);
    std::error_code ec;
    std::filesystem::remove_all(folder, ec);
  }

  // 100 translucent panels and 30 texts, as a full screen of UI would add.
  static void AddOverlay(engine::RenderFrame& frame) {
    for (int i = 0; i < 100; ++i) {
      engine::OverlayQuad& q = frame.AddQuad({});
      q.rect = {static_cast<float>(i % 10) * 128.0f, static_cast<float>(i / 10) * 72.0f, 120, 64};
      q.color = engine::Color(1, 1, 1, 0.3f);
    }
    const char* texts[] = {"Count with me!", "¡Cuenta conmigo!", "Compte avec moi !",
                           "Conte comigo!",  "Zähl mit mir!",    "나와 함께 세어요!"};
    for (int i = 0; i < 30; ++i) {
      engine::OverlayText& t = frame.AddText({});
      t.text = texts[i % 6];
      t.size = 24;
      t.rect = {static_cast<float>(i % 5) * 256.0f, static_cast<float>(i / 5) * 120.0f, 250, 40};
    }
  }

  engine::World world;

 private:
  std::filesystem::path previousRoot;
  std::filesystem::path folder;
};

void BM_BuildRenderFrame(benchmark::State& state) {
  BusyScene scene;
  engine::RenderFrame frame;
  for (auto _ : state) {
    engine::BuildRenderFrame(scene.world, SIZE, frame);
    BusyScene::AddOverlay(frame);
    benchmark::DoNotOptimize(frame.opaque.data());
  }
  state.counters["meshes"] = static_cast<double>(frame.opaque.size());
  state.counters["sprites"] = static_cast<double>(frame.Sprites().size());
}
BENCHMARK(BM_BuildRenderFrame)->Unit(benchmark::kMicrosecond);

void BM_GlRenderFrame(benchmark::State& state) {
  bench::BenchWindow drawing;
  if (!bench::OpenBenchWindow(state, SIZE, drawing)) return;
  platform::GlRenderer& renderer = *drawing.renderer;
  BusyScene scene;
  engine::RenderFrame frame;
  engine::BuildRenderFrame(scene.world, renderer.DrawableSize(), frame);
  BusyScene::AddOverlay(frame);
  renderer.Render(frame);  // textures and meshes uploaded before timing
  bool flip = false;
  for (auto _ : state) {
    // A changed clear colour makes every frame new, so each one is drawn.
    flip = !flip;
    frame.camera.clearColor.r = flip ? 0.2f : 0.21f;
    renderer.Render(frame);
  }
  state.counters["drawn"] = static_cast<double>(renderer.FramesDrawn());
}
BENCHMARK(BM_GlRenderFrame)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
