/*
 * Holds the one backend pointer that players open clips through, null until set and not owned
 * here.
 */
#include "engine/video/video_backend.h"

namespace engine {

namespace {
VideoBackend*& CurrentBackend() {
  static VideoBackend* current = nullptr;
  return current;
}
}  // namespace

VideoBackend* VideoBackend::Current() {
  return CurrentBackend();
}
void VideoBackend::SetCurrent(VideoBackend* backend) {
  CurrentBackend() = backend;
}

}  // namespace engine
