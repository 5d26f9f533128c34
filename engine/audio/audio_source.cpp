/*
 * Keeps one voice id, 0 meaning none, and turns calls into requests to the audio manager on that
 * id. Play copies the bus, volume and loop fields into its request, so a running clip keeps the
 * values it started with, while a new output is also passed on to the running voice.
 */
#include "engine/audio/audio_source.h"

#include "engine/audio/audio_manager.h"
#include "engine/component_registry.h"
#include "engine/fields.h"
#include "engine/services.h"

namespace engine {

namespace {
const RegisterComponent<AudioSource> REGISTER{"AudioSource"};
}  // namespace

void AudioSource::Play(const std::string& clipPath) {
  // Stopping first keeps the old voice from playing on with its id lost.
  Stop();
  clip = clipPath;
  ClipPlay play;
  play.clip = clipPath;
  play.bus = bus;
  play.output = outputAudioMixerGroup;
  play.volume = volume;
  play.loop = loop;
  play.caller = &GetGameObject();
  voice = GetServices().Audio().PlayClip(play);
}

void AudioSource::Stop() {
  if (voice != 0) GetServices().Audio().StopVoice(voice);
  voice = 0;
}

bool AudioSource::IsPlaying() const {
  return voice != 0 && GetServices().Audio().IsPlaying(voice);
}

double AudioSource::Time() const {
  return voice != 0 ? GetServices().Audio().VoiceTime(voice) : 0.0;
}

void AudioSource::SetOutputAudioMixerGroup(const std::string& output) {
  AudioManager& audio = GetServices().Audio();
  // The result is not used: an unknown output is still stored.
  audio.CheckOutput(output, &GetGameObject());
  outputAudioMixerGroup = output;
  if (voice != 0) audio.SetVoiceOutput(voice, output);
}

void AudioSource::Fields(FieldIO& io) {
  io("bus", bus);
  io("outputAudioMixerGroup", outputAudioMixerGroup);
  io("volume", volume);
  io("loop", loop);
}

void AudioSource::State(FieldIO& io) {
  io("clip", clip);
  io("playing", IsPlaying());
  io("time", Time());
}

}  // namespace engine
