// The tallos executable: parses the command line and runs the game on a window, or
// headless (when asked with --headless) for tests and automation.
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "engine/app/app.h"
#include "engine/localization/localization.h"
#include "engine/log.h"
#include "engine/resources.h"
#include "engine/video/audio_manager_video_sink.h"
#include "engine/video/video_backend.h"
#include "engine/world.h"
#include "platform/ffmpeg/ffmpeg_video_backend.h"
#include "platform/headless/headless_host.h"
#include "platform/linux/route_network_status.h"
#include "platform/sdl/heap_tuning.h"
#include "platform/sdl/sdl_host.h"
#include "platform/sdl/sdl_locale.h"
#include "platform/sdl/sdl_url_opener.h"
#include "shell/boot.h"

namespace {

constexpr const char* APP_ICON = "art/app/icon_64.png";

// Standard input, output and error closed by whoever started the game are opened on
// /dev/null, so that the next file the game (or a library) opens cannot take their
// numbers: commands are never read from, nor answers written to, some other file.
void FillClosedStandardStreams() {
  for (int fd = STDIN_FILENO; fd <= STDERR_FILENO; ++fd) {
    if (::fcntl(fd, F_GETFD) != -1 || errno != EBADF) continue;
    const int opened = ::open("/dev/null", fd == STDIN_FILENO ? O_RDONLY : O_WRONLY);
    if (opened >= 0 && opened != fd) {
      ::dup2(opened, fd);
      ::close(opened);
    }
  }
}

}  // namespace

int main(int argc, char** argv) {
  FillClosedStandardStreams();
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
  options->systemLanguages = platform::PreferredLanguages();
  // The game starts at its boot scene; --scene opens any scene directly.
  if (options->scene.empty()) options->scene = "Boot";
  std::unique_ptr<engine::Host> host;
  platform::SdlWindow* window = nullptr;
  if (options->headless) {
    host = std::make_unique<platform::HeadlessHost>(options->windowSize);
  } else {
    platform::KeepLargeBlocksApart();
    // The window logs why it failed before the game's own log sinks exist (to standard
    // error only when standard output answers script commands).
    auto early = std::make_shared<engine::TerminalLogSink>(options->script == "-");
    engine::Log::AddSink(early);
    platform::WindowOptions windowOptions;
    windowOptions.size = options->windowSize;
    windowOptions.fullscreen = options->fullscreen;
    options->startColor = engine::StartSceneColor(options->scene);
    const engine::Color& start = *options->startColor;
    windowOptions.startColor = {start.r, start.g, start.b, 1.0f};
    auto sdl = std::make_unique<platform::SdlHost>(windowOptions);
    engine::Log::RemoveSink(early);
    if (!sdl->IsOpen()) {
      std::fprintf(stderr,
                   "tallos: cannot show the game: %s; --headless runs it without a window\n",
                   sdl->Problem().c_str());
      return 1;
    }
    window = &sdl->Window();
    host = std::move(sdl);
  }
  // With a window, links open in the system's browser and the network is asked of the
  // routing table; headless runs keep the recording backends.
  platform::SdlUrlOpener urlOpener;
  platform::RouteNetworkStatus networkStatus;
  const bool windowed = !host->IsHeadless();
  // Clips decode on FFmpeg in every run; their sound plays on the audio manager's effects
  // bus (recorded there in headless runs).
  platform::FfmpegVideoBackend video;
  engine::AudioManagerVideoSink videoSound;
  // Localization and the audio language are ready before the first scene, so a scene
  // opened directly (--scene Title) plays in the chosen language too.
  const int exitCode = engine::RunApp(*options, *host, [&](engine::World& world) {
    if (windowed) {
      world.Services().Provide(urlOpener);
      world.Services().Provide(networkStatus);
    }
    world.Services().Provide(video);
    world.Services().Provide(videoSound);
    // After the first picture is up, once the assets folder is known.
    if (window) window->SetIcon(engine::Resources::FullPath(APP_ICON).string());
    world.Services().Localization().Update();
    SetUpLocalization::ApplyAudioLanguage();
  });
  return exitCode;
}
