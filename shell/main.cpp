// The tallos executable: parses the command line and runs the game on a window, or
// headless for tests and automation.
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "engine/app/app.h"
#include "engine/log.h"
#include "engine/video/video_audio_sink.h"
#include "engine/video/video_backend.h"
#include "platform/ffmpeg/ffmpeg_video_backend.h"
#include "platform/headless/headless_host.h"
#include "platform/headless/recording_video_audio_sink.h"
#include "platform/sdl/sdl_host.h"

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  std::string error;
  auto options = engine::ParseAppOptions(args, error);
  if (!options) {
    std::fprintf(stderr, "tallos: %s\n\n%s", error.c_str(), engine::AppUsage().c_str());
    return 2;
  }
  if (options->help) {
    std::printf("%s", engine::AppUsage().c_str());
    return 0;
  }
  std::unique_ptr<engine::Host> host;
  if (!options->headless) {
    platform::WindowOptions window;
    window.size = options->windowSize;
    window.fullscreen = options->fullscreen;
    auto sdl = std::make_unique<platform::SdlHost>(window);
    if (sdl->IsOpen()) {
      host = std::move(sdl);
    } else {
      std::fprintf(stderr, "tallos: no window could be opened; running headless\n");
    }
  }
  if (!host) host = std::make_unique<platform::HeadlessHost>(options->windowSize);
  // Clips decode on FFmpeg in every run; their sound is recorded until it has a bus.
  platform::FfmpegVideoBackend video;
  platform::RecordingVideoAudioSink videoSound;
  engine::VideoBackend::SetCurrent(&video);
  engine::VideoAudioSink::SetCurrent(&videoSound);
  const int exitCode = engine::RunApp(*options, *host);
  engine::VideoAudioSink::SetCurrent(nullptr);
  engine::VideoBackend::SetCurrent(nullptr);
  return exitCode;
}
