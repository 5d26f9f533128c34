// Uploading a picture as a texture: without smaller levels (a picture at its size step),
// with the levels made on the CPU (textures on meshes), and, for comparison, with
// glGenerateMipmap making them.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "bench/bench_window.h"
#include "platform/sdl/gl.h"
#include "platform/sdl/gl_texture.h"

namespace {

// Steps through the values 0 to 250 by 37 (0, 37, 74, ... 222, then 259 % 251 = 8). The pattern
// repeats after 251 bytes, which is no multiple of four, so neighbouring pixels differ.
std::vector<uint8_t> Picture(int size) {
  std::vector<uint8_t> rgba(static_cast<size_t>(size) * size * 4);
  for (size_t i = 0; i < rgba.size(); ++i) rgba[i] = static_cast<uint8_t>(i * 37 % 251);
  return rgba;
}

// The picture is made before the loop; each timed iteration creates a texture, waits for it and
// destroys it.
void BM_TextureUpload(benchmark::State& state) {
  bench::BenchWindow window;
  if (!bench::OpenBenchWindow(state, {64, 64}, window)) return;
  const int size = static_cast<int>(state.range(0));
  const bool mipmaps = state.range(1) != 0;
  const std::vector<uint8_t> rgba = Picture(size);
  for (auto _ : state) {
    platform::GlTexture texture = platform::GlTexture::FromRgba(size, size, rgba.data(), mipmaps);
    // Blocks until GL has carried out the upload; without it the loop could time no more than the
    // queueing of commands.
    glFinish();
    benchmark::DoNotOptimize(texture.Id());
  }
}
BENCHMARK(BM_TextureUpload)
    ->ArgsProduct({{256, 512}, {0, 1}})
    ->ArgNames({"size", "mipmaps"})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

void BM_TextureUploadGeneratedMipmaps(benchmark::State& state) {
  bench::BenchWindow window;
  if (!bench::OpenBenchWindow(state, {64, 64}, window)) return;
  const int size = static_cast<int>(state.range(0));
  const std::vector<uint8_t> rgba = Picture(size);
  for (auto _ : state) {
    // Passes false so that the smaller levels come from glGenerateMipmap alone.
    platform::GlTexture texture = platform::GlTexture::FromRgba(size, size, rgba.data(), false);
    // glGenerateMipmap works on whatever texture is bound to the target, so the bind must come
    // first.
    glBindTexture(GL_TEXTURE_2D, texture.Id());
    glGenerateMipmap(GL_TEXTURE_2D);
    glFinish();
    benchmark::DoNotOptimize(texture.Id());
  }
}
BENCHMARK(BM_TextureUploadGeneratedMipmaps)
    ->Arg(256)
    ->Arg(512)
    ->ArgName("size")
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

}  // namespace
