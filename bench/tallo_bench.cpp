// The row of twenty Tallos: what it costs to stand it up, and what one frame of it costs
// while every Tallo's body animates and its block and limbs follow the hips.
#include <benchmark/benchmark.h>

#include <memory>

#include "character/tallo.h"
#include "engine/log.h"
#include "engine/render/render_system.h"
#include "engine/scene_io.h"
#include "engine/world.h"

namespace {

constexpr const char* ROW_SCENE = "scenes/row.json";
constexpr glm::ivec2 SIZE{1280, 720};
constexpr float DT = 1.0f / 60;

// Loading the scene file and the first frame, in which the row builds all twenty Tallos
// (cubes, bodies, faces, limbs, badges, props). The shape data stays parsed between
// iterations, as it does between scenes in the game.
void BM_TalloRowLoadAndBuild(benchmark::State& state) {
  engine::ScopedLogCapture quiet;
  for (auto _ : state) {
    engine::World world;
    auto loaded = engine::SceneIO::LoadScene(world, ROW_SCENE);
    world.Step(DT);
    benchmark::DoNotOptimize(loaded.roots.data());
  }
  state.SetItemsProcessed(state.iterations() * 20);
}
BENCHMARK(BM_TalloRowLoadAndBuild)->Unit(benchmark::kMillisecond);

// Only the builds: Init of all twenty Tallos on the row's first frame, the scene already
// loaded.
void BM_TalloInitTwenty(benchmark::State& state) {
  engine::ScopedLogCapture quiet;
  for (auto _ : state) {
    state.PauseTiming();
    auto world = std::make_unique<engine::World>();
    engine::SceneIO::LoadScene(*world, ROW_SCENE);
    state.ResumeTiming();
    world->Step(DT);
    state.PauseTiming();
    world.reset();
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * 20);
}
BENCHMARK(BM_TalloInitTwenty)->Unit(benchmark::kMillisecond);

// A built row, a second into its animations.
class BuiltRow {
 public:
  BuiltRow() {
    engine::SceneIO::LoadScene(world, ROW_SCENE);
    for (int i = 0; i < 60; ++i) world.Step(DT);
  }
  size_t TalloCount() const { return world.FindObjectsOfType<Quillon::Tallo::Tallo>().size(); }

  engine::World world;
};

// A tap's rebuild: the Tallo of the given number changes to another of its shapes and
// builds itself again (cubes, body, face, limbs, props). The world steps between taps,
// untimed, so the rebuild's routines run and its old objects are gone.
void BM_TalloRebuild(benchmark::State& state) {
  engine::ScopedLogCapture quiet;
  BuiltRow row;
  Quillon::Tallo::Tallo* tallo = nullptr;
  for (auto* t : row.world.FindObjectsOfType<Quillon::Tallo::Tallo>()) {
    if (t->TalloNum() == state.range(0)) tallo = t;
  }
  if (!tallo) {
    state.SkipWithError("no Tallo of that number in the row");
    return;
  }
  for (auto _ : state) {
    tallo->ChangeShape();
    state.PauseTiming();
    row.world.Step(DT);
    state.ResumeTiming();
  }
  state.counters["cubes"] = static_cast<double>(tallo->CubesList.size());
}
BENCHMARK(BM_TalloRebuild)->Arg(1)->Arg(10)->Arg(20)->Unit(benchmark::kMillisecond);

// Every Tallo of the row rebuilt in another shape, one after the other.
void BM_TalloRebuildRow(benchmark::State& state) {
  engine::ScopedLogCapture quiet;
  BuiltRow row;
  const auto tallos = row.world.FindObjectsOfType<Quillon::Tallo::Tallo>();
  for (auto _ : state) {
    for (auto* tallo : tallos) tallo->ChangeShape();
    state.PauseTiming();
    row.world.Step(DT);
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(tallos.size()));
}
BENCHMARK(BM_TalloRebuildRow)->Unit(benchmark::kMillisecond);

// One frame of the row: the updates, the twenty body animators, the blocks and limbs
// pinned to the hips after the updates, then collecting what the camera sees.
void BM_TalloRowFrame(benchmark::State& state) {
  engine::ScopedLogCapture quiet;
  BuiltRow row;
  engine::RenderFrame frame;
  for (auto _ : state) {
    row.world.Step(DT);
    engine::BuildRenderFrame(row.world, SIZE, frame);
    benchmark::DoNotOptimize(frame.opaque.data());
  }
  state.counters["tallos"] = static_cast<double>(row.TalloCount());
  state.counters["meshes"] = static_cast<double>(frame.opaque.size());
  state.counters["blended"] = static_cast<double>(frame.transparent.size());
}
BENCHMARK(BM_TalloRowFrame)->Unit(benchmark::kMicrosecond);

// The same frame split: the world step alone.
void BM_TalloRowStep(benchmark::State& state) {
  engine::ScopedLogCapture quiet;
  BuiltRow row;
  for (auto _ : state) row.world.Step(DT);
  state.counters["objects"] = static_cast<double>(row.world.AllObjects().size());
}
BENCHMARK(BM_TalloRowStep)->Unit(benchmark::kMicrosecond);

// The same frame split: the draw preparation alone, on a row that stands still.
void BM_TalloRowBuildRenderFrame(benchmark::State& state) {
  engine::ScopedLogCapture quiet;
  BuiltRow row;
  engine::RenderFrame frame;
  for (auto _ : state) {
    engine::BuildRenderFrame(row.world, SIZE, frame);
    benchmark::DoNotOptimize(frame.opaque.data());
  }
  state.counters["meshes"] = static_cast<double>(frame.opaque.size());
}
BENCHMARK(BM_TalloRowBuildRenderFrame)->Unit(benchmark::kMicrosecond);

}  // namespace
