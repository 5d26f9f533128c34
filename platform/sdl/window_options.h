#pragma once
// How the game window opens, from the command line: --size WxH and --fullscreen.

#include <glm/vec2.hpp>
#include <glm/vec4.hpp>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

struct WindowOptions {
  std::string title = "Tallos";
  glm::ivec2 size{1280, 720};  // window size in screen coordinates
  bool fullscreen = false;
  bool vsync = true;
  bool resizable = true;
  // The first size is made to fit the display's usable area, keeping its shape; off, the
  // window opens at `size` whatever the screen (tests that need an exact size).
  bool fitScreen = true;
  // What the window shows the moment it opens, before anything else is ready (RGBA).
  glm::vec4 startColor{0.0f, 0.0f, 0.0f, 1.0f};
};

// The largest size of the same shape as `wanted` that fits `room` (both at least 1);
// `wanted` itself when it fits.
glm::ivec2 FitWindowSize(glm::ivec2 wanted, glm::ivec2 room);

// Reads "WxH" such as "1280x720"; false for anything else or a side outside 1..16384.
bool ParseWindowSize(std::string_view text, glm::ivec2& size);

// Picks "--size WxH" (or "--size=WxH") and "--fullscreen" out of the arguments and leaves
// the rest alone. A bad size logs one line and keeps the default.
WindowOptions ParseWindowOptions(const std::vector<std::string>& args, WindowOptions defaults = {});

}  // namespace platform
