#pragma once
// Clips played by the browser's own decoder: each clip is a hidden <video> element fed
// from the in-memory file system, and Step (once a frame, before the game's frame) copies
// each new picture it shows into the clip's stream. The element plays the clip's sound
// itself (at the video sound sink's volume: silent while the game is muted), so the stream
// carries pictures only. Nothing here waits: a stream with a full
// queue gets the picture on a later frame.

#include <memory>
#include <string>
#include <vector>

#include "engine/video/video_backend.h"

namespace platform {

class WebVideoBackend : public engine::VideoBackend {
 public:
  WebVideoBackend() = default;
  ~WebVideoBackend() override;
  std::unique_ptr<engine::VideoDecoder> Open(const std::string& filePath,
                                             size_t frameCapacity) override;
  // Hands the new pictures, seeks, ends and failures between the elements and the streams.
  void Step();

  struct Clip;

 private:
  std::vector<std::shared_ptr<Clip>> clips;
};

}  // namespace platform
