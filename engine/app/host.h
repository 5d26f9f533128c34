#pragma once
// What a run of the game needs from the platform: a renderer, the window's events and
// frame pacing. The SDL window and the headless runner both provide one.

#include <memory>
#include <vector>

#include "engine/audio/audio_backend.h"
#include "engine/input_events.h"
#include "engine/render/render_backend.h"

namespace engine {

class Host {
 public:
  virtual ~Host() = default;
  virtual RenderBackend& Renderer() = 0;
  // Appends the events that arrived since the last call.
  virtual void PollEvents(std::vector<InputEvent>& out) = 0;
  // Headless hosts run on a fixed time step as fast as the machine allows.
  virtual bool IsHeadless() const = 0;
  // Blocks while the window is hidden or minimised (the game pauses), appending the
  // events that arrive meanwhile. Returns at once when visible.
  virtual void WaitWhileHidden(std::vector<InputEvent>&) {}
  // Sleeps as needed to keep to the display's frame rate (vsync or a 60 Hz cap).
  virtual void PaceFrame() {}
  // The run's sound output; null plays nothing (the audio manager still records).
  virtual std::unique_ptr<AudioBackend> OpenAudio() { return nullptr; }
  // Seconds on a monotonic clock.
  virtual double Now() const = 0;
  // Called three seconds of frames after each scene load, once the load and the scene's
  // first frames (files read, pictures decoded, shapes built, drawing states made) have
  // freed what they used on the way: gives the heap's free pages back to the system,
  // which a heap otherwise keeps for the rest of the run.
  virtual void ReturnFreeMemory() {}
};

}  // namespace engine
