// Costs of the services on the main thread: a background load from request to callback,
// one analytics event written to the file, showing an alert, checking a link.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>

#include "engine/analytics/analytics.h"
#include "engine/event_recorder.h"
#include "engine/links/url_opener.h"
#include "engine/loader/asset_loader.h"
#include "engine/ui/alert_dialog.h"
#include "engine/world.h"

namespace {

// Request to completion callback for the shape data file (about 40 KiB), read and
// parsed as JSON on the worker.
void BM_LoadAssetToCallback(benchmark::State& state) {
  engine::AssetLoader loader;
  loader.SetWaitForLoads(true);
  for (auto _ : state) {
    bool done = false;
    auto handle = loader.Load<nlohmann::json>(
        "data/tallo_shapes.json", [](std::string bytes, engine::AssetLoadContext&) {
          return std::make_shared<nlohmann::json>(nlohmann::json::parse(bytes));
        });
    handle.OnCompleted(&done, [&done](engine::AssetHandle<nlohmann::json>) { done = true; });
    loader.Deliver();
    benchmark::DoNotOptimize(done);
    handle.Release();
  }
  engine::EventRecorder::Clear();
}
BENCHMARK(BM_LoadAssetToCallback)->Unit(benchmark::kMicrosecond);

// Main-thread time of a Deliver with nothing finished (every frame pays this).
void BM_IdleDeliver(benchmark::State& state) {
  engine::AssetLoader loader;
  engine::Analytics analytics;
  for (auto _ : state) {
    loader.Deliver();
    analytics.Deliver();
  }
}
BENCHMARK(BM_IdleDeliver);

void BM_AnalyticsEventToFile(benchmark::State& state) {
  const auto dir = std::filesystem::temp_directory_path() /
                   ("tallos_bench_analytics_" + std::to_string(::getpid()));
  {
    engine::Analytics analytics(dir);
    analytics.SetAnalyticsCollectionEnabled(true);
    analytics.SetUserProperty("allow_personalized_ads", "false");
    int n = 0;
    for (auto _ : state) {
      analytics.LogEvent("tl_complete", {{"tl", ++n % 20 + 1}});
      if (n % 1000 == 0) engine::EventRecorder::Clear();
    }
  }
  std::filesystem::remove_all(dir);
  engine::EventRecorder::Clear();
}
BENCHMARK(BM_AnalyticsEventToFile)->Unit(benchmark::kMicrosecond);

void BM_ShowAndAnswerAlert(benchmark::State& state) {
  engine::World world;
  for (auto _ : state) {
    engine::AlertContent content{
        "Feedback", "Are you enjoying the game?", {"Yes", {}}, {"No", {}}, {}};
    engine::AlertDialog::Show(content)->Answer(engine::AlertAnswer::Negative);
    world.Step(1.0f / 60);
  }
  engine::EventRecorder::Clear();
}
BENCHMARK(BM_ShowAndAnswerAlert)->Unit(benchmark::kMicrosecond);

void BM_CheckUrl(benchmark::State& state) {
  for (auto _ : state) {
    benchmark::DoNotOptimize(
        engine::UrlOpener::CheckUrl("https://play.google.com/store/apps/details?id=com.example"));
  }
}
BENCHMARK(BM_CheckUrl);

}  // namespace
