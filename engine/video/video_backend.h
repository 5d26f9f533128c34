#pragma once
// What decodes clips: the FFmpeg backend in every run (headless runs decode for real).
// A decoder works on its own thread from the moment it is opened and fills its stream;
// destroying it stops and joins that thread.

#include <memory>
#include <string>

#include "engine/video/video_stream.h"

namespace engine {

class VideoDecoder {
 public:
  explicit VideoDecoder(size_t frameCapacity) : stream(frameCapacity) {}
  virtual ~VideoDecoder() = default;
  VideoDecoder(const VideoDecoder&) = delete;
  VideoDecoder& operator=(const VideoDecoder&) = delete;

  VideoStream& Stream() { return stream; }

 private:
  VideoStream stream;
};

class VideoBackend {
 public:
  virtual ~VideoBackend() = default;
  // Starts preparing the file at `filePath` on a worker thread. Never fails here: a file
  // that cannot be played shows up as a failed stream.
  virtual std::unique_ptr<VideoDecoder> Open(const std::string& filePath, size_t frameCapacity) = 0;
};

}  // namespace engine
