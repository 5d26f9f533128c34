#pragma once
// Video decoding on FFmpeg: each opened clip gets a worker thread that demuxes, decodes
// pictures to RGBA (libswscale) and sound to 48 kHz stereo 16-bit (libswresample), and
// fills the clip's stream a few pictures ahead of the player. Only local files are read.
// FFmpeg itself is opened on the first clip (see FfmpegLibrary); without it every clip
// fails with one log line and the game goes on.

#include <memory>
#include <string>
#include <vector>

#include "engine/video/video_backend.h"

namespace platform {

class FfmpegLibrary;

class FfmpegVideoBackend : public engine::VideoBackend {
 public:
  FfmpegVideoBackend();
  // Opens these shared objects instead of the default ones (tests).
  explicit FfmpegVideoBackend(std::vector<std::string> libraryNames);
  ~FfmpegVideoBackend() override;
  std::unique_ptr<engine::VideoDecoder> Open(const std::string& filePath,
                                             size_t frameCapacity) override;

 private:
  // The library, opened on the first call; null when it cannot be.
  const FfmpegLibrary* Library();

  std::vector<std::string> libraryNames;
  std::unique_ptr<FfmpegLibrary> library;
};

}  // namespace platform
