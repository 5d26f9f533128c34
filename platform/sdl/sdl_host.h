#pragma once
// The game's host on a real window: the SDL window with its OpenGL renderer, its events
// (gamepads among them), the pause while hidden and the frame pacing.

#include <memory>
#include <string>

#include "engine/app/host.h"
#include "platform/sdl/gl_renderer.h"
#include "platform/sdl/sdl_window.h"

namespace platform {

class SdlHost : public engine::Host {
 public:
  // Opens no window when there is no display to show it on: SDL would otherwise fall back
  // to a window nobody can see.
  explicit SdlHost(const WindowOptions& options);
  ~SdlHost() override;
  SdlHost(const SdlHost&) = delete;
  SdlHost& operator=(const SdlHost&) = delete;

  // False when there is no display, or the window or the renderer could not start.
  bool IsOpen() const { return problem.empty(); }
  // Why the host is not open, in a few words ("" when it is).
  const std::string& Problem() const { return problem; }

  engine::RenderBackend& Renderer() override { return *renderer; }
  void PollEvents(std::vector<engine::InputEvent>& out) override;
  bool IsHeadless() const override { return false; }
  // Blocks in the event queue, using no processor time, until the window is visible again
  // or the game is asked to quit.
  void WaitWhileHidden(std::vector<engine::InputEvent>& out) override;
  // One frame per display refresh; once the picture has not changed for half a second,
  // each step waits STILL_STEP_SECONDS longer, until an event arrives or a frame changes
  // (timers and tweens still run on time: the clock measures the real gap).
  void PaceFrame() override;
  static constexpr int STILL_AFTER_FRAMES = 30;
  static constexpr double STILL_STEP_SECONDS = 0.05;
  // Past the first scene's first frames (a loading screen fading in).
  static constexpr uint64_t WARM_UP_AFTER_FRAMES = 12;
  double Now() const override { return SdlWindow::Now(); }
  void ReturnFreeMemory() override;
  // SDL_mixer on the default device, opened on a thread while the game starts; without
  // one, the recording backend (one info line).
  std::unique_ptr<engine::AudioBackend> OpenAudio() override;

  SdlWindow& Window() { return *window; }

 private:
  bool videoStarted = false;
  bool gamepadsStarted = false;
  std::string problem;
  std::unique_ptr<SdlWindow> window;
  std::unique_ptr<GlRenderer> renderer;
  uint64_t lastFramesDrawn = 0;
  int unchangedFrames = 0;
  bool warmedUp = false;
};

}  // namespace platform
