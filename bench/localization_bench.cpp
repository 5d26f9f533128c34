// Start-up of the localization service on the supplied data, and text lookups.
#include <benchmark/benchmark.h>

#include "engine/localization/localization.h"
#include "engine/settings.h"

namespace {

// Initialisation as the first frame runs it: the locale list, the start-up choice and
// the preloaded tables of the selected locale and English.
void BM_LocalizationStartup(benchmark::State& state) {
  engine::Settings settings;
  for (auto _ : state) {
    engine::Localization l10n{settings};
    l10n.Initialize({"", {"ko-KR"}});
    l10n.Update();
    benchmark::DoNotOptimize(l10n.IsInitialized());
  }
}
BENCHMARK(BM_LocalizationStartup)->Unit(benchmark::kMicrosecond);

// One lookup of a loaded text in the selected locale (what a label does on a change).
void BM_LocalizationGetString(benchmark::State& state) {
  engine::Settings settings;
  engine::Localization l10n{settings};
  l10n.Initialize({"fr", {}});
  l10n.Update();
  for (auto _ : state) {
    benchmark::DoNotOptimize(l10n.GetString("StringAssetTable", "parentgate-seven"));
  }
}
BENCHMARK(BM_LocalizationGetString);

}  // namespace
