#include "platform/sdl/sdl_host.h"

#include <algorithm>

#include "engine/build_features.h"
#include "engine/log.h"
#include "platform/sdl/deferred_audio.h"
#include "platform/sdl/heap_tuning.h"
#include "platform/sdl/sdl_audio.h"

namespace platform {

namespace {

// Without a display SDL falls back to its offscreen or dummy video driver, whose windows
// are never seen. Those drivers count only when asked for by name (SDL_VIDEODRIVER).
std::string MissingDisplay() {
  const char* driver = SDL_GetCurrentVideoDriver();
  const std::string name = driver ? driver : "";
  if (name != "offscreen" && name != "dummy") return {};
  const char* requested = SDL_GetHint(SDL_HINT_VIDEODRIVER);
  if (requested && *requested) return {};
  return "no display found (neither X11 nor Wayland is reachable)";
}

}  // namespace

SdlHost::SdlHost(const WindowOptions& options) {
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
    problem = std::string("no display found (") + SDL_GetError() + ")";
    return;
  }
  videoStarted = true;
  problem = MissingDisplay();
  if (!problem.empty()) return;
  window = std::make_unique<SdlWindow>(options);
  if (!window->IsOpen()) {
    problem = "the window could not open";
    return;
  }
  renderer = std::make_unique<GlRenderer>(*window);
  if (!renderer->IsReady()) {
    problem = "the OpenGL renderer could not start";
    return;
  }
  // Gamepads: SDL reports each one already plugged in, and every later one, as an event.
  if (SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) == 0) {
    gamepadsStarted = true;
  } else {
    engine::Log::Info(std::string("[Gamepad] gamepads are not read: ") + SDL_GetError());
  }
}

SdlHost::~SdlHost() {
  renderer.reset();
  window.reset();  // closes the gamepads it opened
  if (gamepadsStarted) SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
  if (videoStarted) SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

void SdlHost::PollEvents(std::vector<engine::InputEvent>& out) {
  if (window) window->PollEvents(out);
}

void SdlHost::PaceFrame() {
  if (!window) return;
  // While the picture stands still the world steps less often; an event wakes it at once,
  // and the first changed frame brings back the full rate.
  const uint64_t drawn = renderer ? renderer->FramesDrawn() : 0;
  unchangedFrames = drawn == lastFramesDrawn ? unchangedFrames + 1 : 0;
  lastFramesDrawn = drawn;
  // Once the first scene's first frame is on screen, the renderer builds its drawing
  // states ahead, one a frame, in the time the frame would wait anyway.
  if (!warmedUp && renderer && drawn >= WARM_UP_AFTER_FRAMES) warmedUp = !renderer->WarmUpStep();
  window->PaceFrame(unchangedFrames >= STILL_AFTER_FRAMES ? STILL_STEP_SECONDS : 0.0);
}

void SdlHost::ReturnFreeMemory() {
  ReturnFreeHeapPages();
}

void SdlHost::WaitWhileHidden(std::vector<engine::InputEvent>& out) {
  if (!window || window->IsVisible()) return;
  engine::Log::Info("[Window] hidden: the game pauses");
  auto quitting = [&] {
    return std::any_of(out.begin(), out.end(), [](const engine::InputEvent& e) {
      return e.type == engine::InputEventType::Quit;
    });
  };
  while (!window->IsVisible() && !quitting()) window->WaitEvents(out);
  if (window->IsVisible()) engine::Log::Info("[Window] shown again: the game goes on");
}

std::unique_ptr<engine::AudioBackend> SdlHost::OpenAudio() {
  // The device opens beside the first frames; without threads, right after the first.
  return std::make_unique<DeferredAudio>(
      [](std::string& error) -> std::unique_ptr<engine::AudioBackend> {
        return SdlAudio::Open(error);
      },
      DeferredAudio::SteadySeconds,
      engine::THREADS_AVAILABLE ? DeferredAudio::Opening::OnThread
                                : DeferredAudio::Opening::AfterFirstFrame);
}

}  // namespace platform
