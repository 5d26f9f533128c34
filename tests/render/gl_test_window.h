#pragma once
// A real window and OpenGL renderer for the render tests (Xvfb and Mesa in test runs).

#include <cstdlib>
#include <memory>
#include <string>

#include "platform/sdl/gl_renderer.h"
#include "platform/sdl/sdl_window.h"

namespace render_test {

// Opens a fixed-size window without vsync and its renderer. Returns why it cannot (no
// display, no window), for the caller to skip the test; empty when both exist.
inline std::string OpenGlWindow(const char* title, int width, int height,
                                std::unique_ptr<platform::SdlWindow>& window,
                                std::unique_ptr<platform::GlRenderer>& renderer) {
  if (!std::getenv("DISPLAY") && !std::getenv("WAYLAND_DISPLAY")) {
    return "no display (the test command runs these under Xvfb)";
  }
  platform::WindowOptions options;
  options.title = title;
  options.size = {width, height};
  options.vsync = false;
  options.resizable = false;
  options.fitScreen = false;
  window = std::make_unique<platform::SdlWindow>(options);
  if (!window->IsOpen()) return "SDL cannot open a window here";
  renderer = std::make_unique<platform::GlRenderer>(*window);
  return {};
}

}  // namespace render_test
