/*
 * Holds the one sink pointer shared by all players, null until set; it is not owned here.
 */
#include "engine/video/video_audio_sink.h"

namespace engine {

namespace {
VideoAudioSink*& CurrentSink() {
  static VideoAudioSink* current = nullptr;
  return current;
}
}  // namespace

VideoAudioSink* VideoAudioSink::Current() {
  return CurrentSink();
}
void VideoAudioSink::SetCurrent(VideoAudioSink* sink) {
  CurrentSink() = sink;
}

}  // namespace engine
