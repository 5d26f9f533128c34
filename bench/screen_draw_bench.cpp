// Drawing the game's own screens through OpenGL at 1280x720: a second of the title
// screen's animation and of the Game scene at rest, built as the game builds them, then
// drawn and presented in turn (each frame differs from the one before, so each is drawn).
// "damaged" is the share of the screen a frame changes (texts left out), which is all
// the renderer draws again; "cpu_ms" is the processor time of the whole process per frame (the
// software renderer's threads included), the figure that decides how much of a machine the window
// costs. Needs a display (run under xvfb-run); skipped without one.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <ctime>
#include <string>
#include <vector>

#include "bench/bench_window.h"
#include "bench/scene_services.h"
#include "engine/render/frame_damage.h"
#include "platform/sdl/gl_renderer.h"
#include "platform/sdl/sdl_window.h"

namespace {

constexpr glm::ivec2 SIZE{1280, 720};
constexpr float DT = 1.0f / 60;
constexpr int FRAMES = 60;

double ProcessSeconds() {
  timespec t{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

// A scene with the services its screens use, stepped for a while and then recorded as a
// second of frames.
struct RecordedScreen {
  explicit RecordedScreen(const std::string& scene) {
    services.scenes.LoadSceneNow(scene);
    for (int i = 0; i < 180; ++i) services.world.Step(DT);  // past the entrance animations
    frames.resize(FRAMES);
    for (auto& frame : frames) {
      services.world.Step(DT);
      services.BuildFrame(SIZE, frame);
    }
  }

  bench::SceneServices services;
  std::vector<engine::RenderFrame> frames;
};

double DamagedShare(const std::vector<engine::RenderFrame>& frames) {
  std::vector<engine::FrameBoxes> boxes(frames.size());
  for (size_t i = 0; i < frames.size(); ++i) engine::ComputeFrameBoxes(frames[i], {}, boxes[i]);
  std::vector<engine::PixelBox> damage;
  double share = 0.0;
  for (size_t i = 1; i < frames.size(); ++i) {
    engine::FrameDamage(frames[i - 1], boxes[i - 1], frames[i], boxes[i], damage);
    for (const auto& box : damage) share += box.Area() / static_cast<double>(SIZE.x * SIZE.y);
  }
  return share / static_cast<double>(frames.size() - 1);
}

// whole: every other frame has its light changed a little, so each frame is drawn whole
// (as in a fade or the first frame of a scene).
void DrawScreen(benchmark::State& state, const std::string& scene, bool whole = false) {
  bench::BenchWindow drawing;
  if (!bench::OpenBenchWindow(state, SIZE, drawing)) return;
  platform::GlRenderer& renderer = *drawing.renderer;
  RecordedScreen screen(scene);
  if (whole) {
    for (size_t i = 1; i < screen.frames.size(); i += 2) screen.frames[i].light.intensity *= 0.99f;
  }
  for (const auto& frame : screen.frames) renderer.Render(frame);  // pictures uploaded
  size_t next = 0;
  const uint64_t drawnBefore = renderer.FramesDrawn();
  const double cpuBefore = ProcessSeconds();
  for (auto _ : state) {
    renderer.Render(screen.frames[next]);
    next = (next + 1) % screen.frames.size();
  }
  const double frames = static_cast<double>(state.iterations());
  state.counters["cpu_ms"] = (ProcessSeconds() - cpuBefore) * 1000.0 / frames;
  state.counters["drawn"] = static_cast<double>(renderer.FramesDrawn() - drawnBefore) / frames;
  state.counters["damaged"] = whole ? 1.0 : DamagedShare(screen.frames);
  state.counters["meshes"] = static_cast<double>(screen.frames[0].opaque.size());
  state.counters["blended"] = static_cast<double>(screen.frames[0].transparent.size());
  state.counters["overlay"] = static_cast<double>(screen.frames[0].overlay.size());
}

void BM_GlDrawTitleScreen(benchmark::State& state) {
  DrawScreen(state, "Title");
}
BENCHMARK(BM_GlDrawTitleScreen)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_GlDrawTitleScreenWhole(benchmark::State& state) {
  DrawScreen(state, "Title", true);
}
BENCHMARK(BM_GlDrawTitleScreenWhole)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_GlDrawGameAtRest(benchmark::State& state) {
  DrawScreen(state, "Game");
}
BENCHMARK(BM_GlDrawGameAtRest)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
