#pragma once
// The recording audio backend: plays nothing and keeps what it was asked to do, for
// headless runs, machines without a sound device and tests. (The audio manager writes
// every play, stop, mute and level change into the event recorder for both backends.)

#include <deque>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "engine/audio/audio_backend.h"

namespace platform {

class HeadlessAudio : public engine::AudioBackend {
 public:
  struct Voice {
    engine::VoiceStart start;
    float gain = 1.0f;
  };
  // Keeps the starts of a long run bounded.
  static constexpr size_t MAX_STARTS_KEPT = 4096;

  std::string_view Name() const override { return "headless"; }
  void Preload(const std::string& clip) override { preloaded.insert(clip); }
  void Start(engine::VoiceId id, const engine::VoiceStart& start) override;
  void SetGain(engine::VoiceId id, float gain) override;
  void Stop(engine::VoiceId id) override;
  void StartPcm(engine::VoiceId id, int rate, int channels, float gain) override;
  void QueuePcm(engine::VoiceId id, std::span<const int16_t> samples) override;
  bool IsPlaying(engine::VoiceId id) const override { return live.count(id) > 0; }

  // Voices started and not stopped, by id.
  const std::map<engine::VoiceId, Voice>& Live() const { return live; }
  // Every start, oldest first (the most recent MAX_STARTS_KEPT).
  const std::deque<engine::VoiceStart>& Starts() const { return starts; }
  const std::set<std::string>& Preloaded() const { return preloaded; }
  // Sample frames (all channels counted once) queued on a live stream; 0 for any other.
  size_t QueuedFrames(engine::VoiceId id) const;

 private:
  std::map<engine::VoiceId, Voice> live;
  std::deque<engine::VoiceStart> starts;
  std::set<std::string> preloaded;
  struct Pcm {
    int channels = 2;
    size_t frames = 0;
  };
  std::map<engine::VoiceId, Pcm> pcm;
};

}  // namespace platform
