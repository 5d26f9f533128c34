#pragma once
// What the audio manager needs from a sound output: load clips ahead of time, start,
// re-level and stop voices. The manager decides what plays, for how long and how loud;
// a backend only makes it heard (SDL_mixer) or keeps a record of it (headless).
// All calls come from the main thread.

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

using VoiceId = uint64_t;

struct VoiceStart {
  std::string clip;  // asset path, e.g. "audio/sfx/tap_1.ogg"
  float gain = 1.0f;
  float pitch = 1.0f;
  bool loop = false;
  bool stream = false;  // long music: streamed rather than held decoded
};

class AudioBackend {
 public:
  virtual ~AudioBackend() = default;
  virtual std::string_view Name() const = 0;
  // Starts getting the clip ready (decoding it off the main thread where that applies)
  // so that a later Start plays it at once.
  virtual void Preload(const std::string& clip) = 0;
  virtual void Start(VoiceId id, const VoiceStart& start) = 0;
  virtual void SetGain(VoiceId id, float gain) = 0;
  virtual void Stop(VoiceId id) = 0;
  // False once the voice has ended on its own (or never could start).
  virtual bool IsPlaying(VoiceId id) const = 0;
  // A voice fed with samples from the main thread (a video's sound): interleaved 16-bit
  // samples at `rate` Hz with `channels` channels. It plays what it has been given, is
  // silent while it waits for more, and lasts until stopped; SetGain and Stop apply.
  // Backends that cannot stream ignore these.
  virtual void StartPcm(VoiceId id, int rate, int channels, float gain) {
    (void)id, (void)rate, (void)channels, (void)gain;
  }
  virtual void QueuePcm(VoiceId id, std::span<const int16_t> samples) { (void)id, (void)samples; }
  // Once per frame; appends a text for each problem found since the last call (a clip
  // that failed to decode), for the manager to log.
  virtual void Update(std::vector<std::string>& problems) { (void)problems; }
};

}  // namespace engine
