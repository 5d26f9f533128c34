/*
 * Keeps a table from the handles given to callers to stream voices of the current run's audio
 * manager. Start adds an entry, Queue and Stop find its voice through Voice, and Stop removes it.
 */
#include "engine/video/audio_manager_video_sink.h"

#include "engine/audio/audio_manager.h"
#include "engine/services.h"
#include "engine/video/video_stream.h"

namespace engine {

int AudioManagerVideoSink::Start(const std::string& clip) {
  StreamPlay play;
  play.clip = clip;
  play.group = GROUP;
  play.bus = BUS;
  play.rate = VideoStream::AUDIO_RATE;
  play.channels = VideoStream::AUDIO_CHANNELS;
  // Handles count up from 1, which leaves 0 free for VideoPlayer to mean that no sound is playing.
  const int handle = nextHandle++;
  AudioManager& audio = Services::OfRun().Audio();
  channels[handle] = Channel{&audio, audio.PlayStream(play)};
  return handle;
}

void AudioManagerVideoSink::Queue(int handle, std::span<const int16_t> samples) {
  if (VoiceId voice = Voice(handle)) Services::OfRun().Audio().QueueStream(voice, samples);
}

void AudioManagerVideoSink::Stop(int handle) {
  auto it = channels.find(handle);
  if (it == channels.end()) return;
  // The bus may have stopped the voice already; stopping it again does nothing.
  if (VoiceId voice = Voice(handle)) Services::OfRun().Audio().StopVoice(voice);
  channels.erase(it);
}

float AudioManagerVideoSink::Volume() const {
  return Services::OfRun().Audio().IsMuted() ? 0.0f : 1.0f;
}

VoiceId AudioManagerVideoSink::Voice(int handle) const {
  auto it = channels.find(handle);
  // An unknown handle or one started under another manager gives 0, so a voice id is not used with
  // a manager that did not issue it.
  if (it == channels.end() || it->second.manager != &Services::OfRun().Audio()) return 0;
  return it->second.voice;
}

}  // namespace engine
