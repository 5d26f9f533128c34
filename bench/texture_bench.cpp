// Making a mipmapped picture texture (premultiplying, uploading every level) at the sizes
// the game's pictures come in: a 512 x 512 mesh texture and a wide 1024 x 231 backdrop.
// Timed to the end of the driver's work (glFinish); skipped without a display.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "bench/bench_window.h"
#include "platform/sdl/gl.h"
#include "platform/sdl/gl_texture.h"

namespace {

void BM_MipmappedPicture(benchmark::State& state) {
  bench::BenchWindow drawing;
  if (!bench::OpenBenchWindow(state, {320, 240}, drawing)) return;
  const auto width = static_cast<int>(state.range(0));
  const auto height = static_cast<int>(state.range(1));
  std::vector<uint8_t> rgba(static_cast<size_t>(width) * height * 4);
  for (size_t i = 0; i < rgba.size(); ++i) rgba[i] = static_cast<uint8_t>(i * 7);
  for (auto _ : state) {
    platform::GlTexture texture = platform::GlTexture::FromRgba(width, height, rgba.data(), true);
    glFinish();
    benchmark::DoNotOptimize(texture.Id());
  }
}
BENCHMARK(BM_MipmappedPicture)
    ->Args({512, 512})
    ->Args({1024, 231})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

}  // namespace
