// The engine's frame and loading costs at the sizes a busy scene reaches.
#include <benchmark/benchmark.h>

#include <nlohmann/json.hpp>

#include "engine/components/spin.h"
#include "engine/log.h"
#include "engine/scene_io.h"
#include "engine/world.h"

namespace {

// One frame of 10,000 active objects, each with a component that moves it.
void BM_FrameOf10000Objects(benchmark::State& state) {
  engine::World world;
  for (int i = 0; i < 10000; ++i) {
    engine::GameObject* go = world.CreateObject("Object " + std::to_string(i));
    go->AddComponent<engine::Spin>();
  }
  world.Step(1.0f / 60);
  for (auto _ : state) world.Step(1.0f / 60);
  state.SetItemsProcessed(state.iterations() * 10000);
}
BENCHMARK(BM_FrameOf10000Objects)->Unit(benchmark::kMillisecond);

nlohmann::json SceneOf(int count) {
  nlohmann::json objects = nlohmann::json::array();
  for (int i = 0; i < count; ++i) {
    objects.push_back({{"name", "Object " + std::to_string(i)},
                       {"position", {i * 0.1, 0, 0}},
                       {"components", {{{"type", "Spin"}, {"degreesPerSecond", {0, 30, 0}}}}}});
  }
  return {{"objects", objects}};
}

// Loading a scene file of 1,000 objects (from parsed JSON, then from text).
void BM_LoadSceneOf1000Objects(benchmark::State& state) {
  const std::string text = SceneOf(1000).dump();
  for (auto _ : state) {
    engine::World world;
    auto file = nlohmann::json::parse(text);
    auto result = engine::SceneIO::LoadSceneJson(world, file, "bench");
    benchmark::DoNotOptimize(result.roots.data());
  }
  state.SetItemsProcessed(state.iterations() * 1000);
}
BENCHMARK(BM_LoadSceneOf1000Objects)->Unit(benchmark::kMillisecond);

}  // namespace
