#pragma once
// The video sound sink of headless runs: plays nothing, and records each start of a clip's
// sound in the "sounds" section as {"group": "video audio", "clip", "time" (game seconds),
// "volume"}, so a dump and tests see when videos were heard. It keeps what each channel
// was given, for tests.

#include <map>
#include <string>

#include "engine/video/video_audio_sink.h"

namespace platform {

class RecordingVideoAudioSink : public engine::VideoAudioSink {
 public:
  static constexpr const char* GROUP = "video audio";

  int Start(const std::string& clip) override;
  void Queue(int handle, std::span<const int16_t> samples) override;
  void Stop(int handle) override;
  float Volume() const override { return volume; }

  void SetVolume(float value) { volume = value; }
  // Samples (left and right counted once) queued on the channel; 0 once it stopped.
  size_t QueuedFrames(int handle) const;
  size_t ActiveChannels() const { return channels.size(); }

 private:
  std::map<int, size_t> channels;
  int nextHandle = 1;
  float volume = 1.0f;
};

}  // namespace platform
