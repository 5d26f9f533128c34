#pragma once
// Video decoding on FFmpeg: each opened clip gets a worker thread that demuxes, decodes
// pictures to RGBA (libswscale) and sound to 48 kHz stereo 16-bit (libswresample), and
// fills the clip's stream a few pictures ahead of the player. Only local files are read.

#include <memory>
#include <string>

#include "engine/video/video_backend.h"

namespace platform {

class FfmpegVideoBackend : public engine::VideoBackend {
 public:
  FfmpegVideoBackend();
  std::unique_ptr<engine::VideoDecoder> Open(const std::string& filePath,
                                             size_t frameCapacity) override;
};

}  // namespace platform
