/*
 * Stands in for a real sound sink in runs without a device. Start hands out rising handles and
 * writes the record, Queue adds up frames under the handle, and Stop forgets it.
 */
#include "platform/headless/recording_video_audio_sink.h"

#include "engine/event_recorder.h"
#include "engine/services.h"
#include "engine/video/video_stream.h"
#include "engine/world.h"

namespace platform {

int RecordingVideoAudioSink::Start(const std::string& clip) {
  const int handle = nextHandle++;
  channels[handle] = 0;
  // Without a world there is no game clock, so the start is recorded at time 0.
  const engine::World* world = engine::Services::OfRun().FindWorld();
  const double time = world ? world->GetClock().time : 0.0;
  engine::EventRecorder::Record(
      "sounds", {{"group", GROUP}, {"clip", clip}, {"time", time}, {"volume", volume}});
  return handle;
}

void RecordingVideoAudioSink::Queue(int handle, std::span<const int16_t> samples) {
  auto it = channels.find(handle);
  // Samples of a stopped or unknown handle are ignored.
  if (it != channels.end()) it->second += samples.size() / engine::VideoStream::AUDIO_CHANNELS;
}

void RecordingVideoAudioSink::Stop(int handle) {
  channels.erase(handle);
}

size_t RecordingVideoAudioSink::QueuedFrames(int handle) const {
  auto it = channels.find(handle);
  return it == channels.end() ? 0 : it->second;
}

}  // namespace platform
