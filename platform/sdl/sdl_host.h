#pragma once
// The game's host on a real window: the SDL window with its OpenGL renderer, its events,
// the pause while hidden and the frame pacing.

#include <memory>

#include "engine/app/host.h"
#include "platform/sdl/gl_renderer.h"
#include "platform/sdl/sdl_window.h"

namespace platform {

class SdlHost : public engine::Host {
 public:
  explicit SdlHost(const WindowOptions& options);

  // False when the window or the renderer could not start (already logged); the caller
  // can fall back to running headless.
  bool IsOpen() const { return window.IsOpen() && renderer && renderer->IsReady(); }

  engine::RenderBackend& Renderer() override { return *renderer; }
  void PollEvents(std::vector<engine::InputEvent>& out) override { window.PollEvents(out); }
  bool IsHeadless() const override { return false; }
  // Blocks in the event queue, using no processor time, until the window is visible again
  // or the game is asked to quit.
  void WaitWhileHidden(std::vector<engine::InputEvent>& out) override;
  void PaceFrame() override { window.PaceFrame(); }
  double Now() const override { return SdlWindow::Now(); }
  // SDL_mixer on the default device; without one, the recording backend (one info line).
  std::unique_ptr<engine::AudioBackend> OpenAudio() override;

  SdlWindow& Window() { return window; }

 private:
  SdlWindow window;
  std::unique_ptr<GlRenderer> renderer;
};

}  // namespace platform
