#pragma once
// Where a playing clip's sound goes: the audio manager's effects bus (so the game's mute
// switches hold), or in headless runs a recorder. The player hands over 48 kHz stereo
// 16-bit samples a little ahead of the clip's clock, from the main thread.

#include <cstdint>
#include <span>
#include <string>

namespace engine {

class VideoAudioSink {
 public:
  virtual ~VideoAudioSink() = default;
  // A clip's sound starts now; returns the handle of its channel.
  virtual int Start(const std::string& clip) = 0;
  // Interleaved left/right samples to play after what is already queued.
  virtual void Queue(int handle, std::span<const int16_t> samples) = 0;
  // Stops the channel and drops what it still has queued.
  virtual void Stop(int handle) = 0;
  // The volume the sound plays at (0 when the effects are muted).
  virtual float Volume() const = 0;
};

}  // namespace engine
