/*
 * Checks the scene's voice mixer and group names against the audio manager, publishes them in the
 * shared game-wide state and then has the voice volume applied.
 */
#include "media/audio_mixer_setup.h"

#include "common/game_wide_state.h"
#include "engine/audio/audio_manager.h"
#include "engine/component_registry.h"
#include "engine/fields.h"
#include "engine/log.h"
#include "engine/services.h"

namespace {
const engine::RegisterComponent<AudioMixerSetup> REGISTER{"AudioMixerSetup"};
}  // namespace

void AudioMixerSetup::OnCreate() {
  engine::AudioManager& audio = GetServices().Audio();
  // An unknown mixer or group only logs a warning with the object's path; the names are still
  // stored below.
  if (!audio.FindMixer(tlVoAudioMixer)) {
    engine::Log::Warning("[AudioMixerSetup] OnCreate: no audio mixer named '" + tlVoAudioMixer +
                         "'. Object=" + GetTransform().Path());
  }
  if (!audio.IsOutput(tlVoAudioMixerGroup)) {
    engine::Log::Warning("[AudioMixerSetup] OnCreate: no mixer group '" + tlVoAudioMixerGroup +
                         "'. Object=" + GetTransform().Path());
  }
  // Both names are stored before ApplyVoiceVolume is called, so it runs with this scene's names in
  // place.
  Fennick::GameWideState::TL_VO_AUDIOMIXER = tlVoAudioMixer;
  Fennick::GameWideState::TL_VO_AUDIOMIXER_GROUP = tlVoAudioMixerGroup;
  Fennick::GameWideState::ApplyVoiceVolume();
}

void AudioMixerSetup::Fields(engine::FieldIO& io) {
  io("tlVoAudioMixer", tlVoAudioMixer);
  io("tlVoAudioMixerGroup", tlVoAudioMixerGroup);
}
