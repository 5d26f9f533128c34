#pragma once
// A window with the game's OpenGL renderer for the benchmarks that draw; the benchmark is
// skipped (with the reason) where no display or window is available.

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>

#include <glm/vec2.hpp>

#include "platform/sdl/gl_renderer.h"
#include "platform/sdl/sdl_window.h"

namespace bench {

struct BenchWindow {
  std::unique_ptr<platform::SdlWindow> window;
  std::unique_ptr<platform::GlRenderer> renderer;
};

// False (the benchmark marked skipped) when nothing can be drawn here.
inline bool OpenBenchWindow(benchmark::State& state, glm::ivec2 size, BenchWindow& out) {
  if (!std::getenv("DISPLAY")) {
    state.SkipWithError("no display: run under xvfb-run");
    return false;
  }
  platform::WindowOptions options;
  options.size = size;
  options.vsync = false;
  options.resizable = false;
  out.window = std::make_unique<platform::SdlWindow>(options);
  if (!out.window->IsOpen()) {
    state.SkipWithError("SDL cannot open a window");
    return false;
  }
  out.renderer = std::make_unique<platform::GlRenderer>(*out.window);
  return true;
}

}  // namespace bench
