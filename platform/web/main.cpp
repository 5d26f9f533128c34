// The game in a web browser: the same run as the desktop executable, its frames called
// back by the browser. The page (tools/web/index.html) passes the options as arguments
// and has already fetched the assets into the in-memory file system.
#include <emscripten.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "engine/app/app.h"
#include "engine/app/scene_manager.h"
#include "engine/audio/audio_manager.h"
#include "engine/localization/localization.h"
#include "engine/services.h"
#include "engine/settings.h"
#include "engine/video/audio_manager_video_sink.h"
#include "engine/world.h"
#include "gameplay/manager_game.h"
#include "platform/sdl/sdl_locale.h"
#include "platform/sdl/sdl_url_opener.h"
#include "platform/web/web_host.h"
#include "platform/web/web_network_status.h"
#include "platform/web/web_storage.h"
#include "platform/web/web_video_backend.h"
#include "shell/boot.h"

namespace {

// Where the data folder lives in the in-memory file system (kept in localStorage).
constexpr const char* DATA_DIR = "/home/web_user/tallos";

// The game's stored current Tallo.
constexpr const char* STORED_TALLO_KEY = "KEY_TALLO_NUMBER";

// Everything the page's run holds, for as long as the page is open.
struct Page {
  platform::WebStorage storage{DATA_DIR};
  std::unique_ptr<platform::WebHost> host;
  // Links open in a new tab (SDL's browser backend calls window.open); the network is
  // asked of the browser.
  platform::SdlUrlOpener urlOpener;
  platform::WebNetworkStatus networkStatus;
  // Clips play on the browser's own video decoder; their sound plays from the element.
  platform::WebVideoBackend video;
  engine::AudioManagerVideoSink videoSound;
  std::unique_ptr<engine::AppRun> run;
  int frames = 0;
  // What the page was last told the game needs: the voices' language, the current Tallo.
  std::string neededLanguage;
  int32_t neededTallo = 0;
  // The time the last frames took to run, in milliseconds (for the page's figures).
  std::array<double, 120> frameMs{};
};

Page* PAGE = nullptr;

void Finish() {
  const int exitCode = PAGE->run->Finish();
  PAGE->run.reset();
  PAGE->storage.Save();
  emscripten_cancel_main_loop();
  EM_ASM(
      {
        if (Module["tallosFinished"]) Module["tallosFinished"]($0);
      },
      exitCode);
}

// The page fetches the voices of the language in use and the videos of the current Tallo
// and the next; it is told whenever either changes.
void TellNeeds() {
  const std::string& language = engine::Services::OfRun().Audio().Language();
  // Before the game scene has run, the Tallo stored by the last visit.
  int32_t tallo = Fennick::ManagerGame::TALLO_NUMBER();
  if (tallo <= 0) tallo = engine::Services::OfRun().Settings().GetInt(STORED_TALLO_KEY, 1);
  if (language == PAGE->neededLanguage && tallo == PAGE->neededTallo) return;
  PAGE->neededLanguage = language;
  PAGE->neededTallo = tallo;
  EM_ASM(
      {
        if (Module["tallosNeeds"]) Module["tallosNeeds"](UTF8ToString($0), $1);
      },
      language.c_str(), tallo);
}

void Frame() {
  if (!PAGE || !PAGE->run) return;
  TellNeeds();
  const double start = emscripten_get_now();
  PAGE->video.Step();
  const bool goesOn = PAGE->run->Frame();
  PAGE->frameMs[static_cast<size_t>(PAGE->frames) % PAGE->frameMs.size()] =
      emscripten_get_now() - start;
  if (++PAGE->frames == 1)
    EM_ASM({
      if (Module["tallosFirstFrame"]) Module["tallosFirstFrame"]();
    });
  if (!goesOn) Finish();
}

}  // namespace

// The page calls this when it is hidden or closed, for whatever the run wrote outside the
// settings (analytics, reports).
extern "C" EMSCRIPTEN_KEEPALIVE void tallos_save_data() {
  if (PAGE) PAGE->storage.Save();
}

// The page calls this when a language's voices have arrived: clips looked for before
// then are looked for again.
extern "C" EMSCRIPTEN_KEEPALIVE void tallos_voices_arrived() {
  if (PAGE && PAGE->run) PAGE->run->GetServices().Audio().ForgetMissingClips();
}

// The mean time of the last frames, in milliseconds.
extern "C" EMSCRIPTEN_KEEPALIVE double tallos_frame_ms() {
  if (!PAGE || PAGE->frames == 0) return 0.0;
  const size_t count = std::min(static_cast<size_t>(PAGE->frames), PAGE->frameMs.size());
  double sum = 0.0;
  for (size_t i = 0; i < count; ++i) sum += PAGE->frameMs[i];
  return sum / static_cast<double>(count);
}

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  std::string error;
  auto options = engine::ParseAppOptions(args, error);
  if (!options) {
    std::fprintf(stderr, "tallos: %s\n", error.c_str());
    return 2;
  }
  options->systemLanguages = platform::PreferredLanguages();
  if (options->scene.empty()) options->scene = "Boot";
  options->dataDir = DATA_DIR;

  PAGE = new Page();
  PAGE->storage.Restore();
  engine::Settings::SetWrittenListener([](const std::filesystem::path&) {
    if (PAGE) PAGE->storage.Save();
  });
  // The title and the rest come in a package fetched after the first frame's, the voices of
  // the language in use in one of their own: until a scene's files are in, the loading
  // screen holds it.
  engine::SceneManager::SetReadyCheck([](const std::string& scene) {
    if (scene == "Game") TellNeeds();
    return EM_ASM_INT(
               {
                 return Module["tallosSceneReady"] && Module["tallosSceneReady"](UTF8ToString($0))
                            ? 1
                            : 0;
               },
               scene.c_str()) != 0;
  });
  platform::WindowOptions window;
  window.size = options->windowSize;
  window.vsync = false;  // the browser's frame callback is the pace
  PAGE->host = std::make_unique<platform::WebHost>(window);
  if (!PAGE->host->IsOpen()) {
    std::fprintf(stderr, "tallos: cannot show the game: %s\n", PAGE->host->Problem().c_str());
    EM_ASM({
      if (Module["tallosFailed"]) Module["tallosFailed"]();
    });
    return 1;
  }
  PAGE->run = std::make_unique<engine::AppRun>(*options, *PAGE->host, [](engine::World& world) {
    world.Services().Provide(PAGE->urlOpener);
    world.Services().Provide(PAGE->networkStatus);
    world.Services().Provide(PAGE->video);
    world.Services().Provide(PAGE->videoSound);
    world.Services().Localization().Update();
    SetUpLocalization::ApplyAudioLanguage();
  });
  // Tests drive the frames by a timer, which runs under a virtual-time budget where the
  // display's callback barely does.
  const bool timer = EM_ASM_INT({ return Module["tallosTimerLoop"] ? 1 : 0; }) != 0;
  emscripten_set_main_loop(Frame, timer ? 60 : 0, 0);
  return 0;
}
