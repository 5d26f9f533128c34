/*
 * Keeps each voice in a map from its start until Stop, and counts the queued sound of streamed
 * voices in a second map under the same id. No voice ends by itself, since no time passes here.
 */
#include "platform/headless/headless_audio.h"

namespace platform {

void HeadlessAudio::Start(engine::VoiceId id, const engine::VoiceStart& start) {
  live[id] = Voice{start, start.gain};
  if (starts.size() >= MAX_STARTS_KEPT) starts.pop_front();
  starts.push_back(start);
}

void HeadlessAudio::SetGain(engine::VoiceId id, float gain) {
  if (auto it = live.find(id); it != live.end()) it->second.gain = gain;
}

void HeadlessAudio::Stop(engine::VoiceId id) {
  live.erase(id);
  pcm.erase(id);
}

void HeadlessAudio::StartPcm(engine::VoiceId id, int, int channels, float gain) {
  engine::VoiceStart start;
  start.gain = gain;
  start.stream = true;
  live[id] = Voice{start, gain};
  pcm[id] = Pcm{channels, 0};
}

void HeadlessAudio::QueuePcm(engine::VoiceId id, std::span<const int16_t> samples) {
  if (auto it = pcm.find(id); it != pcm.end()) {
    // Samples are interleaved: 960 of them in stereo are 480 frames. The channel count given to
    // StartPcm must not be zero.
    it->second.frames += samples.size() / static_cast<size_t>(it->second.channels);
  }
}

size_t HeadlessAudio::QueuedFrames(engine::VoiceId id) const {
  auto it = pcm.find(id);
  return it == pcm.end() ? 0 : it->second.frames;
}

}  // namespace platform
