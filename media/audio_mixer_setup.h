#pragma once
// Hands the voice mixer and its group, which a scene names, to the slots every scene
// shares, on its first frame: the Tallos' lip-sync voices are routed into the group and
// the voice-and-effects setting sets the mixer's exposed "TLVOVolume".

#include <string>

#include "engine/object.h"

// The voice mixer shared by every scene (empty until a scene's AudioMixerSetup runs).
struct VoiceMixerSlots {
  inline static std::string TL_VO_AUDIOMIXER;        // mixer name, e.g. "TLVOMixer"
  inline static std::string TL_VO_AUDIOMIXER_GROUP;  // "Mixer/Group", e.g. "TLVOMixer/TLVO"
};

class AudioMixerSetup : public engine::Component {
 public:
  static constexpr const char* VOICE_VOLUME_PARAMETER = "TLVOVolume";

  // The voice level for a voice-and-effects slider value: full (0 dB) when on, silent
  // (-80 dB) at 0 or below, so that switching the voice off really silences it.
  static float VoiceVolumeDecibels(int sliderValue);
  // Sets the shared voice mixer's "TLVOVolume" from the slider value; does nothing
  // while no mixer is known.
  static void ApplyVoiceVolume(int sliderValue);

  void Fields(engine::FieldIO& io) override;

 protected:
  void OnStart() override;

 private:
  std::string tlVoAudioMixer;
  std::string tlVoAudioMixerGroup;
};
