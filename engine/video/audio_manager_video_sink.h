#pragma once
// The video sound sink of every run: a clip's sound plays as a stream of the run's audio
// manager on the "sfx" bus, so muting everything silences it, stopping the bus stops it,
// and the "sounds" section records it like any other play ({"event": "play", "group":
// "video audio", "clip", "bus": "sfx", "volume", "stream": true, "time"}).

#include <map>
#include <string>

#include "engine/audio/audio_backend.h"
#include "engine/video/video_audio_sink.h"

namespace engine {

class AudioManager;

class AudioManagerVideoSink : public VideoAudioSink {
 public:
  static constexpr const char* GROUP = "video audio";
  static constexpr const char* BUS = "sfx";

  int Start(const std::string& clip) override;
  void Queue(int handle, std::span<const int16_t> samples) override;
  void Stop(int handle) override;
  float Volume() const override;

  // The audio manager's voice of a channel (0 when it has none).
  VoiceId Voice(int handle) const;

 private:
  // A channel's voice belongs to the manager of the run it started in; in another run
  // the channel is left alone.
  struct Channel {
    const AudioManager* manager = nullptr;
    VoiceId voice = 0;
  };
  std::map<int, Channel> channels;
  int nextHandle = 1;
};

}  // namespace engine
