/*
 * Checks the mixer and group names a scene supplies and copies them in OnStart to the static
 * VoiceMixerSlots, where ApplyVoiceVolume finds the mixer to set. A volume applied while the mixer
 * slot is empty is not remembered, so it has to be applied again once the slot is filled.
 */
#include "media/audio_mixer_setup.h"

#include "engine/audio/audio_manager.h"
#include "engine/component_registry.h"
#include "engine/fields.h"
#include "engine/log.h"

namespace {
const engine::RegisterComponent<AudioMixerSetup> REGISTER{"AudioMixerSetup"};
}  // namespace

float AudioMixerSetup::VoiceVolumeDecibels(int sliderValue) {
  return sliderValue > 0 ? 0.0f : engine::SILENT_DECIBELS;
}

void AudioMixerSetup::ApplyVoiceVolume(int sliderValue) {
  if (VoiceMixerSlots::TL_VO_AUDIOMIXER.empty()) return;
  engine::AudioManager::Current().SetMixerFloat(
      VoiceMixerSlots::TL_VO_AUDIOMIXER, VOICE_VOLUME_PARAMETER, VoiceVolumeDecibels(sliderValue));
}

void AudioMixerSetup::OnStart() {
  engine::AudioManager& audio = engine::AudioManager::Current();
  if (!audio.FindMixer(tlVoAudioMixer)) {
    engine::Log::Warning("[AudioMixerSetup] OnStart: no audio mixer named '" + tlVoAudioMixer +
                         "'. Object=" + GetTransform().Path());
  }
  if (!audio.IsOutput(tlVoAudioMixerGroup)) {
    engine::Log::Warning("[AudioMixerSetup] OnStart: no mixer group '" + tlVoAudioMixerGroup +
                         "'. Object=" + GetTransform().Path());
  }
  // Stored even when a check above failed: the warnings only report, and names left by an earlier
  // scene are replaced either way.
  VoiceMixerSlots::TL_VO_AUDIOMIXER = tlVoAudioMixer;
  VoiceMixerSlots::TL_VO_AUDIOMIXER_GROUP = tlVoAudioMixerGroup;
}

void AudioMixerSetup::Fields(engine::FieldIO& io) {
  io("tlVoAudioMixer", tlVoAudioMixer);
  io("tlVoAudioMixerGroup", tlVoAudioMixerGroup);
}
