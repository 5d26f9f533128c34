#pragma once
// Plays single clips from a scene object through the audio manager, on a bus and
// routed to a mixer group (its output), so that the group's level reaches the clip at
// once, also mid-clip. Stopping, disabling or destroying the source stops its clip.
//
// Scene fields: "bus" (default "voice"), "outputAudioMixerGroup" ("Mixer/Group"),
// "volume" (0..1), "loop".

#include <string>

#include "engine/audio/audio_backend.h"
#include "engine/object.h"

namespace engine {

class AudioSource : public Component {
 public:
  // Plays the clip (an asset path) from its start, replacing what was playing.
  void Play(const std::string& clipPath);
  void Stop();
  bool IsPlaying() const;
  // Seconds into the clip being played (0 when none).
  double Time() const;
  const std::string& Clip() const { return clip; }

  void SetOutputAudioMixerGroup(const std::string& output);
  const std::string& OutputAudioMixerGroup() const { return outputAudioMixerGroup; }

  void Fields(FieldIO& io) override;
  void State(FieldIO& io) override;

 protected:
  void OnDisable() override { Stop(); }
  void OnDestroy() override { Stop(); }

 private:
  std::string bus = "voice";
  std::string outputAudioMixerGroup;
  float volume = 1.0f;
  bool loop = false;

  std::string clip;
  VoiceId voice = 0;
};

}  // namespace engine
