#include <benchmark/benchmark.h>

#include <vector>

#include "engine/tween.h"

namespace {

// One frame of the engine at its usual capacity: 2,000 float tweens, all running.
// Argument 0: every tween eases OutQuad; 1: the tweens cycle through every ease.
void BM_TweenStep2000(benchmark::State& state) {
  const bool mixedEases = state.range(0) != 0;
  engine::TweenEngine tweens;
  std::vector<float> values(engine::TweenEngine::DEFAULT_CAPACITY);
  for (size_t i = 0; i < values.size(); ++i) {
    const auto ease =
        mixedEases ? engine::ALL_EASES[i % engine::ALL_EASES.size()] : engine::Ease::OutQuad;
    tweens
        .To([&value = values[i]](float v) { value = v; }, 0.0f, 1.0f,
            0.5f + 0.001f * static_cast<float>(i))
        .Ease(ease)
        .Loops(-1, engine::LoopType::PingPong);
  }
  for (auto _ : state) {
    tweens.Step(1.0f / 60.0f, 1.0f / 60.0f);
    benchmark::DoNotOptimize(values.data());
  }
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(values.size()));
}
BENCHMARK(BM_TweenStep2000)->ArgName("mixedEases")->Arg(0)->Arg(1);

// Creating and finishing short tweens, as a busy screen does every frame.
void BM_TweenAddAndComplete(benchmark::State& state) {
  engine::TweenEngine tweens;
  float value = 0.0f;
  int done = 0;
  for (auto _ : state) {
    for (int i = 0; i < 100; ++i) {
      tweens.To([&value](float v) { value = v; }, 0.0f, 1.0f, 0.0f).OnComplete([&done] { ++done; });
    }
    tweens.Step(1.0f / 60.0f, 1.0f / 60.0f);
  }
  benchmark::DoNotOptimize(done);
  state.SetItemsProcessed(state.iterations() * 100);
}
BENCHMARK(BM_TweenAddAndComplete);

}  // namespace
