#pragma once
// The game window with its OpenGL 3.3 core context, its events and the frame pacing.
//
// Frame loop:
//   window.PollEvents(events);            // or, while !window.IsVisible(): WaitEvents
//   ... step the world, build and render the frame (GlRenderer presents when it draws) ...
//   window.PaceFrame();                   // at most one frame per display refresh
//
// F11 toggles fullscreen here (the key is still reported). While the window is hidden or
// minimised IsVisible() is false: the loop should stop stepping and block in WaitEvents.

#include <SDL.h>

#include <cstdint>
#include <glm/vec2.hpp>
#include <string>
#include <vector>

#include "engine/input_events.h"
#include "platform/sdl/sdl_input.h"
#include "platform/sdl/window_options.h"

namespace platform {

class SdlWindow {
 public:
  // Opens the window; on failure IsOpen() is false and one error line says why.
  explicit SdlWindow(const WindowOptions& options = {});
  ~SdlWindow();
  SdlWindow(const SdlWindow&) = delete;
  SdlWindow& operator=(const SdlWindow&) = delete;

  bool IsOpen() const { return window && context; }

  // Appends the events that are waiting, without blocking.
  void PollEvents(std::vector<engine::InputEvent>& out);
  // Blocks without using the processor until an event arrives (or the timeout in
  // milliseconds passes; negative waits for ever), then appends what is waiting.
  void WaitEvents(std::vector<engine::InputEvent>& out, int timeoutMs = -1);

  // Shows the frame drawn into the back buffer.
  void Present();
  // Waits until the next frame is due: one display refresh (60 per second when the
  // refresh rate is unknown or vsync is not available) after the previous one, plus
  // `extraSeconds`. An arriving event ends the wait early (it stays queued).
  void PaceFrame(double extraSeconds = 0.0);

  bool IsVisible() const { return visible; }
  // True once after the window's contents were lost (uncovered, restored): redraw.
  bool TakeExposed();
  bool VsyncEnabled() const { return vsync; }
  glm::ivec2 DrawableSize() const;
  glm::ivec2 WindowSize() const;
  bool IsFullscreen() const;
  // Without a window manager (a kiosk) the window itself is sized to the display.
  void SetFullscreen(bool fullscreen);
  bool HasWindowManager() const { return windowManager; }
  // Seconds from the first window's creation, precise to well under a millisecond.
  static double Now();

  // The picture the desktop shows for the window (task bar, window switcher): a PNG file.
  // A file that cannot be read logs one line and leaves the desktop's default.
  void SetIcon(const std::string& pngPath);

  SDL_Window* Handle() const { return window; }

 private:
  void HandleEvent(const SDL_Event& event, std::vector<engine::InputEvent>& out);
  void SetVisible(bool value, std::vector<engine::InputEvent>& out);

  SDL_Window* window = nullptr;
  SDL_GLContext context = nullptr;
  bool videoStarted = false;
  bool vsync = false;
  bool visible = true;
  bool exposed = true;
  double frameInterval = 1.0 / 60.0;
  double nextFrame = 0.0;
  bool windowManager = true;
  bool coversScreen = false;  // fullscreen by hand, without a window manager
  SDL_Rect windowedPlace{0, 0, 0, 0};
  InputTranslator input;
};

}  // namespace platform
