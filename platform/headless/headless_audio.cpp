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

}  // namespace platform
