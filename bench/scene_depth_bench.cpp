// What a deeply nested scene file costs to read from disk: one chain of objects, each
// the only child of the one before. "peakRssMB" is the process's peak resident memory
// after the run; run one size alone (--benchmark_filter) to read it for that size.
#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "engine/log.h"
#include "engine/resources.h"
#include "engine/scene_io.h"
#include "engine/world.h"

namespace {

std::string ChainOf(int depth) {
  std::string text = R"({"objects": [)";
  for (int i = 0; i < depth; ++i) {
    text += R"({"name": "Level", "position": [0, 1, 0], "children": [)";
  }
  for (int i = 0; i < depth; ++i) text += "]}";
  return text + "]}";
}

double PeakRssMegabytes() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return static_cast<double>(usage.ru_maxrss) / 1024.0;
}

void BM_LoadSceneChain(benchmark::State& state) {
  const auto depth = static_cast<int>(state.range(0));
  const std::filesystem::path root =
      std::filesystem::temp_directory_path() / ("tallos_bench_depth_" + std::to_string(depth));
  std::filesystem::create_directories(root / "scenes");
  std::ofstream(root / "scenes" / "chain.json") << ChainOf(depth);
  const std::filesystem::path previous = engine::Resources::Root();
  engine::Resources::SetRoot(root);
  engine::ScopedLogCapture quiet;
  for (auto _ : state) {
    engine::World world;
    auto loaded = engine::SceneIO::LoadScene(world, "scenes/chain.json");
    benchmark::DoNotOptimize(loaded.roots.data());
  }
  engine::Resources::SetRoot(previous);
  std::filesystem::remove_all(root);
  state.counters["peakRssMB"] = PeakRssMegabytes();
}
BENCHMARK(BM_LoadSceneChain)->Arg(24)->Arg(2000)->Unit(benchmark::kMillisecond);

}  // namespace
